#pragma once
// NumberCulture: how the device writes numbers for people — today, its decimal separator.
//
// The current culture is the device's: on first use it is read from the user's locale in the
// environment (LC_ALL, then LC_NUMERIC, then LANG; the first that is set and not empty), and a
// setter replaces it (tests, a command-line choice). Languages such as German, French or Russian
// write a decimal comma; English, "C" and "POSIX" a decimal point, and so does any locale this
// table does not know. The invariant culture always writes a point.
//
// Formatting never reads or changes the C library's or the C++ library's global locale: digits come
// from std::to_chars and are rounded as decimal text. No digit grouping is written.
//
// Rounding works on the number's decimal value at its type's precision (a float's first 7
// significant digits, a double's first 15), half away from zero: 0.35f is "0.4" although its
// binary value lies just below 0.35, 2.675 with two decimals is "2.68", and 2.25 is "2.3", not the
// "2.2" of rounding half to even. A result that rounds to zero is written without a minus sign. Not-a-number is "NaN", infinities "Infinity" and
// "-Infinity".
//
// Thread-safe: the current culture is read and replaced under a lock.

#include <string>
#include <string_view>

namespace engine {

class NumberCulture {
 public:
  // The invariant culture.
  constexpr NumberCulture() = default;
  constexpr explicit NumberCulture(char decimalSeparator) : decimalSeparator_(decimalSeparator) {}

  constexpr char decimalSeparator() const { return decimalSeparator_; }
  constexpr bool operator==(const NumberCulture&) const = default;

  static constexpr NumberCulture Invariant() { return NumberCulture(); }
  // The culture of a POSIX locale name: language[_TERRITORY][.codeset][@modifier], such as
  // "de_DE.UTF-8", "fr", "pt_BR", "C.UTF-8" or "POSIX". Unknown or empty names give the invariant.
  static NumberCulture FromLocaleName(std::string_view localeName);
  // Whether the language of `localeName` is one FromLocaleName knows (a language it does not know
  // falls back to the invariant culture).
  static bool KnowsLocaleName(std::string_view localeName);
  // The culture of the user's locale in the environment (see above).
  static NumberCulture FromEnvironment();

  // The device's culture (read from the environment on first use) and its replacement.
  static NumberCulture Current();
  static void SetCurrent(NumberCulture culture);

  // Exactly `decimals` digits after the separator (0: no separator), as the patterns "0.0"
  // (decimals 1) or "0." (decimals 0) write them. `decimals` is clamped to 0..15.
  std::string FormatFixed(float value, int decimals) const;
  std::string FormatFixed(double value, int decimals) const;
  // The general format with at most 7 (float) or 15 (double) significant digits: plain notation
  // without trailing zeros for exponents -5..precision-1 ("1.5", "0", "-2", "0.0001"), else
  // scientific ("1E+10", "1.5E-07").
  std::string FormatGeneral(float value) const;
  std::string FormatGeneral(double value) const;
  // Decimal digits with a minus sign for negatives.
  std::string FormatInteger(long long value) const;

 private:
  char decimalSeparator_ = '.';
};

// Sets the current culture for its lifetime and puts the previous one back (tests).
class ScopedNumberCulture {
 public:
  explicit ScopedNumberCulture(NumberCulture culture) : previous_(NumberCulture::Current()) {
    NumberCulture::SetCurrent(culture);
  }
  ~ScopedNumberCulture() { NumberCulture::SetCurrent(previous_); }
  ScopedNumberCulture(const ScopedNumberCulture&) = delete;
  ScopedNumberCulture& operator=(const ScopedNumberCulture&) = delete;

 private:
  NumberCulture previous_;
};

}  // namespace engine
