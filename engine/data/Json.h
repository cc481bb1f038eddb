#pragma once
// The engine's JSON facility for scene data and assets.
//
// Json keeps the keys of an object in the order they were written, so files read top-down in the
// order of a type's fields and a round trip keeps its diffs small. FormatJson is the printer of
// every file the engine writes: two-space indentation, short arrays of plain values on one line
// ("localPosition": [0.0, 1.5, 0.0]), a final newline.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

std::string FormatJson(const Json& value);

// Which short containers the printer folds onto one line. The default is FormatJson's; a file
// written by hand (the level files) opens every object and every list of texts over lines and keeps
// only its lists of numbers on one, and kHandLayout prints it back byte for byte.
struct JsonLayout {
  bool foldObjects = true;  ///< {"path": "Hall/Spot"} on one line
  bool foldTexts = true;    ///< ["materials/Floor"] on one line
};
inline constexpr JsonLayout kHandLayout{.foldObjects = false, .foldTexts = false};

// The whole document with its final newline, in `layout`.
std::string FormatJson(const Json& value, const JsonLayout& layout);
// One value as it stands `indent` levels deep in a document: its first line follows its key
// (not indented), the lines after it are; no final newline. For a change spliced into a file.
std::string FormatJsonValue(const Json& value, int indent, const JsonLayout& layout = {});

// The deepest nesting of lists and objects ParseJson accepts. The readers of scenes and templates
// stop well before it (objects nest at most 200 levels, two JSON levels each); the limit keeps every
// recursive walk of a parsed document (copying, printing) far from the end of the stack.
inline constexpr int kMaxJsonDepth = 512;

// Parses `text`. On failure (bad syntax, a number beyond the range of a double, nesting deeper
// than kMaxJsonDepth) answers false, never throws, and sets `error` to the reason, with its line
// and column where the parser gives them ("parse error at line 3, column 1: ...").
bool ParseJson(std::string_view text, Json& out, std::string& error);

// A float as the shortest number that reads back as the same float (0.05f is written 0.05, not
// 0.0500000007); infinities and NaN as the texts "Infinity", "-Infinity" and "NaN".
Json FloatToJson(float value);

// A short description of a value for messages: "\"five\"", "12", "a list", "an object", "null".
std::string DescribeJson(const Json& value);

}  // namespace engine
