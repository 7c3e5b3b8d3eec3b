// The orbit camera: axis limits, where the axes put the camera, damping toward a moving
// target, and the ground it may not sink into.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

using namespace engine;

TEST(CameraAxis, WrapsHeadingsAndClampsTheRest) {
  struct Case {
    float value;
    bool wrap;
    float min, max, expected;
  };
  const Case cases[] = {
      {190, true, -180, 180, -170}, {-190, true, -180, 180, 170}, {725, true, -180, 180, 5},
      {40, true, -180, 180, 40},    {1.4f, false, 0, 1, 1},        {-0.2f, false, 0, 1, 0},
      {0.3f, false, 0, 1, 0.3f},    {5, false, 2, 2, 2},
  };
  for (const Case& c : cases) {
    CameraAxis a{c.value, c.min, c.max, c.wrap};
    a.Limit();
    EXPECT_NEAR(a.value, c.expected, 1e-4f) << c.value << (c.wrap ? " wrapping" : " clamped");
  }
}

class FreeLookTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
  GameObject* target = GameObject::Create("Dino");
  FreeLookCamera* cam = GameObject::Create("Camera")->AddComponent<FreeLookCamera>();
  void SetUp() override {
    cam->follow = target->transform();
    cam->bottomRig = {0, 4};
    cam->middleRig = {2, 8};
    cam->topRig = {6, 2};
    cam->lookHeight = 1;
  }
  Vector3 CamPos() const { return cam->transform()->position(); }
};

TEST_F(FreeLookTest, HorizontalAxisIsTheHeadingAroundTheTarget) {
  cam->yAxis.value = 0.5f;
  struct Case {
    float heading;
    Vector3 expected;
  };
  // Heading 0 sits behind a target facing +Z; a positive heading turns clockwise seen
  // from above, so 90 puts the camera on the target's left (-X).
  const Case cases[] = {{0, {0, 2, -8}}, {90, {-8, 2, 0}}, {180, {0, 2, 8}}, {-90, {8, 2, 0}}};
  for (const Case& c : cases) {
    cam->xAxis.value = c.heading;
    cam->Snap();
    Vector3 p = CamPos();
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.heading;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.heading;
    EXPECT_NEAR(p.z, c.expected.z, 1e-3f) << c.heading;
    // The camera looks at the point above the target, and its yaw is the heading.
    Vector3 f = cam->transform()->forward();
    Vector3 toFocus = (Vector3{0, 1, 0} - p).normalized();
    EXPECT_GT(Vector3::Dot(f, toFocus), 0.999f) << c.heading;
    EXPECT_NEAR(Mathf::DeltaAngle(cam->transform()->eulerAngles().y, c.heading), 0, 0.05f) << c.heading;
  }
}

TEST_F(FreeLookTest, VerticalAxisSlidesBetweenTheThreeOrbitsWithinItsLimits) {
  struct Case {
    float y, height, radius;
  };
  const Case cases[] = {{0, 0, 4}, {0.25f, 1, 6}, {0.5f, 2, 8}, {0.75f, 4, 5}, {1, 6, 2}, {1.7f, 6, 2}, {-3, 0, 4}};
  for (const Case& c : cases) {
    cam->xAxis.value = 0;
    cam->yAxis.value = c.y;
    cam->Snap();
    EXPECT_NEAR(CamPos().y, c.height, 1e-3f) << c.y;
    EXPECT_NEAR(-CamPos().z, c.radius, 1e-3f) << c.y;
    EXPECT_GE(cam->yAxis.value, 0);
    EXPECT_LE(cam->yAxis.value, 1);
  }
  cam->scale = 2;
  cam->yAxis.value = 0.5f;
  cam->Snap();
  EXPECT_NEAR(CamPos().y, 4, 1e-3f);
  EXPECT_NEAR(-CamPos().z, 16, 1e-3f);
}

TEST_F(FreeLookTest, FollowsAMovingTargetWithDampingAndCatchesUp) {
  cam->positionDamping = 0.2f;
  eng->Step();  // Start snaps onto the target
  EXPECT_NEAR(cam->focus().z, 0, 1e-4f);
  target->transform()->SetPosition({0, 0, 10});
  eng->Step();
  float afterOne = cam->focus().z;
  EXPECT_GT(afterOne, 0);
  EXPECT_LT(afterOne, 5) << "one frame must not close most of the gap";
  for (int i = 0; i < 240; ++i) eng->Step();
  EXPECT_NEAR(cam->focus().z, 10, 1e-2f);
  EXPECT_NEAR(CamPos().z, 10 - 8, 2e-2f);
}

TEST_F(FreeLookTest, StaysAboveTheGround) {
  cam->yAxis.value = 0;  // the low orbit at the target's feet
  cam->groundHeight = [](const Vector3& p) { return p.z < 0 ? 3.0f : 0.0f; };  // a bank behind the target
  cam->groundClearance = 0.5f;
  cam->Snap();
  EXPECT_NEAR(CamPos().y, 3.5f, 1e-4f);
  cam->xAxis.value = 180;  // in front, over flat ground
  cam->Snap();
  EXPECT_NEAR(CamPos().y, 0.5f, 1e-4f);
}

}  // namespace
