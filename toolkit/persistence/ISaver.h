#pragma once
// ISaver<T>: writes, reads and deletes the file of one record type in one format.
//
// Contract:
//   - Each saver fixes its two paths when it is constructed (the persistent data folder is read
//     then); GetPath() picks the editor path while running inside the editor, else the build path.
//     The file name does not depend on the record type: every record type saved with the same
//     kind of saver shares one file, and each save replaces the other's record.
//   - Save(nullptr) raises NullReferenceError("Data cannot be null") and touches nothing.
//   - Load() creates the file from a fresh record passed through Init() when there is none.
//   - Failed file work writes an error line to the engine's log and raises the failure again;
//     failing to open the binary file raises without a line.
//   - Nothing is cached: every call opens, reads or writes the whole record, and closes the file.
// No locking; any thread, but one operation on a file at a time.

#include <stdexcept>
#include <string>

#include "engine/core/Application.h"

namespace EngineExtensions {

// The deepest nesting of lists and objects a saver reads from a file; a deeper file is refused with
// "Deserialization failed due to: ..." rather than running the stack out.
inline constexpr int kMaxRecordDepth = 256;

// Raised by a saver given no record.
class NullReferenceError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

template <class T>
class ISaver {
 public:
  virtual ~ISaver() = default;

  // Relative to the editor's working folder (the project folder).
  virtual std::string EditorSavePath() const = 0;
  virtual std::string BuildSavePath() const = 0;
  std::string GetPath() const { return engine::Application::isEditor() ? EditorSavePath() : BuildSavePath(); }

  virtual void Save(const T* data) = 0;
  void Save(const T& data) { Save(&data); }
  virtual T Load() = 0;
  // Removes the file if there is one; no file is no failure.
  virtual void Delete() = 0;

 protected:
  ISaver() = default;
  ISaver(const ISaver&) = default;
  ISaver& operator=(const ISaver&) = default;
};

}  // namespace EngineExtensions
