// Text the JSON library cannot hold (numbers beyond a double, nesting deep enough to exhaust the
// stack) and template chains too long to build are refused with one clear answer, never thrown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DataTestTypes.h"
#include "engine/core/Files.h"
#include "engine/data/Json.h"

namespace datatest {
namespace {

namespace fs = std::filesystem;

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParseJsonLimits, NumbersBeyondADoubleAndDeepNestingAnswerFalse) {
  struct Case {
    std::string text;
    std::string error;  // a part of the reason
  };
  const std::string tooDeep = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  const Case refused[] = {
      {"[1e400]", "1e400"},
      {"{\"a\": -1e400}", "-1e400"},
      {Nested(kMaxJsonDepth + 1), tooDeep},
      {Nested(100001), tooDeep},
      {"{\"a\": " + std::string(kMaxJsonDepth, '{') + "}", tooDeep},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text.substr(0, 40));
    Json out;
    std::string error;
    bool parsed = true;
    EXPECT_NO_THROW(parsed = ParseJson(c.text, out, error));
    EXPECT_FALSE(parsed);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  for (const std::string& text : {Nested(kMaxJsonDepth), "[\"" + std::string(1000, '[') + "\"]",
                                  std::string("[\"\\\"[[[\", 1e300]")}) {
    SCOPED_TRACE(text.substr(0, 40));
    Json out;
    std::string error;
    EXPECT_TRUE(ParseJson(text, out, error)) << error;
  }
}

// A key written twice in one object is refused on the quick path and the library's alike (text
// beyond ASCII takes the library's); the same key in two objects is fine.
TEST(ParseJsonLimits, DuplicateKeysAreRefusedNamingTheKey) {
  for (const std::string text : {R"({"b": 1, "a": 2, "b": 3})", R"({"s": {"passengerCount": 4, "passengerCount": 1e8}})",
                                 "{\"\xC3\xA9\": 1, \"\xC3\xA9\": 2}", R"([{"k": {}, "k": []}])"}) {
    SCOPED_TRACE(text);
    Json out = 5;
    std::string error;
    EXPECT_FALSE(ParseJson(text, out, error));
    EXPECT_NE(error.find("duplicate key \""), std::string::npos) << error;
    EXPECT_EQ(out, Json(5));
  }
  for (const std::string text : {R"([{"a": 1}, {"a": 2}])", R"({"a": {"a": 1}, "b": {"a": 2}})", "{\"\xC3\xA9\": {\"x\": 1}, \"y\": {\"x\": 1}}"}) {
    SCOPED_TRACE(text);
    Json out;
    std::string error;
    EXPECT_TRUE(ParseJson(text, out, error)) << error;
  }
}

// The text is read exactly to its end: a string cut off right after a backslash is refused, and no
// byte past the view is read (the sanitizer preset catches a read past this exact-size buffer).
TEST(ParseJsonLimits, TextEndingInsideAnEscapeIsRefusedWithoutReadingPastIt) {
  for (const std::string& text : {std::string("\"\\"), std::string("{\"a\": [\"x\\")}) {
    SCOPED_TRACE(text);
    const std::unique_ptr<char[]> exact(new char[text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    Json out;
    std::string error;
    EXPECT_FALSE(ParseJson(std::string_view(exact.get(), text.size()), out, error));
    EXPECT_FALSE(error.empty());
  }
}

// The same document, down to the kind of each number, as the JSON library's own parser.
void ExpectSameDocument(const Json& got, const Json& want, const std::string& at) {
  ASSERT_EQ(got.type(), want.type()) << at;
  if (got.is_object()) {
    ASSERT_EQ(got.size(), want.size()) << at;
    for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
      ASSERT_EQ(g.key(), w.key()) << at;
      ExpectSameDocument(g.value(), w.value(), at + "/" + g.key());
    }
  } else if (got.is_array()) {
    ASSERT_EQ(got.size(), want.size()) << at;
    for (size_t i = 0; i < got.size(); ++i) ExpectSameDocument(got[i], want[i], at + "/" + std::to_string(i));
  } else {
    EXPECT_EQ(got, want) << at;
    if (got.is_number_float()) {
      EXPECT_EQ(got.get<double>(), want.get<double>()) << at;
    }
  }
}

// ParseJson reads well-formed text on a quick path and leaves everything else to the library's
// parser; both must give the same document, and the refusals the library's messages.
// The hand layout prints every level and template the game ships back to its bytes, and folds
// only what those files fold.
TEST(JsonLayout, HandLayoutPrintsTheShippedFilesBackByteForByte) {
  int read = 0;
  for (const char* folder : {"levels", "templates"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(BELTWAY_ASSETS_DIR) / folder)) {
      const std::string text = files::ReadAll(entry.path());
      Json document;
      std::string error;
      ASSERT_TRUE(ParseJson(text, document, error)) << entry.path() << ": " << error;
      EXPECT_EQ(FormatJson(document, kHandLayout), text) << entry.path();
      ++read;
    }
  }
  EXPECT_GE(read, 24);
  Json sample;
  std::string error;
  ASSERT_TRUE(ParseJson(R"({"p": [1.5, 0.0], "m": ["a"], "o": {"k": 1}, "e": {}, "l": []})", sample, error));
  EXPECT_EQ(FormatJson(sample), "{\n  \"p\": [1.5, 0.0],\n  \"m\": [\"a\"],\n  \"o\": {\"k\": 1},\n  \"e\": {},\n  \"l\": []\n}\n");
  EXPECT_EQ(FormatJsonValue(sample, 1, kHandLayout),
            "{\n    \"p\": [1.5, 0.0],\n    \"m\": [\n      \"a\"\n    ],\n    \"o\": {\n      \"k\": 1\n    },\n    \"e\": {},\n    \"l\": []\n  }");
}

TEST(ParseJsonLimits, AnswersTheLibrarysDocumentAndMessages) {
  std::vector<std::string> texts = {
      "0", "-0", "7", "-7", "1.5", "-0.25", "1e5", "1E-5", "2.5e+3", "0.1", "3.4028235e38", "1e-320",
      "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
      " \t\r\n[ 1 , 2 ]\n", "[]", "{}", "[[], {}, [[]]]", "true", "false", "null",
      R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20ac\ud83d\ude00", "\u0000", "é ü"])",
      "\xEF\xBB\xBF{\"bom\": 1}",
      R"({"name": "Hall", "transform": {"localPosition": [0.0, -1.5, 4]}, "children": [{"name": "A"}]})"};
  for (const auto& entry : fs::recursive_directory_iterator(BELTWAY_ASSETS_DIR))
    if (entry.path().extension() == ".json") texts.push_back(files::ReadAll(entry.path()));
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    Json got;
    std::string error;
    ASSERT_TRUE(ParseJson(text, got, error)) << error;
    ExpectSameDocument(got, Json::parse(text), "");
  }
  for (const std::string text :
       {"", "[1,]", "{\"a\" 1}", "{\"a\": 1,}", "01", "1.", ".5", "-", "+1", "1e", "[1] 2", "tru", "nul",
        "\"a\tb\"", "\"\\x\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\xC3\"",
        "{\"a\": \"\xFF\"}"}) {
    SCOPED_TRACE(text);
    Json out = 5;
    std::string error;
    EXPECT_FALSE(ParseJson(text, out, error));
    std::string want;
    try {
      const Json parsed = Json::parse(text);
      ADD_FAILURE() << "the library parsed it: " << parsed.dump();
    } catch (const Json::exception& e) {
      want = e.what();
    }
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(want.substr(want.find("] ") + 2), error);
    EXPECT_EQ(out, Json(5)) << "a refused text leaves the document as it was";
  }
}

class JsonLimitsStoreTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterDataTestTypes();
    store_ = &engine().AddSubsystem<AssetStore>(assets_.path());
  }
  void Write(const std::string& file, const std::string& text) {
    fs::create_directories((assets_.path() / file).parent_path());
    files::WriteAtomically(assets_.path() / file, text);
  }
  testsupport::TempFolder assets_;
  AssetStore* store_ = nullptr;
};

TEST_F(JsonLimitsStoreTest, UnreadableNumbersGiveNothingAndOneLineNamingTheFile) {
  ExpectErrorLines();
  Write("data/Huge.json", "[1e400]");
  Write("templates/Huge.json",
        R"({"format": "template", "root": {"name": "Huge", "transform": {"localPosition": [1e400, 0, 0]}}})");
  Write("templates/Outer.json", R"({"format": "template", "root": {"name": "Outer",
        "children": [{"template": "templates/Huge"}]}})");
  const Json* json = nullptr;
  EXPECT_NO_THROW(json = store_->LoadJson("data/Huge"));
  EXPECT_EQ(json, nullptr);
  auto errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("data/Huge.json: ", 0), 0u) << errors[0];

  // The template itself: one line. A template holding an instance of it: the issue names the
  // nested template's file, then the outer template's summary.
  const std::vector<std::string> expected[] = {
      {"templates/Huge.json: number overflow parsing '1e400'"},
      {"templates/Outer.json: [0]: templates/Huge.json: number overflow parsing '1e400'",
       "The template \"templates/Outer\" has bad data (templates/Huge.json: number overflow parsing '1e400')"}};
  int k = 0;
  for (const char* name : {"templates/Huge", "templates/Outer"}) {
    SCOPED_TRACE(name);
    log_.Clear();
    SceneObject* root = nullptr;
    EXPECT_NO_THROW(root = store_->LoadTemplate(name));
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(log_.Texts(LogLevel::Error), expected[k++]);
  }
}

// A file over the store's limit is refused from its size alone: a sparse file of 1 GB answers at
// once, with one line naming the file and the limit, and nothing of it is kept.
TEST_F(JsonLimitsStoreTest, FilesOverTheSizeLimitAreRefusedBeforeTheyAreRead) {
  ExpectErrorLines();
  Write("levels/Big.json", "{}");
  fs::resize_file(assets_.path() / "levels/Big.json", 1024ull * 1024 * 1024);
  Write("levels/Edge.json", std::string(kMaxAssetFileBytes + 1, ' '));
  for (const char* name : {"levels/Big", "levels/Edge"}) {
    SCOPED_TRACE(name);
    log_.Clear();
    EXPECT_EQ(store_->LoadTemplate(name), nullptr);
    const auto errors = log_.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("is too large"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::to_string(kMaxAssetFileBytes)), std::string::npos) << errors[0];
  }
  // At the limit the file is read (and then judged as JSON).
  std::string atLimit = "[" + std::string(kMaxAssetFileBytes - 2, ' ') + "]";
  Write("data/Full.json", atLimit);
  const Json* full = store_->LoadJson("data/Full");
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->is_array());
}

// Each template's root is an instance of the next one: a chain longer than the limit is refused
// with a line that says so, where it would otherwise run the stack out.
TEST_F(JsonLimitsStoreTest, LongChainsOfTemplateInstancesAreRefused) {
  ExpectErrorLines();
  const int links = kMaxTemplateChain + 10;
  for (int i = 0; i < links; ++i)
    Write("templates/L" + std::to_string(i) + ".json",
          R"({"format": "template", "root": {"template": "templates/L)" + std::to_string(i + 1) + "\"}}");
  Write("templates/L" + std::to_string(links) + ".json", R"({"format": "template", "root": {"name": "End"}})");

  EXPECT_EQ(store_->LoadTemplate("templates/L0"), nullptr);
  const auto errors = log_.Texts(LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  // One report for the chain: the outermost file's issue (naming the link that was refused) and
  // its summary, not a line per link.
  EXPECT_LE(errors.size(), 2u) << testing::PrintToString(errors);
  bool said = false;
  for (const std::string& line : errors)
    said = said || line.find("more than " + std::to_string(kMaxTemplateChain) + " templates") != std::string::npos;
  EXPECT_TRUE(said) << testing::PrintToString(errors);

  // A chain within the limit builds.
  log_.Clear();
  const std::string start = "templates/L" + std::to_string(links - kMaxTemplateChain + 1);
  SceneObject* root = store_->LoadTemplate(start);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "End");
  EXPECT_EQ(log_.Count(), 0u);
}

// Objects nest at most 200 levels in all, counted along a chain of templates built inside one
// another, where each link would otherwise add its own 200 to the depth of the stack. Here every
// template holds the next at level 195: the first link that goes past the limit is refused, and
// each template still builds on its own.
TEST_F(JsonLimitsStoreTest, ObjectLevelsAddUpAlongAChainOfTemplates) {
  ExpectErrorLines();
  const int links = 8, depth = 195;
  for (int i = 0; i < links; ++i) {
    std::string inner = i + 1 < links ? R"({"template": "templates/D)" + std::to_string(i + 1) + "\"}"
                                      : std::string(R"({"name": "End"})");
    for (int k = 0; k < depth; ++k) inner = R"({"name": "N", "children": [)" + inner + "]}";
    Write("templates/D" + std::to_string(i) + ".json", R"({"format": "template", "root": )" + inner + "}");
  }
  EXPECT_EQ(store_->LoadTemplate("templates/D0"), nullptr);
  bool said = false;
  for (const std::string& line : log_.Texts(LogLevel::Error))
    said = said || (line.find("(templates/D1.json: ") != std::string::npos &&
                    line.find("objects are nested too deeply (more than 200 levels)") != std::string::npos);
  EXPECT_TRUE(said) << testing::PrintToString(log_.Texts(LogLevel::Error));

  // Built on its own first, the next link is refused where it would stand too deep.
  log_.Clear();
  ASSERT_NE(store_->LoadTemplate("templates/D7"), nullptr);
  EXPECT_EQ(log_.Count(), 0u);
  Write("templates/Holder.json", R"({"format": "template", "root": {"name": "H", "children": [
        {"name": "A", "children": [{"name": "B", "children": [{"name": "C", "children": [
        {"name": "D", "children": [{"name": "E", "children": [{"template": "templates/D7"}]}]}]}]}]}]}})");
  EXPECT_EQ(store_->LoadTemplate("templates/Holder"), nullptr);
  const auto errors = log_.Texts(LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("the template \"templates/D7\" adds 195 levels here"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace datatest
