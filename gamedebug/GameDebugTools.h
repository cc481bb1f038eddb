#pragma once
// GameDebugTools: the game's side of the debug tools (the DebugTools template in the game scene).
//
// It opens and closes the debug overlay: F1, or three fingers down on the screen together, toggle
// it (the three-finger gesture fires once, and again only after every finger has been lifted).
// Opening activates `debugCanvas` (the frame counter, the value debugger's button and the debug
// panel) and then runs DebugManager::OpenDebugMenu; closing runs CloseDebugMenu and deactivates it.
// The overlay starts closed, so nothing of it shows until a tester asks for it.
//
// At Start it fills in what only the running level knows:
//   - gizmo objects, all under one root object "Gizmos" so that no game object gains children: a
//     translucent box or ball over every trigger collider (following it every frame), the outline
//     of every runner's floor rectangle (`limits`) and a post on every section's stay point; they
//     become the DebugManager's `gizmoObjects`, inactive until the gizmo toggle turns them on;
//   - the level's name ("Level 3 (levels/Level03)") in the panel and the frame counter;
//   - value-debugger rows: bags waiting, bags free in the hall, stack size, waiting passengers, the
//     carrier's position. Its rows are removed again when it goes. They begin below the game's
//     counters at the top of the play screen (the lowest edge of the gameplay panel's parts,
//     followed every frame) on a dark backing, so they cover none of the counters and read over
//     the light floor.
// It only reads the game; the game never refers to it, and a scene without it plays the same.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Material;
class RectTransform;
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace engine
namespace EngineExtensions {
class FPSCounter;
class GUIDebugger;
}  // namespace EngineExtensions
class DebugManager;

class GameDebugTools : public engine::Component {
 public:
  engine::Ref<DebugManager> debugManager;
  engine::Ref<EngineExtensions::FPSCounter> fpsCounter;    ///< may be absent
  engine::Ref<EngineExtensions::GUIDebugger> valueDebugger;  ///< may be absent
  engine::Ref<engine::SceneObject> debugCanvas;            ///< shown while the overlay is open

  void Open();
  void Close();
  void Toggle();
  bool isOpen() const { return open_; }

  // The level's name as the overlay shows it; empty before a level is made.
  std::string LevelName() const;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  static void Register(engine::TypeRegistry& types);

 private:
  // A gizmo that keeps the pose of a trigger's object (with the collider's centre as offset).
  struct Follower {
    engine::Ref<engine::Transform> source;
    engine::Ref<engine::Transform> gizmo;
    engine::Vector3 center;
  };

  void BuildGizmos();
  engine::SceneObject& AddGizmo(const std::string& name, int primitive, const engine::Material& material);
  void AddRows();
  void RemoveRows();
  bool ThreeFingerGesture();

  bool open_ = false;
  engine::Ref<engine::SceneObject> gizmoRoot_;
  std::vector<Follower> followers_;
  std::vector<std::unique_ptr<engine::Material>> materials_;  ///< the gizmos' colours, owned here
  std::vector<int> rows_;
  std::vector<engine::Ref<engine::RectTransform>> counters_;  ///< the gameplay panel's parts
  std::vector<int> touches_;  ///< touch pointers held now
  bool gestureArmed_ = true;
};
