#pragma once
// Value: the constant argument of a scene binding or of an operation called by name.
//
// Nothing, a bool, an integer, a float or a text. An enumeration argument travels as its integer
// value (data names it; the loader turns the name into the value). Main thread only.

#include <string>
#include <variant>

namespace engine {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

// For messages: "nothing", "true", "12", "0.5", "\"text\"".
std::string DescribeValue(const Value& value);

}  // namespace engine
