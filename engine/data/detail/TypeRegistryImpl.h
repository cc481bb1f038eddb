/*
 * Turns C++ types, data members and functions into run-time descriptions, so that scene data can
 * fill objects and call operations by name. TypeRegistry::Type obtains a TypeInfo and hands it to
 * a TypeBuilder, whose chained calls append fields, operations and routines to that same TypeInfo.
 * Each appended entry holds a closure that takes the object as void*, casts it back to the
 * registered type and passes the member on to ReadValue, WriteValue or CopyValue, or calls the
 * function. The pointer given to such a closure must therefore address exactly the type it was
 * registered for. A base class has to be registered, with its members, before a derived type pulls
 * them in through Base.
 */
#pragma once
// Internal to the data layer: the template parts of TypeRegistry.h, included at its end. Included on
// its own, it brings in TypeRegistry.h first (whose own include of this file is then skipped).

#include "engine/data/TypeRegistry.h"

#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {

template <class P>
constexpr ParamKind ParamKindOf() {
  // The order matters: bool is also an integral type, so testing is_integral first would classify
  // it as Integer. The final static_assert depends on P, so it fires only when an unsupported
  // parameter type is actually used.
  if constexpr (std::is_same_v<P, bool>)
    return ParamKind::Bool;
  else if constexpr (std::is_enum_v<P>)
    return ParamKind::Enum;
  else if constexpr (std::is_integral_v<P>)
    return ParamKind::Integer;
  else if constexpr (std::is_floating_point_v<P>)
    return ParamKind::Float;
  else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>)
    return ParamKind::Text;
  else
    static_assert(kDependentFalse<P>,
                  "an operation takes no argument or one bool, integer, float, text or enum");
}

// The argument as the parameter's type; `value` has been checked by OperationInfo::FitArgument.
template <class P>
P ArgumentAs(const Value& value) {
  // std::get throws std::bad_variant_access when the variant holds another alternative, which is
  // why the argument must be fitted beforehand. Enums and all integer widths come out of the one
  // int alternative, and double out of the float one. For a std::string_view parameter the result
  // points into the text held by `value`, so it is valid only while that Value lives.
  if constexpr (std::is_same_v<P, bool>)
    return std::get<bool>(value);
  else if constexpr (std::is_enum_v<P> || std::is_integral_v<P>)
    return static_cast<P>(std::get<int>(value));
  else if constexpr (std::is_floating_point_v<P>)
    return static_cast<P>(std::get<float>(value));
  else
    return P(std::get<std::string>(value));
}

// The parameter of a lambda or function taking (T&) or (T&, A); Arg is void without one.
template <class M>
struct CallableTraits;
// An ordinary lambda has a const operator(), so this form and the const one with an argument are
// the ones lambdas normally match.
template <class R, class F, class Self>
struct CallableTraits<R (F::*)(Self&) const> {
  using Arg = void;
};
template <class R, class F, class Self>
struct CallableTraits<R (F::*)(Self&)> {
  using Arg = void;
};
template <class R, class F, class Self, class A>
struct CallableTraits<R (F::*)(Self&, A) const> {
  using Arg = A;
};
template <class R, class F, class Self, class A>
struct CallableTraits<R (F::*)(Self&, A)> {
  using Arg = A;
};
template <class R, class Self>
struct CallableTraits<R (*)(Self&)> {
  using Arg = void;
};
template <class R, class Self, class A>
struct CallableTraits<R (*)(Self&, A)> {
  using Arg = A;
};
// A class-type callable is examined through the address of its operator(), so it must have exactly
// one that is not a template. A generic lambda (auto parameters) does not compile here.
template <class F>
struct CallableOf {
  using Traits = CallableTraits<decltype(&F::operator())>;
};
// A function pointer has no operator(), so it is matched directly. The constraint makes this
// specialization win over the general one.
template <class F>
requires std::is_pointer_v<F>
struct CallableOf<F> {
  using Traits = CallableTraits<F>;
};

// Log lines of registration mistakes (TypeRegistry.cpp).
void ReportDuplicateMember(const TypeInfo& type, std::string_view what, std::string_view name);
// The base is given as a type_index because an unregistered type has no TypeInfo to take a name
// from.
void ReportMissingBase(const TypeInfo& type, std::type_index base);

}  // namespace detail

template <class V>
const ValueType& DescribeValueType() {
  // Built once per V, on the first call, and kept until the program ends. Its address is therefore
  // stable, and FieldInfo::type and ValueType::element can hold plain pointers to it without
  // owning anything.
  static const ValueType type = [] {
    using namespace detail;
    ValueType t;
    // The first match decides, so the narrow tests come before the wide ones: bool before the
    // integral types, and the known classes before the fallback. Any class that matches nothing
    // becomes a Record with its own type as target; whether that type is registered is not checked
    // here.
    if constexpr (std::is_same_v<V, bool>) {
      t.kind = ValueKind::Bool;
    } else if constexpr (std::is_enum_v<V>) {
      t.kind = ValueKind::Enum;
      t.target = typeid(V);
    } else if constexpr (std::is_integral_v<V>) {
      t.kind = ValueKind::Integer;
    } else if constexpr (std::is_floating_point_v<V>) {
      t.kind = ValueKind::Float;
    } else if constexpr (std::is_same_v<V, std::string>) {
      t.kind = ValueKind::Text;
    } else if constexpr (std::is_same_v<V, Vector2>) {
      t.kind = ValueKind::Vector2;
    } else if constexpr (std::is_same_v<V, Vector3>) {
      t.kind = ValueKind::Vector3;
    } else if constexpr (std::is_same_v<V, Vector4>) {
      t.kind = ValueKind::Vector4;
    } else if constexpr (std::is_same_v<V, Quaternion>) {
      t.kind = ValueKind::Quaternion;
    } else if constexpr (std::is_same_v<V, Color>) {
      t.kind = ValueKind::Color;
    } else if constexpr (RefTraits<V>::value) {
      using T = typename RefTraits<V>::Target;
      // The kind depends on what the reference points at: a target that is Component or derives
      // from it gives ComponentRef, any other target ObjectRef.
      t.kind = std::is_base_of_v<Component, T> ? ValueKind::ComponentRef : ValueKind::ObjectRef;
      t.target = typeid(T);
    } else if constexpr (VectorTraits<V>::value) {
      t.kind = ValueKind::List;
      // Recurses into the element type. For std::vector<std::vector<float>> the outer List points
      // to the description of std::vector<float>, also a List, which points to the one Float
      // description shared by every float.
      t.element = &DescribeValueType<typename VectorTraits<V>::Element>();
    } else if constexpr (ArrayTraits<V>::value) {
      t.kind = ValueKind::Array;
      t.element = &DescribeValueType<typename ArrayTraits<V>::Element>();
      t.count = ArrayTraits<V>::kSize;
    } else if constexpr (std::is_base_of_v<EventBase, V>) {
      t.kind = ValueKind::Event;
    } else {
      t.kind = ValueKind::Record;
      t.target = typeid(V);
    }
    return t;
  }();
  return type;
}

// ---- TypeRegistry ------------------------------------------------------------------------------------

template <class T>
TypeBuilder<T> TypeRegistry::Type(std::string_view name) {
  static_assert(std::is_class_v<T>, "only classes can be registered");
  // Component is tested before Object because a component is an Object too and would otherwise get
  // the more general kind.
  constexpr TypeKind kind = std::is_base_of_v<Component, T> ? TypeKind::Component
                            : std::is_base_of_v<Object, T>  ? TypeKind::Object
                                                            : TypeKind::Record;
  TypeInfo* info = Add(name, typeid(T), kind);
  // When Add gives no TypeInfo the builder carries null. The registration calls on it then return
  // at once, so a chain of them needs no check by the caller.
  if (!info) return TypeBuilder<T>(nullptr, *this);
  if constexpr (kind != TypeKind::Record) {
    // Produces the pointer that the field, operation and routine closures expect. The conversion
    // to T* must happen before the type is erased, since the T part need not share the address of
    // the Object part. static_cast does not check the object's real type; isInstance below does,
    // through dynamic_cast.
    info->data = [](Object& o) -> void* { return static_cast<T*>(&o); };
    info->isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
  }
  // `create` stays unset for an abstract component or one without a default constructor, so it
  // must be tested before it is called.
  if constexpr (kind == TypeKind::Component) {
    // The base Component is registered for its operations only; data never creates a bare one.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                  !std::is_same_v<T, Component>)
      info->create = [] { return std::unique_ptr<Component>(detail::NewComponent<T>()); };
  }
  if constexpr (kind == TypeKind::Record) {
    static_assert(std::is_default_constructible_v<T>, "a record type must be default-constructible");
    // The caller owns the new record and has to release it through deleteRecord of the same
    // TypeInfo, because a void* no longer knows which destructor to run.
    info->newRecord = []() -> void* { return new T(); };
    info->deleteRecord = [](void* p) { delete static_cast<T*>(p); };
  }
  return TypeBuilder<T>(info, *this);
}

namespace detail {
// Copies the names into owned strings and widens the values to long long, so enumerations of every
// underlying type reach the non-template AddEnum in one form.
template <class E>
std::vector<std::pair<std::string, long long>> EnumValues(
    std::initializer_list<std::pair<std::string_view, E>> values) {
  static_assert(std::is_enum_v<E>, "Enum and Flags register an enumeration");
  std::vector<std::pair<std::string, long long>> list;
  list.reserve(values.size());
  for (const auto& [n, v] : values) list.emplace_back(std::string(n), static_cast<long long>(v));
  return list;
}
}  // namespace detail

template <class E>
void TypeRegistry::Enum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values) {
  AddEnum(name, typeid(E), detail::EnumValues(values), false);
}

template <class E>
void TypeRegistry::Flags(std::string_view name,
                         std::initializer_list<std::pair<std::string_view, E>> values) {
  AddEnum(name, typeid(E), detail::EnumValues(values), true);
}

// ---- TypeBuilder ---------------------------------------------------------------------------------------

template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string_view name, M C::*member, FieldAttributes attributes) {
  // C may be a base of T, so an inherited public member can be registered directly on the derived
  // type.
  static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type or to a base of it");
  static_assert(!std::is_function_v<M>, "Field takes a data member; register functions with Operation");
  if (!info_) return *this;
  // The first registration of a name wins; a later one is reported and dropped, and the chain goes
  // on.
  if (info_->FindField(name)) {
    detail::ReportDuplicateMember(*info_, "field", name);
    return *this;
  }
  FieldInfo f;
  f.name = std::string(name);
  f.type = &DescribeValueType<M>();
  f.attributes = std::move(attributes);
  // The closure takes its own copy of the attributes, since `f` is moved away below. Changing
  // FieldInfo::attributes afterwards would thus not change what is accepted. Fields without limits
  // get the shorter closure and carry no copy.
  if (f.attributes.ranged || !f.attributes.choices.empty()) {
    // The value is judged as data gives it, before it is read, so no object ever holds it.
    f.read = [member, allowed = f.attributes](void* o, const Json& j, ReadContext& ctx) {
      if (std::string why = FieldValueProblem(allowed, j); !why.empty()) {
        ctx.Error(std::move(why));
        return false;
      }
      return ReadValue(static_cast<T*>(o)->*member, j, ctx);
    };
  } else {
    f.read = [member](void* o, const Json& j, ReadContext& ctx) {
      return ReadValue(static_cast<T*>(o)->*member, j, ctx);
    };
  }
  f.write = [member](const void* o, WriteContext& ctx) {
    return WriteValue(static_cast<const T*>(o)->*member, ctx);
  };
  // The destination comes first and the source second. The context goes along because it knows
  // which original object became which copy.
  f.copy = [member](void* c, const void* o, CopyContext& ctx) {
    CopyValue(static_cast<T*>(c)->*member, static_cast<const T*>(o)->*member, ctx);
  };
  info_->fields.push_back(std::move(f));
  return *this;
}

template <class T>
template <class G, class C1, class S, class C2>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string_view name, G (C1::*getter)() const,
                                         void (C2::*setter)(S), FieldAttributes attributes) {
  using V = std::remove_cvref_t<G>;
  // Both types are compared without const and reference, so a getter returning const std::string&
  // goes with a setter taking std::string.
  static_assert(std::is_same_v<V, std::remove_cvref_t<S>>,
                "the getter and the setter must agree on the type");
  static_assert(detail::IsPlainValue<V>(),
                "a property holds a plain value (no references, events or records)");
  if (!info_) return *this;
  if (info_->FindField(name)) {
    detail::ReportDuplicateMember(*info_, "field", name);
    return *this;
  }
  FieldInfo f;
  f.name = std::string(name);
  f.type = &DescribeValueType<V>();
  f.attributes = std::move(attributes);
  f.isProperty = true;
  // Works on a local value that starts as the current one, so whatever ReadValue leaves untouched
  // keeps its present content. The setter runs only after a successful read; on failure the object
  // is not modified.
  f.read = [getter, setter](void* o, const Json& j, ReadContext& ctx) {
    T* t = static_cast<T*>(o);
    V v = (t->*getter)();
    if (!ReadValue(v, j, ctx)) return false;
    (t->*setter)(std::move(v));
    return true;
  };
  f.write = [getter](const void* o, WriteContext& ctx) {
    const V v = (static_cast<const T*>(o)->*getter)();
    return WriteValue(v, ctx);
  };
  // Copies through getter and setter and ignores the context, so nothing could be remapped to the
  // copied tree. This is one reason references are refused above.
  f.copy = [getter, setter](void* c, const void* o, CopyContext&) {
    (static_cast<T*>(c)->*setter)((static_cast<const T*>(o)->*getter)());
  };
  info_->fields.push_back(std::move(f));
  return *this;
}

template <class T>
template <class A, class Call>
TypeBuilder<T>& TypeBuilder<T>::AddOperation(std::string_view name, Call call) {
  // Every Operation overload ends here with a callable taking T&, plus an argument unless A is
  // void. Names are unique per type, whatever the parameter, so operations cannot be overloaded.
  if (!info_) return *this;
  if (info_->FindOperation(name)) {
    detail::ReportDuplicateMember(*info_, "operation", name);
    return *this;
  }
  OperationInfo op;
  op.name = std::string(name);
  if constexpr (std::is_void_v<A>) {
    op.param = ParamKind::None;
    op.call = [call](void* o, const Value&) { call(*static_cast<T*>(o)); };
  } else {
    using P = std::remove_cvref_t<A>;
    // const and reference are stripped first: a parameter declared const std::string& is
    // registered as Text.
    op.param = detail::ParamKindOf<P>();
    if constexpr (std::is_enum_v<P>) op.paramType = typeid(P);
    // ArgumentAs does no conversion between alternatives, so the Value has to match `param`
    // already. Any result of the call is discarded.
    op.call = [call](void* o, const Value& v) { call(*static_cast<T*>(o), detail::ArgumentAs<P>(v)); };
  }
  info_->operations.push_back(std::move(op));
  return *this;
}

template <class T>
template <class R, class C>
TypeBuilder<T>& TypeBuilder<T>::Operation(std::string_view name, R (C::*function)()) {
  static_assert(std::is_base_of_v<C, T>,
                "the operation must belong to the registered type or to a base of it");
  return AddOperation<void>(name, [function](T& t) { (t.*function)(); });
}
template <class T>
template <class R, class C>
TypeBuilder<T>& TypeBuilder<T>::Operation(std::string_view name, R (C::*function)() const) {
  // A pointer to a const member function is a distinct type, so const functions need overloads of
  // their own.
  static_assert(std::is_base_of_v<C, T>,
                "the operation must belong to the registered type or to a base of it");
  return AddOperation<void>(name, [function](T& t) { (t.*function)(); });
}
template <class T>
template <class R, class C, class A>
TypeBuilder<T>& TypeBuilder<T>::Operation(std::string_view name, R (C::*function)(A)) {
  static_assert(std::is_base_of_v<C, T>,
                "the operation must belong to the registered type or to a base of it");
  // The wrapper takes the argument by value and moves it on. This serves parameters taken by
  // value, by const reference or by rvalue reference; a non-const lvalue reference cannot bind to
  // the moved value and does not compile.
  return AddOperation<A>(name, [function](T& t, std::remove_cvref_t<A> a) { (t.*function)(std::move(a)); });
}
template <class T>
template <class R, class C, class A>
TypeBuilder<T>& TypeBuilder<T>::Operation(std::string_view name, R (C::*function)(A) const) {
  static_assert(std::is_base_of_v<C, T>,
                "the operation must belong to the registered type or to a base of it");
  return AddOperation<A>(name, [function](T& t, std::remove_cvref_t<A> a) { (t.*function)(std::move(a)); });
}
template <class T>
template <class F, class>
TypeBuilder<T>& TypeBuilder<T>::Operation(std::string_view name, F function) {
  using Arg = typename detail::CallableOf<F>::Traits::Arg;
  // The callable is copied into the closure, so whatever it captured by reference must live as
  // long as the registration.
  if constexpr (std::is_void_v<Arg>)
    return AddOperation<void>(name, [function](T& t) { function(t); });
  else
    return AddOperation<Arg>(name,
                             [function](T& t, std::remove_cvref_t<Arg> a) { function(t, std::move(a)); });
}

template <class T>
template <class C>
TypeBuilder<T>& TypeBuilder<T>::Routine(std::string_view name, ::engine::Routine (C::*function)()) {
  static_assert(std::is_base_of_v<C, T>, "the routine must belong to the registered type or to a base of it");
  if (!info_) return *this;
  if (info_->FindRoutine(name)) {
    detail::ReportDuplicateMember(*info_, "routine", name);
    return *this;
  }
  RoutineInfo r;
  r.name = std::string(name);
  // Hands the Routine to the caller; nothing here keeps or advances it.
  r.start = [function](void* o) { return (static_cast<T*>(o)->*function)(); };
  info_->routines.push_back(std::move(r));
  return *this;
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B> takes a base class of the type");
  if (!info_) return *this;
  // The members are copied as they are at this moment. Anything registered on the base later does
  // not reach this type.
  const TypeInfo* base = registry_.template Find<B>();
  if (!base) {
    detail::ReportMissingBase(*info_, typeid(B));
    return *this;
  }
  // The void* holds a T*, so it must become T* again before the step to B*. If B is a second base
  // lying 16 bytes into T, an object at 1000 has its B at 1016; casting the void* straight to B*
  // would keep 1000 and reach the wrong members.
  auto up = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
  auto upConst = [](const void* p) -> const void* { return static_cast<const B*>(static_cast<const T*>(p)); };
  for (const FieldInfo& f : base->fields) {
    // A field the type registered before calling Base replaces the inherited one silently.
    // Registered after Base, the same name counts as a duplicate and is dropped, so overrides must
    // come first.
    if (info_->FindField(f.name)) continue;
    // The copy keeps type, attributes and the property mark; only the three functions are wrapped
    // to shift the pointer. Wrappers nest: with C based on B and B on A, a call through C goes
    // from C to B, then from B to A.
    FieldInfo g = f;
    g.read = [read = f.read, up](void* o, const Json& j, ReadContext& c) { return read(up(o), j, c); };
    g.write = [write = f.write, upConst](const void* o, WriteContext& c) { return write(upConst(o), c); };
    g.copy = [copy = f.copy, up, upConst](void* a, const void* b, CopyContext& c) {
      copy(up(a), upConst(b), c);
    };
    info_->fields.push_back(std::move(g));
  }
  for (const OperationInfo& op : base->operations) {
    if (info_->FindOperation(op.name)) continue;
    OperationInfo o = op;
    // The base's closure expects a pointer to B, so it is wrapped just like the field functions;
    // parameter kind and enum type carry over unchanged.
    o.call = [call = op.call, up](void* p, const Value& v) { call(up(p), v); };
    info_->operations.push_back(std::move(o));
  }
  for (const RoutineInfo& r : base->routines) {
    if (info_->FindRoutine(r.name)) continue;
    RoutineInfo q = r;
    q.start = [start = r.start, up](void* p) { return start(up(p)); };
    info_->routines.push_back(std::move(q));
  }
  return *this;
}

}  // namespace engine
