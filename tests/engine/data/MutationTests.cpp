// Mutated and truncated scene and template files never crash and never leave objects behind; what
// loads can be written and read again to the same text.
#include <gtest/gtest.h>

#include <random>

#include "DataTestTypes.h"
#include "engine/core/Files.h"
#include "engine/data/SceneFile.h"

namespace datatest {
namespace {

// Both helpers take raw text, so a refusal by the JSON parser and one by the document reader come
// out as the same false. They catch nothing but DataError: another kind of exception ends the test
// as a failure.
class MutationTest : public DataTest {
 protected:
  static std::string AssetText(const std::string& file) {
    return files::ReadAll(std::string(BELTWAY_TEST_ASSETS_DIR) + "/" + file);
  }

  // Reads `text` as a scene into an empty scene; answers whether it loaded. A document that loads
  // must write back to text that loads to the same text again.
  bool TryScene(const std::string& text) {
    engine().ResetScene();
    Json document;
    std::string error;
    if (!ParseJson(text, document, error)) return false;
    try {
      ReadSceneDocument(engine().scene(), document, "mutant.json");
    } catch (const DataError&) {
      EXPECT_EQ(engine().scene().objectCount(), 0u) << text;
      return false;
    }
    // The mutant's own text is no yardstick, since it may spell things in ways the writer would
    // not. The writer's first output is, and reading and writing it once more must reproduce it
    // exactly.
    std::string written = FormatJson(WriteSceneDocument(engine().scene()));
    engine().ResetScene();
    Json again;
    EXPECT_TRUE(ParseJson(written, again, error)) << error;
    try {
      ReadSceneDocument(engine().scene(), again, "written.json");
    } catch (const DataError& e) {
      ADD_FAILURE() << "the writer's text does not load: " << e.what() << "\n" << written;
      return true;
    }
    EXPECT_EQ(FormatJson(WriteSceneDocument(engine().scene())), written);
    return true;
  }

  // Reads the text into the store's scene for templates, which is not reset here, so a refusal is
  // checked against the count taken before. A root that loads is destroyed at once, which keeps
  // mutants from piling up over the rounds; nothing is written back.
  bool TryTemplate(const std::string& text) {
    Json document;
    std::string error;
    if (!ParseJson(text, document, error)) return false;
    size_t before = store_->templates().objectCount();
    try {
      SceneObject& root = ReadTemplateDocument(store_->templates(), document, "mutant.json");
      DestroyImmediate(&root);
    } catch (const DataError&) {
      EXPECT_EQ(store_->templates().objectCount(), before);
      return false;
    }
    return true;
  }
};

TEST_F(MutationTest, EveryTruncationOfAFileIsRefused) {
  for (const char* file : {"scenes/Basic.json", "templates/Level.json"}) {
    std::string text = AssetText(file);
    bool scene = std::string(file).rfind("scenes/", 0) == 0;
    // Runs from the empty text up to two characters short of the whole. The prefix that lacks just
    // the last character is skipped, because before a final newline it would still be a complete
    // document.
    for (size_t n = 0; n + 1 < text.size(); ++n) {
      std::string cut = text.substr(0, n);
      EXPECT_FALSE(scene ? TryScene(cut) : TryTemplate(cut)) << file << " cut at " << n;
    }
  }
}

// A random walk to a value in the tree, then one of a few changes to it.
class Mutator {
 public:
  // The same seed gives the same mt19937 sequence, but how uniform_int_distribution maps it is up
  // to the standard library, so a failing round is sure to repeat only with the same one. An added
  // or removed draw can change the mutations after it.
  explicit Mutator(uint32_t seed) : random_(seed) {}

  void Mutate(Json& document) {
    Json* node = &document;
    Json* parent = nullptr;
    std::string key;
    size_t index = 0;
    // A step is taken with a chance of 3 in 4, and the walk ends early at a plain value or an
    // empty container, where there is nothing to choose. With no step taken, parent stays null and
    // node is the whole document, so the cases below that need a parent then change nothing.
    for (int depth = 0; depth < 12 && node->is_structured() && !node->empty() && Pick(4) != 0; ++depth) {
      parent = node;
      if (node->is_object()) {
        auto it = node->begin();
        std::advance(it, Pick(node->size()));
        key = it.key();
        node = &it.value();
      } else {
        index = Pick(node->size());
        node = &(*node)[index];
      }
    }
    switch (Pick(6)) {
      case 0:
        *node = Strange();
        break;
      case 1:  // remove it
        // erase destroys the value node points to, so node must not be used after this.
        if (parent && parent->is_object())
          parent->erase(key);
        else if (parent)
          parent->erase(index);
        break;
      case 2:  // duplicate an entry of a list
        if (parent && parent->is_array()) parent->push_back(*node);
        break;
      case 3:  // add a key, known or not
        if (node->is_object()) (*node)[Pick(kKeys)] = Strange();
        break;
      case 4:  // turn an object into a template instance
        if (node->is_object()) (*node)["template"] = Pick(kTemplates);
        break;
      // Strange gives its donor in one draw of 14 and a fixed value otherwise. It returns a copy,
      // so the whole document can be placed inside itself.
      default:  // swap with another value of the document
        *node = Strange(document);
        break;
    }
  }

 private:
  static constexpr const char* kKeys[] = {"name",      "template", "components", "children",  "fields",
                                          "type",      "path",     "asset",      "component", "index",
                                          "overrides", "active",   "enabled",    "count",     "target",
                                          "others",    "onFire",   "argument",   "operation", "transform"};
  static constexpr const char* kTemplates[] = {
      "templates/Level", "templates/Passenger", "templates/Bag", "templates/Nope", "../x", "/abs", ""};

  // Zero is answered without a draw, since n - 1 would wrap to the largest size_t.
  size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random_) : 0; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Pick(N)];
  }

  Json Strange(const Json& donor = Json()) {
    switch (Pick(14)) {
      case 0:
        return nullptr;
      case 1:
        return true;
      case 2:
        return -1;
      case 3:
        return 3000000000LL;
      case 4:
        return 1e308;
      case 5:
        return "";
      case 6:
        return "Hall/Spot[1]";
      case 7:
        return Json::array();
      case 8:
        return Json::object();
      case 9:
        return Json::parse(R"({"path": "Hall"})");
      case 10:
        return Json::parse(R"({"asset": "templates/Passenger", "path": "Hand", "component": "Image"})");
      case 11:
        return Json::parse(R"([1.5, "x", null])");
      case 12:
        return Json::parse(R"({"path": "[7]", "component": "Probe", "index": 3})");
      default:
        return donor.is_null() ? Json(Pick(kKeys)) : donor;
    }
  }

  std::mt19937 random_;
};

TEST_F(MutationTest, SeededRandomMutationsNeverCrash) {
  ExpectErrorLines();
  const std::string sceneText = AssetText("scenes/Basic.json");
  const std::string templateText = AssetText("templates/Level.json");
  const Json scene = Json::parse(sceneText);
  const Json level = Json::parse(templateText);
  Mutator mutator(12345);
  std::mt19937 bytes(54321);
  int loaded = 0;
  for (int i = 0; i < 1500; ++i) {
    SCOPED_TRACE(i);
    Json document = i % 3 == 2 ? level : scene;
    for (int k = 1 + i % 3; k > 0; --k) mutator.Mutate(document);
    if (i % 3 == 2)
      TryTemplate(document.dump());
    else
      loaded += TryScene(document.dump());

    // The same with the text itself: a few bytes changed, dropped or repeated.
    std::string text = sceneText;
    for (int k = 0; k < 3; ++k) {
      size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(bytes);
      switch (bytes() % 3) {
        case 0:
          text[at] = static_cast<char>(bytes() % 128);
          break;
        case 1:
          text.erase(at, 1 + bytes() % 8);
          break;
        default: {
          const std::string piece = text.substr(at, 1 + bytes() % 16);
          text.insert(at, piece);
          break;
        }
      }
      // The next draw needs at least one character, as size() - 1 would wrap on an empty text.
      if (text.empty()) text.assign(1, '{');
    }
    TryScene(text);
  }
  // Out of 1500 rounds, 1000 mutate the scene and 500 the template, and just the structural scene
  // mutants are counted. So the upper bound asks for at least one refusal among those 1000.
  EXPECT_GT(loaded, 50) << "the mutations should leave some documents loadable";
  EXPECT_LT(loaded, 1000) << "and refuse many";
}

}  // namespace
}  // namespace datatest
