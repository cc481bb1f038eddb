/*
 * Copies object trees in three steps: CopyObjectTree builds the objects and their field values,
 * Place settles the root's pose, and Awaken runs the hooks. That order lets hooks see a finished
 * tree in its final position. The copying itself creates everything first and records each
 * original with its copy in a CopyMap, which the later field pass uses.
 */
#include "engine/data/Instantiate.h"

#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {

Scene& TargetScene(Transform* parent) {
  return parent ? parent->sceneObject().scene() : Engine::Current().scene();
}

// Runs after CopyObjectTree has put the scene's deferral flag back, so the flag tested here is the
// caller's own. If the scene is deferring or not running, nothing is woken here.
void Awaken(SceneObject& copy) {
  Scene& scene = copy.scene();
  if (scene.running() && !scene.defersHooks()) Engine::Current().AwakeTree({&copy});
}

// With no pose and no parent, a nested original's local pose would lose its meaning, so the world
// pose is used: local x 1 under an unrotated, unscaled parent at x 5 puts the copy at x 6. Scale
// stays the local one.
void Place(SceneObject& copy, const SceneObject& original, const Vector3* position,
           const Quaternion* rotation, Transform* parent) {
  if (position && rotation)
    copy.transform().SetPositionAndRotation(*position, *rotation);
  else if (!parent && original.transform().parent())
    copy.transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
}

}  // namespace

SceneObject& CopyObjectTree(const SceneObject& original, Scene& scene, Transform* parent, CopyMap* copies) {
  // The shape of the original first: the copy may be going under the original itself.
  struct Node {
    const SceneObject* original;
    size_t parent;  // index into `nodes`, or npos for the root
  };
  constexpr size_t kRoot = static_cast<size_t>(-1);
  std::vector<Node> nodes;
  std::vector<std::pair<const SceneObject*, size_t>> stack{{&original, kRoot}};
  while (!stack.empty()) {
    auto [o, p] = stack.back();
    stack.pop_back();
    size_t index = nodes.size();
    nodes.push_back({o, p});
    const auto& children = o->transform().children();
    // Pushed in reverse so that the stack pops children in their original order. Parents enter
    // `nodes` before their children, which the creation loop relies on to find made[parent].
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back({&(*it)->sceneObject(), index});
  }

  CopyMap local;
  CopyMap& map = copies ? *copies : local;
  map.reserve(map.size() + nodes.size() * 4);
  struct Pending {
    const Component* original;
    Component* copy;
    const TypeInfo* type;
  };
  std::vector<Pending> pending;
  std::vector<SceneObject*> made(nodes.size(), nullptr);

  // Kept so that a copy made while the scene is already deferring does not end that deferral.
  bool deferred = scene.defersHooks();
  scene.SetDeferHooks(true);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SceneObject& o = *nodes[i].original;
    Transform* under = nodes[i].parent == kRoot ? parent : &made[nodes[i].parent]->transform();
    SceneObject& c = scene.CreateObject(o.name(), under);
    made[i] = &c;
    c.SetTag(o.tag());
    if (!o.activeSelf()) c.SetActive(false);
    const Transform& from = o.transform();
    Transform& to = c.transform();
    to.SetLocalPosition(from.localPosition());
    to.SetLocalRotation(from.localRotation());
    to.SetLocalScale(from.localScale());
    map[&o] = &c;
    map[&from] = &to;
    // Starts at 1 because the transform was handled above, with its pose and map entry.
    for (size_t k = 1; k < o.components().size(); ++k) {
      const Component& oc = *o.components()[k];
      const TypeInfo* type = Types().FindFor(oc);
      if (!type || !type->create) {
        Log::Error("The component " + TypeNameOf(oc) + " of '" + o.name() + "' " +
                   (type ? "has no default constructor" : "is of an unregistered type") +
                   " and is left out of the copy");
        // No map entry is made either, which is how InstantiateComponent notices that its
        // component was left out.
        continue;
      }
      Component& cc = c.AttachComponent(type->create());
      if (!oc.enabled()) cc.SetEnabled(false);
      map[&oc] = &cc;
      pending.push_back({&oc, &cc, type});
    }
  }
  // Fields wait until every object and component is mapped, since a reference may point at
  // something created later in the tree.
  CopyContext ctx(map);
  for (const Pending& p : pending) {
    void* to = p.type->data(*p.copy);
    // The accessor takes a mutable component; the result is held as const, so the original is only
    // read.
    const void* from = p.type->data(const_cast<Component&>(*p.original));
    for (const FieldInfo& f : p.type->fields) f.copy(to, from, ctx);
  }
  scene.SetDeferHooks(deferred);
  return *made.front();
}

SceneObject& Instantiate(const SceneObject& original, Transform* parent) {
  SceneObject& copy = CopyObjectTree(original, TargetScene(parent), parent);
  Place(copy, original, nullptr, nullptr, parent);
  Awaken(copy);
  return copy;
}

SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent) {
  SceneObject& copy = CopyObjectTree(original, TargetScene(parent), parent);
  Place(copy, original, &position, &rotation, parent);
  Awaken(copy);
  return copy;
}

namespace detail {

Component& InstantiateComponent(const Component& original, const Vector3* position,
                                const Quaternion* rotation, Transform* parent) {
  CopyMap copies;
  SceneObject& copy = CopyObjectTree(original.sceneObject(), TargetScene(parent), parent, &copies);
  auto it = copies.find(&original);
  if (it == copies.end()) {
    // The copy is already in the scene, so it is removed before throwing, ahead of Place and
    // Awaken.
    Engine::Current().DestroyImmediate(&copy);
    throw std::logic_error("Instantiate: the component " + TypeNameOf(original) +
                           " is of an unregistered type");
  }
  auto& component = static_cast<Component&>(*it->second);
  Place(copy, original.sceneObject(), position, rotation, parent);
  Awaken(copy);
  return component;
}

}  // namespace detail

}  // namespace engine
