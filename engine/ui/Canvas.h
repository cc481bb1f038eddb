#pragma once
// Canvas: the root of a screen UI tree. Everything under its object with a RectTransform lays out on
// it, and every enabled graphic under it is drawn in hierarchy order (depth first, siblings in
// order), so later siblings lie on top. Several root canvases draw by `sortingOrder`, then by scene
// order. A canvas nested under another is part of its parent's tree (its sorting order is ignored).
// A CanvasScaler on the same object sets the canvas's scale factor (screen pixels per canvas unit);
// without one it is 1.

#include <vector>

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

class Graphic;

class Canvas : public Component {
 public:
  Canvas() { SetLiveKind(LiveKind::Canvas); }

  int sortingOrder = 0;  ///< root canvases with a higher order draw on top

  float scaleFactor() const;
  // The canvas's size in canvas units: the screen divided by the scale factor.
  Vector2 size() const;
  bool isRootCanvas() const;
  // The root canvas this one belongs to (itself when it is a root).
  const Canvas& rootCanvas() const;

  // The graphics that are drawn now, back to front.
  void CollectGraphics(std::vector<Graphic*>& out) const;

  // Every enabled root canvas of the current scene, back to front. Read from the engine's live list
  // of canvases, not from a walk of the scene, so a pointer's hit test costs the same however many
  // objects the level holds.
  static std::vector<Canvas*> RootCanvasesInDrawOrder();
  // The same into `roots` (cleared first), reusing its storage.
  static void RootCanvasesInDrawOrder(std::vector<Canvas*>& roots);
  // Every graphic of every canvas of the current scene, back to front.
  static void CollectAllGraphics(std::vector<Graphic*>& out);

  // The first canvas on `object`, enabled or not, or nullptr: GetComponent<Canvas>() without a
  // cast, for the layout and the hit test, which ask it of every object on their way.
  static Canvas* Of(const SceneObject& object);

  static void Register(TypeRegistry& types);
};

}  // namespace engine
