#pragma once
// The rows of the on-screen value debugger (GUIDebugger.h): a label and the live text of a value
// read through a getter on every GUI pass.
//
// IGUI is what the debugger draws; GenericGUI<T> is a row of any value type, written in the
// value's default text form (DefaultText below); the named kinds add only a constructor, except
// the vector rows, which write their components themselves.
//
// A row refers to the debugger's layout options and to the style settings of the settings asset;
// it owns neither, and both outlive it. The getter keeps alive whatever it reads.

#include <concepts>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "debug/GUIDebugSettings.h"
#include "engine/core/Delegate.h"
#include "engine/core/NumberCulture.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gui/Gui.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace EngineExtensions {

namespace detail {
template <class T>
concept HasToString = requires(const T& t) {
  { t.ToString() } -> std::convertible_to<std::string>;
};
template <class T>
concept Streamable = requires(std::ostream& os, const T& t) { os << t; };
template <class T>
inline constexpr bool kIsOptionalText = false;
template <>
inline constexpr bool kIsOptionalText<std::optional<std::string>> = true;
}  // namespace detail

// The default text form of a value: "True"/"False" for booleans; texts as they are (no text at all
// is the empty text); integers and floating-point numbers in the device's number culture (floats
// with at most 7 significant digits, doubles 15); registered enumerations by value name; otherwise
// the type's ToString() or, failing that, its stream output (written in the classic locale).
template <class T>
std::string DefaultText(const T& value) {
  using engine::NumberCulture;
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    return value ? std::string(value) : std::string();
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (detail::kIsOptionalText<T>) {
    return value ? *value : std::string();
  } else if constexpr (std::is_integral_v<T>) {
    return NumberCulture::Current().FormatInteger(static_cast<long long>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    if constexpr (std::is_same_v<T, float>)
      return NumberCulture::Current().FormatGeneral(value);
    else
      return NumberCulture::Current().FormatGeneral(static_cast<double>(value));
  } else if constexpr (std::is_enum_v<T>) {
    const long long number = static_cast<long long>(value);
    if (const engine::EnumInfo* info = engine::Types().FindEnum(typeid(T))) {
      std::string name;
      if (info->Format(number, name)) return name;
    }
    return NumberCulture::Current().FormatInteger(number);
  } else if constexpr (detail::HasToString<T>) {
    return std::string(value.ToString());
  } else if constexpr (detail::Streamable<T>) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
  } else {
    static_assert(sizeof(T) == 0, "DefaultText: the type has no text form (give it a ToString() or operator<<)");
  }
}

// One row of the debugger, drawn during a GUI pass.
class IGUI {
 public:
  virtual ~IGUI() = default;
  virtual void Draw() = 0;
};

template <class T>
class GenericGUI : public IGUI {
 public:
  using GetUpdatedValue = engine::Delegate<T()>;

  // Stores the four values in the fields of the same names (`getValueEvent` in GETValueEvent).
  GenericGUI(std::string label_, GetUpdatedValue getValueEvent, const engine::GuiLayoutOptions& guiLayoutOptions_,
             const GUIStyleSettings& skinSettings_)
      : label(std::move(label_)),
        guiLayoutOptions(guiLayoutOptions_),
        skinSettings(skinSettings_),
        GETValueEvent(std::move(getValueEvent)) {}

  // Two label boxes side by side in a horizontal group: the label, then the value's text (one call
  // of the getter). The style is rebuilt on every pass from the skin's label style and the style
  // settings, so edits to either show on the next pass. A getter that throws ends the row's group
  // and passes the failure on.
  void Draw() final {
    engine::GuiLayout::BeginHorizontal();
    struct EndGroup {
      ~EndGroup() { engine::GuiLayout::EndHorizontal(); }
    } endGroup;
    engine::GuiStyle style = engine::Gui::skin().label;
    style.fontSize = skinSettings.fontSize;
    style.margin = skinSettings.margin;
    style.border = skinSettings.border;
    style.overflow = skinSettings.overflow;
    style.padding = skinSettings.padding;
    engine::GuiLayout::Label(label, style, guiLayoutOptions);
    engine::GuiLayout::Label(GetValue(), style, guiLayoutOptions);
  }

 protected:
  // The text of the current value.
  virtual std::string GetValue() { return DefaultText(GETValueEvent()); }

  std::string label;
  const engine::GuiLayoutOptions& guiLayoutOptions;
  const GUIStyleSettings& skinSettings;
  GetUpdatedValue GETValueEvent;
};

class BoolGUI : public GenericGUI<bool> {
 public:
  using GenericGUI<bool>::GenericGUI;
};

class IntGUI : public GenericGUI<int32_t> {
 public:
  using GenericGUI<int32_t>::GenericGUI;
};

class FloatGUI : public GenericGUI<float> {
 public:
  using GenericGUI<float>::GenericGUI;
};

// A getter answering std::nullopt (no text at all) shows an empty value.
class StringGUI : public GenericGUI<std::optional<std::string>> {
 public:
  using GenericGUI<std::optional<std::string>>::GenericGUI;
};

// "X:1.5 Y:-2": each component in the invariant culture, at most 7 significant digits.
class Vector2GUI : public GenericGUI<engine::Vector2> {
 public:
  using GenericGUI<engine::Vector2>::GenericGUI;

 protected:
  std::string GetValue() override {
    const engine::Vector2 v = GETValueEvent();
    const engine::NumberCulture invariant = engine::NumberCulture::Invariant();
    return "X:" + invariant.FormatGeneral(v.x) + " Y:" + invariant.FormatGeneral(v.y);
  }
};

// "X:1.5 Y:0 Z:-2": each component in the invariant culture, at most 7 significant digits.
class Vector3GUI : public GenericGUI<engine::Vector3> {
 public:
  using GenericGUI<engine::Vector3>::GenericGUI;

 protected:
  std::string GetValue() override {
    const engine::Vector3 v = GETValueEvent();
    const engine::NumberCulture invariant = engine::NumberCulture::Invariant();
    return "X:" + invariant.FormatGeneral(v.x) + " Y:" + invariant.FormatGeneral(v.y) +
           " Z:" + invariant.FormatGeneral(v.z);
  }
};

}  // namespace EngineExtensions
