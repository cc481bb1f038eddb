// docs/scene-data.md: a registered component read from a scene document.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/Json.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "toolkit/ToolkitTypes.h"

#include "GuideTest.h"

namespace {

using SceneDataGuide = GuideTest;

// [example]
// A component whose fields scene files may set: one registration beside its definition.
class Beacon : public engine::Component {
 public:
  float range = 5.f;
  std::string label = "unnamed";
  engine::Ref<engine::SceneObject> target;
  int pings = 0;
  void Ping() { ++pings; }

  static void Register(engine::TypeRegistry& types) {
    types.Type<Beacon>("Beacon")
        .Field("range", &Beacon::range, engine::attr::Clamp(0.f, 100.f))
        .Field("label", &Beacon::label)
        .Field("target", &Beacon::target)
        .Operation("Ping", &Beacon::Ping);
  }
};

TEST_F(SceneDataGuide, ReadsAScene) {
  EngineExtensions::RegisterToolkitTypes();  // the engine's types and the toolkit's
  Beacon::Register(engine::Types());         // ours, before any file is read
  engine::EngineOptions options;
  options.persistSettings = false;
  engine::Engine engine(options);

  const char* text = R"({
    "format": "scene", "version": 1,
    "objects": [
      {"name": "Tower", "transform": {"localPosition": [0.0, 12.0, 0.0]},
       "components": [{"type": "Beacon", "fields": {"label": "north", "target": {"path": "Ship"}}}]},
      {"name": "Ship"}
    ]
  })";
  engine::Json document;
  std::string error;
  ASSERT_TRUE(engine::ParseJson(text, document, error)) << error;
  engine::ReadSceneDocument(engine.scene(), document, "docs/Beacon.json");

  Beacon* beacon = engine.scene().FindObjectOfType<Beacon>();
  ASSERT_NE(beacon, nullptr);
  EXPECT_EQ(beacon->label, "north");
  EXPECT_EQ(beacon->range, 5.f);  // left out of the file: the default
  ASSERT_TRUE(beacon->target);    // a path inside the file, resolved after every object was built
  EXPECT_EQ(beacon->target->name(), "Ship");
  EXPECT_EQ(beacon->transform().localPosition().y, 12.f);

  EXPECT_TRUE(engine::InvokeOperation(*beacon, "Ping"));  // what a scene binding calls by name
  EXPECT_EQ(beacon->pings, 1);
}
// [end]

}  // namespace
