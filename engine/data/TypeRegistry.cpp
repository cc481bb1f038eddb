/*
 * Holds the process-wide tables of registered types and enumerations and the work done by name on
 * top of them. Each description is owned by a vector that keeps registration order, while hash
 * maps by name and by C++ type point to the same entries, so lookups answer plain pointers. Field
 * values are judged against their allowed range or choices, and enum values go to and from text
 * through Format and Parse. A call by name finds the operation, fits the argument to its parameter
 * and only then runs it. Callers learn of a failure through null, false or an empty handle.
 */
#include "engine/data/TypeRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {

// Falls back to the raw name when the ABI call fails. The text it answers was allocated with
// malloc, so it is copied and released with free, which accepts null too.
std::string Demangle(const char* name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && text ? text : name;
  std::free(text);
  return out;
}

}  // namespace

// Registered names come first, so messages use the same words as data files; the C++ name is the
// last resort.
std::string TypeNameOf(std::type_index type) {
  if (const TypeInfo* t = Types().Find(type)) return t->name;
  if (const EnumInfo* e = Types().FindEnum(type)) return e->name;
  return Demangle(type.name());
}

// ---- descriptions ------------------------------------------------------------------------------------

std::string ValueTypeName(const ValueType& type) {
  switch (type.kind) {
    case ValueKind::Bool:
      return "bool";
    case ValueKind::Integer:
      return "int";
    case ValueKind::Float:
      return "float";
    case ValueKind::Text:
      return "string";
    case ValueKind::Vector2:
      return "Vector2";
    case ValueKind::Vector3:
      return "Vector3";
    case ValueKind::Vector4:
      return "Vector4";
    case ValueKind::Quaternion:
      return "Quaternion";
    case ValueKind::Color:
      return "Color";
    case ValueKind::Event:
      return "Event";
    case ValueKind::Enum:
    case ValueKind::Record:
      return TypeNameOf(type.target);
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef:
      return "Ref<" + TypeNameOf(type.target) + ">";
    case ValueKind::List:
      // Element types are named by recursion, so nested containers read from the outside in:
      // "List<Array<int, 3>>".
      return "List<" + (type.element ? ValueTypeName(*type.element) : "?") + ">";
    case ValueKind::Array:
      return "Array<" + (type.element ? ValueTypeName(*type.element) : "?") + ", " +
             std::to_string(type.count) + ">";
  }
  return "?";
}

namespace {

// A bound as people read it: 100, 0.06, 1e+06.
std::string Bound(double value) {
  // Ten significant digits with sign, point and exponent stay well below 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

// A range wins over choices when a field has both, the same precedence FieldValueProblem applies.
std::string AllowedValuesText(const FieldAttributes& attributes) {
  if (attributes.ranged) return Bound(attributes.rangeMin) + " to " + Bound(attributes.rangeMax) + ", finite";
  if (attributes.choices.empty()) return {};
  std::string out = "one of ";
  for (size_t i = 0; i < attributes.choices.size(); ++i) out += (i ? ", " : "") + attributes.choices[i];
  return out;
}

// An empty answer means only that the range or choices raise no objection; a value of the wrong
// JSON type also gets one. With a range of 0 to 100, the number 100 passes and 101 is refused.
std::string FieldValueProblem(const FieldAttributes& attributes, const Json& value) {
  if (attributes.ranged) {
    // "NaN" and "Infinity" are how data writes the floats that are not finite.
    const bool notFinite = value.is_string() && (value == "NaN" || value == "Infinity" || value == "-Infinity");
    if (notFinite) return "the value " + DescribeJson(value) + " is not a finite number (allowed: " +
                          AllowedValuesText(attributes) + ")";
    if (!value.is_number()) return {};  // not a number at all: the field's reader words that
    const double number = value.get<double>();
    // The finite test is needed because both comparisons are false for NaN, which would otherwise
    // pass as in range.
    if (!std::isfinite(number) || number < attributes.rangeMin || number > attributes.rangeMax)
      return "the value " + DescribeJson(value) + " is outside the allowed range " + AllowedValuesText(attributes);
    return {};
  }
  // Matching is exact, including case. A value that is not text falls through to the empty answer.
  if (!attributes.choices.empty() && value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    for (const std::string& choice : attributes.choices)
      if (text == choice) return {};
    return "the value " + DescribeJson(value) + " is not allowed (allowed: " + AllowedValuesText(attributes) + ")";
  }
  return {};
}

// `object` must be the pointer the registered type expects, since `write` takes it untyped. The
// asset store is handed over only where an engine is running, so the call also works without one.
Json FieldInfo::ToJson(const void* object) const {
  WriteContext ctx;
  if (Engine::HasCurrent()) ctx.store = Engine::Current().GetSubsystem<AssetStore>();
  return write(object, ctx);
}

bool FieldInfo::FromJson(void* object, const Json& value, std::string* error) const {
  ReadContext ctx("", nullptr);
  auto scope = ctx.Field(name);
  bool ok = read(object, value, ctx);
  // A deferred reference waits for a resolving step that comes after reading a whole file. No such
  // step follows here, so a read that left one is turned into a failure.
  if (ok && !ctx.deferred().empty()) {
    ctx.Error("references can only be set by loading a file");
    ok = false;
  }
  // Only the first issue is passed on; the fixed text covers a reader that failed without
  // recording one.
  if (!ok && error) *error = ctx.issues().empty() ? "bad value" : ctx.issues().front().ToString();
  return ok;
}

// Each case either finds the wanted alternative in the variant or calls `fail`, which fills the
// error and answers false, so `||` yields the final result.
bool OperationInfo::FitArgument(Value& argument, std::string* error) const {
  auto fail = [&](const std::string& wanted) {
    if (error) *error = "takes " + wanted + ", got " + DescribeValue(argument);
    return false;
  };
  switch (param) {
    case ParamKind::None:
      return std::holds_alternative<std::monostate>(argument) || fail("no argument");
    case ParamKind::Bool:
      return std::holds_alternative<bool>(argument) || fail("a bool");
    case ParamKind::Integer:
      return std::holds_alternative<int>(argument) || fail("an integer");
    case ParamKind::Float:
      // Integers widen to float, so 3 becomes 3.f before the call; a float given to an integer
      // parameter is refused instead.
      if (const int* i = std::get_if<int>(&argument)) argument = static_cast<float>(*i);
      return std::holds_alternative<float>(argument) || fail("a number");
    case ParamKind::Text:
      return std::holds_alternative<std::string>(argument) || fail("a text");
    case ParamKind::Enum: {
      const EnumInfo* e = Types().FindEnum(paramType);
      if (!e) {
        if (error) *error = "its argument's enum type is not registered";
        return false;
      }
      // A name, or joined names for flags, is replaced by its number, so the operation receives an
      // int whichever way the argument was written.
      if (const std::string* text = std::get_if<std::string>(&argument)) {
        long long v = 0;
        if (!e->Parse(*text, v)) return fail("a value of " + e->name);
        argument = static_cast<int>(v);
        return true;
      }
      // A number is accepted only if the enum can express it: with flags 1 and 2 registered, 3
      // fits and 4 does not.
      if (const int* i = std::get_if<int>(&argument); i && e->Holds(*i)) return true;
      return fail("a value of " + e->name);
    }
  }
  return false;
}

// If several names share a value, the first registered one is answered. The pointer leads into
// `values` and lives as long as that entry.
const std::string* EnumInfo::NameOf(long long value) const {
  for (const auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

const long long* EnumInfo::ValueOf(std::string_view valueName) const {
  for (const auto& [n, v] : values)
    if (n == valueName) return &v;
  return nullptr;
}

// An exact name is tried first, which is also how zero gets written. With A=1, B=2, AB=3 and C=4,
// the value 7 takes AB, leaving 4; A and B no longer fit, C does, and the result is "AB | C".
bool EnumInfo::Format(long long value, std::string& out) const {
  if (const std::string* n = NameOf(value)) {
    out = *n;
    return true;
  }
  if (!flags || value <= 0) return false;
  // The fewest names: wider flag groups ("FreezeRotation") before single flags, each taken only
  // when all its bits are still to be named; written from the lowest bit up.
  std::vector<size_t> order;
  // Zero must stay out: its bits are contained in any value, so a name such as "None" would be
  // added to every combination.
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i].second > 0) order.push_back(i);
  auto bits = [&](size_t i) { return std::popcount(static_cast<unsigned long long>(values[i].second)); };
  // The stable sort keeps registration order among entries with equally many bits, so the same
  // value is always written the same way.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bits(a) > bits(b); });
  long long remaining = value;
  std::vector<bool> taken(values.size(), false);
  for (size_t i : order) {
    const long long v = values[i].second;
    // An entry overlapping bits already named is skipped, which also keeps two names for one value
    // from both appearing.
    if ((v & remaining) != v) continue;
    taken[i] = true;
    remaining &= ~v;
  }
  // Bits without a name make the whole value inexpressible; with the names above, 9 leaves 8 over.
  // `out` is still untouched here.
  if (remaining != 0) return false;
  std::vector<size_t> names;
  for (size_t i = 0; i < values.size(); ++i)
    if (taken[i]) names.push_back(i);
  // The entries taken share no bits, so their lowest bits differ and the order is unambiguous.
  auto lowestBit = [&](size_t i) {
    return std::countr_zero(static_cast<unsigned long long>(values[i].second));
  };
  std::stable_sort(names.begin(), names.end(),
                   [&](size_t a, size_t b) { return lowestBit(a) < lowestBit(b); });
  out.clear();
  for (size_t i : names) {
    if (!out.empty()) out += " | ";
    out += values[i].first;
  }
  return true;
}

// The whole text is looked up before any splitting, and plain enumerations stop there. For flags,
// "AB | C" becomes 3 | 4 = 7. `out` is written only on success.
bool EnumInfo::Parse(std::string_view text, long long& out) const {
  if (const long long* v = ValueOf(text)) {
    out = *v;
    return true;
  }
  if (!flags) return false;
  long long combined = 0;
  for (size_t start = 0;;) {
    const size_t bar = text.find('|', start);
    std::string_view piece =
        text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    // An empty piece, as after a trailing bar, is looked up like any other, and one unknown piece
    // rejects the whole text.
    const long long* v = ValueOf(piece);
    if (!v) return false;
    combined |= *v;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  out = combined;
  return true;
}

// Asks Format, so a value counts as held exactly when it can be written. For flags, zero therefore
// needs a name of its own.
bool EnumInfo::Holds(long long value) const {
  std::string unused;
  return Format(value, unused);
}

// A linear search that answers the first match, or null. The pointer leads into the vector, so it
// must not be kept while fields are still being added; the two lookups below work alike.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
  for (const OperationInfo& o : operations)
    if (o.name == operationName) return &o;
  return nullptr;
}

const RoutineInfo* TypeInfo::FindRoutine(std::string_view routineName) const {
  for (const RoutineInfo& r : routines)
    if (r.name == routineName) return &r;
  return nullptr;
}

// ---- registry ------------------------------------------------------------------------------------------

TypeInfo* TypeRegistry::Add(std::string_view name, std::type_index type, TypeKind kind) {
  // Repeating a registration under the same name is silent; only a different name for a known type
  // is logged. Both answer null.
  if (auto it = byType_.find(type); it != byType_.end()) {
    if (it->second->name != name)
      Log::Error("Type '" + it->second->name + "' cannot be registered again as '" + std::string(name) + "'");
    return nullptr;
  }
  // Types and enumerations share one set of names, so both maps are checked, here and in AddEnum.
  if (name.empty() || byName_.count(std::string(name)) || enumsByName_.count(std::string(name))) {
    Log::Error("Type name '" + std::string(name) + "' is empty or already taken; " + Demangle(type.name()) +
               " is not registered");
    return nullptr;
  }
  // Allocated on its own, so the raw pointers in the maps stay valid when the owning vector grows.
  auto info = std::make_unique<TypeInfo>();
  info->name = std::string(name);
  info->kind = kind;
  info->type = type;
  TypeInfo* raw = info.get();
  types_.push_back(std::move(info));
  byName_[raw->name] = raw;
  byType_[type] = raw;
  return raw;
}

void TypeRegistry::AddEnum(std::string_view name, std::type_index type,
                           std::vector<std::pair<std::string, long long>> values, bool flags) {
  // Decided by C++ type alone, so a repeat under another name is ignored without a log line,
  // unlike in Add.
  if (enumsByType_.count(type)) return;  // the first registration stands
  if (name.empty() || enumsByName_.count(std::string(name)) || byName_.count(std::string(name))) {
    Log::Error("Enum name '" + std::string(name) + "' is empty or already taken");
    return;
  }
  auto info = std::make_unique<EnumInfo>();
  info->name = std::string(name);
  info->type = type;
  info->values = std::move(values);
  info->flags = flags;
  EnumInfo* raw = info.get();
  enums_.push_back(std::move(info));
  enumsByName_[raw->name] = raw;
  enumsByType_[type] = raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

// Matches the exact type only: a class derived from a registered one is not found through its
// base.
const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) const {
  auto it = enumsByName_.find(std::string(name));
  return it == enumsByName_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = enumsByType_.find(type);
  return it == enumsByType_.end() ? nullptr : it->second;
}

// Built from the owning vector because the hash maps have no dependable order.
std::vector<const TypeInfo*> TypeRegistry::types() const {
  std::vector<const TypeInfo*> out;
  out.reserve(types_.size());
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

std::vector<const EnumInfo*> TypeRegistry::enums() const {
  std::vector<const EnumInfo*> out;
  out.reserve(enums_.size());
  for (const auto& e : enums_) out.push_back(e.get());
  return out;
}

// Constructed on first use, so it is ready whenever the first registration runs.
TypeRegistry& Types() {
  static TypeRegistry registry;
  return registry;
}

// ---- calls by name -------------------------------------------------------------------------------------

namespace detail {

// Tries the target's own type, then the built-in component or scene object type, so an own
// operation hides a built-in one of the same name. A target of an unregistered class still reaches
// the built-in ones.
const OperationInfo* FindOperationFor(Object& target, std::string_view name, void** data) {
  TypeRegistry& types = Types();
  const TypeInfo* own = types.FindFor(target);
  const TypeInfo* builtIn = nullptr;
  if (dynamic_cast<Component*>(&target))
    builtIn = types.Find<Component>();
  else if (dynamic_cast<SceneObject*>(&target))
    builtIn = types.Find<SceneObject>();
  for (const TypeInfo* t : {own, builtIn}) {
    if (!t || !t->data) continue;
    if (const OperationInfo* op = t->FindOperation(name)) {
      // The pointer must come from the type that supplied the operation, because its call reads
      // the untyped pointer as that type and a base part may sit at another address.
      if (data) *data = t->data(target);
      return op;
    }
  }
  return nullptr;
}

void ReportDuplicateMember(const TypeInfo& type, std::string_view what, std::string_view name) {
  Log::Error("Type '" + type.name + "' registers the " + std::string(what) + " '" + std::string(name) +
             "' twice; the first one stands");
}

// The base has no registered name to show, so its C++ name is used.
void ReportMissingBase(const TypeInfo& type, std::type_index base) {
  Log::Error("Type '" + type.name + "' names the base " + Demangle(base.name()) +
             ", which is not registered (register the base first)");
}

}  // namespace detail

bool InvokeOperation(Object& target, std::string_view name, const Value& argument) {
  void* data = nullptr;
  const OperationInfo* op = detail::FindOperationFor(target, name, &data);
  if (!op) {
    Log::Error("Operation '" + std::string(name) + "' is not registered for " + TypeNameOf(target));
    return false;
  }
  // A copy, because FitArgument converts in place and the caller's argument is const.
  Value fitted = argument;
  std::string error;
  if (!op->FitArgument(fitted, &error)) {
    // The error continues the sentence: "Operation 'SetActive' of ... takes a bool, got ...".
    Log::Error("Operation '" + std::string(name) + "' of " + TypeNameOf(target) + " " + error);
    return false;
  }
  op->call(data, fitted);
  return true;
}

std::string TypeNameOf(const Object& object) {
  if (const TypeInfo* t = Types().FindFor(object)) return t->name;
  // typeid on a polymorphic reference gives the most derived class, not Object.
  return Demangle(typeid(object).name());
}

// Declared with Component (scene) and defined here: the routines a type registers live in the
// registry, which sits above the scene layer.
RoutineHandle Component::StartRoutine(std::string_view name) {
  // Only the component's own registration is searched; a base's routines are found when Base
  // copied them into it.
  const TypeInfo* type = Types().FindFor(*this);
  const RoutineInfo* routine = type ? type->FindRoutine(name) : nullptr;
  if (!routine) {
    Log::Error("Routine '" + std::string(name) + "' is not registered for " + TypeNameOf(*this));
    return {};
  }
  // A routine was found, so `type` is not null here; its `data` gives the pointer the registered
  // start function expects.
  return StartRoutine(name, routine->start(type->data(*this)));
}

}  // namespace engine
