#include "engine/scene/Object.h"

#include <vector>

namespace engine {

namespace {
struct SlotTable {
  std::vector<uint32_t> generations;  // even: free, odd: occupied
  std::vector<uint32_t> freeSlots;
  size_t alive = 0;
  int nextInstanceId = 1;

  // Never destroyed: objects that outlive main (held by other statics) still find it at exit.
  static SlotTable& Get() {
    static SlotTable* table = new SlotTable;
    return *table;
  }
};
}  // namespace

Object::Object() {
  SlotTable& t = SlotTable::Get();
  instanceId_ = t.nextInstanceId++;
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.generations.size());
    t.generations.push_back(0);
    liveness::detail::g_generations = {t.generations.data(), static_cast<uint32_t>(t.generations.size())};
  }
  generation_ = ++t.generations[slot_];  // now odd: occupied
  t.alive++;
}

Object::~Object() {
  SlotTable& t = SlotTable::Get();
  ++t.generations[slot_];  // even again: every Ref to this generation tests false
  t.freeSlots.push_back(slot_);
  t.alive--;
}

namespace liveness {
namespace detail {
Generations g_generations;
}  // namespace detail

size_t AliveCount() { return SlotTable::Get().alive; }
}  // namespace liveness

}  // namespace engine
