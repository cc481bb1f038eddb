/*
 * Checks that CanvasReferenceScaler copies its settings once, when it becomes active, into the
 * CanvasScaler on the same object. The reference height is copied as it is, while the width
 * becomes width * (screen width / screen height) / 0.4618. Later screen changes are not followed,
 * and without a CanvasScaler none is added and no error is logged.
 */
#include <gtest/gtest.h>

#include "engine/data/TypeRegistry.h"
#include "engine/ui/CanvasScaler.h"
#include "support/UiFixture.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/ui/CanvasReferenceScaler.h"

using namespace engine;
using EngineExtensions::CanvasReferenceScaler;

namespace {

class CanvasReferenceScalerTest : public testsupport::UiTest {};

struct ScreenCase {
  const char* name;
  int width, height;
  Vector2 expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ReferenceForScreen : public CanvasReferenceScalerTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ReferenceForScreen, ReferenceWidthFollowsTheAspectRatio) {
  Screen::SetSize(GetParam().width, GetParam().height);
  SceneObject& canvas = MakeCanvas();
  // Goes on first, because the copy happens while the second component is being added; no frame
  // runs before the checks.
  auto& scaler = canvas.AddComponent<CanvasScaler>();
  canvas.AddComponent<CanvasReferenceScaler>();
  EXPECT_NEAR(scaler.referenceResolution.x, GetParam().expected.x, 0.05f);
  EXPECT_EQ(scaler.referenceResolution.y, GetParam().expected.y);
  EXPECT_EQ(scaler.uiScaleMode, CanvasScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler.matchWidthOrHeight, 0.f);
}

// With a reference width of 1536, the 1080x1920 case gives 1536 * 0.5625 / 0.4618, about 1870.94.
// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReferenceForScreen,
                         ::testing::Values(ScreenCase{"Phone1080x2340", 1080, 2340, {1535.1f, 2048}},
                                           ScreenCase{"Tablet1536x2048", 1536, 2048, {2494.6f, 2048}},
                                           ScreenCase{"Default1080x1920", 1080, 1920, {1870.94f, 2048}}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(CanvasReferenceScalerTest, AuthoredFieldsAreCopiedOnceOnCreation) {
  SceneObject& canvas = MakeCanvas();
  // An inactive canvas holds the copy back until the fields are set; SetActive(true) then triggers
  // it. The width becomes 1000 * 0.5625 / 0.4618, about 1218.06.
  canvas.SetActive(false);
  auto& scaler = canvas.AddComponent<CanvasScaler>();
  auto& adjuster = canvas.AddComponent<CanvasReferenceScaler>();
  adjuster.mainReferenceResolution = {1000, 1500};
  adjuster.matchWidthOrHeight = 1.f;
  adjuster.uiScaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas.SetActive(true);
  EXPECT_EQ(scaler.uiScaleMode, CanvasScaleMode::ConstantPixelSize);
  EXPECT_EQ(scaler.matchWidthOrHeight, 1.f);
  EXPECT_NEAR(scaler.referenceResolution.x, 1000.f * (1080.f / 1920.f) / 0.4618f, 0.01f);
  EXPECT_EQ(scaler.referenceResolution.y, 1500.f);

  Screen::SetSize(1536, 2048);  // not followed
  Frames(1);
  EXPECT_NEAR(scaler.referenceResolution.x, 1000.f * (1080.f / 1920.f) / 0.4618f, 0.01f);
}

TEST_F(CanvasReferenceScalerTest, WithoutAScalerNothingHappens) {
  SceneObject& canvas = MakeCanvas();
  canvas.AddComponent<CanvasReferenceScaler>();
  EXPECT_EQ(canvas.GetComponent<CanvasScaler>(), nullptr);
  EXPECT_TRUE(log_.Texts(LogLevel::Error).empty());
}

TEST_F(CanvasReferenceScalerTest, TheReferenceResolutionHasATitleHeading) {
  EngineExtensions::RegisterToolkitTypes();
  const TypeInfo* type = Types().Find<CanvasReferenceScaler>();
  ASSERT_NE(type, nullptr);
  std::vector<std::string> headed;
  // Collects all fields with a heading, so the comparison also fails if a second field gains one.
  for (const FieldInfo& f : type->fields)
    if (!f.attributes.header.empty()) headed.push_back(f.name + ": " + f.attributes.header);
  EXPECT_EQ(headed, std::vector<std::string>{"mainReferenceResolution: Canvas Reference Setup"});
  EXPECT_TRUE(type->FindField("mainReferenceResolution")->attributes.headerIsTitle);
}

}  // namespace
