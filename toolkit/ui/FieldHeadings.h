#pragma once
// Editor headings of authored fields, kept as data beside the components they belong to until the
// type registry registers them as heading attributes.

#include <string_view>

namespace EngineExtensions {

struct FieldHeading {
  std::string_view field;  ///< the field the heading stands above
  std::string_view name;   ///< heading text
  bool isTitle = true;
  float spaceBefore = 0.f;  ///< vertical space above the heading, in editor units
};

}  // namespace EngineExtensions
