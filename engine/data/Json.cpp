#include "engine/data/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/data/Value.h"

namespace engine {

namespace {

std::string Scalar(const Json& value) {
  // Names set from code may hold broken UTF-8; replace it rather than fail the whole file.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

constexpr size_t kLineBudget = 72;

// A one-line form for short containers of plain values: [0.0, 1.5, 0.0], {"path": "Hall/Spot"};
// always for an empty one.
bool OneLine(const Json& value, const JsonLayout& layout, std::string& out) {
  if (value.empty()) {
    out = value.is_array() ? "[]" : "{}";
    return true;
  }
  if (value.is_object() && !layout.foldObjects) return false;
  std::string line;
  if (value.is_array()) {
    line += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i].is_structured() || (value[i].is_string() && !layout.foldTexts)) return false;
      if (i) line += ", ";
      line += Scalar(value[i]);
    }
    line += ']';
  } else {
    line += '{';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      std::string inner;
      if (it.value().is_object() || (it.value().is_array() && !OneLine(it.value(), layout, inner))) return false;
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

void Print(const Json& value, int indent, const JsonLayout& layout, std::string& out) {
  auto newline = [&](int level) {
    out += '\n';
    out.append(static_cast<size_t>(level) * 2, ' ');
  };
  std::string line;
  if (value.is_structured() && OneLine(value, layout, line)) {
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
      Print(it.value(), indent + 1, layout, out);
    }
    newline(indent);
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ',';
      newline(indent + 1);
      Print(value[i], indent + 1, layout, out);
    }
    newline(indent);
    out += ']';
  } else {
    out += Scalar(value);
  }
}

}  // namespace

std::string FormatJson(const Json& value) { return FormatJson(value, JsonLayout{}); }

std::string FormatJson(const Json& value, const JsonLayout& layout) {
  std::string out;
  Print(value, 0, layout, out);
  out += '\n';
  return out;
}

std::string FormatJsonValue(const Json& value, int indent, const JsonLayout& layout) {
  std::string out;
  Print(value, indent, layout, out);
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

namespace {

// A reader of well-formed JSON that builds the same document nlohmann's parser builds (unsigned,
// signed and float numbers alike) at about
// three times its speed: every asset of a first load is parsed here. It answers false, with `out`
// left in any state, at the first thing it does not take: bad syntax, nesting deeper than
// kMaxJsonDepth, a number a double cannot hold, and anything it leaves to the full parser (bytes
// beyond ASCII, which include a byte-order mark). The caller then parses the text again with
// nlohmann's parser, whose answer and message stand, so errors read exactly as before.
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool Document(Json& out) {
    if (!Value(out, 0)) return false;
    SkipSpace();
    return at_ == end_;
  }

 private:
  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
      return false;
    at_ += word.size();
    return true;
  }

  bool Value(Json& out, int depth) {
    SkipSpace();
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return Object(out, depth + 1);
      case '[':
        return Array(out, depth + 1);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        out = true;
        return Literal("true");
      case 'f':
        out = false;
        return Literal("false");
      case 'n':
        out = nullptr;
        return Literal("null");
      default:
        return Number(out);
    }
  }

  // Each container is allocated before its entries and grows as the library's parser's do, so the
  // document lies in memory in reading order: the walks over it on every reload stay as quick as
  // over the library's own (gathering the entries first and sizing each container once parses a
  // little faster but scatters the document, and a reload of a large scene got a third slower).
  bool Object(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++at_;
    out = Json::object();
    Json::object_t& members = out.get_ref<Json::object_t&>();
    SkipSpace();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
      return true;
    }
    std::string key;
    for (;;) {
      SkipSpace();
      key.clear();
      if (at_ == end_ || *at_ != '"' || !String(key)) return false;
      SkipSpace();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      // A repeated key is refused; the full parser then words the error.
      for (const auto& member : members)
        if (member.first == key) return false;
      Json& value = members.emplace_back(std::move(key), Json()).second;
      if (!Value(value, depth)) return false;
      SkipSpace();
      if (at_ == end_) return false;
      if (*at_ == '}') {
        ++at_;
        return true;
      }
      if (*at_++ != ',') return false;
    }
  }

  bool Array(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++at_;
    out = Json::array();
    Json::array_t& entries = out.get_ref<Json::array_t&>();
    SkipSpace();
    if (at_ != end_ && *at_ == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      if (!Value(entries.emplace_back(), depth)) return false;
      SkipSpace();
      if (at_ == end_) return false;
      if (*at_ == ']') {
        ++at_;
        return true;
      }
      if (*at_++ != ',') return false;
    }
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool Hex4(unsigned& code) {
    if (end_ - at_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = HexDigit(*at_++);
      if (d < 0) return false;
      code = code * 16 + static_cast<unsigned>(d);
    }
    return true;
  }

  static void AppendUtf8(unsigned code, std::string& out) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // At the opening quote; appends the decoded text to `out`.
  bool String(std::string& out) {
    ++at_;
    for (;;) {
      const char* run = at_;
      while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20 &&
             static_cast<unsigned char>(*at_) < 0x80)
        ++at_;
      out.append(run, at_);
      if (at_ == end_) return false;
      const char c = *at_++;
      if (c == '"') return true;
      if (c != '\\' || at_ == end_) return false;  // a control character, or beyond ASCII
      switch (*at_++) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = 0;
          if (!Hex4(code)) return false;
          if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
          if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(code, out);
          break;
        }
        default:
          return false;
      }
    }
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: a whole number without fraction or exponent is
  // unsigned (signed when negative) while it fits 64 bits, a double otherwise.
  bool Number(Json& out) {
    const char* start = at_;
    const bool negative = *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || !Digit(*at_)) return false;
    if (*at_ == '0')
      ++at_;
    else
      while (at_ != end_ && Digit(*at_)) ++at_;
    bool whole = true;
    if (at_ != end_ && *at_ == '.') {
      whole = false;
      ++at_;
      if (at_ == end_ || !Digit(*at_)) return false;
      while (at_ != end_ && Digit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      whole = false;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !Digit(*at_)) return false;
      while (at_ != end_ && Digit(*at_)) ++at_;
    }
    if (whole) {
      if (negative) {
        std::int64_t value = 0;
        if (auto r = std::from_chars(start, at_, value); r.ec == std::errc() && r.ptr == at_) {
          out = value;
          return true;
        }
      } else {
        std::uint64_t value = 0;
        if (auto r = std::from_chars(start, at_, value); r.ec == std::errc() && r.ptr == at_) {
          out = value;
          return true;
        }
      }
    }
    double value = 0.0;
    auto r = std::from_chars(start, at_, value);
    if (r.ec != std::errc() || r.ptr != at_ || !std::isfinite(value)) return false;
    out = value;
    return true;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string& error) {
  if (Json quick; QuickReader(text).Document(quick)) {
    out = std::move(quick);
    return true;
  }
  if (NestsTooDeeply(text, error)) return false;
  try {
    // A key written twice in one object is refused: the library would keep the last value and
    // drop the first without a word, so an edit could silently undo another.
    std::vector<std::vector<std::string>> keys;  // of each object being read, outermost first
    std::string repeated;
    Json parsed = Json::parse(
        text.begin(), text.end(),
        [&keys, &repeated](int, Json::parse_event_t event, Json& value) {
          if (event == Json::parse_event_t::object_start) keys.emplace_back();
          if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
          if (event == Json::parse_event_t::key && !keys.empty() && value.is_string()) {
            std::vector<std::string>& seen = keys.back();
            const std::string& key = value.get_ref<const std::string&>();
            if (repeated.empty() && std::find(seen.begin(), seen.end(), key) != seen.end()) repeated = key;
            seen.push_back(key);
          }
          return true;
        });
    if (!repeated.empty()) {
      error = "duplicate key \"" + repeated + "\" in an object: each key may be written once";
      return false;
    }
    out = std::move(parsed);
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
