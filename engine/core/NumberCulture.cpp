/*
 * Turns numbers into text with a decimal separator picked from a locale name, without consulting
 * the C library's locale. A floating value is first checked for NaN and infinity, then cut to a
 * fixed count of significant decimal digits, and only those digits are laid out, either with a set
 * number of decimals or in the shorter general form. The process-wide culture sits behind a mutex
 * and is read from the environment on first use, unless one was set before that.
 */
#include "engine/core/NumberCulture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace engine {

namespace {

// Languages whose usual decimal separator is a comma (ISO 639 codes).
constexpr std::array<std::string_view, 48> kCommaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "fy", "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "nb",
    "nl", "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
// Territories where one of those languages writes a decimal point.
constexpr std::array<std::string_view, 12> kPointLocales = {
    "de_CH", "de_LI", "it_CH", "es_MX", "es_US", "es_PR", "es_DO", "es_GT", "es_HN", "es_NI", "es_PA", "es_SV"};

// Languages that write a decimal point, for KnowsLocaleName: every other language is unknown.
constexpr std::array<std::string_view, 24> kPointLanguages = {
    "en", "ja", "zh", "ko", "he", "hi", "th", "ga", "mt", "ms", "fil", "tl",
    "sw", "bn", "ta", "te", "ur", "ar", "fa", "my", "km", "lo", "ne", "si"};

// Changes ASCII letters only, so the result is the same whatever the C locale is.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// value = (negative ? -1 : 1) * 0.d1d2...dn * 10^pointPos, with n = the type's precision.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int pointPos = 0;
};

// Asks for precision - 1 digits after the point, which with the one before it makes `precision`
// significant digits. 12.5f at 7 prints as "1.250000e+01" and becomes digits "1250000" with
// pointPos 2.
template <class F>
DecimalDigits ToDecimal(F value, int precision) {
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, precision - 1);
  DecimalDigits d;
  const char* p = buffer.data();
  const char* end = result.ptr;
  if (p < end && *p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') d.digits.push_back(*p);
  int exponent = 0;
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
  if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  d.pointPos = exponent + 1;
  return d;
}

// Must run before ToDecimal, which would take the letters of "inf" or "nan" for digits.
bool Special(double value, std::string& out) {
  if (std::isnan(value)) {
    out = "NaN";
    return true;
  }
  if (std::isinf(value)) {
    out = value < 0 ? "-Infinity" : "Infinity";
    return true;
  }
  return false;
}

// Rounds the decimal digits, not the binary value: 2.675 as a double lies slightly below that, but
// its 15 digits read 267500000000000, so two decimals keep "267", see the 5 and give "2.68".
std::string Fixed(const DecimalDigits& d, int decimals, char separator) {
  decimals = std::clamp(decimals, 0, 15);
  const int n = static_cast<int>(d.digits.size());
  const int keep = d.pointPos + decimals;  // digits of value * 10^decimals before its point
  std::string units;                       // value * 10^decimals, rounded, as decimal digits
  bool roundUp = false;
  if (keep >= n) {
    units = d.digits + std::string(static_cast<size_t>(keep - n), '0');
  } else if (keep >= 0) {
    // With keep at 0 no digit is kept, yet the first one still decides the rounding: 0.5 with no
    // decimals becomes "1". Below 0 the scaled value is under 0.1, so units stays empty and the
    // result is zero.
    units = d.digits.substr(0, static_cast<size_t>(keep));
    roundUp = d.digits[static_cast<size_t>(keep)] >= '5';  // half away from zero
  }
  if (roundUp) {
    // Carries through trailing nines; when all of them turn over, a new leading digit is needed:
    // 9.996 at two decimals goes from "999" to "1000", written "10.00".
    int i = static_cast<int>(units.size()) - 1;
    for (; i >= 0 && units[static_cast<size_t>(i)] == '9'; --i) units[static_cast<size_t>(i)] = '0';
    if (i >= 0)
      ++units[static_cast<size_t>(i)];
    else
      units.insert(units.begin(), '1');
  }
  const size_t firstNonZero = units.find_first_not_of('0');
  const bool zero = firstNonZero == std::string::npos;
  units = zero ? std::string() : units.substr(firstNonZero);
  // Pads so that at least one digit stands before the separator: 0.05 at two decimals has units
  // "5", padded to "005" and written "0.05".
  if (units.size() < static_cast<size_t>(decimals) + 1)
    units.insert(0, static_cast<size_t>(decimals) + 1 - units.size(), '0');

  std::string out;
  // A negative value that rounds to zero loses its sign: -0.004 at two decimals is "0.00".
  if (d.negative && !zero) out.push_back('-');
  const size_t intLength = units.size() - static_cast<size_t>(decimals);
  out.append(units, 0, intLength);
  if (decimals > 0) {
    out.push_back(separator);
    out.append(units, intLength, std::string::npos);
  }
  return out;
}

std::string General(DecimalDigits d, int precision, char separator) {
  const size_t last = d.digits.find_last_not_of('0');
  if (last == std::string::npos) return "0";  // zero, of either sign
  d.digits.erase(last + 1);
  const int exponent = d.pointPos - 1;
  const int n = static_cast<int>(d.digits.size());
  std::string out = d.negative ? "-" : "";
  // Plain notation serves exponents from -5 up to precision - 1. As floats, 1234567 stays as it
  // is, while 12345678 becomes "1.234568E+07".
  if (exponent >= -5 && exponent < precision) {
    if (d.pointPos <= 0) {
      out += '0';
      out += separator;
      out.append(static_cast<size_t>(-d.pointPos), '0');
      out += d.digits;
    } else if (d.pointPos >= n) {
      out += d.digits;
      out.append(static_cast<size_t>(d.pointPos - n), '0');
    } else {
      out.append(d.digits, 0, static_cast<size_t>(d.pointPos));
      out += separator;
      out.append(d.digits, static_cast<size_t>(d.pointPos), std::string::npos);
    }
    return out;
  }
  out += d.digits[0];
  if (n > 1) {
    out += separator;
    out.append(d.digits, 1, std::string::npos);
  }
  out += exponent < 0 ? "E-" : "E+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  // The exponent has at least two digits.
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

constexpr int kFloatPrecision = 7;
constexpr int kDoublePrecision = 15;

struct CurrentState {
  std::mutex mutex;
  bool known = false;
  NumberCulture culture;
};
// Built on first call, so code running during static initialisation can use it too.
CurrentState& State() {
  static CurrentState state;
  return state;
}

}  // namespace

bool NumberCulture::KnowsLocaleName(std::string_view localeName) {
  // Only the language part counts, so "C.UTF-8" is looked up as "c"; an empty name is unknown.
  const size_t cut = localeName.find_first_of(".@_-");
  const std::string language = Lower(localeName.substr(0, cut));
  if (language == "c" || language == "posix") return true;
  return std::find(kCommaLanguages.begin(), kCommaLanguages.end(), language) != kCommaLanguages.end() ||
         std::find(kPointLanguages.begin(), kPointLanguages.end(), language) != kPointLanguages.end();
}

NumberCulture NumberCulture::FromLocaleName(std::string_view localeName) {
  // Strip the codeset and the modifier: "de_DE.UTF-8@euro" -> "de_DE".
  const size_t cut = localeName.find_first_of(".@");
  if (cut != std::string_view::npos) localeName = localeName.substr(0, cut);
  const size_t underscore = localeName.find_first_of("_-");
  const std::string language = Lower(localeName.substr(0, underscore));
  if (std::find(kCommaLanguages.begin(), kCommaLanguages.end(), language) == kCommaLanguages.end())
    return Invariant();
  if (underscore != std::string_view::npos) {
    // Upper-cased and joined with an underscore to match the table's spelling: "de-ch" is looked
    // up as "de_CH" and gets the decimal point.
    std::string territory(localeName.substr(underscore + 1));
    for (char& c : territory)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string name = language + "_" + territory;
    if (std::find(kPointLocales.begin(), kPointLocales.end(), name) != kPointLocales.end()) return Invariant();
  }
  return NumberCulture(',');
}

NumberCulture NumberCulture::FromEnvironment() {
  // The first variable that is set and not empty decides, even when its language is not in the
  // comma list and the result is Invariant().
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return FromLocaleName(value);
  }
  return Invariant();
}

NumberCulture NumberCulture::Current() {
  CurrentState& state = State();
  // Held across the environment read, so concurrent first callers read it once and a SetCurrent
  // cannot be overwritten by it.
  std::lock_guard lock(state.mutex);
  if (!state.known) {
    state.culture = FromEnvironment();
    state.known = true;
  }
  return state.culture;
}

void NumberCulture::SetCurrent(NumberCulture culture) {
  CurrentState& state = State();
  std::lock_guard lock(state.mutex);
  state.culture = culture;
  // Keeps a later Current from replacing this choice with the environment's.
  state.known = true;
}

// Separate from the double overload so that a float is cut to 7 digits; at 15, 0.1f would show its
// binary error as 0.100000001490116.
std::string NumberCulture::FormatFixed(float value, int decimals) const {
  std::string out;
  if (Special(value, out)) return out;
  return Fixed(ToDecimal(value, kFloatPrecision), decimals, decimalSeparator_);
}

std::string NumberCulture::FormatFixed(double value, int decimals) const {
  std::string out;
  if (Special(value, out)) return out;
  return Fixed(ToDecimal(value, kDoublePrecision), decimals, decimalSeparator_);
}

std::string NumberCulture::FormatGeneral(float value) const {
  std::string out;
  if (Special(value, out)) return out;
  return General(ToDecimal(value, kFloatPrecision), kFloatPrecision, decimalSeparator_);
}

std::string NumberCulture::FormatGeneral(double value) const {
  std::string out;
  if (Special(value, out)) return out;
  return General(ToDecimal(value, kDoublePrecision), kDoublePrecision, decimalSeparator_);
}

std::string NumberCulture::FormatInteger(long long value) const {
  // Room for the 20 characters of the lowest 64-bit value, sign included; digits are not grouped,
  // so the culture plays no part.
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace engine
