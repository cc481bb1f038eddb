/*
 * Connects the references of a loaded document to live objects once its tree stands.
 * ResolveReferences goes through the references deferred in the ReadContext, Resolve finds the
 * object or component each one means, and the entry's assign stores it. A failure becomes an issue
 * in the context and the loop goes on, so one pass reports the bad references together.
 * FindComponentOf and ComponentIndexOf are the two halves of component numbering, shared with the
 * scene reader and writer.
 */
#include "engine/data/detail/References.h"

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/detail/ObjectPaths.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {

std::string_view WithoutJsonExtension(std::string_view name) {
  constexpr std::string_view ext = ".json";
  // The strict comparison leaves a name that is just ".json" whole instead of emptying it.
  if (name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext)
    name.remove_suffix(ext.size());
  return name;
}

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text).push_back('"');
  return out;
}

// Finds objects of the file by path; builds an index of the paths the writer produces on first use,
// and falls back to walking for any other spelling.
class PathFinder {
 public:
  // Keeps a reference to the scope, which must outlive the finder.
  explicit PathFinder(const ReferenceScope& scope) : scope_(scope) {}

  SceneObject* Find(const std::string& path) {
    if (!built_) Build();
    // The index holds one spelling per object. With two siblings named Wheel, a path "Wheel" may
    // be absent from it, yet the walk below still finds the first of them.
    if (auto it = index_.find(path); it != index_.end()) return it->second;
    if (scope_.root) return FindByPath(*scope_.root, path);
    return path.empty() ? nullptr : FindByPath(scope_.tops, path);
  }

 private:
  void Build() {
    built_ = true;
    auto add = [this](const SceneObject& o, const std::string& path) {
      index_.emplace(path, const_cast<SceneObject*>(&o));
    };
    if (scope_.root) {
      // VisitPaths does not visit the parent it starts from, so the root is entered by hand under
      // the empty path.
      index_.emplace("", scope_.root);
      VisitPaths(scope_.root->transform(), "", add);
    } else {
      VisitPaths(scope_.tops, add);
    }
  }

  const ReferenceScope& scope_;
  bool built_ = false;
  std::unordered_map<std::string, SceneObject*> index_;
};

Object* Resolve(const Json& reference, const RefWant& want, const ReferenceScope& scope, AssetStore* store,
                PathFinder& finder, std::string& why) {
  // The shape was checked when the reference was read.
  auto text = [&](const char* key) -> const std::string* {
    auto it = reference.find(key);
    return it != reference.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  const std::string* path = text("path");
  const std::string* asset = text("asset");
  const std::string* component = text("component");
  size_t index = 0;
  if (auto it = reference.find("index"); it != reference.end() && it->is_number_unsigned())
    index = it->get<size_t>();

  SceneObject* base = nullptr;
  std::string where;
  if (asset) {
    SceneObject* root = nullptr;
    // A template that names itself, with or without ".json", gets the tree being built now instead
    // of asking the store for it.
    if (scope.root && !scope.selfAsset.empty() && WithoutJsonExtension(*asset) == scope.selfAsset) {
      root = scope.root;
    } else if (!store) {
      why = "no asset store is installed to find the template " + Quoted(*asset);
      return nullptr;
    } else {
      std::string failure;
      root = store->FindOrLoadTemplate(*asset, false, failure);
      if (!root) {
        why = failure;
        return nullptr;
      }
    }
    base = path ? FindByPath(*root, *path) : root;
    where = path ? Quoted(*path) + " of template " + Quoted(*asset) : "template " + Quoted(*asset);
    if (!base) {
      why = "the reference to " + where + " resolves to nothing";
      return nullptr;
    }
  } else {
    base = path ? finder.Find(*path) : nullptr;
    where = Quoted(path ? *path : "");
    if (!base) {
      why = "the reference to " + where + " resolves to nothing";
      return nullptr;
    }
  }

  // A named component is looked up by type and number: index 1 takes the second match. It must
  // also suit the field that wants it.
  if (component) {
    const TypeInfo* type = Types().Find(*component);
    if (!type || type->kind != TypeKind::Component || !type->isInstance) {
      why = "unknown component type " + Quoted(*component);
      return nullptr;
    }
    Component* c = FindComponentOf(*base, *type, index);
    if (!c) {
      why = where + " has no " + *component + (index ? " number " + std::to_string(index) : "");
      return nullptr;
    }
    if (!want.accepts(*c)) {
      why = *component + " of " + where + " is not a " + TypeNameOf(want.type);
      return nullptr;
    }
    return c;
  }
  // Without a component name, a field that wants an object gets the object itself, and one that
  // wants a component gets the first that fits.
  if (want.kind != RefWant::Kind::Component) return base;
  for (const auto& c : base->components())
    if (want.accepts(*c)) return c.get();
  why = where + " has no " + TypeNameOf(want.type);
  return nullptr;
}

}  // namespace

// Call this after the whole tree is built: the finder indexes the paths once, and objects added
// later would be missing from that index. The deferred list is empty afterwards.
void ResolveReferences(ReadContext& ctx, const ReferenceScope& scope) {
  PathFinder finder(scope);
  auto& deferred = ctx.deferred();
  for (size_t i = 0; i < deferred.size(); ++i) {
    const ReadContext::Deferred& d = deferred[i];
    ctx.Restore(d);
    std::string why;
    Object* target = Resolve(d.reference, d.want, scope, ctx.store(), finder, why);
    if (!target) {
      ctx.Error(why);
      continue;
    }
    std::string misfit = d.assign(target);
    if (!misfit.empty()) ctx.Error(misfit);
  }
  deferred.clear();
}

Component* FindComponentOf(const SceneObject& object, const TypeInfo& type, size_t index) {
  if (!type.isInstance) return nullptr;
  size_t k = 0;
  for (const auto& c : object.components())
    if (type.isInstance(*c) && k++ == index) return c.get();
  return nullptr;
}

// The inverse of FindComponentOf: counts the matching components that stand before this one, so
// the second match answers 1.
size_t ComponentIndexOf(const Component& component, const TypeInfo& type) {
  size_t k = 0;
  if (!type.isInstance) return 0;
  for (const auto& c : component.sceneObject().components()) {
    if (c.get() == &component) return k;
    if (type.isInstance(*c)) ++k;
  }
  return k;
}

void LogIssues(const std::vector<DataIssue>& issues) {
  for (const DataIssue& issue : issues) Log::Error(issue.ToString());
}

}  // namespace engine
