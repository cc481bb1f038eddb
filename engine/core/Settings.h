#pragma once
// Stored settings: integer, float and text values by key that survive restarts.
//
// Kept in "settings.json" in the data folder. Changes are written at the end of the frame in which
// they happen (and on Save and at shutdown), each time with an atomic replace, so a crash or power
// loss never loses or tears the file. A write that fails is one error line, however often it is
// retried (at the end of each frame with changes pending); the first write that goes through again
// says so in an information line.
// Reading: a file that is not a settings file at all is logged as a warning, moved aside as
// "settings.json.corrupt", and play starts from empty settings. A file where only some entries are
// unreadable keeps the others: each bad entry is one warning naming its key, a copy of the file as
// it was is kept as "settings.json.corrupt", and the good keys are written back.
// Values: keys and texts are UTF-8, floats are finite. A value that is not (NaN, an infinity, broken
// UTF-8) is refused with an error line naming the key, and the key keeps the value it had, so one
// bad value can never make the file unwritable or unreadable.
// A key holds one value of one kind; setting another kind replaces it. Reading a key of another
// kind answers the default. Main thread only.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Settings {
 public:
  // `file` empty: memory only.
  explicit Settings(std::filesystem::path file);
  ~Settings();

  void SetInt(std::string_view key, int value);
  int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  void SetString(std::string_view key, std::string_view value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes pending changes now. Failures are logged, and the changes stay pending.
  void Save();
  bool dirty() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }

  // The current engine's settings.
  static Settings& Stored();

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();
  void Set(std::string_view key, Value value);

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool failing_ = false;  // the last write failed (and was reported)
  std::string text_;      // Save's text, kept (room for kTextRoom bytes from the start)
  static constexpr size_t kTextRoom = 4096;
};

}  // namespace engine
