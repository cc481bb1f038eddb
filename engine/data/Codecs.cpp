#include "engine/data/detail/Codecs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/data/AssetStore.h"
#include "engine/data/Bindings.h"
#include "engine/data/detail/References.h"
#include "engine/data/TypeRegistry.h"

namespace engine::detail {

namespace {

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text).push_back('"');
  return out;
}

bool IsKey(std::string_view key, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// Lists the names for an error message, cut after 12: an enum of 15 values shows the first 12 and
// then ", ...".
std::string EnumNames(const EnumInfo& e) {
  std::string out = e.flags ? "names joined with '|': " : "";
  size_t shown = 0;
  for (const auto& [name, value] : e.values) {
    if (shown == 12) {
      out += ", ...";
      break;
    }
    if (shown++) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

bool ReadBool(const Json& j, ReadContext& ctx, bool& out) {
  if (!j.is_boolean()) {
    ctx.Error("expected true or false, got " + DescribeJson(j));
    return false;
  }
  out = j.get<bool>();
  return true;
}

// Accepts a float with no fraction as well, so 3.0 reads as 3 while 3.5 is refused. `out` is
// written only on success.
bool ReadInteger(const Json& j, ReadContext& ctx, long long min, long long max, long long& out) {
  auto outOfRange = [&] {
    ctx.Error(DescribeJson(j) + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) +
              ")");
    return false;
  };
  long long v = 0;
  if (j.is_number_unsigned()) {
    auto u = j.get<unsigned long long>();
    // Compared while still unsigned: a value above the long long range would turn negative in the
    // cast below and could slip past the final range check.
    if (u > static_cast<unsigned long long>(max)) return outOfRange();
    v = static_cast<long long>(u);
  } else if (j.is_number_integer()) {
    v = j.get<long long>();
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) {
      ctx.Error("expected an integer, got " + DescribeJson(j));
      return false;
    }
    // The range is checked before the cast, because casting a double that does not fit is
    // undefined. The upper bound is max + 1, exclusive: for the largest long long, the double of
    // max already rounds up to 2^63, so a plain `d > max` would let 2^63 through.
    if (d < static_cast<double>(min) || d >= static_cast<double>(max) + 1.0) return outOfRange();
    v = static_cast<long long>(d);
  } else {
    ctx.Error("expected an integer, got " + DescribeJson(j));
    return false;
  }
  if (v < min || v > max) return outOfRange();
  out = v;
  return true;
}

// JSON has no literals for the non-finite numbers, so they come as the texts "Infinity",
// "-Infinity" and "NaN", and `limit` does not apply to them. For plain numbers `limit` is the
// largest magnitude; a caller that narrows to float passes the float maximum, so that its cast
// stays finite.
bool ReadNumber(const Json& j, ReadContext& ctx, double limit, double& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "Infinity") {
      out = std::numeric_limits<double>::infinity();
    } else if (s == "-Infinity") {
      out = -std::numeric_limits<double>::infinity();
    } else if (s == "NaN") {
      out = std::numeric_limits<double>::quiet_NaN();
    } else {
      ctx.Error("expected a number, got " + DescribeJson(j));
      return false;
    }
    return true;
  }
  if (!j.is_number()) {
    ctx.Error("expected a number, got " + DescribeJson(j));
    return false;
  }
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > limit) {
    ctx.Error(DescribeJson(j) + " is out of range");
    return false;
  }
  out = d;
  return true;
}

bool ReadText(const Json& j, ReadContext& ctx, std::string& out) {
  if (!j.is_string()) {
    ctx.Error("expected a text, got " + DescribeJson(j));
    return false;
  }
  out = j.get<std::string>();
  return true;
}

// Reads `count` floats, at most 4 because of the local buffer. With `lastOptional` a list one
// shorter also fits, and then the last element of `out` keeps the value the caller put there:
// count 4 with three entries writes only out[0] to out[2].
bool ReadFloats(const Json& j, ReadContext& ctx, float* out, size_t count, bool lastOptional) {
  std::string wanted =
      lastOptional ? "a list of " + std::to_string(count - 1) + " or " + std::to_string(count) + " numbers"
                   : "a list of " + std::to_string(count) + " numbers";
  bool sizeFits = j.is_array() && (j.size() == count || (lastOptional && j.size() == count - 1));
  if (!sizeFits) {
    ctx.Error("expected " + wanted + ", got " + DescribeJson(j));
    return false;
  }
  // Gathered here first, so a bad entry halfway leaves `out` untouched.
  float values[4] = {};
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    if (!e.is_number() || !std::isfinite(e.get<double>()) ||
        std::fabs(e.get<double>()) > static_cast<double>(std::numeric_limits<float>::max())) {
      ctx.Error("expected " + wanted + ", entry " + std::to_string(i) + " is " + DescribeJson(e));
      return false;
    }
    values[i] = static_cast<float>(e.get<double>());
  }
  for (size_t i = 0; i < j.size(); ++i) out[i] = values[i];
  return true;
}

Json WriteFloats(const float* values, size_t count) {
  Json list = Json::array();
  for (size_t i = 0; i < count; ++i) list.push_back(FloatToJson(values[i]));
  return list;
}

// Takes a name, or an integer that the enum holds. The integer form matters because WriteEnum
// falls back to the number when a value has no text.
bool ReadEnum(const Json& j, ReadContext& ctx, std::type_index type, long long& out) {
  const EnumInfo* e = Types().FindEnum(type);
  if (!e) {
    ctx.Error("the enum type " + TypeNameOf(type) + " is not registered");
    return false;
  }
  if (j.is_string()) {
    const std::string& name = j.get_ref<const std::string&>();
    if (e->Parse(name, out)) return true;
    ctx.Error(Quoted(name) + " is not a " + e->name + " (" + EnumNames(*e) + ")");
    return false;
  }
  if (j.is_number_integer()) {
    // An unsigned value too big for long long is clamped to the maximum rather than wrapped to a
    // negative number, which might happen to be a value of the enum.
    long long v = j.is_number_unsigned()
                      ? static_cast<long long>(std::min<unsigned long long>(
                            j.get<unsigned long long>(), std::numeric_limits<long long>::max()))
                      : j.get<long long>();
    if (e->Holds(v)) {
      out = v;
      return true;
    }
  }
  ctx.Error("expected a " + e->name + " name (" + EnumNames(*e) + "), got " + DescribeJson(j));
  return false;
}

Json WriteEnum(std::type_index type, long long value) {
  std::string text;
  if (const EnumInfo* e = Types().FindEnum(type); e && e->Format(value, text)) return Json(std::move(text));
  return Json(value);
}

bool ReadQuaternion(const Json& j, ReadContext& ctx, Quaternion& out) {
  float euler[3] = {};
  if (!ReadFloats(j, ctx, euler, 3, false)) return false;
  out = Quaternion::Euler(euler[0], euler[1], euler[2]);
  return true;
}

Json WriteQuaternion(const Quaternion& q) {
  // Euler angles in (-180, 180], rounded to 1e-4 degrees: a rotation read from "[0, -90, 0]" writes
  // back as the same text, not as 270 or 269.99998.
  Vector3 e = q.normalized().eulerAngles();
  float out[3];
  for (int i = 0; i < 3; ++i) {
    double a = e[i];
    // Brings the upper half of the circle below zero: 270 becomes -90.
    if (a > 180.0) a -= 360.0;
    a = std::round(a * 1e4) / 1e4;
    // Must come after the rounding, which can land exactly on the excluded end: 180.00001 becomes
    // -179.99999 above, rounds to -180 and is written as 180.
    if (a <= -180.0) a += 360.0;
    if (a == 0.0) a = 0.0;  // no "-0.0"
    out[i] = static_cast<float>(a);
  }
  return WriteFloats(out, 3);
}

bool ExpectList(const Json& j, ReadContext& ctx) {
  if (j.is_array()) return true;
  ctx.Error("expected a list, got " + DescribeJson(j));
  return false;
}

// Sets the fields that the JSON names and leaves the others as they are, which is how a value left
// out by WriteRecord keeps its default in a new record. On false, the fields that did read well
// have already been set.
bool ReadRecord(const Json& j, ReadContext& ctx, std::type_index type, void* record) {
  const TypeInfo* info = Types().Find(type);
  if (!info || info->kind != TypeKind::Record) {
    ctx.Error("the record type " + TypeNameOf(type) + " is not registered");
    return false;
  }
  if (!j.is_object()) {
    ctx.Error("expected an object of " + info->name + " fields, got " + DescribeJson(j));
    return false;
  }
  // Paired with Leave below, so the loop must not return early; a bad field only clears `ok`.
  if (!ctx.Enter()) return false;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto scope = ctx.Field(it.key());
    const FieldInfo* field = info->FindField(it.key());
    if (!field) {
      ctx.Error("unknown field");
      ok = false;
      continue;
    }
    // The read stands left of `&&` so that it runs even after an earlier field failed.
    ok = field->read(record, it.value(), ctx) && ok;
  }
  ctx.Leave();
  return ok;
}

// Writes only the fields whose JSON differs from that of a newly made record; a record with
// nothing changed gives an empty object. Comparing the written form lets fields of any type be
// compared without an equality operator of their own.
Json WriteRecord(WriteContext& ctx, std::type_index type, const void* record) {
  const TypeInfo* info = Types().Find(type);
  if (!info || info->kind != TypeKind::Record) {
    ctx.Error("the record type " + TypeNameOf(type) + " is not registered; the value is left out");
    return Json();
  }
  std::unique_ptr<void, void (*)(void*)> defaults(info->newRecord(), info->deleteRecord);
  Json out = Json::object();
  for (const FieldInfo& f : info->fields) {
    Json v = f.write(record, ctx);
    if (v != f.write(defaults.get(), ctx)) out[f.name] = std::move(v);
  }
  return out;
}

// Copies through each field's own copy function, which receives the context and so can redirect
// references to the copied objects. An unregistered type has no field list, and nothing is copied.
void CopyRecord(CopyContext& ctx, std::type_index type, void* copy, const void* original) {
  if (const TypeInfo* info = Types().Find(type))
    for (const FieldInfo& f : info->fields) f.copy(copy, original, ctx);
}

// Fills the event in two steps: operation names and arguments are read now, targets when the
// deferred references are resolved. Null and an empty list both leave the event without bindings.
// A bad entry stays in the list without a target, so InvokeBindings skips it.
bool ReadEvent(const Json& j, ReadContext& ctx, EventBase& event) {
  event.SetBindings(nullptr);
  if (j.is_null()) return true;
  if (!j.is_array()) {
    ctx.Error("expected a list of bindings, got " + DescribeJson(j));
    return false;
  }
  if (j.empty()) return true;
  auto list = std::make_shared<EventBindings>();
  // Sized once up front: the deferred callbacks find their binding by index, so entry i has to
  // stay at place i even when entries before it are bad.
  list->entries.resize(j.size());
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    auto at = ctx.Index(i);
    const Json& b = j[i];
    if (!b.is_object()) {
      ctx.Error("a binding is an object with a \"target\" and an \"operation\", got " + DescribeJson(b));
      ok = false;
      continue;
    }
    for (auto it = b.begin(); it != b.end(); ++it)
      if (!IsKey(it.key(), {"target", "operation", "argument"})) {
        ctx.Error("unknown key " + Quoted(it.key()));
        ok = false;
      }
    Binding& binding = list->entries[i];
    auto op = b.find("operation");
    if (op == b.end() || !op->is_string()) {
      ctx.Error("a binding needs an \"operation\" name");
      ok = false;
      continue;
    }
    binding.operation = op->get<std::string>();
    if (auto arg = b.find("argument"); arg != b.end()) {
      if (arg->is_boolean()) {
        binding.argument = arg->get<bool>();
      } else if (arg->is_number_integer()) {
        // Arguments are held as int, so a larger integer is refused here instead of being cut off
        // by the cast below.
        long long v = 0;
        if (!ReadInteger(*arg, ctx, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) {
          ok = false;
          continue;
        }
        binding.argument = static_cast<int>(v);
      } else if (arg->is_number_float()) {
        double d = 0;
        if (!ReadNumber(*arg, ctx, std::numeric_limits<float>::max(), d)) {
          ok = false;
          continue;
        }
        binding.argument = static_cast<float>(d);
      } else if (arg->is_string()) {
        binding.argument = arg->get<std::string>();
      } else {
        ctx.Error("a binding's argument is a bool, a number or a text, got " + DescribeJson(*arg));
        ok = false;
        continue;
      }
    }
    auto target = b.find("target");
    if (target == b.end() || target->is_null()) {
      ctx.Error("a binding needs a \"target\"");
      ok = false;
      continue;
    }
    // Called before `ok` is looked at, so that the reference is checked even after earlier errors.
    // The callback holds its own share of the list, which keeps the list alive until the target is
    // known and lets it fill in the binding after the event has received the list.
    ok = ReadReference(*target, ctx, WantOf<Object>(),
                       [list, i](Object* o) -> std::string {
                         Binding& bound = list->entries[i];
                         // This check has to wait for the object, because the operations available
                         // depend on its actual type. A non-empty text returned from here is the
                         // error; an empty one means the target was accepted.
                         const OperationInfo* operation = FindOperationFor(*o, bound.operation, nullptr);
                         if (!operation)
                           return "the operation " + Quoted(bound.operation) + " is not registered for " +
                                  TypeNameOf(*o);
                         std::string error;
                         if (!operation->FitArgument(bound.argument, &error))
                           return "the operation " + Quoted(bound.operation) + " " + error;
                         // Set last, so a binding whose operation or argument does not fit keeps
                         // an empty target and is not called.
                         bound.target = Ref<Object>(o);
                         return {};
                       }) &&
         ok;
  }
  event.SetBindings(std::move(list));
  return ok;
}

Json WriteEvent(WriteContext& ctx, const EventBase& event) {
  Json out = Json::array();
  if (!event.bindings()) return out;
  for (const Binding& b : event.bindings()->entries) {
    Object* target = b.target.get();
    if (!target) continue;  // a binding to a destroyed object calls nothing; it is not written
    Json bj = Json::object();
    bj["target"] = WriteReference(ctx, target, WantOf<Object>());
    bj["operation"] = b.operation;
    if (const int* i = std::get_if<int>(&b.argument)) {
      // Enum arguments are stored as plain ints; only the operation's parameter type tells them
      // apart, and then the name is written instead of the number.
      const OperationInfo* op = FindOperationFor(*target, b.operation, nullptr);
      bj["argument"] = op && op->param == ParamKind::Enum ? WriteEnum(op->paramType, *i) : Json(*i);
    } else if (const bool* flag = std::get_if<bool>(&b.argument)) {
      bj["argument"] = *flag;
    } else if (const float* f = std::get_if<float>(&b.argument)) {
      bj["argument"] = FloatToJson(*f);
    } else if (const std::string* s = std::get_if<std::string>(&b.argument)) {
      bj["argument"] = *s;
    }
    out.push_back(std::move(bj));
  }
  return out;
}

// Shares the original's list unless the context maps some target to another object. If a button's
// binding targets its own child and both are copied, the copy needs its own list that points at
// the new child; bindings to objects outside the copied tree can stay shared.
void CopyEvent(CopyContext& ctx, EventBase& copy, const EventBase& original) {
  const auto& source = original.bindings();
  bool remaps = false;
  if (source)
    for (const Binding& b : source->entries)
      if (Object* t = b.target.get(); t && ctx.Remap(t) != t) remaps = true;
  if (!remaps) {
    copy.SetBindings(source);
    return;
  }
  auto list = std::make_shared<EventBindings>(*source);
  for (Binding& b : list->entries)
    if (Object* t = b.target.get()) b.target = Ref<Object>(ctx.Remap(t));
  copy.SetBindings(std::move(list));
}

// Checks only the shape of a reference; true means it was queued, not that its target exists. Null
// is refused here, so a caller that allows it has to handle it first. All faults of shape are
// reported before giving up, and a malformed reference is not queued.
bool ReadReference(const Json& j, ReadContext& ctx, const RefWant& want, ReadContext::Assign assign) {
  if (!j.is_object()) {
    ctx.Error("expected a reference ({\"path\": ...} or {\"asset\": ...}) or null, got " + DescribeJson(j));
    return false;
  }
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!IsKey(it.key(), {"path", "asset", "component", "index"})) {
      ctx.Error("unknown key " + Quoted(it.key()) + " in a reference");
      // The parser keeps whole numbers from 0 as unsigned, so this one test refuses -1, 1.5 and
      // 1.0 alike.
      ok = false;
    } else if (it.key() == "index" ? !it->is_number_unsigned() : !it->is_string()) {
      ctx.Error("the reference's " + Quoted(it.key()) + " is " + DescribeJson(*it) +
                (it.key() == "index" ? ", not a whole number from 0" : ", not a text"));
      ok = false;
    }
  }
  if (!j.contains("path") && !j.contains("asset")) {
    ctx.Error("a reference needs a \"path\" or an \"asset\"");
    ok = false;
  }
  if (j.contains("index") && !j.contains("component")) {
    ctx.Error("a reference's \"index\" counts components of the type named by \"component\"");
    ok = false;
  }
  if (want.kind == RefWant::Kind::SceneObject && j.contains("component")) {
    ctx.Error("a reference to a scene object names no component");
    ok = false;
  }
  if (ok) ctx.DeferReference(j, want, std::move(assign));
  return ok;
}

// Loads the asset at once, unlike a reference. Null is a valid value: the answer is true with
// `out` null, so callers must tell failure by the result and not by the pointer.
bool ReadObjectAsset(const Json& j, ReadContext& ctx, std::type_index type, ObjectAssetLoader load,
                     Object*& out) {
  out = nullptr;
  if (j.is_null()) return true;
  if (!j.is_string()) {
    ctx.Error("expected an asset name or null, got " + DescribeJson(j));
    return false;
  }
  const std::string& name = j.get_ref<const std::string&>();
  AssetStore* store = ctx.store();
  if (!store) {
    ctx.Error("no asset store is installed to load the asset " + Quoted(name));
    return false;
  }
  std::string why;
  out = store->FindOrLoadObject(name, type, load, why);
  if (!out) ctx.Error(why);
  return out != nullptr;
}

Json WriteObjectAsset(WriteContext& ctx, const Object* asset) {
  if (!asset) return Json();
  if (ctx.store)
    if (const std::string* name = ctx.store->ObjectAssetName(*asset)) return Json(*name);
  // When comparing, the id stands for the asset, so the same asset gives equal JSON and different
  // ones do not. It is no readable asset name and must not end up in a file.
  if (ctx.comparing) return Json{{"outside", asset->GetInstanceID()}};
  ctx.Error("the " + TypeNameOf(*asset) + " was not loaded from an asset and is left out");
  return Json();
}

// Tries the names for a target in order: its path within the file being written, then a loaded
// template with the path inside it. For a component, the path is that of the object that carries
// it, and the component is told apart further down.
Json WriteReference(WriteContext& ctx, const Object* target, const RefWant& want) {
  if (!target) return Json();
  const auto* component = dynamic_cast<const Component*>(target);
  const SceneObject* object =
      component ? &component->sceneObject() : dynamic_cast<const SceneObject*>(target);
  if (!object) {
    ctx.Error("a reference to an object that is neither a scene object nor a component is left out");
    return Json();
  }
  Json ref = Json::object();
  if (ctx.paths)
    if (auto it = ctx.paths->find(object); it != ctx.paths->end()) ref["path"] = it->second;
  if (ref.empty()) {
    std::string name, path;
    if (ctx.store && ctx.store->FindTemplateOf(*object, name, path)) {
      ref["asset"] = name;
      // An empty path means the template's root, which "asset" alone already names.
      if (!path.empty()) ref["path"] = path;
    } else if (ctx.comparing) {
      return Json{{"outside", target->GetInstanceID()}};
    } else {
      ctx.Error("the reference to " + Quoted(object->name()) + " points outside this file and is left out");
      return Json();
    }
  }
  if (component && want.kind != RefWant::Kind::SceneObject) {
    const TypeInfo* type = Types().FindFor(*component);
    if (!type) {
      ctx.Error("the reference to a component of the unregistered type " + TypeNameOf(*component) +
                " is left out");
      return Json();
    }
    // The component is named only when the wanted type is not enough to find it. If the first
    // component that `want` accepts is the target, the path alone will do; if it is a later one,
    // its type name is added.
    bool firstThatFits = false;
    if (want.kind == RefWant::Kind::Component)
      for (const auto& c : object->components())
        if (want.accepts(*c)) {
          firstThatFits = c.get() == component;
          break;
        }
    if (!firstThatFits) {
      ref["component"] = type->name;
      // Index 0 is left out as the default; the second component of that type on the object gets
      // 1.
      if (size_t k = ComponentIndexOf(*component, *type)) ref["index"] = k;
    }
  }
  return ref;
}

}  // namespace engine::detail
