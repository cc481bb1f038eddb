// The inspector without a window: which events it takes from the game, and a frame over a
// component that registers a field of every kind with every attribute (no GL: Paint only builds
// ImGui's draw data).

#include "engine/sdl/LiveEditor.h"

#include <imgui.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/TypeRegistry.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/SceneObject.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

enum class InspectedMode : int { Off, On };

// Registered as a type of its own, so the component's record field is a registered struct nested
// inside another.
struct InspectedRecord {
  int count = 2;
  std::string label = "inner";
};

// The defaults are also the expected values after painting in
// AFrameOverEveryFieldKindLeavesTheValuesAsTheyAre, so changing one here means changing its check
// there.
class InspectedComponent : public Component {
 public:
  bool flag = true;
  int level = 3;
  float speed = 0.5f;
  std::string note = "two\nlines";
  std::string tagName = "Player";
  InspectedMode mode = InspectedMode::On;
  Vector3 offset{1.f, 2.f, 3.f};
  Quaternion turn = Quaternion::Euler({0.f, 90.f, 0.f});
  Color tint{0.2f, 0.4f, 0.6f, 1.f};
  Ref<SceneObject> target;
  std::vector<int> steps{1, 2, 3};
  InspectedRecord record;
  float grouped = 4.f;
  int fixed = 7;

  // The quoted names are what the edit test passes to FindField, so renaming a field here breaks
  // its lookup there.
  static void Register(TypeRegistry& types) {
    types.Enum<InspectedMode>("InspectedMode", {{"Off", InspectedMode::Off}, {"On", InspectedMode::On}});
    types.Type<InspectedRecord>("InspectedRecord")
        .Field("count", &InspectedRecord::count)
        .Field("label", &InspectedRecord::label);
    types.Type<InspectedComponent>("InspectedComponent")
        .Field("flag", &InspectedComponent::flag, attr::Header("Main", true).Space(16))
        .Field("level", &InspectedComponent::level, attr::Clamp(0.f, 10.f))
        .Field("speed", &InspectedComponent::speed, attr::Clamp(0.f, 1.f))
        .Field("note", &InspectedComponent::note, attr::Multiline(4))
        .Field("tagName", &InspectedComponent::tagName, attr::TagName())
        .Field("mode", &InspectedComponent::mode, attr::Header("More"))
        .Field("offset", &InspectedComponent::offset)
        .Field("turn", &InspectedComponent::turn)
        .Field("tint", &InspectedComponent::tint)
        .Field("target", &InspectedComponent::target)
        .Field("steps", &InspectedComponent::steps)
        .Field("record", &InspectedComponent::record)
        .Field("grouped", &InspectedComponent::grouped, attr::Group("Tuning"))
        .Field("fixed", &InspectedComponent::fixed, attr::ReadOnly());
  }
};

// Fills in the keycode but leaves the scancode zero; a test whose reader asks by scancode must set
// it itself. A nonzero repeat marks the event as keyboard auto-repeat.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}
SDL_Event Button(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

class LiveEditorTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InspectedComponent::Register(Types());
    // Both size pairs match the 540 by 960 given to Paint, so a press at x = 530 lies 10 units
    // from the right edge.
    inspector_.SetSizes(540, 960, 540, 960);
    // No texture is made: the pixels are ignored and a made-up non-null handle comes back, which
    // is enough because the tests inspect the draw data and never render it.
    inspector_.SetAtlasUploader([](const unsigned char*, int, int) { return reinterpret_cast<void*>(intptr_t{1}); });
  }
  // Runs one inspector frame of a sixtieth of a second. A non-null result is ImGui's own draw
  // data, valid only until the next frame begins, so read it before painting again.
  const ImDrawData* Paint() { return inspector_.Paint(540, 960, 1.f / 60.f); }

  // As a fixture member it is new for each test, constructed before SetUp and destroyed after
  // TearDown.
  LiveEditor inspector_;
};

TEST_F(LiveEditorTest, F2TogglesAndIsNeverTheGames) {
  EXPECT_FALSE(inspector_.open());
  EXPECT_EQ(Paint(), nullptr) << "closed: nothing to draw";
  EXPECT_TRUE(inspector_.HandleEvent(Key(SDL_KEYDOWN, SDLK_F2)));
  EXPECT_TRUE(inspector_.open());
  EXPECT_TRUE(inspector_.HandleEvent(Key(SDL_KEYDOWN, SDLK_F2, 1))) << "a repeat does not toggle";
  EXPECT_TRUE(inspector_.open());
  EXPECT_TRUE(inspector_.HandleEvent(Key(SDL_KEYUP, SDLK_F2)));
  // This press must close the inspector. Had the release before it toggled as well, the press
  // would open it again and the next check would fail.
  EXPECT_TRUE(inspector_.HandleEvent(Key(SDL_KEYDOWN, SDLK_F2)));
  EXPECT_FALSE(inspector_.open());
  // Closed, it takes nothing else.
  EXPECT_FALSE(inspector_.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, 20, 20)));
  EXPECT_FALSE(inspector_.HandleEvent(Key(SDL_KEYDOWN, SDLK_w)));
}

// A game played without its debug tools: F2 neither opens it nor is taken from the game, and an
// open inspector closes.
TEST_F(LiveEditorTest, UnavailableItStaysShutAndTakesNothing) {
  // Opened first, so that becoming unavailable has something to close.
  inspector_.SetOpen(true);
  inspector_.SetAvailable(false);
  EXPECT_FALSE(inspector_.open());
  EXPECT_FALSE(inspector_.HandleEvent(Key(SDL_KEYDOWN, SDLK_F2)));
  EXPECT_FALSE(inspector_.HandleEvent(Key(SDL_KEYUP, SDLK_F2)));
  EXPECT_FALSE(inspector_.open());
  EXPECT_EQ(Paint(), nullptr);
  inspector_.SetAvailable(true);
  // Also shows that SetAvailable(true) did not reopen it by itself: F2 would then have closed it.
  EXPECT_TRUE(inspector_.HandleEvent(Key(SDL_KEYDOWN, SDLK_F2)));
  EXPECT_TRUE(inspector_.open());
}

TEST_F(LiveEditorTest, PressesOnItsWindowsAreItsOwnReleasesReachTheGame) {
  inspector_.SetOpen(true);
  // The windows get their places while a frame is built, so one must be painted before a press can
  // be tested against them.
  ASSERT_NE(Paint(), nullptr);
  // Its windows stand at the left, from the top; the right edge of the screen is the game's.
  EXPECT_TRUE(inspector_.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, 40, 40)));
  // The release is passed on even over an inspector window, so a button the game saw go down does
  // not stay held there.
  EXPECT_FALSE(inspector_.HandleEvent(Button(SDL_MOUSEBUTTONUP, 40, 40)));
  EXPECT_FALSE(inspector_.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, 530, 40)));
  EXPECT_FALSE(inspector_.HandleEvent(Button(SDL_MOUSEBUTTONUP, 530, 40)));
  // Keys are the game's while no text field is being edited.
  EXPECT_FALSE(inspector_.HandleEvent(Key(SDL_KEYDOWN, SDLK_w)));
  EXPECT_FALSE(inspector_.wantsKeyboard());
}

// A tool (a game's full-window editor) takes the inspector's place: every input is its own, and
// a key tapped between two frames is still seen down in the next one.
TEST_F(LiveEditorTest, AToolTakesEveryInputAndSeesAQuickTap) {
  int frames = 0, f5Seen = 0;
  // The lambda holds references to the two local counters, so it must not be painted after they go
  // out of scope; SetTool({}) below removes it in time.
  inspector_.SetTool([&](int, int) {
    ++frames;
    // The false turns off key repeat, so one press counts once however long it is held.
    if (ImGui::IsKeyPressed(SDL_SCANCODE_F5, false)) ++f5Seen;
    ImGui::Begin("Tool");
    ImGui::End();
  });
  ASSERT_NE(Paint(), nullptr) << "the tool draws while the inspector is shut";
  SDL_Event down = Key(SDL_KEYDOWN, SDLK_F5), up = Key(SDL_KEYUP, SDLK_F5);
  down.key.keysym.scancode = up.key.keysym.scancode = SDL_SCANCODE_F5;
  for (const SDL_Event& e : {down, up, Key(SDL_KEYDOWN, SDLK_w), Key(SDL_KEYDOWN, SDLK_F2),
                             Button(SDL_MOUSEBUTTONDOWN, 530, 900), Button(SDL_MOUSEBUTTONUP, 530, 900)})
    EXPECT_TRUE(inspector_.HandleEvent(e));
  EXPECT_FALSE(inspector_.open()) << "F2 is the tool's too";
  // Exactly one of these two frames may report the F5 press. Together with the frame in the ASSERT
  // above they bring the count to 3.
  Paint();
  Paint();
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(f5Seen, 1);
  inspector_.SetTool({});
  EXPECT_EQ(Paint(), nullptr);
  EXPECT_FALSE(inspector_.HandleEvent(Key(SDL_KEYDOWN, SDLK_w)));
}

TEST_F(LiveEditorTest, AFrameOverEveryFieldKindLeavesTheValuesAsTheyAre) {
  SceneObject& object = SceneObject::Create("Inspected");
  object.SetTag("Player");
  auto& c = object.AddComponent<InspectedComponent>();
  c.target = &SceneObject::Create("Target");
  inspector_.SetOpen(true);
  inspector_.Select(&object);
  // ImGui can size a window from its previous frame's contents, so later frames may be laid out
  // differently from the first; each is checked.
  for (int i = 0; i < 3; ++i) {
    const ImDrawData* data = Paint();
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->TotalVtxCount, 1000) << "the tree and every field are drawn";
  }
  // Drawing writes nothing back: only edits do.
  EXPECT_TRUE(c.flag);
  EXPECT_EQ(c.level, 3);
  EXPECT_EQ(c.speed, 0.5f);
  EXPECT_EQ(c.note, "two\nlines");
  EXPECT_EQ(c.mode, InspectedMode::On);
  EXPECT_EQ(c.steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c.record.label, "inner");
  EXPECT_EQ(c.target.get()->name(), "Target");
  EXPECT_EQ(c.fixed, 7);
  // An object destroyed while picked is dropped, not read.
  DestroyImmediate(&object);
  // The component went with its object, so c must not be read from here on.
  EXPECT_EQ(inspector_.selected(), nullptr);
  EXPECT_NE(Paint(), nullptr);
}

TEST_F(LiveEditorTest, EditsHonourReadOnlyAndClampLimits) {
  SceneObject& object = SceneObject::Create("Inspected");
  auto& c = object.AddComponent<InspectedComponent>();
  const TypeInfo& info = *Types().Find<InspectedComponent>();
  void* data = info.data(c);
  // Returns whether the edit was taken. The name must be a registered field, since FindField's
  // result is dereferenced unchecked; value is a copy, so moving from it leaves the case table
  // intact.
  auto edit = [&](const char* field, Json value, std::string& error) {
    return LiveEditor::ApplyEdit(*info.FindField(field), data, std::move(value), error);
  };
  // One string serves every edit. The refused cases come last, so a taken case added after them
  // would also need ApplyEdit to clear the old message.
  std::string error;
  struct Case {
    const char* field;
    Json value;
    // An out-of-range number still counts as taken, because it is clamped rather than refused.
    bool taken;
  };
  const Case cases[] = {
      {"speed", 5.0, true},    // clamped to 1
      {"level", -3, true},     // clamped to 0
      {"note", "one\ntwo\nthree", true},
      {"steps", Json::array({4, 5}), true},
      {"tint", Json::array({1.0, 0.0, 0.0, 0.5}), true},
      {"fixed", 9, false},     // read-only
      {"level", "many", false},  // bad data
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " = " + k.value.dump());
    EXPECT_EQ(edit(k.field, k.value, error), k.taken) << error;
    EXPECT_EQ(error.empty(), k.taken);
  }
  EXPECT_EQ(c.speed, 1.f);
  // The clamped -3 left 0 here, and the refused "many" that came later did not disturb it.
  EXPECT_EQ(c.level, 0);
  EXPECT_EQ(c.note, "one\ntwo\nthree");
  // The array is replaced as a whole: three elements become two, with no leftover 3.
  EXPECT_EQ(c.steps, (std::vector<int>{4, 5}));
  EXPECT_EQ(c.tint.a, 0.5f);
  EXPECT_EQ(c.fixed, 7);
}

}  // namespace
