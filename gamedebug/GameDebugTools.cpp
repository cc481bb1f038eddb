/*
 * Switches the debug overlay on and off and feeds it from the running level. Start hides the
 * canvas, builds the gizmos, hands out the level name, adds the value rows and collects the
 * gameplay panel's parts. From then on Update watches for the toggle, while LateUpdate moves the
 * trigger gizmos and the top edge of the rows. The gizmos share materials owned by this component,
 * and the row indices are kept so that OnDestroy can take the rows out again.
 */
#include "gamedebug/GameDebugTools.h"

#include <algorithm>
#include <cmath>

#include "debug/DebugManager.h"
#include "debug/FPSCounter.h"
#include "debug/GUIDebugger.h"
#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveType.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/Human.h"
#include "game/characters/Player.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Section.h"
#include "game/screens/UIManager.h"

using namespace engine;

namespace {

// Gizmo colours: see-through, so the game stays readable under them.
constexpr Color kTriggerColor{0.1f, 0.85f, 1.f, 0.3f};
constexpr Color kLimitsColor{1.f, 0.9f, 0.1f, 0.8f};
constexpr Color kStayPointColor{1.f, 0.2f, 0.85f, 0.85f};

constexpr float kLimitBar = 0.08f;     ///< thickness of the floor-rectangle outline, world units
constexpr float kLimitHeight = 0.05f;  ///< its height above the runner's feet
constexpr Vector3 kStayPost{0.15f, 2.6f, 0.15f};  ///< taller than a passenger, who stands on it

// Multiplies axis by axis, the way a scale acts on a size or an offset: (1, 2, 1) by (2, 0.5, 3)
// gives (2, 1, 3).
Vector3 Mul(Vector3 a, Vector3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// Searches the scene at each call and may find nothing, so callers test the result; one that needs
// it repeatedly keeps it, as AddRows does with the hub.
template <class T>
T* Find() {
  return Engine::Current().scene().FindObjectOfType<T>();
}

}  // namespace

void GameDebugTools::Open() {
  if (open_) return;
  open_ = true;
  if (debugCanvas) debugCanvas->SetActive(true);
  if (debugManager) debugManager->OpenDebugMenu();
}

void GameDebugTools::Close() {
  if (!open_) return;
  open_ = false;
  // The reverse of Open, so the manager closes its menu while the canvas is still active.
  if (debugManager) debugManager->CloseDebugMenu();
  if (debugCanvas) debugCanvas->SetActive(false);
}

void GameDebugTools::Toggle() {
  if (open_)
    Close();
  else
    Open();
}

// The number comes from the shown level and the file from the first entry of the play order. Each
// link on the way is tested, because the name may be asked for before a level exists.
std::string GameDebugTools::LevelName() const {
  LevelManager* levels = Find<LevelManager>();
  if (!levels || !levels->currentLevel || levels->playOrder().empty() || !levels->playOrder().front())
    return {};
  return "Level " + std::to_string(LevelManager::ShownLevel()) + " (" +
         LevelFileName(*levels->playOrder().front()) + ")";
}

void GameDebugTools::Start() {
  // open_ starts false, so the canvas must start inactive as well, or the first Toggle would open
  // what is already visible.
  if (debugCanvas) debugCanvas->SetActive(false);
  BuildGizmos();
  // Read once; nothing later in this class refreshes the name.
  const std::string level = LevelName();
  if (debugManager) debugManager->SetCurrentLevelName(level);
  if (fpsCounter) fpsCounter->UpdateLevelText(level);
  AddRows();
  // The panel's own rectangle is left out: where it spans the screen, its bottom edge would be the
  // lowest and push the rows off the view.
  for (const Panel& panel : UIManager::Instance().panelList())
    if (panel.panelType == PanelType::Gameplay && panel.panelObject)
      for (RectTransform* part : panel.panelObject->GetComponentsInChildren<RectTransform>(true))
        if (&part->sceneObject() != panel.panelObject.get()) counters_.emplace_back(part);
}

void GameDebugTools::Update() {
  const bool key = Input::GetKeyDown(KeyCode::F1);
  // The gesture is asked first because it must see the pointer events of each frame. With the key
  // first, || would skip it on a key press and a finger going down or up would be missed. Both in
  // one frame still toggle once.
  if (ThreeFingerGesture() || key) Toggle();
}

bool GameDebugTools::ThreeFingerGesture() {
  const InputState* input = InputState::Find();
  if (!input) return false;
  bool fired = false;
  // With fingers 1, 2 and 3 down, the third Down fires and disarms. Lifting 3 and putting it back
  // makes three again but does not fire; only when the list is empty is the gesture armed anew.
  for (const PointerInputEvent& e : input->framePointerEvents()) {
    if (!Input::IsTouch(e.pointerId)) continue;
    auto held = std::find(touches_.begin(), touches_.end(), e.pointerId);
    if (e.kind == PointerInputEvent::Kind::Down) {
      // A second Down of a finger already held must not count as another finger.
      if (held == touches_.end()) touches_.push_back(e.pointerId);
      if (touches_.size() >= 3 && gestureArmed_) {
        gestureArmed_ = false;
        fired = true;
      }
    } else if (e.kind == PointerInputEvent::Kind::Up || e.kind == PointerInputEvent::Kind::Cancel) {
      // Cancel counts as a lift; otherwise the finger would stay in the list and the gesture could
      // never be armed again.
      if (held != touches_.end()) touches_.erase(held);
      if (touches_.empty()) gestureArmed_ = true;
    }
  }
  return fired;
}

void GameDebugTools::LateUpdate() {
  if (valueDebugger) {
    // GUI units run down from the top of the screen; rectangles up from its bottom.
    float lowest = static_cast<float>(Screen::height());
    for (const Ref<RectTransform>& part : counters_)
      if (part) lowest = std::min(lowest, part->screenRect().yMin());
    // On a screen 1080 high with parts whose lower edges are at 1000 and 900, lowest is 900 and
    // the rows begin 180 below the top.
    valueDebugger->rowsTop = counters_.empty() ? 0.f : std::max(0.f, static_cast<float>(Screen::height()) - lowest);
  }
  for (const Follower& f : followers_) {
    // A pair that has lost either side is passed over and stays in the list.
    if (!f.source || !f.gizmo) continue;
    const Quaternion rotation = f.source->rotation();
    // The centre is in the collider's local space, so it is scaled, then turned, then added to the
    // position: centre (0, 1, 0) at scale 2, unturned, lies 2 above the object. Only the pose is
    // followed; the gizmo's size stays as BuildGizmos set it.
    f.gizmo->SetPositionAndRotation(f.source->position() + rotation * Mul(f.center, f.source->lossyScale()),
                                    rotation);
  }
}

// Leaves pose and size to the caller. The gizmo starts inactive and is listed with the manager,
// which is what can turn it on; with no manager it stays off.
SceneObject& GameDebugTools::AddGizmo(const std::string& name, int primitive, const Material& material) {
  SceneObject& gizmo = Engine::Current().scene().CreateObject(name, &gizmoRoot_->transform());
  MeshRenderer& renderer = gizmo.AddComponent<MeshRenderer>();
  renderer.primitive = static_cast<PrimitiveType>(primitive);
  // The reference takes a non-const pointer, but the material remains owned by materials_.
  renderer.SetMaterial(Ref<Material>(const_cast<Material*>(&material)));
  gizmo.SetActive(false);  // the gizmo state starts Off
  if (debugManager) debugManager->gizmoObjects.emplace_back(gizmo);
  return gizmo;
}

void GameDebugTools::BuildGizmos() {
  Scene& scene = Engine::Current().scene();
  gizmoRoot_ = &scene.CreateObject("Gizmos");
  // Each material is allocated on its own, so the references given out here stay valid when the
  // vector grows.
  auto material = [this](const char* name, Color color) -> const Material& {
    materials_.push_back(std::make_unique<Material>(name, std::vector<Material::ColorProperty>{{"_Color", color}}));
    return *materials_.back();
  };
  const Material& trigger = material("Gizmo Trigger", kTriggerColor);
  const Material& limits = material("Gizmo Limits", kLimitsColor);
  const Material& stay = material("Gizmo Stay Point", kStayPointColor);

  for (Collider* collider : scene.FindObjectsOfType<Collider>()) {
    if (!collider->isTrigger) continue;
    const ShapeDesc shape = collider->shapeDesc();
    const Transform& source = collider->transform();
    const Vector3 scale = source.lossyScale();
    const bool box = shape.type == ShapeDesc::Type::Box;
    SceneObject& gizmo = AddGizmo("Trigger " + collider->sceneObject().name(),
                                  static_cast<int>(box ? PrimitiveType::Cube : PrimitiveType::Sphere), trigger);
    // Anything that is not a box is drawn as a ball, sized by its largest scale axis: radius 0.5
    // at scale (1, 2, 1) gives a diameter of 2.
    const float ball = 2.f * shape.radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    gizmo.transform().SetLocalScale(box ? Mul(shape.size, scale) : Vector3(ball, ball, ball));
    followers_.push_back({Ref<Transform>(const_cast<Transform*>(&source)), Ref<Transform>(gizmo.transform()),
                          shape.center});
  }

  for (Player* runner : scene.FindObjectsOfType<Player>()) {
    const Vector4 r = runner->limits;  // least x, greatest x, least z, greatest z
    const float y = runner->transform().position().y + kLimitHeight;
    // Limits (-3, 3, -8, 4) give width 6, depth 12 and middle (0, -2): two bars 6 long at z -8 and
    // 4, and two 12 long at x -3 and 3. The bars are placed once and do not move with the runner.
    const float width = std::abs(r.y - r.x), depth = std::abs(r.w - r.z);
    const float midX = (r.x + r.y) * 0.5f, midZ = (r.z + r.w) * 0.5f;
    const struct {
      Vector3 at, size;
    } bars[] = {{{midX, y, r.z}, {width, kLimitBar, kLimitBar}},
                {{midX, y, r.w}, {width, kLimitBar, kLimitBar}},
                {{r.x, y, midZ}, {kLimitBar, kLimitBar, depth}},
                {{r.y, y, midZ}, {kLimitBar, kLimitBar, depth}}};
    for (const auto& bar : bars) {
      SceneObject& gizmo =
          AddGizmo("Limits " + runner->sceneObject().name(), static_cast<int>(PrimitiveType::Cube), limits);
      gizmo.transform().SetPosition(bar.at);
      gizmo.transform().SetLocalScale(bar.size);
    }
  }

  for (Section* section : scene.FindObjectsOfType<Section>()) {
    if (!section->stayPosition) continue;
    SceneObject& gizmo =
        AddGizmo("Stay " + section->sceneObject().name(), static_cast<int>(PrimitiveType::Cube), stay);
    // The cube is placed by its centre, so it is raised by half its height, 1.3, to stand on the
    // stay point.
    gizmo.transform().SetPosition(section->stayPosition->position() + Vector3(0.f, kStayPost.y * 0.5f, 0.f));
    gizmo.transform().SetLocalScale(kStayPost);
  }
  LateUpdate();  // triggers' gizmos in place before the first frame is drawn
}

void GameDebugTools::AddRows() {
  if (!valueDebugger) return;
  EngineExtensions::GUIDebugger& rows = *valueDebugger;
  rows.rowsBacking = Color(0.02f, 0.03f, 0.06f, 0.8f);
  // The getters below copy this reference, since they run long after this method has returned.
  // Each tests it again and answers zero when the hub is gone.
  Ref<GameManager> hub = Find<GameManager>();
  // The index is preset to -1, so a row that was given none is not noted for removal.
  auto add = [this](auto&& adder) {
    int32_t index = -1;
    adder(index);
    if (index >= 0) rows_.push_back(index);
  };
  // Takes a pointer to one of the hub's list members, so one helper serves three rows and reads
  // the size afresh each time its getter runs.
  auto count = [hub](auto list) {
    return [hub, list]() -> int32_t { return hub ? static_cast<int32_t>(((*hub).*list).size()) : 0; };
  };
  add([&](int32_t& i) { rows.AddInt("Bags waiting", count(&GameManager::elements), i); });
  add([&](int32_t& i) { rows.AddInt("Bags free in the hall", count(&GameManager::activeElements), i); });
  add([&](int32_t& i) {
    rows.AddInt("Stack size", [hub]() -> int32_t {
      return hub && hub->human ? static_cast<int32_t>(hub->human->elements.size()) : 0;
    }, i);
  });
  add([&](int32_t& i) { rows.AddInt("Waiting passengers", count(&GameManager::passengers), i); });
  add([&](int32_t& i) {
    // The carrier is looked up through the hub at each reading, so a carrier set or replaced later
    // is picked up.
    rows.AddVector3("Carrier position", [hub]() -> Vector3 {
      return hub && hub->human ? hub->human->transform().position() : Vector3();
    }, i);
  });
}

void GameDebugTools::RemoveRows() {
  if (valueDebugger)
    for (int32_t index : rows_) valueDebugger->Remove(index);
  // Forgetting the indices keeps a second call from removing rows that are no longer ours.
  rows_.clear();
}

void GameDebugTools::OnDestroy() {
  RemoveRows();
}

void GameDebugTools::Register(TypeRegistry& types) {
  // Only the authored references are registered; followers, rows and touches are run-time state
  // built up from Start on.
  types.Type<GameDebugTools>("GameDebugTools")
      .Field("debugManager", &GameDebugTools::debugManager, attr::Header("Debug Tools", true))
      .Field("fpsCounter", &GameDebugTools::fpsCounter)
      .Field("valueDebugger", &GameDebugTools::valueDebugger)
      .Field("debugCanvas", &GameDebugTools::debugCanvas)
      .Operation("Open", &GameDebugTools::Open)
      .Operation("Close", &GameDebugTools::Close)
      .Operation("Toggle", &GameDebugTools::Toggle);
}
