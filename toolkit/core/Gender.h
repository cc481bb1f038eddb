#pragma once
// A person's gender as the person factory deals it out. The numbers are stable (saved data and the
// factory's "value mod 2" both rely on them).

#include <cstdint>
#include <string_view>

namespace EngineExtensions {

enum class Gender : int32_t {
  Male = 0,
  Female = 1,
};

// The enumerator's name, "Male" or "Female"; "" for a number that names neither.
constexpr std::string_view ToString(Gender gender) {
  switch (gender) {
    case Gender::Male:
      return "Male";
    case Gender::Female:
      return "Female";
  }
  return "";
}

}  // namespace EngineExtensions
