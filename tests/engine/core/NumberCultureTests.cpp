/*
 * Checks how NumberCulture writes numbers and how it picks the decimal separator from a locale
 * name or the environment. Expected texts are mostly given in the invariant form with a point, and
 * a comma culture is checked beside it. The last tests change process-wide state, environment
 * variables and the current culture, and rely on scoped objects to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "engine/core/NumberCulture.h"

using engine::NumberCulture;

namespace {

const NumberCulture kComma(',');

// The value is held as a double and narrowed when isFloat is set, so that one table reaches both
// FormatFixed overloads.
struct FixedCase {
  double value;
  bool isFloat;
  int decimals;
  const char* invariant;
};

TEST(NumberCulture, FixedRoundsTheDecimalValueHalfAwayFromZero) {
  // Rounding starts from the short decimal form, not from the binary value: 0.35f is stored
  // slightly below 0.35 and still gives 0.4. 499.99997f is 500.0000 at seven digits, hence 500.
  // Rounding happens once from there, so 0.45 with no decimals is 0 and does not go through 0.5 to
  // 1. A negative that rounds to zero loses its sign.
  const FixedCase cases[] = {
      {0.05, true, 1, "0.1"},    {2.25, true, 1, "2.3"},    {-0.05, true, 1, "-0.1"},
      {0.15, true, 1, "0.2"},    {0.35, true, 1, "0.4"},    {-2.25, true, 1, "-2.3"},
      {0.04, true, 1, "0.0"},    {-0.04, true, 1, "0.0"},   {9.95, true, 1, "10.0"},
      {0.0, true, 1, "0.0"},     {1.0, true, 1, "1.0"},     {2.5, true, 0, "3"},
      {-2.5, true, 0, "-3"},     {499.99997, true, 0, "500"}, {1234567.0, true, 1, "1234567.0"},
      {0.0005, true, 1, "0.0"},  {0.5, true, 0, "1"},       {0.45, true, 0, "0"},
      // doubles keep 15 significant digits: 2.675 lies just below 2.675 in binary
      {2.675, false, 2, "2.68"}, {1.0000000000000002, false, 1, "1.0"}, {-0.05, false, 1, "-0.1"},
  };
  for (const FixedCase& c : cases) {
    const std::string invariant = c.isFloat ? NumberCulture::Invariant().FormatFixed(static_cast<float>(c.value), c.decimals)
                                            : NumberCulture::Invariant().FormatFixed(c.value, c.decimals);
    EXPECT_EQ(invariant, c.invariant) << c.value << (c.isFloat ? "f" : "") << " with " << c.decimals;
    // The comma text is derived from the invariant one, so the two cultures may differ in the
    // separator alone.
    std::string comma = c.invariant;
    for (char& ch : comma)
      if (ch == '.') ch = ',';
    const std::string withComma =
        c.isFloat ? kComma.FormatFixed(static_cast<float>(c.value), c.decimals) : kComma.FormatFixed(c.value, c.decimals);
    EXPECT_EQ(withComma, comma) << c.value;
  }
}

TEST(NumberCulture, GeneralWritesAtMostSevenSignificantDigitsForFloats) {
  // 1234567 fits in seven digits and stays plain; 12345678 does not, so it is rounded to 1.234568
  // and takes an exponent, which has a sign and at least two digits. Negative zero loses its sign.
  const std::pair<float, const char*> cases[] = {
      {1.5f, "1.5"},        {0.f, "0"},          {-0.f, "0"},         {-2.f, "-2"},
      {0.1f, "0.1"},        {1.f / 3.f, "0.3333333"}, {1234567.f, "1234567"}, {12345678.f, "1.234568E+07"},
      {1e10f, "1E+10"},     {0.0001f, "0.0001"}, {1.5e-7f, "1.5E-07"}, {-123.456f, "-123.456"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(NumberCulture::Invariant().FormatGeneral(value), text) << value;
  EXPECT_EQ(kComma.FormatGeneral(-123.456f), "-123,456");
  EXPECT_EQ(kComma.FormatGeneral(1.5e-7f), "1,5E-07");
  EXPECT_EQ(NumberCulture::Invariant().FormatGeneral(0.1), "0.1");
  EXPECT_EQ(NumberCulture::Invariant().FormatGeneral(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(kComma.FormatInteger(-42), "-42");
  // The smallest long long has no positive counterpart, so a formatter that negates first would
  // overflow here.
  EXPECT_EQ(kComma.FormatInteger(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

TEST(NumberCulture, SpecialValuesHaveNames) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(kComma.FormatFixed(inf, 0), "Infinity");
  EXPECT_EQ(kComma.FormatFixed(-inf, 1), "-Infinity");
  EXPECT_EQ(kComma.FormatGeneral(std::nanf("")), "NaN");
}

TEST(NumberCulture, LocaleNamesGiveTheirSeparator) {
  // The region can decide as well as the language: de_CH and es_MX take a point although de and
  // es_ES take a comma. Encoding and modifier suffixes make no difference, and an unknown name
  // such as zz_ZZ gives a point.
  const std::pair<const char*, char> cases[] = {
      {"de_DE.UTF-8", ','}, {"fr_FR", ','},  {"ru_RU.UTF-8", ','}, {"pt_BR.utf8", ','}, {"es_ES@euro", ','},
      {"de", ','},          {"nl_NL", ','},  {"en_US.UTF-8", '.'}, {"en_GB", '.'},      {"C", '.'},
      {"C.UTF-8", '.'},     {"POSIX", '.'},  {"", '.'},            {"de_CH.UTF-8", '.'}, {"es_MX", '.'},
      {"ja_JP.UTF-8", '.'}, {"zz_ZZ", '.'},
  };
  for (const auto& [name, separator] : cases)
    EXPECT_EQ(NumberCulture::FromLocaleName(name).decimalSeparator(), separator) << '"' << name << '"';
}

// Sets or clears environment variables for the test and puts them back.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    // Only the first Set of a name saves the old value; a later one would save the test's own
    // value. The text is copied because setenv may invalidate the pointer from getenv.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Restoring in the destructor also covers a test body that returns early.
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  // An empty optional means the variable was not set before and must be unset again.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(NumberCulture, EnvironmentTakesLcAllThenLcNumericThenLang) {
  Environment env;
  env.Set("LC_ALL", nullptr);
  env.Set("LC_NUMERIC", nullptr);
  // The two stronger variables are cleared first, as a value inherited from the shell would hide
  // LANG.
  env.Set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(NumberCulture::FromEnvironment(), kComma);
  env.Set("LC_NUMERIC", "en_US.UTF-8");
  EXPECT_EQ(NumberCulture::FromEnvironment(), NumberCulture::Invariant());
  env.Set("LC_ALL", "fr_FR.UTF-8");
  EXPECT_EQ(NumberCulture::FromEnvironment(), kComma);
  env.Set("LC_ALL", "");  // set but empty counts as unset
  // LC_NUMERIC still holds en_US here, so the point comes from it and not from LANG, which is
  // German.
  EXPECT_EQ(NumberCulture::FromEnvironment(), NumberCulture::Invariant());
  env.Set("LC_NUMERIC", nullptr);
  env.Set("LANG", nullptr);
  EXPECT_EQ(NumberCulture::FromEnvironment(), NumberCulture::Invariant());
}

TEST(NumberCulture, ScopedCultureReplacesTheCurrentOneAndPutsItBack) {
  // Taken from the process rather than assumed, since the current culture may depend on the
  // environment.
  const NumberCulture before = NumberCulture::Current();
  {
    engine::ScopedNumberCulture comma(kComma);
    EXPECT_EQ(NumberCulture::Current().FormatFixed(2.25f, 1), "2,3");
    {
      engine::ScopedNumberCulture invariant(NumberCulture::Invariant());
      EXPECT_EQ(NumberCulture::Current().FormatFixed(2.25f, 1), "2.3");
    }
    EXPECT_EQ(NumberCulture::Current(), kComma);
  }
  EXPECT_EQ(NumberCulture::Current(), before);
}

}  // namespace
