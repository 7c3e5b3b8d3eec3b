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

// The first finger down is the pointer, as a phone's engine reports it: code that reads
// only the mouse (the falling game's taps) works on a touch screen.
TEST_F(EngineTest, TheFirstFingerIsThePointerAndLaterFingersAreNot) {
  auto& in = Input::State();
  in.PointerDown(3, {200, 150});
  engine->Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition().x, 200);
  EXPECT_EQ(Input::mousePosition().y, 150);

  in.PointerDown(4, {600, 400});  // a second finger moves nothing of the pointer
  in.PointerMove(3, {220, 160});
  engine->Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition().x, 220);
  EXPECT_EQ(Input::mousePosition().y, 160);

  in.PointerUp(4, {600, 400});
  engine->Step();
  EXPECT_TRUE(Input::GetMouseButton(0)) << "only the pointer's own finger lets go of it";
  EXPECT_FALSE(Input::GetMouseButtonUp(0));

  in.PointerUp(3, {230, 170});
  engine->Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition().x, 230);

  // A cancelled pointer finger lets go too, and the next finger takes over.
  in.PointerDown(5, {10, 10});
  engine->Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  in.PointerCancel(5);
  engine->Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  in.PointerDown(6, {40, 40});
  engine->Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition().x, 40);
}

TEST_F(EngineTest, TheMouseIsTouchZeroAndIsNotCountedTwice) {
  auto& in = Input::State();
  in.MouseButton(0, true, {50, 60});
  engine->Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // A finger while the mouse is held is a touch only: the pointer stays the mouse's.
  in.PointerDown(1, {300, 300});
  engine->Step();
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::mousePosition().x, 50);
  in.MouseButton(0, false, {50, 60});
  engine->Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  in.PointerUp(1, {300, 300});
  engine->Step();
  EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "the finger never held the pointer";
}
