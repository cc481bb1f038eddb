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
    if (c->liveKind() != LiveKind::Graphic) continue;
    auto* g = static_cast<Graphic*>(c.get());
    if (g->isActiveAndEnabled() && !g->destroyRequested() && g->rectTransform()) out.push_back(g);
  }
  for (const Transform* child : t.children()) {
    const SceneObject& co = child->sceneObject();
    if (!co.activeSelf() || co.destroyRequested()) continue;
    if (const Canvas* nested = Canvas::Of(co); nested && !nested->enabled()) continue;
    CollectFrom(*child, out);
  }
}

// Whether `first` comes before `second` in scene order (depth first, siblings in order; an ancestor before
// its descendants).
bool ComesBefore(const Transform& first, const Transform& second) {
  const Transform* a = &first;
  const Transform* b = &second;
  auto depth = [](const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
  };
  int da = depth(a), db = depth(b);
  if (a == b) return false;
  for (; da > db; --da)
    if ((a = a->parent()) == b) return false;
  for (; db > da; --db)
    if ((b = b->parent()) == a) return true;
  while (a->parent() != b->parent()) a = a->parent(), b = b->parent();
  return a->GetSiblingIndex() < b->GetSiblingIndex();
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
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (const Canvas* c = Of(p->sceneObject())) root = c;
  return *root;
}

Canvas* Canvas::Of(const SceneObject& object) {
  for (const auto& c : object.components())
    if (c->liveKind() == LiveKind::Canvas) return static_cast<Canvas*>(c.get());
  return nullptr;
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
  if (!isActiveAndEnabled()) return;
  CollectFrom(transform(), out);
}

void Canvas::RootCanvasesInDrawOrder(std::vector<Canvas*>& roots) {
  roots.clear();
  // Live: enabled on an active object, which is what isActiveAndEnabled says.
  for (Component* c : Engine::Current().LiveComponents(LiveKind::Canvas))
    if (auto* canvas = static_cast<Canvas*>(c); canvas->isRootCanvas()) roots.push_back(canvas);
  // A stable insertion sort by order, ties in scene order: there are only a few roots, and
  // std::stable_sort would take a heap buffer. The live list is in no particular order, so the
  // scene order of a tie is asked of the hierarchy.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0; --j) {
      const Canvas& a = *roots[j - 1];
      const Canvas& b = *roots[j];
      if (a.sortingOrder < b.sortingOrder ||
          (a.sortingOrder == b.sortingOrder && !ComesBefore(b.transform(), a.transform())))
        break;
      std::swap(roots[j], roots[j - 1]);
    }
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
