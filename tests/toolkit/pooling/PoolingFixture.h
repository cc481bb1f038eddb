#pragma once
// A fresh engine with the engine's types registered, a small template (a root with one child) and a
// holder for pools built directly.

#include <map>
#include <memory>
#include <string>

#include "engine/EngineTypes.h"
#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"
#include "toolkit/pooling/ObjectPool.h"
#include "toolkit/pooling/PoolingManager.h"

namespace pooling_test {

using EngineExtensions::kNeverRelease;
using EngineExtensions::ObjectPool;
using EngineExtensions::PoolableObject;
using EngineExtensions::PoolingManager;
using Handle = ObjectPool::Handle;

class PoolingTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RegisterEngineTypes();
    templ = &MakeTemplate("Bag");
    holder = &engine::SceneObject::Create("Holder").transform();
  }

  // Active on purpose: the pool must switch its own copy off.
  static engine::SceneObject& MakeTemplate(const std::string& name) {
    engine::SceneObject& root = engine::SceneObject::Create(name);
    engine::SceneObject::Create("Handle", &root.transform());
    return root;
  }

  std::shared_ptr<ObjectPool> MakePool(int minSize, int maxSize, bool autoShrink = false,
                                       float autoReleaseDelay = kNeverRelease, std::string id = "pool") {
    return std::make_shared<ObjectPool>(std::move(id), templ, minSize, maxSize, autoShrink, autoReleaseDelay,
                                        holder);
  }

  // Counts the events each handle raises from now on.
  struct EventCounts {
    int uses = 0;
    int releases = 0;
  };
  EventCounts& Watch(const Handle& obj) {
    EventCounts& counts = counts_[obj.get()];
    counts = {};  // a handle freed earlier may have had the same address
    obj->OnUseEvent.AddListener([&counts] { ++counts.uses; });
    obj->OnReleasedEvent.AddListener([&counts] { ++counts.releases; });
    return counts;
  }

  engine::SceneObject* templ = nullptr;
  engine::Transform* holder = nullptr;

 private:
  std::map<const PoolableObject*, EventCounts> counts_;
};

}  // namespace pooling_test
