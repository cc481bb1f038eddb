/*
 * Fills two static name lists from files or text assets, then draws random genders and names from
 * them. Both initializers clear the lists, turn each source into an optional list of lines and
 * pass the pair to LoadLists, which stores them and raises the initialized flag. The draws test
 * that flag first; those for a person and those for a name alone all end in GetNameByGender, which
 * makes the actual pick.
 */
#include "toolkit/core/PersonFactory.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/Engine.h"

namespace EngineExtensions {

namespace {

constexpr const char* kNotInitialized = "Not initialized. Initialization required.";

std::optional<std::vector<std::string>> ReadNameFile(std::string_view path) {
  std::error_code ec;
  const std::filesystem::path file{std::string(path)};
  // The error_code overload answers false on a failed lookup instead of throwing, so a bad path
  // ends as a missing list.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  try {
    return PersonFactory::SplitFileLines(engine::files::ReadAll(file));
  } catch (const std::runtime_error&) {
    return std::nullopt;  // there but unreadable: as good as missing for a name list
  }
}

}  // namespace

std::optional<std::string> PersonFactory::LoadTextAsset(std::string_view path) {
  if (textAssetLoader) return textAssetLoader(path);
  if (!engine::Engine::HasCurrent()) return std::nullopt;
  engine::AssetStore* store = engine::Engine::Current().GetSubsystem<engine::AssetStore>();
  if (!store) return std::nullopt;
  // The store's reason stays unsaid: the failure is reported in the factory's own words.
  std::string why;
  const std::string* text = store->FindOrLoadText(path, why);
  if (!text) return std::nullopt;
  // Returns a copy, so the caller does not depend on how long the store keeps its text.
  return *text;
}

std::vector<std::string> PersonFactory::SplitFileLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the second half of a "\r\n" pair; otherwise "a\r\nb" would gain an empty name
    // between "a" and "b".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // For "a\n" start is 2, the text's size, and nothing is added; for "a\nb" it is 2 of 3, and "b"
  // is added.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> PersonFactory::SplitAssetLines(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      // Added even when empty: for "a\n" start equals the size, where substr still gives an empty
      // view rather than throwing.
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

void PersonFactory::SetTextAssetLoader(TextAssetLoader loader) {
  textAssetLoader = std::move(loader);
}

// Appends, so callers must clear both lists first. An empty optional means the source was missing
// and is logged; a source that was read but held no lines passes silently.
void PersonFactory::LoadLists(const std::optional<std::vector<std::string>>& female,
                              const std::optional<std::vector<std::string>>& male,
                              std::string_view femaleNamePath, std::string_view maleNamePath) {
  if (male)
    MaleNames.insert(MaleNames.end(), male->begin(), male->end());
  else
    engine::Log::Error(std::string(maleNamePath) + " is Empty. Male name Initialization Failed.");
  if (female)
    FemaleNames.insert(FemaleNames.end(), female->begin(), female->end());
  else
    engine::Log::Error(std::string(femaleNamePath) + " is Empty. Female name Initialization Failed.");
  isInitialized = true;
}

void PersonFactory::Initialize(std::string_view femaleNamePath, std::string_view maleNamePath) {
  // Lowered before loading, so if a load throws, the factory stays uninitialized with empty lists.
  isInitialized = false;
  MaleNames.clear();
  FemaleNames.clear();
  // The male list is read first, as its outcome is reported first.
  std::optional<std::vector<std::string>> male = ReadNameFile(maleNamePath);
  std::optional<std::vector<std::string>> female = ReadNameFile(femaleNamePath);
  LoadLists(female, male, femaleNamePath, maleNamePath);
}

void PersonFactory::InitializeWithResources(std::string_view femaleNamePath, std::string_view maleNamePath) {
  isInitialized = false;
  MaleNames.clear();
  FemaleNames.clear();
  auto load = [](std::string_view path) -> std::optional<std::vector<std::string>> {
    std::optional<std::string> text = LoadTextAsset(path);
    if (!text) return std::nullopt;
    return SplitAssetLines(*text);
  };
  // The female asset is loaded first here, yet LoadLists still reports a missing male list first.
  std::optional<std::vector<std::string>> female = load(femaleNamePath);
  std::optional<std::vector<std::string>> male = load(maleNamePath);
  LoadLists(female, male, femaleNamePath, maleNamePath);
}

bool PersonFactory::CheckInitialized() {
  if (!isInitialized) engine::Log::Info(kNotInitialized);
  return isInitialized;
}

Gender PersonFactory::GetRandomGender(int min, int max) {
  // The upper bound is exclusive, so the range decides the odds: (3, 5) draws 3 or 4 and is fair,
  // while (0, 3) draws 0, 1 or 2 and gives Male two times in three.
  int r = engine::Random::Range(std::max(0, min), std::max(0, max));
  return r % 2 == 0 ? Gender::Male : Gender::Female;
}

std::optional<std::string> PersonFactory::GetNameByGender(Gender gender) {
  if (!CheckInitialized()) return std::nullopt;
  // Any value other than Male, even one that names no gender, selects the female list.
  const std::vector<std::string>& names = gender == Gender::Male ? MaleNames : FemaleNames;
  // Must come before the draw: Range(0, 0) gives 0, which is no valid index into an empty list.
  if (names.empty()) return std::nullopt;
  return names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))];
}

std::optional<Person> PersonFactory::GetPersonByGender(Gender gender) {
  if (!CheckInitialized()) return std::nullopt;
  std::optional<std::string> name = GetNameByGender(gender);
  if (!name) return std::nullopt;
  Person person;
  person.Gender = gender;
  person.Name = std::move(*name);
  return person;
}

// Tests the flag before drawing a gender, so an uninitialized call takes nothing from the shared
// random generator. Otherwise the gender is drawn first and the name second.
std::optional<Person> PersonFactory::GetRandomPerson(int min, int max) {
  if (!CheckInitialized()) return std::nullopt;
  return GetPersonByGender(GetRandomGender(min, max));
}

std::optional<std::string> PersonFactory::GetRandomName(int min, int max) {
  if (!CheckInitialized()) return std::nullopt;
  return GetNameByGender(GetRandomGender(min, max));
}

}  // namespace EngineExtensions
