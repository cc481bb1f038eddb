/*
 * Prints JSON as indented text by one recursive walk: Print appends each value to a shared string
 * and calls itself for members and elements one level deeper. Both public functions enter through
 * it.
 */
#include "editor/LevelLayout.h"

#include <algorithm>

using engine::Json;

namespace {

// Bytes that are not valid UTF-8 come out as the replacement character; dump's default handler
// would throw.
std::string Scalar(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The empty test matters because all_of is true for an empty list.
bool AllNumbers(const Json& list) {
  return !list.empty() && std::all_of(list.begin(), list.end(), [](const Json& v) { return v.is_number(); });
}

void Print(const Json& value, int indent, std::string& out) {
  auto newline = [&](int level) {
    out += '\n';
    out.append(static_cast<size_t>(level) * 2, ' ');
  };
  if (value.is_object()) {
    if (value.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out += ',';
      first = false;
      newline(indent + 1);
      // Wrapping the key as a Json string gives it quotes and escapes.
      out += Scalar(Json(it.key()));
      out += ": ";
      Print(it.value(), indent + 1, out);
    }
    newline(indent);
    out += '}';
  } else if (value.is_array()) {
    if (value.empty()) {
      out += "[]";
      return;
    }
    if (AllNumbers(value)) {
      out += '[';
      for (size_t i = 0; i < value.size(); ++i) {
        if (i) out += ", ";
        out += Scalar(value[i]);
      }
      out += ']';
      return;
    }
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ',';
      // One non-number is enough to bring a list here, so [1, "a"] takes four lines.
      newline(indent + 1);
      Print(value[i], indent + 1, out);
    }
    newline(indent);
    out += ']';
  } else {
    out += Scalar(value);
  }
}

}  // namespace

std::string FormatLevelValue(const Json& value, int indent) {
  std::string out;
  Print(value, indent, out);
  return out;
}

std::string FormatLevelText(const Json& document) { return FormatLevelValue(document, 0) + '\n'; }
