#pragma once
// Person: a name and a gender, as made by PersonFactory. Text form:
//     "Name: " + Name + ", Gender: " + "Male" or "Female"

#include <ostream>
#include <string>

#include "toolkit/core/Gender.h"

namespace EngineExtensions {

class Person {
 public:
  std::string Name;  ///< one line of a name list, as it stands
  ::EngineExtensions::Gender Gender = ::EngineExtensions::Gender::Male;

  std::string ToString() const;
};

std::ostream& operator<<(std::ostream& os, const Person& person);

}  // namespace EngineExtensions
