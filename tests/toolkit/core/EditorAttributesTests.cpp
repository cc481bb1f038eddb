/*
 * Checks that the inspector attribute classes turn into the registry's FieldAttributes with their
 * values intact, alone, chained, and attached to a registered field. Describe flattens a
 * FieldAttributes into one line of text, so a comparison also fails if an annotation appears that
 * was not asked for. The getters on the attribute classes themselves are tested separately, since
 * they are read before any conversion.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/data/TypeRegistry.h"
#include "toolkit/core/EditorAttributes.h"

using namespace EngineExtensions;
using engine::FieldAttributes;

namespace {

// Every annotation a field carries, in one line ("" for none).
std::string Describe(const FieldAttributes& a) {
  // Parts are written in a fixed order whatever the order of chaining: a tag with read-only added
  // gives "read-only tag".
  std::ostringstream out;
  if (!a.header.empty()) out << " header '" << a.header << "'" << (a.headerIsTitle ? " title" : "");
  if (a.spaceBefore != 0.f) out << " space " << a.spaceBefore;
  if (a.readOnly) out << " read-only";
  if (a.clamped) out << " clamp " << a.clampMin << ".." << a.clampMax;
  if (a.multilineLines != 0) out << " lines " << a.multilineLines;
  if (a.tagName) out << " tag";
  if (a.grouped)
    out << " group '" << a.groupPrefix << "'" << (a.groupPrefixOnlyWhenCollapsed ? " collapsed" : "");
  std::string s = out.str();
  // Every part begins with a space, so the first one is cut off. The empty case is returned early
  // because substr(1) on an empty string throws.
  return s.empty() ? s : s.substr(1);
}

TEST(InspectorAttributes, CarryTheirValuesIntoTheFieldAttributes) {
  struct Case {
    const char* what;
    // Held as the registry's own type, so filling the table already performs the conversion under
    // test.
    FieldAttributes attributes;
    const char* expected;
  };
  const Case cases[] = {
      {"Clamp", ClampAttribute(-1.5f, 4.f), "clamp -1.5..4"},
      {"CustomHeader title", CustomHeaderAttribute("Pointer Events", true), "header 'Pointer Events' title"},
      {"CustomHeader plain", CustomHeaderAttribute("Notes"), "header 'Notes'"},
      {"Group default", GroupAttribute(), "group ''"},
      {"Group prefix", GroupAttribute("Wheel: "), "group 'Wheel: ' collapsed"},
      {"Group prefix always", GroupAttribute("Wheel: ", false), "group 'Wheel: '"},
      {"Multiline default", MultilineCustom(), "lines 3"},
      {"Multiline", MultilineCustom(6), "lines 6"},
      {"ReadOnly", ReadOnlyAttribute(), "read-only"},
      {"Tag", TagAttribute(), "tag"},
      {"header and space", CustomHeaderAttribute("Delta Event", true).Space(16),
       "header 'Delta Event' title space 16"},
      {"two attributes", TagAttribute().With(ReadOnlyAttribute()), "read-only tag"},
      {"on registry attributes", engine::attr::Space(8).With(ClampAttribute(0.f, 1.f)), "space 8 clamp 0..1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.attributes), c.expected) << c.what;
}

TEST(InspectorAttributes, KeepTheirOwnDataAsGiven) {
  EXPECT_EQ(ClampAttribute(2.f, -3.f).ClampLimits, engine::Vector2(2.f, -3.f));  // not reordered
  const CustomHeaderAttribute header("UI Elements", true);
  EXPECT_EQ(header.Name(), "UI Elements");
  EXPECT_TRUE(header.IsTitle());
  EXPECT_FALSE(CustomHeaderAttribute("UI Elements").IsTitle());
  EXPECT_EQ(GroupAttribute().PrefixText(), "");
  // The flag's default depends on the prefix: without one it is false, and with one it is true
  // unless the second argument says otherwise.
  EXPECT_FALSE(GroupAttribute().OnlyShowPrefixIfNotExpanded());
  EXPECT_TRUE(GroupAttribute("x").OnlyShowPrefixIfNotExpanded());
  EXPECT_EQ(MultilineCustom().Lines, 3);
}

// A plain type used just for registration; its fields give the numeric and text attributes
// something to sit on.
struct Annotated {
  float speed = 1.f;
  std::string notes;
  std::string tag;
};

TEST(InspectorAttributes, StandAsTheAttributesOfARegisteredField) {
  // The registry is reached through a global function and is not local to the test, so the type's
  // name carries a prefix that keeps it apart from other registrations.
  engine::Types()
      .Type<Annotated>("EditorAttributesTests.Annotated")
      .Field("speed", &Annotated::speed, ClampAttribute(0.f, 10.f))
      .Field("notes", &Annotated::notes, MultilineCustom(4))
      .Field("tag", &Annotated::tag, CustomHeaderAttribute("Filter", true).With(TagAttribute()));
  const engine::TypeInfo& type = *engine::Types().Find<Annotated>();
  // Read back through the registry, so the attributes must survive being stored with the field,
  // including the chained pair on "tag".
  EXPECT_EQ(Describe(type.FindField("speed")->attributes), "clamp 0..10");
  EXPECT_EQ(Describe(type.FindField("notes")->attributes), "lines 4");
  EXPECT_EQ(Describe(type.FindField("tag")->attributes), "header 'Filter' title tag");
}

}  // namespace
