#pragma once
// PersonFactory: random people, with a name drawn from one of two name lists (male, female).
//
// The lists are plain text, one name per line, loaded once by Initialize (files on disk) or
// InitializeWithResources (text assets by asset name, "names/FemaleNames": through the current
// engine's AssetStore, or through the loader set with SetTextAssetLoader, which takes precedence).
// The two sources split their text differently, and names are never trimmed:
//   files   at "\r\n", "\n" or "\r"; a final line ending adds no empty name, but empty lines
//           inside stay as empty names ("a\r\nb\r\n" gives "a", "b").
//   assets  at "\n" alone; a "\r" before it stays at the end of the name, and every piece stays,
//           the empty one after a final "\n" included ("a\r\nb\r\n" gives "a\r", "b\r", "").
// Both initializers take the female path first; each starts from empty lists, so initializing
// again replaces the lists. A missing file or asset logs an error
//     "<path> is Empty. Male name Initialization Failed."   (or "... Female name ...")
// leaves that list empty, and the factory still counts as initialized.
//
// Drawing: the gender is r mod 2 (0 Male, 1 Female) for r uniform in [max(0, min), max(0, max))
// (r is that bound when the two are equal, and the lower one when it is above the upper), so the
// defaults 0 and 10 are fair, (5, 5) is always Female and (-4, 1) always Male. A name is then
// uniform over the list of that gender. Every operation before initialization logs
// "Not initialized. Initialization required." at information level and answers nothing; so does
// drawing from an empty list (no name, and so no person), without a log line.
// Static state; main thread only (it draws from the engine's shared random generator).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/Gender.h"
#include "toolkit/core/Person.h"

namespace EngineExtensions {

class PersonFactory {
 public:
  PersonFactory() = delete;

  // Loads a text asset by its path in the application's resources; nothing when there is none.
  using TextAssetLoader = std::function<std::optional<std::string>(std::string_view path)>;
  // Replaces the asset store as the source of text assets (tests); an empty loader puts the store
  // back. Without either (no engine, or no store installed) every asset counts as missing.
  static void SetTextAssetLoader(TextAssetLoader loader);

  static void Initialize(std::string_view femaleNamePath, std::string_view maleNamePath);
  static void InitializeWithResources(std::string_view femaleNamePath, std::string_view maleNamePath);

  static std::optional<Person> GetRandomPerson(int min = 0, int max = 10);
  static std::optional<Person> GetPersonByGender(Gender gender);
  static std::optional<std::string> GetNameByGender(Gender gender);
  static std::optional<std::string> GetRandomName(int min = 0, int max = 10);

  // The two line splittings described above.
  static std::vector<std::string> SplitFileLines(std::string_view text);
  static std::vector<std::string> SplitAssetLines(std::string_view text);

 private:
  friend struct PersonFactoryTestAccess;

  static Gender GetRandomGender(int min, int max);
  static std::optional<std::string> LoadTextAsset(std::string_view path);
  static bool CheckInitialized();
  static void LoadLists(const std::optional<std::vector<std::string>>& female,
                        const std::optional<std::vector<std::string>>& male, std::string_view femaleNamePath,
                        std::string_view maleNamePath);

  static inline std::vector<std::string> MaleNames;
  static inline std::vector<std::string> FemaleNames;
  static inline bool isInitialized = false;
  static inline TextAssetLoader textAssetLoader;
};

}  // namespace EngineExtensions
