// The line of a contained fault (engine/core/Fault.h). It lives with the type registry because
// the line names a component by its registered type name.
#include <atomic>
#include <exception>
#include <new>
#include <string>

#include "engine/core/Fault.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fault.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
std::atomic<uint64_t> allocationFailures{0};

// Built by appending: g++ 12 at -O3 misreads the `"'" + path + "'"` concatenation (-Wrestrict).
std::string Quoted(const SceneObject& object) {
  std::string text(1, '\'');
  text.append(HierarchyPath(object)).append(1, '\'');
  return text;
}

std::string Describe(const Object& subject) {
  if (auto* o = dynamic_cast<const SceneObject*>(&subject)) return Quoted(*o);
  // A transform is its object's pose (a tween's usual target): the object says it all.
  if (auto* t = dynamic_cast<const Transform*>(&subject)) return Quoted(t->sceneObject());
  if (auto* c = dynamic_cast<const Component*>(&subject)) return TypeNameOf(*c).append(" on ").append(Quoted(c->sceneObject()));
  return TypeNameOf(subject);
}

std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown exception";
  }
}
}  // namespace

uint64_t ContainedAllocationFailures() noexcept {
  return allocationFailures.load(std::memory_order_relaxed);
}

void LogCaughtFault(const char* call, std::string_view name, const Object* subject, const char* outcome) noexcept {
  // Counted before the line is built: building it may fail the same way.
  if (const std::exception_ptr fault = std::current_exception()) {
    try {
      std::rethrow_exception(fault);
    } catch (const std::bad_alloc&) {
      allocationFailures.fetch_add(1, std::memory_order_relaxed);
    } catch (...) {
    }
  }
  try {
    std::string line = call;
    if (!name.empty()) line.append(" '").append(name).append("'");
    if (subject) line += " of " + Describe(*subject);
    line.append(" ").append(outcome).append(": ").append(CurrentExceptionText());
    Log::Error(line);
  } catch (...) {
    // Out of memory while reporting: the fault stays contained, unreported.
  }
}

}  // namespace engine
