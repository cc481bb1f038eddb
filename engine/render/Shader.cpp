#include "engine/render/Shader.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine::Shader {

namespace {
struct PropertyTable {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;  // names[id - 1]
};

// Built on first use, so ids can be taken during static initialisation of other files.
PropertyTable& Table() {
  static PropertyTable table;
  return table;
}
}  // namespace

int PropertyToID(std::string_view name) {
  PropertyTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto [it, inserted] = t.ids.try_emplace(std::string(name), static_cast<int>(t.names.size()) + 1);
  if (inserted) t.names.emplace_back(name);
  return it->second;
}

std::string PropertyName(int id) {
  PropertyTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (id < 1 || id > static_cast<int>(t.names.size())) return {};
  return t.names[static_cast<size_t>(id - 1)];
}

}  // namespace engine::Shader
