#include "engine/data/Json.h"

#include <charconv>
#include <cmath>

#include "engine/data/Value.h"

namespace engine {

namespace {

std::string Scalar(const Json& value) {
  // Names set from code may hold broken UTF-8; replace it rather than fail the whole file.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

constexpr size_t kLineBudget = 72;

// A one-line form for short containers of plain values: [0.0, 1.5, 0.0], {"path": "Hall/Spot"}.
bool OneLine(const Json& value, std::string& out) {
  std::string line;
  if (value.is_array()) {
    line += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i].is_structured()) return false;
      if (i) line += ", ";
      line += Scalar(value[i]);
    }
    line += ']';
  } else {
    line += '{';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      std::string inner;
      if (it.value().is_object() || (it.value().is_array() && !OneLine(it.value(), inner))) return false;
      if (!first) line += ", ";
      first = false;
      line += Scalar(Json(it.key()));
      line += ": ";
      line += it.value().is_array() ? inner : Scalar(it.value());
    }
    line += '}';
  }
  if (line.size() > kLineBudget) return false;
  out = std::move(line);
  return true;
}

void Print(const Json& value, int indent, std::string& out) {
  auto newline = [&](int level) {
    out += '\n';
    out.append(static_cast<size_t>(level) * 2, ' ');
  };
  std::string line;
  if (value.is_structured() && OneLine(value, line)) {
    out += line;
    return;
  }
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out += ',';
      first = false;
      newline(indent + 1);
      out += Scalar(Json(it.key()));
      out += ": ";
      Print(it.value(), indent + 1, out);
    }
    newline(indent);
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ',';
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

std::string FormatJson(const Json& value) {
  std::string out;
  Print(value, 0, out);
  out += '\n';
  return out;
}

// Finds where `text` opens a list or an object deeper than kMaxJsonDepth; brackets inside strings
// do not count. Text that is not JSON is left to the parser.
bool NestsTooDeeply(std::string_view text, std::string& error) {
  int depth = 0;
  size_t line = 1, lineStart = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        if (++i == text.size()) break;  // a backslash at the very end: the parser refuses the text
        c = text[i];
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        error = "parse error at line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1) +
                ": lists and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return true;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return false;
}

bool ParseJson(std::string_view text, Json& out, std::string& error) {
  if (NestsTooDeeply(text, error)) return false;
  try {
    out = Json::parse(text.begin(), text.end());
    return true;
  } catch (const Json::exception& e) {
    // A parse error, or a number beyond the range of a double ("[1e400]"). what() is
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."; keep the part a
    // person reads.
    std::string what = e.what();
    size_t close = what.find("] ");
    error = close == std::string::npos ? what : what.substr(close + 2);
    return false;
  }
}

Json FloatToJson(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double shortest = 0.0;
  std::from_chars(buffer, written.ptr, shortest);
  return Json(shortest);
}

std::string DescribeJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list of " + std::to_string(value.size()) + (value.size() == 1 ? " entry" : " entries");
    case Json::value_t::string: {
      std::string text = Scalar(value);
      if (text.size() > 42) text = text.substr(0, 38) + "...\"";
      return text;
    }
    case Json::value_t::discarded:
      return "nothing";
    default:
      return Scalar(value);
  }
}

std::string DescribeValue(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "nothing"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return Scalar(FloatToJson(f)); }
    std::string operator()(const std::string& s) const { return DescribeJson(Json(s)); }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace engine
