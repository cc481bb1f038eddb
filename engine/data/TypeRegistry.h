#pragma once
// The type registry: what the engine knows about each serialised type.
//
// One registration per type, written beside the type's definition, serves every reader of it:
// loading scenes and templates from JSON, Instantiate (which copies exactly the registered fields),
// scene bindings (operations called by name), routines started by name, and the debug inspector
// (fields in order, with their attributes).
//
//   // Section.h
//   class Section : public engine::Component {
//    public:
//     std::vector<engine::Ref<Passenger>> passengers;
//     int passengerCount = 0;
//     engine::Ref<Element> elementPrefab;
//     float lineDistance = 2.f;
//     engine::Ref<engine::Transform> stayPosition;
//     std::string color;
//     void PassengersInstantiate();
//     engine::Routine PassengerReplaceRoutine();
//     static void Register(engine::TypeRegistry& types);
//   };
//
//   // Section.cpp
//   void Section::Register(engine::TypeRegistry& types) {
//     types.Type<Section>("Section")
//         .Field("passengers", &Section::passengers)
//         .Field("passengerCount", &Section::passengerCount, engine::attr::Header("Queue", true).Space(16))
//         .Field("elementPrefab", &Section::elementPrefab)
//         .Field("lineDistance", &Section::lineDistance, engine::attr::Clamp(0.f, 10.f))
//         .Field("stayPosition", &Section::stayPosition)
//         .Field("color", &Section::color)
//         .Operation("PassengersInstantiate", &Section::PassengersInstantiate)
//         .Routine("PassengerReplaceRoutine", &Section::PassengerReplaceRoutine);
//   }
//
// Each layer has one registration function that calls the Register of each of its types
// (engine: RegisterEngineTypes() in EngineTypes.h); the app and the tests call them at start-up.
// Registration is explicit on purpose: a static library drops self-registering globals that
// nothing references.
//
// Contract:
// - Type<T>(name) registers a component (T derives from Component: data creates it by name), an
//   object type (T derives from Object only: operations, no fields from data) or a plain record
//   (any other class: default-constructible; nested in fields, or loaded as a record asset).
// - Registering a type again is harmless: the first registration stands and the builder of a later
//   call changes nothing. A name already taken by another type is refused (logged).
// - Enum<E>(name, {{"None", E::None}, ...}) registers an enumeration; data names its values.
//   Flags<E>(name, ...) registers a set of bit flags: data names a value, or joins the names of
//   the flags it holds with '|' ("FreezePositionY | FreezeRotation"); the writer uses a value's own
//   name where it has one, else the fewest names that cover its bits, from the lowest bit up.
// - Field types: bool, integers, float, double, std::string, registered enums (written by name),
//   Vector2/3/4, Quaternion (written as Euler degrees), Color, Ref<SceneObject>, Ref<T> to a
//   component, Ref<T> to an object asset (ObjectAsset.h; written as the asset's name), std::vector
//   and std::array of these, registered records, and Event<...> (its scene bindings). Property(name, getter, setter) registers a value behind accessors (plain values
//   only: no references, events, records or lists of them).
// - A field's editor attributes are its optional last argument, made with the attr:: functions
//   and chained: attr::Header("Pointer Events", true).Space(16), attr::Clamp(0.f, 1.f),
//   attr::ReadOnly(), attr::Multiline(4), attr::TagName(), attr::Group("Prefix"); or a named
//   attribute derived from PropertyAttribute (the toolkit's CustomHeaderAttribute and its kin).
//   They are for the inspector; loading ignores them, except the field's valid values:
//   attr::Range(0, 100) (a number field: finite and within min..max, both included) and
//   attr::OneOf({"Red", "Blue"}) (a text field: exactly one of these). The reader refuses a value
//   outside them (file, object path, field, value and the allowed values in one line), so nothing
//   is built from it; FieldValueProblem answers the same judgement for a value already in an object
//   (the level check), and the format reference lists them. One table for every reader.
// - Operations take no argument or one bool, integer, float, text or enum argument; a result is
//   ignored. For an overloaded member function, pass a lambda taking (T&) or (T&, argument).
//   Routines are member functions answering Routine with no argument.
// - Base<B>() copies the fields, operations and routines of a registered base type B (call it
//   first, so the base's fields come first, as they do in the class).
// Main thread only.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/data/Json.h"
#include "engine/data/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine {

class TypeRegistry;
class ReadContext;
class WriteContext;
class CopyContext;

// ---- descriptions ---------------------------------------------------------------------------------

enum class ValueKind : uint8_t {
  Bool,
  Integer,
  Float,
  Text,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  ObjectRef,
  ComponentRef,
  List,
  Array,
  Record,
  Event
};

// What a field holds.
struct ValueType {
  ValueKind kind = ValueKind::Bool;
  const ValueType* element = nullptr;     ///< List and Array: the element type
  size_t count = 0;                       ///< Array: the fixed length
  std::type_index target = typeid(void);  ///< Enum, Record, ComponentRef: the C++ type
};
// "float", "Vector3", "PanelType", "List<Panel>", "Ref<Passenger>", "Array<int, 3>".
std::string ValueTypeName(const ValueType& type);

class PropertyAttribute;

// Editor annotations of a field. Nothing at run time reads them.
struct FieldAttributes {
  FieldAttributes& Header(std::string title, bool isTitle = false) {
    header = std::move(title);
    headerIsTitle = isTitle;
    return *this;
  }
  FieldAttributes& Space(float editorUnits) {
    spaceBefore = editorUnits;
    return *this;
  }
  FieldAttributes& ReadOnly() {
    readOnly = true;
    return *this;
  }
  FieldAttributes& Clamp(float min, float max) {
    clamped = true;
    clampMin = min;
    clampMax = max;
    return *this;
  }
  // The values data may give the field: finite numbers in [min, max]. Enforced by the reader.
  FieldAttributes& Range(double min, double max) {
    ranged = true;
    rangeMin = min;
    rangeMax = max;
    return *this;
  }
  // The texts data may give the field. Enforced by the reader.
  FieldAttributes& OneOf(std::vector<std::string> texts) {
    choices = std::move(texts);
    return *this;
  }
  FieldAttributes& Multiline(int lines = 3) {
    multilineLines = lines;
    return *this;
  }
  FieldAttributes& TagName() {
    tagName = true;
    return *this;
  }
  FieldAttributes& Group(std::string prefix = {}, bool prefixOnlyWhenCollapsed = true) {
    grouped = true;
    groupPrefix = std::move(prefix);
    groupPrefixOnlyWhenCollapsed = prefixOnlyWhenCollapsed;
    return *this;
  }
  // Adds the annotations of a named attribute: attr::Space(8).With(ReadOnlyAttribute()).
  FieldAttributes& With(const PropertyAttribute& attribute);

  std::string header;          ///< heading above the field; empty: none
  bool headerIsTitle = false;  ///< the heading is a title
  float spaceBefore = 0.f;     ///< vertical space above the field and its heading, editor units
  bool readOnly = false;       ///< shown, not editable
  bool clamped = false;        ///< clampMin..clampMax limit a numeric field
  float clampMin = 0.f, clampMax = 0.f;
  bool ranged = false;  ///< data must give a finite number in rangeMin..rangeMax (both included)
  double rangeMin = 0.0, rangeMax = 0.0;
  std::vector<std::string> choices;  ///< not empty: data must give one of these texts
  int multilineLines = 0;  ///< a text edited in a box this many lines high; 0: one line
  bool tagName = false;    ///< the text names a tag
  bool grouped = false;    ///< shown as a group, its label prefixed with groupPrefix
  std::string groupPrefix;
  bool groupPrefixOnlyWhenCollapsed = false;
};

// The base of named field attributes that other layers define (the toolkit's inspector
// attributes). Each says which annotations it stands for and converts to FieldAttributes, so it
// stands wherever a registration takes them, and chains like them:
//   .Field("mainReferenceResolution", &T::mainReferenceResolution,
//          CustomHeaderAttribute("Canvas Reference Setup", true))
//   .Field("OnDragDelta", &T::OnDragDelta, CustomHeaderAttribute("Delta Event", true).Space(16))
//   .Field("tagName", &T::tagName, TagAttribute().With(ReadOnlyAttribute()))
class PropertyAttribute {
 public:
  virtual ~PropertyAttribute() = default;

  // Adds this attribute's annotations to `attributes`.
  virtual void ApplyTo(FieldAttributes& attributes) const = 0;

  operator FieldAttributes() const {  // implicit on purpose: an attribute is a field's attributes
    FieldAttributes attributes;
    ApplyTo(attributes);
    return attributes;
  }
  FieldAttributes Space(float editorUnits) const {
    return static_cast<FieldAttributes>(*this).Space(editorUnits);
  }
  FieldAttributes With(const PropertyAttribute& other) const {
    return static_cast<FieldAttributes>(*this).With(other);
  }

 protected:
  PropertyAttribute() = default;
  PropertyAttribute(const PropertyAttribute&) = default;
  PropertyAttribute& operator=(const PropertyAttribute&) = default;
};

inline FieldAttributes& FieldAttributes::With(const PropertyAttribute& attribute) {
  attribute.ApplyTo(*this);
  return *this;
}

// The start of a field's attributes: attr::Header("Canvas Reference Setup", true).Space(16).
namespace attr {
inline FieldAttributes Header(std::string title, bool isTitle = false) {
  return FieldAttributes().Header(std::move(title), isTitle);
}
inline FieldAttributes Space(float editorUnits) {
  return FieldAttributes().Space(editorUnits);
}
inline FieldAttributes ReadOnly() {
  return FieldAttributes().ReadOnly();
}
inline FieldAttributes Clamp(float min, float max) {
  return FieldAttributes().Clamp(min, max);
}
inline FieldAttributes Multiline(int lines = 3) {
  return FieldAttributes().Multiline(lines);
}
inline FieldAttributes Range(double min, double max) {
  return FieldAttributes().Range(min, max);
}
inline FieldAttributes OneOf(std::vector<std::string> texts) {
  return FieldAttributes().OneOf(std::move(texts));
}
inline FieldAttributes TagName() {
  return FieldAttributes().TagName();
}
inline FieldAttributes Group(std::string prefix = {}, bool prefixOnlyWhenCollapsed = true) {
  return FieldAttributes().Group(std::move(prefix), prefixOnlyWhenCollapsed);
}
}  // namespace attr

// A registered field. The three functions take the object as the registered type (void*), see
// TypeInfo::data; they are the data layer's, other code reads and writes through ToJson/FromJson.
struct FieldInfo {
  std::string name;
  const ValueType* type = nullptr;
  FieldAttributes attributes;
  bool isProperty = false;  ///< behind a getter and a setter

  std::function<bool(void* object, const Json& value, ReadContext& context)> read;
  std::function<Json(const void* object, WriteContext& context)> write;
  std::function<void(void* copy, const void* original, CopyContext& context)> copy;

  // The field's value as data, the way a file holds it (references to template objects as asset
  // references, other references as null). For the inspector and tests.
  Json ToJson(const void* object) const;
  // Sets the field from data (references: only null). Answers false and sets `error` on bad data.
  bool FromJson(void* object, const Json& value, std::string* error = nullptr) const;
};

// Whether `value` (a field's value as data) is one the field's Range or OneOf allows: empty when
// it is (or the field has neither), else the reason, naming the value and the allowed values:
//   "the value 100000000 is outside the allowed range 0 to 100"
std::string FieldValueProblem(const FieldAttributes& attributes, const Json& value);
// The allowed values as the reason and the format reference word them: "0 to 100, finite",
// "one of Red, Blue"; empty when the field has neither.
std::string AllowedValuesText(const FieldAttributes& attributes);

enum class ParamKind : uint8_t { None, Bool, Integer, Float, Text, Enum };

// An operation that scene bindings may call by name.
struct OperationInfo {
  std::string name;
  ParamKind param = ParamKind::None;
  std::type_index paramType = typeid(void);  ///< Enum: the enum type
  // `argument` has been checked and converted by FitArgument.
  std::function<void(void* object, const Value& argument)> call;

  // Checks `argument` against the parameter and converts it in place (an integer to a float, an
  // enum name to its value). Answers false and sets `error` when it does not fit.
  bool FitArgument(Value& argument, std::string* error) const;
};

// A routine that may be started by name (Component::StartRoutine(name)).
struct RoutineInfo {
  std::string name;
  std::function<Routine(void* object)> start;
};

struct EnumInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::vector<std::pair<std::string, long long>> values;  ///< in registration order
  bool flags = false;  ///< a set of bit flags: any combination of the values is a value

  const std::string* NameOf(long long value) const;
  const long long* ValueOf(std::string_view valueName) const;
  // A value's written form: its name, or for flags the names of its flags joined with " | ".
  // Answers false for a value that the names cannot express.
  bool Format(long long value, std::string& out) const;
  // The value a written form stands for (for flags, names may be joined with '|').
  bool Parse(std::string_view text, long long& out) const;
  // Whether `value` is one of the values (for flags: made of them).
  bool Holds(long long value) const;
};

enum class TypeKind : uint8_t { Component, Object, Record };

// Everything registered about one type.
struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Record;
  std::type_index type = typeid(void);
  std::vector<FieldInfo> fields;  ///< in order
  std::vector<OperationInfo> operations;
  std::vector<RoutineInfo> routines;

  // Components: a new default instance; empty for abstract types.
  std::function<std::unique_ptr<Component>()> create;
  // Components and objects: the object as the registered type, for the field functions; and
  // whether an object is of this type (derived types included).
  void* (*data)(Object&) = nullptr;
  bool (*isInstance)(const Object&) = nullptr;
  // Records: a new default instance and its deletion.
  void* (*newRecord)() = nullptr;
  void (*deleteRecord)(void*) = nullptr;

  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view operationName) const;
  const RoutineInfo* FindRoutine(std::string_view routineName) const;
};

// ---- registration -----------------------------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeInfo* info, TypeRegistry& registry) : info_(info), registry_(registry) {}

  // A public (or, from the type's own Register, private) data member.
  template <class M, class C>
  TypeBuilder& Field(std::string_view name, M C::*member, FieldAttributes attributes = {});
  // A plain value behind a getter and a setter.
  template <class G, class C1, class S, class C2>
  TypeBuilder& Property(std::string_view name, G (C1::*getter)() const, void (C2::*setter)(S),
                        FieldAttributes attributes = {});

  // ---- behaviour offered by name ----
  template <class R, class C>
  TypeBuilder& Operation(std::string_view name, R (C::*function)());
  template <class R, class C>
  TypeBuilder& Operation(std::string_view name, R (C::*function)() const);
  template <class R, class C, class A>
  TypeBuilder& Operation(std::string_view name, R (C::*function)(A));
  template <class R, class C, class A>
  TypeBuilder& Operation(std::string_view name, R (C::*function)(A) const);
  // A lambda (without captures or with) taking (T&) or (T&, argument).
  template <class F, class = std::enable_if_t<!std::is_member_function_pointer_v<F>>>
  TypeBuilder& Operation(std::string_view name, F function);

  template <class C>
  TypeBuilder& Routine(std::string_view name, ::engine::Routine (C::*function)());

  template <class B>
  TypeBuilder& Base();

  // The registration being built; nullptr when this call changes nothing (already registered).
  const TypeInfo* info() const { return info_; }

 private:
  template <class A, class Call>
  TypeBuilder& AddOperation(std::string_view name, Call call);

  TypeInfo* info_;
  TypeRegistry& registry_;
};

class TypeRegistry {
 public:
  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  template <class T>
  TypeBuilder<T> Type(std::string_view name);

  template <class E>
  void Enum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values);
  template <class E>
  void Flags(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  // The registration of an object's own (most derived) type, or nullptr.
  const TypeInfo* FindFor(const Object& object) const { return Find(std::type_index(typeid(object))); }
  const EnumInfo* FindEnum(std::string_view name) const;
  const EnumInfo* FindEnum(std::type_index type) const;

  // Every registered type, in registration order.
  std::vector<const TypeInfo*> types() const;
  // Every registered enumeration and set of flags, in registration order.
  std::vector<const EnumInfo*> enums() const;

 private:
  // A new registration, or nullptr when `type` is registered already (or `name` is taken).
  TypeInfo* Add(std::string_view name, std::type_index type, TypeKind kind);
  void AddEnum(std::string_view name, std::type_index type,
               std::vector<std::pair<std::string, long long>> values, bool flags);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::vector<std::unique_ptr<EnumInfo>> enums_;
  std::unordered_map<std::string, EnumInfo*> enumsByName_;
  std::unordered_map<std::type_index, EnumInfo*> enumsByType_;
};

// The process's registry.
TypeRegistry& Types();

// Calls the operation `name` of `target` (a scene object or a component) with `argument`. The
// operation is looked up on the target's own registered type, then on the built-in operations of
// every component ("SetEnabled") or scene object ("SetActive"). Answers false, with an error in the
// log, when there is no such operation or the argument does not fit.
bool InvokeOperation(Object& target, std::string_view name, const Value& argument = {});

// The registered name of an object's type, or its C++ name when it is not registered (messages).
std::string TypeNameOf(const Object& object);
std::string TypeNameOf(std::type_index type);

}  // namespace engine

#include "engine/data/detail/Codecs.h"
#include "engine/data/detail/TypeRegistryImpl.h"
