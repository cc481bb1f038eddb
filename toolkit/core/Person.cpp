/*
 * Formats a person as text, for strings and streams alike.
 */
#include "toolkit/core/Person.h"

namespace EngineExtensions {

std::string Person::ToString() const {
  std::string text = "Name: " + Name + ", Gender: ";
  // Qualified because the member ToString hides the free function here.
  text.append(EngineExtensions::ToString(Gender));
  return text;
}

std::ostream& operator<<(std::ostream& os, const Person& person) {
  return os << person.ToString();
}

}  // namespace EngineExtensions
