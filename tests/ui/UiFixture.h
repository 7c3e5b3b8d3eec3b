#pragma once
// An engine on the headless backend with one canvas of reference size 800 x 480
// matched by height, on an 800 x 480 screen (one canvas unit = one pixel), and helpers
// that press and release fingers over whole frames.
#include <gtest/gtest.h>

#include <memory>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

namespace engine::test {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessSettings hs;
    hs.screenWidth = 800;
    hs.screenHeight = 480;
    eng = MakeHeadlessEngine(hs);
    canvas = ui::MakeCanvas("Canvas");
    root = canvas->transform();
  }
  void TearDown() override { eng.reset(); }

  InputState& input() { return eng->System<InputState>(); }
  UiSystem& uiSys() { return eng->System<UiSystem>(); }
  void Frame(int n = 1) { eng->RunFrames(n); }
  void Down(Vector2 p, int finger = 0) {
    input().PointerDown(finger, p);
    Frame();
  }
  void Move(Vector2 p, int finger = 0) {
    input().PointerMove(finger, p);
    Frame();
  }
  void Up(Vector2 p, int finger = 0) {
    input().PointerUp(finger, p);
    Frame();
  }
  void Tap(Vector2 p, int finger = 0) {
    Down(p, finger);
    Up(p, finger);
  }
  // Drags in small steps, as a finger reports moves frame by frame.
  void Drag(Vector2 from, Vector2 to, int steps = 10, int finger = 0) {
    Down(from, finger);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps), finger);
    Up(to, finger);
  }
  void Resize(int w, int h) {
    eng->screen().width = w;
    eng->screen().height = h;
    eng->screen().safeArea = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    uiSys().Layout();
  }

  std::unique_ptr<Engine> eng;
  Canvas* canvas = nullptr;
  Transform* root = nullptr;
};

inline void ExpectRectNear(const Rect& actual, const Rect& expected, float tol = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.width, expected.width, tol);
  EXPECT_NEAR(actual.height, expected.height, tol);
}

}  // namespace engine::test
