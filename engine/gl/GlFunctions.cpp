/*
 * Expands the shared function list twice, once to look every pointer up and once to collect the
 * names.
 */
#include "engine/gl/GlFunctions.h"

namespace engine::gl {

bool GlFunctions::Load(GetProcAddressFn getProcAddress, std::vector<std::string>& missing) {
  missing.clear();
// A null result is only recorded and the remaining lookups still run, so one call reports every
// absent name.
#define BELTWAY_GL_LOAD(type, member, name)              \
  member = reinterpret_cast<type>(getProcAddress(name)); \
  if (!member) missing.emplace_back(name);
  BELTWAY_GL_FUNCTIONS(BELTWAY_GL_LOAD)
#undef BELTWAY_GL_LOAD
  return missing.empty();
}

std::vector<std::string> GlFunctions::Names() {
  std::vector<std::string> names;
#define BELTWAY_GL_NAME(type, member, name) names.emplace_back(name);
  BELTWAY_GL_FUNCTIONS(BELTWAY_GL_NAME)
#undef BELTWAY_GL_NAME
  return names;
}

}  // namespace engine::gl
