/*
 * Picks, at compile time, how a field of a given C++ type is read from data, written to data and
 * copied. ReadValue, WriteValue and CopyValue each walk a chain of type tests and either handle
 * the value in place, call themselves for the elements of a list or array, or hand over to the
 * non-template functions of the detail namespace. Those receive a type_index or a RefWant where
 * they need to know the type. Reading reports success as a bool, and the context passed down
 * through each call carries the shared state: errors and position when reading, the field path
 * when writing, the remapping of references when copying.
 */
#pragma once
// Internal to the data layer (included by TypeRegistry.h): how each field type is read from data,
// written to data and copied by Instantiate.
//
// Forms in data: bool -> true/false; integers -> integers (range-checked); float/double -> numbers,
// or "Infinity", "-Infinity", "NaN"; text -> strings; enums -> the enumerator's name; Vector2/3/4
// -> [x, y, ...]; Quaternion -> Euler degrees [x, y, z]; Color -> [r, g, b, a] (a may be left out);
// references -> {"path": ...} / {"asset": ...} objects or null (SceneFile.h); references to object
// assets (ObjectAsset.h) -> the asset's name or null; lists and arrays -> lists; records -> objects
// of their fields; events -> lists of bindings (Bindings.h).

#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/detail/DataContext.h"
#include "engine/data/Json.h"
#include "engine/data/ObjectAsset.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {

// Both are used here only by pointer or reference, so a declaration is enough and this header does
// not depend on their definitions coming first.
struct ValueType;
struct OperationInfo;

namespace detail {

// Depends on a template parameter so that a static_assert on it fires only when the branch holding
// it is instantiated. A plain `false` could reject the template before any type is tried.
template <class>
inline constexpr bool kDependentFalse = false;

// The three traits below take a type apart by partial specialisation: the primary is false and has
// no member type, so Target and Element may be named only after `value` has been tested.
template <class T>
struct RefTraits : std::false_type {};
template <class T>
struct RefTraits<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct VectorTraits : std::false_type {};
// The allocator is matched as well, so a vector with a custom one still counts as a list.
template <class T, class A>
struct VectorTraits<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct ArrayTraits : std::false_type {};
template <class T, size_t N>
struct ArrayTraits<std::array<T, N>> : std::true_type {
  using Element = T;
  static constexpr size_t kSize = N;
};

// A Ref to an object asset (written as the asset's name, not as a reference).
template <class V>
constexpr bool IsObjectAssetRef() {
  // The test is nested rather than joined with &&, because RefTraits<V>::Target does not exist
  // when V is not a Ref: for an int, merely naming it would fail to compile.
  if constexpr (RefTraits<V>::value)
    return ObjectAsset<typename RefTraits<V>::Target>;
  else
    return false;
}

template <class V>
constexpr bool IsMathValue() {
  return std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4> ||
         std::is_same_v<V, Quaternion> || std::is_same_v<V, Color>;
}

// Values that hold no reference, event or record: copied by assignment, allowed as properties.
template <class V>
constexpr bool IsPlainValue() {
  // Lists and arrays are as plain as their elements, however deeply nested:
  // std::vector<std::array<float, 3>> is plain, std::vector<Ref<T>> is not. A registered record is
  // not plain even when its own fields all are, so it is copied field by field through CopyRecord.
  if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V> || std::is_same_v<V, std::string> ||
                IsMathValue<V>())
    return true;
  else if constexpr (VectorTraits<V>::value)
    return IsPlainValue<typename VectorTraits<V>::Element>();
  else if constexpr (ArrayTraits<V>::value)
    return IsPlainValue<typename ArrayTraits<V>::Element>();
  else
    return false;
}

// Describes what a Ref<T> may point at, in a form the non-template reference functions can use
// without knowing T. The kind is SceneObject only for exactly that type, Component for Component
// and whatever derives from it, and Any for the rest.
template <class T>
RefWant WantOf() {
  RefWant want;
  if constexpr (std::is_same_v<T, SceneObject>)
    want.kind = RefWant::Kind::SceneObject;
  else if constexpr (std::is_base_of_v<Component, T>)
    want.kind = RefWant::Kind::Component;
  else
    want.kind = RefWant::Kind::Any;
  want.type = typeid(T);
  if constexpr (std::is_same_v<T, Object>)
    want.accepts = [](const Object&) { return true; };
  else
    want.accepts = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
  return want;
}

// ---- non-template parts (Codecs.cpp) ----
bool ReadBool(const Json& j, ReadContext& ctx, bool& out);
// long long carries integers of each width; the caller supplies the range of its own type and
// narrows the result afterwards.
bool ReadInteger(const Json& j, ReadContext& ctx, long long min, long long max, long long& out);
bool ReadNumber(const Json& j, ReadContext& ctx, double limit, double& out);
bool ReadText(const Json& j, ReadContext& ctx, std::string& out);
// Exactly `count` numbers, or count - 1 when `lastOptional` (the last one then keeps its value).
bool ReadFloats(const Json& j, ReadContext& ctx, float* out, size_t count, bool lastOptional);
Json WriteFloats(const float* values, size_t count);
bool ReadEnum(const Json& j, ReadContext& ctx, std::type_index type, long long& out);
Json WriteEnum(std::type_index type, long long value);
bool ReadQuaternion(const Json& j, ReadContext& ctx, Quaternion& out);
Json WriteQuaternion(const Quaternion& q);
bool ExpectList(const Json& j, ReadContext& ctx);
bool ReadRecord(const Json& j, ReadContext& ctx, std::type_index type, void* record);
Json WriteRecord(WriteContext& ctx, std::type_index type, const void* record);
void CopyRecord(CopyContext& ctx, std::type_index type, void* copy, const void* original);
bool ReadEvent(const Json& j, ReadContext& ctx, EventBase& event);
Json WriteEvent(WriteContext& ctx, const EventBase& event);
void CopyEvent(CopyContext& ctx, EventBase& copy, const EventBase& original);
// `assign` stores the object found and answers with an error text, where an empty text means
// success.
bool ReadReference(const Json& j, ReadContext& ctx, const RefWant& want, ReadContext::Assign assign);
Json WriteReference(WriteContext& ctx, const Object* target, const RefWant& want);
// An object asset by name, loaded through the file's asset store; null gives nullptr.
bool ReadObjectAsset(const Json& j, ReadContext& ctx, std::type_index type, ObjectAssetLoader load,
                     Object*& out);
Json WriteObjectAsset(WriteContext& ctx, const Object* asset);
// The operation `name` for `target`: of its own registered type, else a built-in one of every
// component or scene object. `data` receives the object as the type the operation belongs to.
const OperationInfo* FindOperationFor(Object& target, std::string_view name, void** data);

}  // namespace detail

// Reads one value from `j`. The first matching branch wins, so order matters: bool is also an
// integral type, an object asset reference is also a Ref, and strings, vectors and events are all
// classes that would otherwise end up as records. Scalars and Vector2/3/4 are read into a local
// and assigned only on success, so bad data leaves them as they were. References and lists are
// emptied first and do not keep their old content.
template <class V>
bool ReadValue(V& value, const Json& j, ReadContext& ctx) {
  using namespace detail;
  if constexpr (std::is_same_v<V, bool>) {
    return ReadBool(j, ctx, value);
  } else if constexpr (std::is_enum_v<V>) {
    long long v = 0;
    if (!ReadEnum(j, ctx, typeid(V), v)) return false;
    value = static_cast<V>(v);
    return true;
  } else if constexpr (std::is_integral_v<V>) {
    static_assert(sizeof(V) <= sizeof(long long), "integer field too wide");
    constexpr long long lo = static_cast<long long>(std::numeric_limits<V>::min());
    // The comparison is made unsigned so that it holds for each integer type. A uint8_t gives
    // 0..255 and a long long its full range, while an unsigned 64-bit type has a maximum above
    // LLONG_MAX and is capped there, since the value travels as a long long.
    constexpr long long hi = static_cast<unsigned long long>(std::numeric_limits<V>::max()) >
                                     static_cast<unsigned long long>(LLONG_MAX)
                                 ? LLONG_MAX
                                 : static_cast<long long>(std::numeric_limits<V>::max());
    long long v = 0;
    if (!ReadInteger(j, ctx, lo, hi, v)) return false;
    value = static_cast<V>(v);
    return true;
  } else if constexpr (std::is_floating_point_v<V>) {
    static_assert(std::is_same_v<V, float> || std::is_same_v<V, double>, "float or double");
    double d = 0.0;
    // The largest finite V is passed as the limit because narrowing a double outside the range of
    // float is undefined.
    if (!ReadNumber(j, ctx, std::numeric_limits<V>::max(), d)) return false;
    value = static_cast<V>(d);
    return true;
  } else if constexpr (std::is_same_v<V, std::string>) {
    return ReadText(j, ctx, value);
  } else if constexpr (std::is_same_v<V, Vector2>) {
    float f[2] = {value.x, value.y};
    if (!ReadFloats(j, ctx, f, 2, false)) return false;
    value = Vector2(f[0], f[1]);
    return true;
  } else if constexpr (std::is_same_v<V, Vector3>) {
    float f[3] = {value.x, value.y, value.z};
    if (!ReadFloats(j, ctx, f, 3, false)) return false;
    value = Vector3(f[0], f[1], f[2]);
    return true;
  } else if constexpr (std::is_same_v<V, Vector4>) {
    float f[4] = {value.x, value.y, value.z, value.w};
    if (!ReadFloats(j, ctx, f, 4, false)) return false;
    value = Vector4(f[0], f[1], f[2], f[3]);
    return true;
  } else if constexpr (std::is_same_v<V, Color>) {
    // Alpha starts at 1 instead of the field's present alpha, so a colour given without it is
    // opaque: [1, 0, 0] reads as (1, 0, 0, 1) whatever the field held before.
    float f[4] = {value.r, value.g, value.b, 1.f};
    if (!ReadFloats(j, ctx, f, 4, true)) return false;
    value = Color(f[0], f[1], f[2], f[3]);
    return true;
  } else if constexpr (std::is_same_v<V, Quaternion>) {
    return ReadQuaternion(j, ctx, value);
  } else if constexpr (IsObjectAssetRef<V>()) {
    using T = typename RefTraits<V>::Target;
    // Emptied up front, so both a null in the data and a failed load leave the reference empty.
    value.reset();
    Object* asset = nullptr;
    if (!ReadObjectAsset(j, ctx, typeid(T), LoaderOf<T>(), asset)) return false;
    // The static_cast relies on the object being a T, which is why both T's type and T's own
    // loader are passed to ReadObjectAsset.
    if (asset) value = V(static_cast<T*>(asset));
    return true;
  } else if constexpr (RefTraits<V>::value) {
    using T = typename RefTraits<V>::Target;
    value.reset();
    if (j.is_null()) return true;
    // The function below keeps the address of `value`, so the value must not move for as long as
    // ReadReference may still call it. The list branch respects this by setting its size once,
    // before it reads the elements.
    V* target = &value;
    return ReadReference(j, ctx, WantOf<T>(), [target](Object* o) -> std::string {
      T* t = dynamic_cast<T*>(o);
      if (!t) return "the target is of another type";
      *target = V(t);
      return {};
    });
  } else if constexpr (VectorTraits<V>::value) {
    using E = typename VectorTraits<V>::Element;
    // Leave is owed only after an Enter that answered true, so a failure here returns at once and
    // leaves the list untouched.
    if (!ExpectList(j, ctx) || !ctx.Enter()) return false;
    // Clearing before the resize makes every element a fresh default. With resize alone, an entry
    // that fails to read could keep what the old list held at that index.
    value.clear();
    value.resize(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      auto at = ctx.Index(i);
      // std::vector<bool> hands out proxies instead of bool&, which ReadValue cannot bind to, so
      // each entry passes through a local.
      if constexpr (std::is_same_v<E, bool>) {
        bool b = false;
        ok = ReadBool(j[i], ctx, b) && ok;
        value[i] = b;
      } else {
        // The read stands to the left of && so that it runs even after an earlier entry has
        // failed. The other way round, the first bad entry would stop the rest from being read and
        // their errors from being found.
        ok = ReadValue(value[i], j[i], ctx) && ok;
      }
    }
    ctx.Leave();
    return ok;
  } else if constexpr (ArrayTraits<V>::value) {
    constexpr size_t n = ArrayTraits<V>::kSize;
    if (!ExpectList(j, ctx)) return false;
    // A fixed array takes exactly its own length: two or four entries for an std::array<int, 3>
    // are an error and change nothing. The check comes before Enter, so this return owes no Leave.
    if (j.size() != n) {
      ctx.Error("expected a list of " + std::to_string(n) + " entries, got " + std::to_string(j.size()));
      return false;
    }
    if (!ctx.Enter()) return false;
    bool ok = true;
    for (size_t i = 0; i < n; ++i) {
      auto at = ctx.Index(i);
      ok = ReadValue(value[i], j[i], ctx) && ok;
    }
    ctx.Leave();
    return ok;
  } else if constexpr (std::is_base_of_v<EventBase, V>) {
    return ReadEvent(j, ctx, value);
  } else if constexpr (std::is_class_v<V>) {
    static_assert(std::is_default_constructible_v<V>, "a record field's type must be default-constructible");
    return ReadRecord(j, ctx, typeid(V), &value);
  } else {
    static_assert(kDependentFalse<V>, "this field type cannot be serialised");
    return false;
  }
}

// Mirrors the branch order of ReadValue, so that a type is written in the form its reader expects.
// It has no failure result.
template <class V>
Json WriteValue(const V& value, WriteContext& ctx) {
  using namespace detail;
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::string>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<V>) {
    return WriteEnum(typeid(V), static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<V>) {
    return Json(value);
  } else if constexpr (std::is_same_v<V, float>) {
    return FloatToJson(value);
  } else if constexpr (std::is_same_v<V, double>) {
    // JSON has no literals for these three, so they are written as texts. NaN is the one value
    // that differs from itself, which is what the first test uses.
    if (value != value) return Json("NaN");
    if (value == std::numeric_limits<double>::infinity()) return Json("Infinity");
    if (value == -std::numeric_limits<double>::infinity()) return Json("-Infinity");
    return Json(value);
  } else if constexpr (std::is_same_v<V, Vector2>) {
    const float f[2] = {value.x, value.y};
    return WriteFloats(f, 2);
  } else if constexpr (std::is_same_v<V, Vector3>) {
    const float f[3] = {value.x, value.y, value.z};
    return WriteFloats(f, 3);
  } else if constexpr (std::is_same_v<V, Vector4>) {
    const float f[4] = {value.x, value.y, value.z, value.w};
    return WriteFloats(f, 4);
  } else if constexpr (std::is_same_v<V, Color>) {
    const float f[4] = {value.r, value.g, value.b, value.a};
    return WriteFloats(f, 4);
  } else if constexpr (std::is_same_v<V, Quaternion>) {
    return WriteQuaternion(value);
  } else if constexpr (IsObjectAssetRef<V>()) {
    return WriteObjectAsset(ctx, value.get());
  } else if constexpr (RefTraits<V>::value) {
    using T = typename RefTraits<V>::Target;
    return WriteReference(ctx, value.get(), WantOf<T>());
  } else if constexpr (VectorTraits<V>::value || ArrayTraits<V>::value) {
    Json list = Json::array();
    size_t i = 0;
    for (const auto& element : value) {
      // Extends the path in ctx.field by the index while an element is written, then cuts it back
      // to the old length. For a field path "points", the third element is written under
      // "points[2]", and a list nested inside it under "points[2][0]". Without the cut, the
      // indices of earlier elements would pile up.
      size_t keep = ctx.field.size();
      ctx.field.push_back('[');
      ctx.field.append(std::to_string(i++)).push_back(']');
      // The element may be a proxy here, so it is turned into a real bool before Json sees it.
      if constexpr (std::is_same_v<V, std::vector<bool>>)
        list.push_back(Json(static_cast<bool>(element)));
      else
        list.push_back(WriteValue(element, ctx));
      ctx.field.resize(keep);
    }
    return list;
  } else if constexpr (std::is_base_of_v<EventBase, V>) {
    return WriteEvent(ctx, value);
  } else if constexpr (std::is_class_v<V>) {
    return WriteRecord(ctx, typeid(V), &value);
  } else {
    static_assert(kDependentFalse<V>, "this field type cannot be serialised");
    return Json();
  }
}

// Copies one value for a duplicated object. Plain values are simply assigned; the other branches
// exist because references inside the value may have to point at the copy's counterpart instead of
// the original's target.
template <class V>
void CopyValue(V& copy, const V& original, CopyContext& ctx) {
  using namespace detail;
  // Tested first so that plain lists are assigned whole. This also keeps std::vector<bool> away
  // from the element loop below, where its proxies could not bind to V&.
  if constexpr (IsPlainValue<V>()) {
    copy = original;
  } else if constexpr (RefTraits<V>::value) {
    using T = typename RefTraits<V>::Target;
    T* target = original.get();
    // Remap decides which object the copy refers to. A null reference stays null without asking
    // it, and a result that is not a T leaves the copy empty.
    copy = target ? V(dynamic_cast<T*>(ctx.Remap(target))) : V();
  } else if constexpr (VectorTraits<V>::value) {
    // Elements already in `copy` survive the resize, and the loop then overwrites each of them.
    copy.resize(original.size());
    for (size_t i = 0; i < original.size(); ++i) CopyValue(copy[i], original[i], ctx);
  } else if constexpr (ArrayTraits<V>::value) {
    for (size_t i = 0; i < original.size(); ++i) CopyValue(copy[i], original[i], ctx);
  } else if constexpr (std::is_base_of_v<EventBase, V>) {
    CopyEvent(ctx, copy, original);
  } else if constexpr (std::is_class_v<V>) {
    CopyRecord(ctx, typeid(V), &copy, &original);
  } else {
    static_assert(kDependentFalse<V>, "this field type cannot be serialised");
  }
}

// Answers by reference, so the description has to outlive the call; ValueType::element is likewise
// a plain pointer that owns nothing.
template <class V>
const ValueType& DescribeValueType();

}  // namespace engine
