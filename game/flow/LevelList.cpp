/*
 * Adds a level to the array in a JSON scene file while leaving the text around that array
 * untouched. ListLevel holds the file twice, as raw text and as a parsed document: the entry goes
 * into the document, the array is printed from there, and the print replaces the old array in the
 * text. The spliced text is parsed again and must equal the edited document before it is written.
 * ListedPlace shares the reading and the lookup but changes nothing.
 */
#include "game/flow/LevelList.h"

#include <algorithm>
#include <exception>

#include "engine/core/Files.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Json.h"

using namespace engine;

namespace {

// Matched letter for letter, with one space after the colon; a file spaced otherwise is not found
// and ListLevel refuses it.
constexpr std::string_view kLevelsKey = "\"levels\": [";

// LevelManager's `levels` in a scene document, or nullptr.
Json* LevelsOf(Json& scene) {
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) return nullptr;
  for (Json& object : scene["objects"]) {
    if (!object.is_object() || !object.contains("components") || !object["components"].is_array()) continue;
    for (Json& component : object["components"]) {
      if (!component.is_object() || component.value("type", "") != "LevelManager") continue;
      // The first LevelManager decides: without a usable list the search ends here, and later
      // objects are not tried.
      if (!component.contains("fields") || !component["fields"].is_object()) return nullptr;
      Json& fields = component["fields"];
      if (!fields.contains("levels") || !fields["levels"].is_array()) return nullptr;
      return &fields["levels"];
    }
  }
  return nullptr;
}

bool Names(const Json& entry, std::string_view assetName) {
  return entry.is_object() && entry.contains("asset") && entry["asset"].is_string() &&
         entry["asset"].get_ref<const std::string&>() == assetName;
}

bool Read(const std::filesystem::path& file, std::string& text, Json& scene, std::string& why) {
  try {
    text = files::ReadAll(file, kMaxAssetFileBytes);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return ParseJson(text, scene, why);
}

// Where the list that opens at `open` (a '[') closes; npos when it does not. Brackets inside
// strings do not count.
size_t ClosingBracket(const std::string& text, size_t open) {
  // One counter serves both bracket kinds, which is enough because the text has already parsed as
  // JSON. For [{"a": [1]}] it runs 1, 2, 3, 2, 1, 0 and the last bracket is returned.
  int depth = 0;
  bool inString = false;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0) return i;
    }
  }
  return std::string::npos;
}

}  // namespace

bool ListLevel(const std::filesystem::path& sceneFile, std::string_view assetName, size_t place, std::string& why) {
  std::string text;
  Json scene;
  if (!Read(sceneFile, text, scene, why)) return false;
  Json* levels = LevelsOf(scene);
  if (!levels) {
    why = "the scene holds no LevelManager with a list of levels";
    return false;
  }
  // A listed level counts as success: nothing is written and `place` is ignored.
  if (std::any_of(levels->begin(), levels->end(), [&](const Json& e) { return Names(e, assetName); })) return true;
  // With 12 levels, place 99 becomes 12, which appends.
  const size_t at = std::min(place, levels->size());
  levels->insert(levels->begin() + static_cast<std::ptrdiff_t>(at),
                 Json{{"asset", std::string(assetName)}, {"component", "LevelObject"}});

  // Only the list's own text is written anew, at the indentation its key stands at; the rest of
  // the file keeps its bytes. The result must read as the document with the entry added.
  const size_t key = text.find(kLevelsKey);
  // The key text ends in the bracket itself, so `open` is its last character.
  const size_t open = key == std::string::npos ? key : key + kLevelsKey.size() - 1;
  const size_t close = open == std::string::npos ? open : ClosingBracket(text, open);
  // On the file's first line rfind gives npos, and adding one wraps to 0, the right start.
  const size_t lineStart = key == std::string::npos ? 0 : text.rfind('\n', key) + 1;
  // A second match would leave it unclear which list to replace, so the splice is then skipped and
  // `spliced` stays empty.
  const bool unique = key != std::string::npos && text.find(kLevelsKey, key + 1) == std::string::npos;
  Json reread;
  std::string spliced;
  if (unique && close != std::string::npos) {
    // Two spaces make one indentation step: a key at column 10 gives 5.
    const int indent = static_cast<int>((key - lineStart) / 2);
    spliced = text.substr(0, open) + FormatJsonValue(*levels, indent, kHandLayout) + text.substr(close + 1);
  }
  std::string ignored;
  // Catches a single match that belongs to some other object's list: the reread document then
  // differs from the edited one.
  if (spliced.empty() || !ParseJson(spliced, reread, ignored) || reread != scene) {
    why = "its list of levels is not laid out as the editor can change it, so the file is left as it is: add {\"asset\": \"" +
          std::string(assetName) + "\", \"component\": \"LevelObject\"} to LevelManager's levels yourself";
    return false;
  }
  try {
    files::WriteAtomically(sceneFile, spliced);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return true;
}

int ListedPlace(const std::filesystem::path& sceneFile, std::string_view assetName) {
  std::string text, why;
  Json scene;
  // An unreadable file also answers -1, and the reason is dropped.
  if (!Read(sceneFile, text, scene, why)) return -1;
  const Json* levels = LevelsOf(scene);
  if (!levels) return -1;
  for (size_t i = 0; i < levels->size(); ++i)
    if (Names((*levels)[i], assetName)) return static_cast<int>(i);
  return -1;
}
