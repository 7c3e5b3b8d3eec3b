// Touch phases as the game reads them: the mouse is finger 0 on the desktop.
#include "engine/input/Input.h"
#include "tests/core/Fixture.h"

using namespace engine;
using enginetest::EngineTest;

TEST_F(EngineTest, PressMoveReleaseGoesThroughTouchPhasesOneFrameEach) {
  auto& in = Input::State();
  in.PointerDown(0, {100, 100});
  engine->Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  engine->Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  in.PointerMove(0, {130, 90});
  engine->Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 30);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.y, -10);
  in.PointerUp(0, {130, 90});
  engine->Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  engine->Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(EngineTest, TapWithinOneFrameStillShowsBeganThenEnded) {
  auto& in = Input::State();
  in.PointerDown(0, {10, 10});
  in.PointerUp(0, {10, 10});
  engine->Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  engine->Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(EngineTest, KeysAndButtonsReportDownHeldUp) {
  auto& in = Input::State();
  in.KeyDown(KeyCode::Escape);
  engine->Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  engine->Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  in.KeyUp(KeyCode::Escape);
  engine->Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  EXPECT_EQ(KeyCodeFromName("Escape"), KeyCode::Escape);
  EXPECT_EQ(KeyCodeFromName("nonsense"), KeyCode::None);
}
