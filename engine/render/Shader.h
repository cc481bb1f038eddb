#pragma once
// Shader property ids: each property name ("_Color", "_BaseColor", ...) maps to one integer for the
// life of the process, so hot code can look properties up without comparing strings.
// Ids are positive; the same name always gives the same id, different names different ids.
// Safe from any thread.

#include <string>
#include <string_view>

namespace engine::Shader {

int PropertyToID(std::string_view name);
// The name of an id that PropertyToID gave out; empty for any other number.
std::string PropertyName(int id);

}  // namespace engine::Shader
