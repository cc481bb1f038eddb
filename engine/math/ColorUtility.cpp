/*
 * Converts between colours and HTML-style text. Parsing takes a colour name or '#' with hex
 * digits, and goes through whole bytes to floats; writing rounds floats back to bytes and emits
 * upper-case hex without the '#'. Its output therefore needs a '#' in front before it can be
 * parsed again.
 */
#include "engine/math/ColorUtility.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace engine::ColorUtility {

namespace {

struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};

// Names must be lower case, since the comparison lowers only the caller's text. Some differ from
// the Color constants: "green" is 008000 here, but Color::green() is 00FF00.
constexpr std::array<NamedColor, 23> kNames = {{
    {"black", 0x000000},     {"white", 0xFFFFFF},   {"gray", 0x808080},     {"grey", 0x808080},
    {"silver", 0xC0C0C0},    {"red", 0xFF0000},     {"maroon", 0x800000},   {"orange", 0xFFA500},
    {"brown", 0xA52A2A},     {"yellow", 0xFFFF00},  {"olive", 0x808000},    {"lime", 0x00FF00},
    {"green", 0x008000},     {"teal", 0x008080},    {"cyan", 0x00FFFF},     {"aqua", 0x00FFFF},
    {"lightblue", 0xADD8E6}, {"blue", 0x0000FF},    {"darkblue", 0x00008B}, {"navy", 0x000080},
    {"purple", 0x800080},    {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF},
}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `b` must already be lower case. Only ASCII letters are folded.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != b[i]) return false;
  return true;
}

float Channel(int byte) {
  return static_cast<float>(byte) / 255.f;
}

int ToByte(float value) {
  // For example 0.5 gives 127.5, which rounds to 128, written as 80. The range checks come before
  // the cast because converting NaN or an out-of-range float to int is undefined.
  float scaled = std::nearbyint(value * 255.f);  // the default rounding mode: halves to even
  if (!(scaled > 0.f)) return 0;                 // also NaN
  return scaled >= 255.f ? 255 : static_cast<int>(scaled);
}

void AppendHex(std::string& out, int byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[(byte >> 4) & 0xF]);
  out.push_back(kDigits[byte & 0xF]);
}

}  // namespace

// On failure `color` keeps its old value. Hex without '#' is looked up as a name and so fails.
bool TryParseHtmlString(std::string_view text, Color& color) {
  if (text.empty()) return false;
  if (text.front() != '#') {
    for (const NamedColor& named : kNames) {
      if (EqualsIgnoreCase(text, named.name)) {
        color = Color(Channel((named.rgb >> 16) & 0xFF), Channel((named.rgb >> 8) & 0xFF),
                      Channel(named.rgb & 0xFF), 1.f);
        return true;
      }
    }
    return false;
  }
  std::string_view digits = text.substr(1);
  const size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int values[8];
  for (size_t i = 0; i < n; ++i) {
    values[i] = HexDigit(digits[i]);
    if (values[i] < 0) return false;
  }
  // Alpha is preset to 255, so the 3 and 6 digit forms are opaque.
  int bytes[4] = {0, 0, 0, 255};
  if (n <= 4) {
    // One digit stands for two equal ones: "#F80" gives 255, 136, 0.
    for (size_t i = 0; i < n; ++i) bytes[i] = values[i] * 17;  // 0xF -> 0xFF
  } else {
    // Digits pair up, high one first: "80" gives 8 * 16 + 0 = 128.
    for (size_t i = 0; i < n / 2; ++i) bytes[i] = values[2 * i] * 16 + values[2 * i + 1];
  }
  color = Color(Channel(bytes[0]), Channel(bytes[1]), Channel(bytes[2]), Channel(bytes[3]));
  return true;
}

std::string ToHtmlStringRGB(Color color) {
  std::string out;
  out.reserve(6);
  AppendHex(out, ToByte(color.r));
  AppendHex(out, ToByte(color.g));
  AppendHex(out, ToByte(color.b));
  return out;
}

std::string ToHtmlStringRGBA(Color color) {
  std::string out = ToHtmlStringRGB(color);
  AppendHex(out, ToByte(color.a));
  return out;
}

}  // namespace engine::ColorUtility
