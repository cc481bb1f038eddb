// Fuzz target scene_file: a scene or template document, read, built, written, read again and
// written again. Bad data must be refused with DataError (never a crash or another exception),
// and what was read must write out to text that reads back and writes out the same. ParseJson
// must answer what the JSON library's own parser answers: the same document, down to the kind of
// each number, or a refusal of the same text.
// Templates and object assets the input names come from the real assets folder.

#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/data/Json.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace engine;

constexpr const char* kFile = "fuzz/input.json";
constexpr const char* kAssetName = "fuzz/input";

AssetStore& Store() {
  static AssetStore& store = fuzzsupport::Engine().AddSubsystem<AssetStore>(BELTWAY_ASSETS_DIR);
  return store;
}

// Builds `document` into `scene`; false when it was refused.
bool Read(Scene& scene, const Json& document, bool isTemplate, SceneObject*& root) {
  try {
    if (isTemplate)
      root = &ReadTemplateDocument(scene, document, kFile, kAssetName, &Store());
    else
      ReadSceneDocument(scene, document, kFile, &Store());
    return true;
  } catch (const DataError&) {
    return false;
  }
}

// Equal values of the same kinds (unsigned, signed and float numbers apart), keys in the same order.
bool SameDocument(const Json& a, const Json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
      if (x.key() != y.key() || !SameDocument(x.value(), y.value())) return false;
    return true;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameDocument(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

// The library's parser on `text`, against what ParseJson answered.
void CheckAgainstLibrary(std::string_view text, bool parsed, const Json& document) {
  Json library;
  bool libraryParsed = true;
  try {
    library = Json::parse(text.begin(), text.end());
  } catch (const Json::exception&) {
    libraryParsed = false;
  }
  if (parsed != libraryParsed)
    fuzzsupport::Fail(parsed ? "ParseJson took a text the JSON library refuses"
                             : "ParseJson refused a text the JSON library takes");
  if (parsed && !SameDocument(document, library))
    fuzzsupport::Fail("ParseJson built another document than the JSON library:\n" + document.dump() +
                      "\n---\n" + library.dump());
}

std::string Write(const Scene& scene, bool isTemplate, SceneObject* root) {
  std::vector<DataIssue> issues;
  const Json written = isTemplate ? WriteTemplateDocument(*root, &issues, &Store())
                                  : WriteSceneDocument(scene, &issues, &Store());
  if (!issues.empty())
    fuzzsupport::Fail("what was read cannot be written: " + issues.front().ToString());
  return FormatJson(written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Forgets the instance links of the previous input's scenes, which are gone.
  Store().SceneUnloading(fuzzsupport::Engine().scene());
  Json document;
  std::string error;
  const std::string_view input = fuzzsupport::Text(data, size);
  const bool parsed = ParseJson(input, document, error);
  // Past the nesting limit, and for a key written twice in one object, ParseJson refuses what the
  // library would still take (the library keeps the last of the twice-written keys).
  if (parsed || (error.find("nested deeper than") == std::string::npos && error.find("duplicate key") == std::string::npos))
    CheckAgainstLibrary(input, parsed, document);
  if (!parsed) return 0;
  const bool isTemplate = document.is_object() && document.contains("root");

  Scene first("fuzz-first", false);
  SceneObject* root = nullptr;
  if (!Read(first, document, isTemplate, root)) return 0;
  const std::string text = Write(first, isTemplate, root);

  Json again;
  if (!ParseJson(text, again, error)) fuzzsupport::Fail("the written text does not parse: " + error + "\n" + text);
  Scene second("fuzz-second", false);
  SceneObject* secondRoot = nullptr;
  if (!Read(second, again, isTemplate, secondRoot))
    fuzzsupport::Fail("the written text is refused on reading it back:\n" + text);
  const std::string textAgain = Write(second, isTemplate, secondRoot);
  if (textAgain != text) fuzzsupport::Fail("writing what was read back changes the text:\n" + text + "\n---\n" + textAgain);
  return 0;
}
