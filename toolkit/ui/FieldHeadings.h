#pragma once
// Editor headings of authored fields, kept as data beside the components they belong to until the
// type registry registers them as heading attributes.

#include <span>
#include <string_view>

#include "engine/data/TypeRegistry.h"

namespace EngineExtensions {

struct FieldHeading {
  std::string_view field;  ///< the field the heading stands above
  std::string_view name;   ///< heading text
  bool isTitle = true;
  float spaceBefore = 0.f;  ///< vertical space above the heading, in editor units
};

// The heading `headings` lists for `field`, as the field's registry attributes (none when it has none).
inline engine::FieldAttributes HeadingOf(std::span<const FieldHeading> headings, std::string_view field) {
  for (const FieldHeading& h : headings)
    if (h.field == field) return engine::attr::Header(std::string(h.name), h.isTitle).Space(h.spaceBefore);
  return {};
}

}  // namespace EngineExtensions
