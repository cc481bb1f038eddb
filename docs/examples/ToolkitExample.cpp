// docs/toolkit.md: a scene singleton that hands out pooled copies of a template.

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "toolkit/core/SceneSingleton.h"
#include "toolkit/pooling/ObjectPool.h"

#include "GuideTest.h"

namespace {

using ToolkitGuide = GuideTest;

// [example]
// One per scene, found (or made) by Instance(): a pool of up to 4 sparks, 2 made up front.
class Sparks : public EngineExtensions::SceneSingleton<Sparks> {
 public:
  std::shared_ptr<EngineExtensions::ObjectPool> pool;

  void Awake() override {
    engine::SceneObject& spark = engine::SceneObject::Create("Spark", &transform());
    pool = std::make_shared<EngineExtensions::ObjectPool>("sparks", &spark, /*minSize=*/2, /*maxSize=*/4,
                                                          /*autoShrink=*/false,
                                                          EngineExtensions::kNeverRelease, &transform());
  }
};

TEST_F(ToolkitGuide, PooledSparks) {
  engine::EngineOptions options;
  options.persistSettings = false;
  engine::Engine engine(options);

  Sparks& sparks = Sparks::Instance();  // none in the scene: made on an object of its own
  EXPECT_EQ(&Sparks::Instance(), &sparks);
  EngineExtensions::ObjectPool& pool = *sparks.pool;
  EXPECT_EQ(pool.CurrentSize(), 2);

  EngineExtensions::ObjectPool::Handle a = pool.GetObject();  // active now
  EngineExtensions::ObjectPool::Handle b = pool.GetObject();
  EngineExtensions::ObjectPool::Handle c = pool.GetObject();  // a third is made
  EXPECT_EQ(pool.CurrentSize(), 3);
  EXPECT_TRUE(c->transform().sceneObject().activeSelf());

  EXPECT_TRUE(pool.TryPoolObject(b));  // back: inactive, ready for the next hand-out
  EXPECT_FALSE(b->transform().sceneObject().activeSelf());
  EXPECT_EQ(pool.GetObject(), b);
  EXPECT_EQ(pool.InUseObjects().size(), 3u);
}
// [end]

}  // namespace
