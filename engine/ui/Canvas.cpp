/*
 * Gathers the graphics to draw as one back-to-front list and answers the scale and size of a
 * canvas tree. Scale is asked of the outermost canvas, so nested canvases share its factor. For
 * the list, the scene is visited for active root canvases, these are sorted by sortingOrder, and
 * each one's tree is walked with a parent ahead of its children.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
void CollectFrom(const Transform& t, std::vector<Graphic*>& out) {
  const SceneObject& o = t.sceneObject();
  for (const auto& c : o.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    // Graphics without a RectTransform are left out, so a reader of the list, such as
    // EventSystem::Raycast, can use rectTransform() without a null check.
    if (g && g->isActiveAndEnabled() && !g->destroyRequested() && g->rectTransform()) out.push_back(g);
  }
  for (const Transform* child : t.children()) {
    const SceneObject& co = child->sceneObject();
    if (!co.activeSelf() || co.destroyRequested()) continue;
    // A disabled nested canvas takes its whole subtree out of the list, not just its own graphics.
    if (const Canvas* nested = co.GetComponent<Canvas>(); nested && !nested->enabled()) continue;
    CollectFrom(*child, out);
  }
}
}  // namespace

float Canvas::scaleFactor() const {
  const Canvas& root = rootCanvas();
  const CanvasScaler* scaler = root.GetComponent<CanvasScaler>();
  return scaler && scaler->enabled() ? scaler->CurrentScaleFactor() : 1.f;
}

Vector2 Canvas::size() const {
  const float s = scaleFactor();
  // With a factor of 2, a 1600 by 1200 screen is 800 by 600 canvas units.
  return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / s;
}

bool Canvas::isRootCanvas() const { return &rootCanvas() == this; }

const Canvas& Canvas::rootCanvas() const {
  const Canvas* root = this;
  // Climbs to the top instead of stopping at the first canvas found, so the outermost wins.
  // Enabled state is not looked at: a canvas under a disabled one is still not a root.
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (const Canvas* c = p->sceneObject().GetComponent<Canvas>()) root = c;
  return *root;
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
  if (!isActiveAndEnabled()) return;
  CollectFrom(transform(), out);
}

void Canvas::RootCanvasesInDrawOrder(std::vector<Canvas*>& roots) {
  roots.clear();
  Engine::Current().scene().Visit([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return true;
    for (const auto& component : o.components())
      if (auto* c = dynamic_cast<Canvas*>(component.get()); c && c->isActiveAndEnabled() && c->isRootCanvas())
        roots.push_back(c);
    return true;
  }, false);
  // A stable insertion sort: there are only a few roots, and std::stable_sort would take a heap buffer.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->sortingOrder < roots[j - 1]->sortingOrder; --j) std::swap(roots[j], roots[j - 1]);
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
  std::vector<Canvas*> roots;
  RootCanvasesInDrawOrder(roots);
  return roots;
}

void Canvas::CollectAllGraphics(std::vector<Graphic*>& out) {
  // Main thread only: the list of roots is reused, so hit tests of a moving pointer allocate nothing.
  static std::vector<Canvas*> roots;
  RootCanvasesInDrawOrder(roots);
  for (const Canvas* c : roots) c->CollectGraphics(out);
}

void Canvas::Register(TypeRegistry& types) {
  types.Type<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
