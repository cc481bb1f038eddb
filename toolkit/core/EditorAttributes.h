#pragma once
// Inspector attributes: annotations of serialised fields for the scene editor, with no behaviour at
// run time. Each is an engine::PropertyAttribute, so a type's registration passes it as the field's
// attributes, alone or chained with others:
//
//   types.Type<CanvasReferenceScaler>("CanvasReferenceScaler")
//       .Field("mainReferenceResolution", &CanvasReferenceScaler::mainReferenceResolution,
//              CustomHeaderAttribute("Canvas Reference Setup", true));
//   types.Type<InputPanel>("InputPanel")
//       .Field("OnDragDelta", &InputPanel::OnDragDelta,
//              CustomHeaderAttribute("Delta Event", true).Space(16));
//
//   attribute               registry annotation (engine::FieldAttributes)
//   ClampAttribute          Clamp(ClampLimits.x, ClampLimits.y)   limits of a numeric field
//   CustomHeaderAttribute   Header(Name, IsTitle)                 a heading above the field
//   GroupAttribute          Group(PrefixText, OnlyShowPrefixIfNotExpanded)
//   MultilineCustom         Multiline(Lines)                      a text box Lines lines high
//   ReadOnlyAttribute       ReadOnly()                            shown, not editable
//   TagAttribute            TagName()                             the text names a physics tag

#include <cstdint>
#include <string>
#include <utility>

#include "engine/data/TypeRegistry.h"
#include "engine/math/Vector2.h"

namespace EngineExtensions {

class ClampAttribute : public engine::PropertyAttribute {
 public:
  ClampAttribute(float min, float max) : ClampLimits(min, max) {}

  engine::Vector2 ClampLimits;  ///< (min, max)

  void ApplyTo(engine::FieldAttributes& attributes) const override {
    attributes.Clamp(ClampLimits.x, ClampLimits.y);
  }
};

class CustomHeaderAttribute : public engine::PropertyAttribute {
 public:
  explicit CustomHeaderAttribute(std::string name, bool isTitle = false)
      : name_(std::move(name)), isTitle_(isTitle) {}

  const std::string& Name() const { return name_; }
  bool IsTitle() const { return isTitle_; }

  void ApplyTo(engine::FieldAttributes& attributes) const override { attributes.Header(name_, isTitle_); }

 private:
  std::string name_;
  bool isTitle_;
};

class GroupAttribute : public engine::PropertyAttribute {
 public:
  // No prefix, shown whether the group is expanded or not.
  GroupAttribute() = default;
  explicit GroupAttribute(std::string appendText, bool showPrefixOnlyWhenNotExpanded = true)
      : prefixText_(std::move(appendText)), onlyShowPrefixIfNotExpanded_(showPrefixOnlyWhenNotExpanded) {}

  const std::string& PrefixText() const { return prefixText_; }
  bool OnlyShowPrefixIfNotExpanded() const { return onlyShowPrefixIfNotExpanded_; }

  void ApplyTo(engine::FieldAttributes& attributes) const override {
    attributes.Group(prefixText_, onlyShowPrefixIfNotExpanded_);
  }

 private:
  std::string prefixText_;
  bool onlyShowPrefixIfNotExpanded_ = false;
};

class MultilineCustom : public engine::PropertyAttribute {
 public:
  explicit MultilineCustom(int32_t lines = 3) : Lines(lines) {}

  int32_t Lines;  ///< height of the text box, in lines

  void ApplyTo(engine::FieldAttributes& attributes) const override { attributes.Multiline(Lines); }
};

class ReadOnlyAttribute : public engine::PropertyAttribute {
 public:
  void ApplyTo(engine::FieldAttributes& attributes) const override { attributes.ReadOnly(); }
};

class TagAttribute : public engine::PropertyAttribute {
 public:
  void ApplyTo(engine::FieldAttributes& attributes) const override { attributes.TagName(); }
};

}  // namespace EngineExtensions
