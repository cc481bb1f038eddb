/*
 * Checks how queued key and pointer events turn into per-frame input state. Push calls only queue
 * an event; the next frame applies the queue, and the queries then describe that frame, so the
 * tests alternate pushes, frames and expectations.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class InputTest : public testsupport::EngineTest {};

TEST_F(InputTest, KeyDownAndUpLastOneFrameAndHeldLastsUntilUp) {
  EXPECT_FALSE(Input::GetKey(KeyCode::W));  // no input state yet: nothing held
  Input::PushKeyDown(KeyCode::W);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));  // takes effect with the next frame
  Frames(1);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  Frames(1);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  Input::PushKeyUp(KeyCode::W);
  Frames(1);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  Frames(1);
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::W));
}

TEST_F(InputTest, KeyTappedBetweenFramesReadsDownAndUpButNotHeld) {
  Input::PushKeyDown(KeyCode::Space);
  Input::PushKeyUp(KeyCode::Space);
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  // The up came last, so the key is not held, though both edges are still reported.
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputTest, ReleasesPairEachPressWithItsStart) {
  Input::PushPointerDown(0, {10, 10});
  Input::PushPointerDown(1, {50, 50});
  Frames(1);
  InputState* s = InputState::Find();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->frameReleases().empty());
  EXPECT_TRUE(s->IsPressed(0));

  Input::PushPointerMove(0, {20, 20});
  Input::PushPointerUp(0, {30, 30});
  Input::PushPointerCancel(1);
  Input::PushPointerUp(2, {0, 0});  // never pressed: no release
  Frames(1);
  // Four events give two releases: the move adds none, nor does the up of pointer 2, while the
  // cancel counts as a release with its flag set.
  ASSERT_EQ(s->frameReleases().size(), 2u);
  // Taken from the down event one frame earlier, not from the move to (20, 20).
  EXPECT_EQ(s->frameReleases()[0].pressPosition, Vector2(10, 10));
  EXPECT_EQ(s->frameReleases()[0].position, Vector2(30, 30));
  EXPECT_FALSE(s->frameReleases()[0].cancelled);
  EXPECT_TRUE(s->frameReleases()[1].cancelled);
  EXPECT_EQ(s->framePointerEvents().size(), 4u);
  Frames(1);
  EXPECT_TRUE(s->frameReleases().empty());
  EXPECT_TRUE(s->framePointerEvents().empty());
}

}  // namespace
