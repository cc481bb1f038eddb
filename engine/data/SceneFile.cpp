/*
 * Turns parsed JSON documents into scenes and templates, and turns live objects back into such
 * documents. On the way in, Reader creates objects, components and template copies while issues
 * gather in a ReadContext; references are resolved once the whole tree stands, and BuildOrUndo
 * either keeps the result or destroys it and throws DataError. On the way out, Writer needs the
 * path of every object before the first node is written, then stores only what differs from a
 * default or, for an intact instance, from its template. The order of children, template's first
 * and extra ones after, is a rule both directions share.
 */
#include "engine/data/SceneFile.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/detail/ObjectPaths.h"
#include "engine/data/detail/References.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/data/Instantiate.h"

namespace engine {

namespace {

// Top objects stand at level 0 and the check is `depth > 200`, so level 200 is still accepted and
// level 201 is refused. It bounds the recursion of ReadObject, ReadList and Levels.
constexpr int kMaxObjectDepth = 200;
constexpr const char* kUntagged = "Untagged";

// An explicitly passed store wins; otherwise the current engine's is used. The answer can still be
// null when no engine is current, so callers test it before use.
AssetStore* StoreOr(AssetStore* store) {
  if (store || !Engine::HasCurrent()) return store;
  return Engine::Current().GetSubsystem<AssetStore>();
}

// Adds the quotes and escapes nothing, so the result is for messages and not for JSON output.
std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text).push_back('"');
  return out;
}

// N is deduced from the array, so a key list can grow without a count to maintain. Checking goes
// on after an unknown key, so one pass reports them all, and nothing is removed from the node.
template <size_t N>
void CheckKeys(const Json& node, const char* const (&allowed)[N], ReadContext& ctx) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    bool known = false;
    for (const char* key : allowed) known = known || it.key() == key;
    if (!known) ctx.Error("unknown key " + Quoted(it.key()));
  }
}

// Reader and Writer call this in their constructors, and the read functions construct the Reader
// before BuildOrUndo starts. A missing registration therefore reaches the caller as logic_error,
// before any object is made, and is not reported as bad data.
const TypeInfo& TransformType() {
  const TypeInfo* t = Types().Find<Transform>();
  if (!t) throw std::logic_error("Transform is not registered; call RegisterEngineTypes() at start-up");
  return *t;
}

// ---- reading -----------------------------------------------------------------------------------------

// The levels of objects below `t` (0 for an object without children). Trees the reader built are
// at most kMaxObjectDepth levels deep, so the recursion is bounded.
int Levels(const Transform& t) {
  // A leaf gives 0 and a parent of leaves gives 1. ReadInstance adds this to the level of the
  // instance to find the level of the deepest copied object.
  int deepest = 0;
  for (const Transform* child : t.children()) deepest = std::max(deepest, 1 + Levels(*child));
  return deepest;
}

// Builds objects from the nodes of one document. Mistakes are reported to the context and reading
// goes on where it can, so a single load lists many issues; whatever was built in spite of them is
// left for BuildOrUndo to destroy. The scene and the context are held by reference and must
// outlive the reader.
class Reader {
 public:
  Reader(Scene& scene, ReadContext& ctx, bool templateFile)
      : scene_(scene), ctx_(ctx), templateFile_(templateFile), transformType_(TransformType()) {}

  // Top objects made by this reader, in file order.
  const std::vector<SceneObject*>& created() const { return created_; }

  // Gives each node the path its issues are reported under. Siblings with the same name are
  // numbered from the second on: two objects named Lamp become "Lamp" and "Lamp[1]". A node
  // without a usable name, such as an instance that keeps its template's name, goes by its
  // position in the list. Counting starts afresh for each list.
  void ReadList(const Json& list, Transform* parent, const std::string& parentPath, int depth) {
    std::unordered_map<std::string, int> seen;
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& node = list[i];
      std::string segment = ReadContext::IndexSegment(i);
      if (node.is_object()) {
        auto name = node.find("name");
        if (name != node.end() && name->is_string()) {
          const std::string& n = name->get_ref<const std::string&>();
          int k = seen[n]++;
          segment = k ? n + "[" + std::to_string(k) + "]" : n;
        }
      }
      ReadObject(node, parent, JoinPath(parentPath, segment), depth);
    }
  }

  // Returns the object built from a node, or nullptr after reporting at least one issue;
  // ReadTemplateDocument relies on that pairing. A missing or wrong name is reported but does not
  // stop the object from being created, so mistakes in its components and children are found in
  // the same pass.
  SceneObject* ReadObject(const Json& node, Transform* parent, const std::string& path, int depth) {
    At(path);
    if (depth > kMaxObjectDepth) {
      ctx_.Error("objects are nested too deeply (more than " + std::to_string(kMaxObjectDepth) + " levels)");
      return nullptr;
    }
    if (!node.is_object()) {
      ctx_.Error("an object is a JSON object, got " + DescribeJson(node));
      return nullptr;
    }
    // Decided before the keys are checked, because an instance allows a different set: it has
    // "overrides" and no "components".
    if (node.contains("template")) return ReadInstance(node, parent, path, depth);
    if (node.contains("overrides")) {  // overrides belong to an instance: its "template" is what is missing
      ctx_.Error("\"overrides\" without \"template\": an instance of a template names it in \"template\"");
      return nullptr;
    }

    static const char* const kKeys[] = {"name", "tag", "active", "transform", "components", "children"};
    CheckKeys(node, kKeys, ctx_);
    std::string name;
    auto nameIt = node.find("name");
    if (nameIt == node.end())
      ctx_.Error("missing \"name\"");
    else if (!nameIt->is_string())
      ctx_.Error("\"name\" is a text, got " + DescribeJson(*nameIt));
    else
      name = nameIt->get<std::string>();

    SceneObject& o = scene_.CreateObject(std::move(name), parent);
    // Recorded before anything else is read into the object, so that a throw further down still
    // leaves it in the list BuildOrUndo destroys. Objects with a parent are not listed; they
    // belong to the tree of a listed one.
    if (!parent) created_.push_back(&o);
    ReadHeader(node, o);
    if (auto comps = node.find("components"); comps != node.end()) {
      if (!comps->is_array()) {
        ctx_.Error("\"components\" is a list, got " + DescribeJson(*comps));
      } else {
        for (size_t i = 0; i < comps->size(); ++i) ReadComponent((*comps)[i], o, i);
      }
    }
    ReadChildren(node, o, path, depth);
    return &o;
  }

 private:
  // A template's root has an empty path, which would leave its issues without a place, so it is
  // shown as "(root)".
  void At(const std::string& path) { ctx_.SetObject(path.empty() && templateFile_ ? "(root)" : path); }

  void ReadChildren(const Json& node, SceneObject& o, const std::string& path, int depth) {
    auto children = node.find("children");
    if (children == node.end()) return;
    if (!children->is_array()) {
      // In an instance the overrides may have moved the context to an object inside the template,
      // so it is set back to the owner of the list.
      At(path);
      ctx_.Error("\"children\" is a list, got " + DescribeJson(*children));
      return;
    }
    ReadList(*children, &o.transform(), path, depth + 1);
  }

  // tag, active and transform: shared by objects, instances and overrides.
  void ReadHeader(const Json& node, SceneObject& o) {
    if (auto tag = node.find("tag"); tag != node.end()) {
      if (tag->is_string())
        o.SetTag(tag->get<std::string>());
      else
        ctx_.Error("\"tag\" is a text, got " + DescribeJson(*tag));
    }
    if (auto active = node.find("active"); active != node.end()) {
      if (active->is_boolean())
        o.SetActive(active->get<bool>());
      else
        ctx_.Error("\"active\" is true or false, got " + DescribeJson(*active));
    }
    if (auto t = node.find("transform"); t != node.end()) {
      auto scope = ctx_.Field(transformType_.name);
      // No set of fields already read is needed here or for plain components: it serves only
      // component overrides, where several entries can reach the same component.
      ReadFields(transformType_, transformType_.data(o.transform()), *t, nullptr);
    }
  }

  // Only the fields named in the data are read; the others keep the value they have. That is the
  // default on a freshly created component and the template's value on a copied one, which is what
  // makes overrides work. An unknown or repeated field is reported and skipped, and the rest are
  // still read.
  void ReadFields(const TypeInfo& type, void* data, const Json& fields,
                  std::set<std::pair<const void*, const FieldInfo*>>* once) {
    if (!fields.is_object()) {
      ctx_.Error("expected an object of " + type.name + " fields, got " + DescribeJson(fields));
      return;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      auto scope = ctx_.Field(it.key());
      const FieldInfo* field = type.FindField(it.key());
      if (!field) {
        ctx_.Error("unknown field");
        continue;
      }
      // A field read twice would leave references pending into a list that has been rebuilt.
      if (once && !once->insert({data, field}).second) {
        ctx_.Error("the field is overridden twice");
        continue;
      }
      field->read(data, it.value(), ctx_);
    }
  }

  // The registered component type a node names, or nullptr (reported).
  const TypeInfo* ComponentType(const Json& node) {
    auto type = node.find("type");
    if (type == node.end()) {
      ctx_.Error("missing \"type\"");
      return nullptr;
    }
    if (!type->is_string()) {
      ctx_.Error("\"type\" is a text, got " + DescribeJson(*type));
      return nullptr;
    }
    const std::string& name = type->get_ref<const std::string&>();
    const TypeInfo* info = Types().Find(name);
    if (!info) {
      ctx_.Error("unknown component type " + Quoted(name));
      return nullptr;
    }
    // Compared by address, which relies on the registry handing out the same TypeInfo for a type
    // each time.
    if (info == &transformType_) {
      ctx_.Error("the transform is written under \"transform\", not as a component");
      return nullptr;
    }
    if (info->kind != TypeKind::Component) {
      ctx_.Error(Quoted(name) + " is not a component type");
      return nullptr;
    }
    return info;
  }

  void ReadEnabled(const Json& node, Component& c) {
    if (auto enabled = node.find("enabled"); enabled != node.end()) {
      if (enabled->is_boolean())
        c.SetEnabled(enabled->get<bool>());
      else
        ctx_.Error("\"enabled\" is true or false, got " + DescribeJson(*enabled));
    }
  }

  // The first component of a type goes by the type name alone and later ones get their number
  // among that type, so a second Light would be "Light[1]". The component must already be
  // attached, since its position on the object is what is counted.
  static std::string ComponentLabel(const Component& c, const TypeInfo& type) {
    size_t k = ComponentIndexOf(c, type);
    return k ? type.name + "[" + std::to_string(k) + "]" : type.name;
  }

  // Works in two stages with different labels. While the type is unknown, issues are placed by
  // list position, "components[2]"; the inner block ends that scope, and field issues then go by
  // the component's own label.
  void ReadComponent(const Json& node, SceneObject& o, size_t index) {
    Component* c = nullptr;
    const TypeInfo* type = nullptr;
    {
      auto at = ctx_.Field("components[" + std::to_string(index) + "]");
      if (!node.is_object()) {
        ctx_.Error("a component is a JSON object, got " + DescribeJson(node));
        return;
      }
      static const char* const kKeys[] = {"type", "enabled", "fields"};
      CheckKeys(node, kKeys, ctx_);
      type = ComponentType(node);
      if (!type) return;
      if (!type->create) {
        ctx_.Error(Quoted(type->name) + " cannot be created from data");
        return;
      }
      // The object takes ownership of the new component; `c` only points at it. Attaching comes
      // before the fields are read because ComponentLabel needs the component in place.
      c = &o.AttachComponent(type->create());
      ReadEnabled(node, *c);
    }
    if (auto fields = node.find("fields"); fields != node.end()) {
      auto scope = ctx_.Field(ComponentLabel(*c, *type));
      ReadFields(*type, type->data(*c), *fields, nullptr);
    }
  }

  // Loads the template, copies its tree into the scene and applies the node on top of the copy, so
  // the loaded original stays as it is for other instances. The steps follow a fixed order: link,
  // name and header, overrides, then extra children.
  SceneObject* ReadInstance(const Json& node, Transform* parent, const std::string& path, int depth) {
    static const char* const kKeys[] = {"template",  "name",      "tag",     "active",
                                        "transform", "overrides", "children"};
    CheckKeys(node, kKeys, ctx_);
    const Json& name = node["template"];
    if (!name.is_string()) {
      ctx_.Error("\"template\" is an asset name, got " + DescribeJson(name));
      return nullptr;
    }
    AssetStore* store = ctx_.store();
    if (!store) {
      ctx_.Error("no asset store is installed to load the template " + Quoted(name.get<std::string>()));
      return nullptr;
    }
    std::string why, assetName;
    SceneObject* original = store->FindOrLoadTemplate(name.get<std::string>(), true, why, &assetName, depth);
    At(path);
    if (!original) {
      ctx_.Error(why);
      return nullptr;
    }
    // A template loaded before, elsewhere, may be too deep to stand at this level.
    if (int levels = Levels(original->transform()); depth + levels > kMaxObjectDepth) {
      ctx_.Error("objects are nested too deeply (more than " + std::to_string(kMaxObjectDepth) +
                 " levels): the template " + Quoted(assetName) + " adds " + std::to_string(levels) +
                 " levels here");
      return nullptr;
    }
    SceneObject& copy = CopyObjectTree(*original, scene_, parent);
    if (!parent) created_.push_back(&copy);
    // Writer::Node asks the store for this link; without it the copy would be saved as a plain
    // object with all its contents instead of as an instance.
    store->LinkInstance(copy, assetName);

    if (auto n = node.find("name"); n != node.end()) {
      if (n->is_string())
        copy.SetName(n->get<std::string>());
      else
        ctx_.Error("\"name\" is a text, got " + DescribeJson(*n));
    }
    ReadHeader(node, copy);
    if (auto overrides = node.find("overrides"); overrides != node.end()) {
      if (!overrides->is_array()) {
        ctx_.Error("\"overrides\" is a list, got " + DescribeJson(*overrides));
      } else {
        // Shared by all entries of the instance, so two overrides with the same path cannot both
        // set one field of a component. Nested loads and other instances have sets of their own.
        std::set<std::pair<const void*, const FieldInfo*>> once;
        for (size_t i = 0; i < overrides->size(); ++i) {
          // ReadOverride moves the context to its target. Setting it back each time places faults
          // of the entry itself, such as a missing "path", at the instance.
          At(path);
          ReadOverride((*overrides)[i], i, copy, path, assetName, once);
        }
      }
    }
    // Extra children come last. The override paths above are thus looked up in the template's own
    // tree, where an added child of the same name cannot get in the way, and the children land
    // after the template's, the order Matches and Instance count on when writing.
    ReadChildren(node, copy, path, depth);
    return &copy;
  }

  // Applies one entry to the object it names by its path inside the template. A faulty entry is
  // dropped as a whole when it has no usable path or target; a faulty component is skipped alone
  // and the loop goes on. Components are looked up, never added, so an override cannot change the
  // shape of the copy.
  void ReadOverride(const Json& entry, size_t index, SceneObject& root, const std::string& rootPath,
                    const std::string& templateName,
                    std::set<std::pair<const void*, const FieldInfo*>>& once) {
    {
      auto at = ctx_.Field("overrides[" + std::to_string(index) + "]");
      if (!entry.is_object()) {
        ctx_.Error("an override is a JSON object, got " + DescribeJson(entry));
        return;
      }
      static const char* const kKeys[] = {"path", "tag", "active", "transform", "components"};
      CheckKeys(entry, kKeys, ctx_);
    }
    auto pathIt = entry.find("path");
    if (pathIt == entry.end() || !pathIt->is_string()) {
      auto at = ctx_.Field("overrides[" + std::to_string(index) + "]");
      ctx_.Error("an override needs a \"path\" inside the template");
      return;
    }
    const std::string& path = pathIt->get_ref<const std::string&>();
    SceneObject* target = FindByPath(root, path);
    if (!target) {
      auto at = ctx_.Field("overrides[" + std::to_string(index) + "]");
      ctx_.Error("no object at " + Quoted(path) + " in the template " + Quoted(templateName));
      return;
    }
    At(JoinPath(rootPath, path));
    ReadHeader(entry, *target);
    auto comps = entry.find("components");
    if (comps == entry.end()) return;
    if (!comps->is_array()) {
      ctx_.Error("\"components\" is a list, got " + DescribeJson(*comps));
      return;
    }
    for (size_t i = 0; i < comps->size(); ++i) {
      const Json& node = (*comps)[i];
      Component* c = nullptr;
      const TypeInfo* type = nullptr;
      {
        auto at = ctx_.Field("components[" + std::to_string(i) + "]");
        if (!node.is_object()) {
          ctx_.Error("a component is a JSON object, got " + DescribeJson(node));
          continue;
        }
        static const char* const kKeys[] = {"type", "index", "enabled", "fields"};
        CheckKeys(node, kKeys, ctx_);
        type = ComponentType(node);
        if (!type) continue;
        // "index" counts among the components of the same type, not in the whole list, and 0 is
        // assumed when it is left out. The writer omits it in just that case. Negative and
        // fractional numbers are not unsigned in the JSON library and are reported.
        size_t k = 0;
        if (auto idx = node.find("index"); idx != node.end()) {
          if (!idx->is_number_unsigned()) {
            ctx_.Error("\"index\" is a whole number from 0, got " + DescribeJson(*idx));
            continue;
          }
          k = idx->get<size_t>();
        }
        c = FindComponentOf(*target, *type, k);
        if (!c) {
          ctx_.Error("the object has no " + type->name + (k ? " number " + std::to_string(k) : ""));
          continue;
        }
        ReadEnabled(node, *c);
      }
      if (auto fields = node.find("fields"); fields != node.end()) {
        auto scope = ctx_.Field(ComponentLabel(*c, *type));
        ReadFields(*type, type->data(*c), *fields, &once);
      }
    }
  }

  Scene& scene_;
  ReadContext& ctx_;
  bool templateFile_;
  const TypeInfo& transformType_;
  std::vector<SceneObject*> created_;
};

// "format" is required and must match exactly, while "version" may be left out and counts as
// supported. If given it must be the whole number 1: 1.0 and "1" are refused.
void CheckFormat(const Json& document, const char* format, ReadContext& ctx) {
  auto f = document.find("format");
  if (f == document.end() || !f->is_string() || f->get_ref<const std::string&>() != format)
    ctx.Error(std::string("\"format\" must be \"") + format + "\"" +
              (f == document.end() ? "" : ", got " + DescribeJson(*f)));
  if (auto v = document.find("version");
      v != document.end() && !(v->is_number_integer() && v->get<long long>() == 1))
    ctx.Error("\"version\" " + DescribeJson(*v) + " is not supported (this engine reads version 1)");
}

std::string Summary(const ReadContext& ctx) {
  size_t n = ctx.issues().size();
  return ctx.file() + " has bad data (" + std::to_string(n) + (n == 1 ? " issue)" : " issues)");
}

// Runs `build` with the scene's hooks held back; on bad data (or any failure of the build) logs the
// issues, destroys what was built and throws DataError.
template <class Build>
void BuildOrUndo(Scene& scene, ReadContext& ctx, const std::vector<SceneObject*>& created, Build build) {
  // Kept so that a build started while hooks were already held back does not release them at its
  // end; the value found on entry is what each exit puts back.
  bool deferred = scene.defersHooks();
  scene.SetDeferHooks(true);
  try {
    build();
  } catch (const std::bad_alloc&) {
    // Not bad data: the load that called this hears of it as it is (Engine::lastLoadRanOutOfMemory).
    for (auto it = created.rbegin(); it != created.rend(); ++it) Engine::Current().DestroyImmediate(*it);
    scene.SetDeferHooks(deferred);
    throw;
  } catch (const std::exception& e) {
    ctx.Error(std::string("loading failed: ") + e.what());
  }
  if (ctx.failed()) {
    // Newest first, and with the hooks still held back: the earlier setting returns only after the
    // half-built objects are gone.
    for (auto it = created.rbegin(); it != created.rend(); ++it) Engine::Current().DestroyImmediate(*it);
    scene.SetDeferHooks(deferred);
    // A template built inside another one leaves its lines to the outermost, whose issue names
    // this file's first one: a refused chain of templates is one report, not one per link.
    if (!ctx.store() || !ctx.store()->buildingNested()) LogIssues(ctx.issues());
    // Built in its own statement because it counts the issues. As two arguments of the throw, the
    // summary and TakeIssues would run in no fixed order.
    std::string summary = Summary(ctx);
    throw DataError(summary, ctx.TakeIssues());
  }
  scene.SetDeferHooks(deferred);
}

// ---- writing -----------------------------------------------------------------------------------------

using PathMap = std::unordered_map<const SceneObject*, std::string>;

// Writes the nodes of one document. Its paths must be filled before the first call of Node, since
// a reference may lead to an object written later. `ctx_` holds the place of the object and field
// being written and points at members of the writer itself, so a writer has to stay where it was
// constructed.
class Writer {
 public:
  Writer(std::vector<DataIssue>* issues, AssetStore* store) : transformType_(TransformType()) {
    store_ = StoreOr(store);
    ctx_.store = store_;
    ctx_.paths = &paths_;
    ctx_.issues = &issues_;
    defaultTransform_ = std::make_unique<Transform>();
    out_ = issues;
  }
  ~Writer() {
    LogIssues(issues_);
    // Replaces the contents of the caller's list, with an empty one if all went well. This happens
    // on destruction, so the caller sees the issues after the write function has returned, and the
    // list must live until then.
    if (out_) *out_ = issues_;
  }

  PathMap& paths() { return paths_; }

  // Writes an object as an instance if it is linked to a loaded template and still has its shape;
  // otherwise in full, with its components and children. The full form leaves out what a reader
  // would assume anyway: the tag "Untagged", active and enabled states that are true, and fields
  // equal to their defaults.
  Json Node(const SceneObject& o) {
    ctx_.object = PathOf(o);
    ctx_.field.clear();
    if (store_) {
      if (const std::string* name = store_->InstanceTemplateOf(o)) {
        const SceneObject* original = store_->LoadedTemplate(*name);
        if (original && Matches(o, *original, true)) return Instance(o, *name, *original);
      }
    }
    Json j = Json::object();
    j["name"] = o.name();
    if (o.tag() != kUntagged) j["tag"] = o.tag();
    if (!o.activeSelf()) j["active"] = false;
    Json t = Diff(transformType_, Data(transformType_, o.transform()), ctx_, defaultTransform_.get(), ctx_);
    if (!t.empty()) j["transform"] = std::move(t);
    Json comps = Json::array();
    // Starts at 1 because slot 0 is the transform, already written above under its own key.
    for (size_t i = 1; i < o.components().size(); ++i) {
      const Component& c = *o.components()[i];
      const TypeInfo* type = Types().FindFor(c);
      if (!type || type->kind != TypeKind::Component) {
        ctx_.field.clear();
        ctx_.Error("a component of the unregistered type " + TypeNameOf(c) + " is left out");
        continue;
      }
      Json cj = {{"type", type->name}};
      if (c.CanBeDisabled() && !c.enabled()) cj["enabled"] = false;
      ctx_.field = Label(c, *type);
      Json fields = Diff(*type, Data(*type, c), ctx_, Default(*type), ctx_);
      if (!fields.empty()) cj["fields"] = std::move(fields);
      comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json kids = Json::array();
    // The recursion points `ctx_` at the children, so nothing after this line may rely on its
    // object or field.
    for (Transform* child : o.transform().children()) kids.push_back(Node(child->sceneObject()));
    if (!kids.empty()) j["children"] = std::move(kids);
    return j;
  }

 private:
  // The const is cast away only because TypeInfo::data takes a mutable object; the pointer is used
  // for writing out values, not for changing them.
  static void* Data(const TypeInfo& type, const Object& o) { return type.data(const_cast<Object&>(o)); }

  static std::string Label(const Component& c, const TypeInfo& type) {
    size_t k = ComponentIndexOf(c, type);
    return k ? type.name + "[" + std::to_string(k) + "]" : type.name;
  }

  // An object without an entry in the map goes by its name, so an issue still says which object is
  // meant.
  std::string PathOf(const SceneObject& o) const {
    auto it = paths_.find(&o);
    return it == paths_.end() ? o.name() : (it->second.empty() ? "(root)" : it->second);
  }

  // One default object per type is created on first use and kept for the life of the writer. A
  // type that cannot be created gives nullptr, which makes Diff write all its fields.
  const void* Default(const TypeInfo& type) {
    if (!type.create) return nullptr;
    auto& slot = defaults_[type.type];
    if (!slot) slot = type.create();
    return type.data(*slot);
  }

  // The fields of `value` that differ from `baseline` (all of them without a baseline), written
  // with `ctx_`; `valueCtx` and `baselineCtx` write the two sides for the comparison.
  Json Diff(const TypeInfo& type, const void* value, WriteContext& valueCtx, const void* baseline,
            WriteContext& baselineCtx) {
    Json out = Json::object();
    // The label is the prefix of each field's place in messages and is put back at the end. A
    // component gives "Light[1].range"; the transform comes with an empty label and uses its type
    // name instead.
    std::string label = ctx_.field;
    for (const FieldInfo& f : type.fields) {
      ctx_.field = label.empty() ? type.name + "." + f.name : label + "." + f.name;
      Json v = f.write(value, valueCtx);
      if (baseline && v == f.write(baseline, baselineCtx)) continue;
      // Values written with a comparison context hold template paths, which would be wrong in the
      // file, so a field that differs is written again with `ctx_`. With `ctx_` on the value's
      // side the first result is already the right one.
      out[f.name] = &valueCtx == &ctx_ ? std::move(v) : f.write(value, ctx_);
    }
    ctx_.field = label;
    return out;
  }

  // Does `o` still have the shape of `original` (same components, same children by name), so that it
  // can be written as an instance? The instance's root may have extra children after the template's.
  static bool Matches(const SceneObject& o, const SceneObject& original, bool root) {
    const auto& a = o.components();
    const auto& b = original.components();
    if (a.size() != b.size()) return false;
    // Types must agree slot by slot, so a changed order also counts as a changed shape. Instance
    // later pairs components by index on the strength of this check.
    for (size_t i = 0; i < a.size(); ++i)
      if (typeid(*a[i]) != typeid(*b[i])) return false;
    const auto& ac = o.transform().children();
    const auto& bc = original.transform().children();
    // With three children in the template, the root of an instance may have three or more, while
    // an object inside it must have exactly as many as its original.
    if (root ? ac.size() < bc.size() : ac.size() != bc.size()) return false;
    for (size_t i = 0; i < bc.size(); ++i) {
      // A renamed child ends the match because an override has no key for a name. The root's name
      // is not compared: an instance can carry its own.
      if (ac[i]->sceneObject().name() != bc[i]->sceneObject().name()) return false;
      if (!Matches(ac[i]->sceneObject(), bc[i]->sceneObject(), false)) return false;
    }
    return true;
  }

  // An object of the instance with its counterpart in the template. Both pointers are borrowed and
  // valid only while the two trees stand.
  struct Pair {
    const SceneObject* copy;
    const SceneObject* original;
    std::string path;  // inside the template
  };

  // Walks the template's children, not the copy's, so extra children of the instance are left out.
  // It may index the copy freely only because Matches has found a counterpart for each of them.
  // Segments come from the template too, so the paths are the ones ReadOverride looks up before
  // extra children are added.
  static void PairUp(const SceneObject& copy, const SceneObject& original, const std::string& path,
                     std::vector<Pair>& out) {
    out.push_back({&copy, &original, path});
    const auto& bc = original.transform().children();
    std::vector<std::string> segments = SiblingSegments(bc);
    for (size_t i = 0; i < bc.size(); ++i)
      PairUp(copy.transform().GetChild(i).sceneObject(), bc[i]->sceneObject(), JoinPath(path, segments[i]),
             out);
  }

  // Writes an instance as its template's name plus the differences, and requires that Matches has
  // accepted the pair. Baselines are the template's values, not the defaults: "active": true is
  // written when the template is inactive and the copy is not.
  Json Instance(const SceneObject& o, const std::string& name, const SceneObject& original) {
    Json j = {{"template", name}};
    if (o.name() != original.name()) j["name"] = o.name();
    if (o.tag() != original.tag()) j["tag"] = o.tag();
    if (o.activeSelf() != original.activeSelf()) j["active"] = o.activeSelf();

    std::vector<Pair> pairs;
    PairUp(o, original, "", pairs);
    // Both sides write the references inside the template as template paths, so a reference to
    // the copy's own child compares equal to the template's reference to its child.
    PathMap copyPaths, originalPaths;
    for (const Pair& p : pairs) {
      copyPaths[p.copy] = p.path;
      originalPaths[p.original] = p.path;
    }
    WriteContext copyCtx, originalCtx;
    for (auto [c, map] : {std::pair{&copyCtx, &copyPaths}, std::pair{&originalCtx, &originalPaths}}) {
      c->comparing = true;
      c->store = store_;
      c->paths = map;
    }

    Json overrides = Json::array();
    for (const Pair& p : pairs) {
      ctx_.object = PathOf(*p.copy);
      ctx_.field.clear();
      Json entry = {{"path", p.path}};
      // The root's tag, active state and transform stand directly on the instance node. Its
      // components have no place there, so they go into an override with the path "".
      Json& header = p.path.empty() ? j : entry;
      if (!p.path.empty()) {
        if (p.copy->tag() != p.original->tag()) entry["tag"] = p.copy->tag();
        if (p.copy->activeSelf() != p.original->activeSelf()) entry["active"] = p.copy->activeSelf();
      }
      Json t = Diff(transformType_, Data(transformType_, p.copy->transform()), ctx_,
                    Data(transformType_, p.original->transform()), ctx_);
      if (!t.empty()) header["transform"] = std::move(t);
      Json comps = Json::array();
      for (size_t i = 1; i < p.copy->components().size(); ++i) {
        const Component& c = *p.copy->components()[i];
        const Component& oc = *p.original->components()[i];
        const TypeInfo* type = Types().FindFor(c);
        if (!type || type->kind != TypeKind::Component) continue;  // cannot be in a loaded template
        ctx_.field = Label(c, *type);
        Json fields = Diff(*type, Data(*type, c), copyCtx, Data(*type, oc), originalCtx);
        bool enabledDiffers = c.CanBeDisabled() && c.enabled() != oc.enabled();
        if (fields.empty() && !enabledDiffers) continue;
        Json cj = {{"type", type->name}};
        if (size_t k = ComponentIndexOf(c, *type)) cj["index"] = k;
        if (enabledDiffers) cj["enabled"] = c.enabled();
        if (!fields.empty()) cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
      }
      if (!comps.empty()) entry["components"] = std::move(comps);
      // An entry that holds only its "path" changes nothing and is dropped.
      if (entry.size() > 1) overrides.push_back(std::move(entry));
    }
    if (!overrides.empty()) j["overrides"] = std::move(overrides);

    Json kids = Json::array();
    const auto& children = o.transform().children();
    // The template's own children fill the first places, so with three of them writing starts at
    // index 3. Each extra child goes through Node and may be an instance itself.
    for (size_t i = original.transform().childCount(); i < children.size(); ++i)
      kids.push_back(Node(children[i]->sceneObject()));
    if (!kids.empty()) j["children"] = std::move(kids);
    return j;
  }

  const TypeInfo& transformType_;
  AssetStore* store_ = nullptr;
  WriteContext ctx_;
  PathMap paths_;
  std::vector<DataIssue> issues_;
  std::vector<DataIssue>* out_ = nullptr;
  std::unique_ptr<Transform> defaultTransform_;
  std::unordered_map<std::type_index, std::unique_ptr<Component>> defaults_;
};

}  // namespace

// Adds the objects of a scene document to `scene`, or throws DataError and leaves none of them
// behind. An early return in the build is enough to fail, since each follows a reported issue.
// References are resolved after the whole list is read, so an object may refer to one further down
// the file.
void ReadSceneDocument(Scene& scene, const Json& document, std::string_view file, AssetStore* store) {
  ReadContext ctx{std::string(file), StoreOr(store)};
  Reader reader(scene, ctx, false);
  BuildOrUndo(scene, ctx, reader.created(), [&] {
    if (!document.is_object()) {
      ctx.Error("a scene file holds a JSON object, got " + DescribeJson(document));
      return;
    }
    static const char* const kKeys[] = {"format", "version", "objects"};
    CheckKeys(document, kKeys, ctx);
    CheckFormat(document, "scene", ctx);
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) {
      ctx.Error("a scene file needs an \"objects\" list");
      return;
    }
    reader.ReadList(*objects, nullptr, "", 0);
    ReferenceScope scope;
    for (SceneObject* o : reader.created()) scope.tops.push_back(&o->transform());
    ResolveReferences(ctx, scope);
  });
}

// Builds a template's tree and returns its root. `depth` is the level the root starts at, so a
// template loaded for an instance at level 150 has its own objects checked from 150 on.
SceneObject& ReadTemplateDocument(Scene& scene, const Json& document, std::string_view file,
                                  std::string_view assetName, AssetStore* store, int depth) {
  ReadContext ctx{std::string(file), StoreOr(store)};
  Reader reader(scene, ctx, true);
  SceneObject* root = nullptr;
  BuildOrUndo(scene, ctx, reader.created(), [&] {
    if (!document.is_object()) {
      ctx.Error("a template file holds a JSON object, got " + DescribeJson(document));
      return;
    }
    static const char* const kKeys[] = {"format", "version", "root"};
    CheckKeys(document, kKeys, ctx);
    CheckFormat(document, "template", ctx);
    auto node = document.find("root");
    if (node == document.end()) {
      ctx.Error("a template file needs a \"root\" object");
      return;
    }
    root = reader.ReadObject(*node, nullptr, "", depth);
    if (!root) return;
    if (ctx.store() && !assetName.empty()) ctx.store()->NoteTreeBuilt(assetName, *root);
    ReferenceScope scope;
    scope.root = root;
    scope.selfAsset = std::string(assetName);
    ResolveReferences(ctx, scope);
  });
  // Never null here: each way to leave the build without a root reports an issue first, and
  // BuildOrUndo then throws.
  return *root;
}

// Collects the paths of all objects under the scene's roots first, then writes the roots in their
// order.
Json WriteSceneDocument(const Scene& scene, std::vector<DataIssue>* issues, AssetStore* store) {
  Writer writer(issues, store);
  VisitPaths(scene.roots(),
             [&](const SceneObject& o, const std::string& path) { writer.paths()[&o] = path; });
  Json objects = Json::array();
  for (Transform* root : scene.roots()) objects.push_back(writer.Node(root->sceneObject()));
  return Json{{"format", "scene"}, {"version", 1}, {"objects", std::move(objects)}};
}

Json WriteTemplateDocument(const SceneObject& root, std::vector<DataIssue>* issues, AssetStore* store) {
  Writer writer(issues, store);
  // The empty path marks the root, as in reading; PathOf shows it as "(root)" in messages.
  writer.paths()[&root] = "";
  VisitPaths(root.transform(), "",
             [&](const SceneObject& o, const std::string& path) { writer.paths()[&o] = path; });
  Json node = writer.Node(root);
  return Json{{"format", "template"}, {"version", 1}, {"root", std::move(node)}};
}

// Names the scene after the file: "levels/Hall.scene" gives "Hall", and "levels/Hall.old.scene"
// gives "Hall.old". A name that begins with its only dot is kept whole. Folders do not count, so
// files of the same name in two folders give the same scene name.
int RegisterSceneAsset(Engine& engine, std::string assetName) {
  std::string sceneName = assetName;
  if (size_t slash = sceneName.rfind('/'); slash != std::string::npos)
    sceneName = sceneName.substr(slash + 1);
  if (size_t dot = sceneName.rfind('.'); dot != std::string::npos && dot > 0) sceneName.resize(dot);
  // The asset name is captured by value because the loader runs after this function has returned.
  // The document is looked up at each load, so a missing or unreadable file shows up then, as a
  // DataError with the store's reason, and not at registration.
  return engine.RegisterScene(std::move(sceneName), [assetName](Scene& scene) {
    AssetStore& store = Assets();
    std::string why, file;
    const Json* document = store.FindOrLoadJson(assetName, why, &file);
    if (!document) throw DataError(why, {});
    ReadSceneDocument(scene, *document, file, &store);
  });
}

}  // namespace engine
