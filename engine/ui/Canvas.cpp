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
    if (g && g->isActiveAndEnabled() && !g->destroyRequested() && g->rectTransform()) out.push_back(g);
  }
  for (const Transform* child : t.children()) {
    const SceneObject& co = child->sceneObject();
    if (!co.activeSelf() || co.destroyRequested()) continue;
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
  return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / s;
}

bool Canvas::isRootCanvas() const { return &rootCanvas() == this; }

const Canvas& Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (const Canvas* c = p->sceneObject().GetComponent<Canvas>()) root = c;
  return *root;
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
  if (!isActiveAndEnabled()) return;
  CollectFrom(transform(), out);
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
  std::vector<Canvas*> roots;
  for (Canvas* c : FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

void Canvas::CollectAllGraphics(std::vector<Graphic*>& out) {
  for (const Canvas* c : RootCanvasesInDrawOrder()) c->CollectGraphics(out);
}

void Canvas::Register(TypeRegistry& types) {
  types.Type<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
