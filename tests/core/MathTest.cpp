#include <gtest/gtest.h>

#include <random>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, PositiveYawTurnsClockwiseSeenFromAbove) {
  // Left-handed, Y up: forward (+Z) yawed by +90 degrees points right (+X).
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  // Pitch +90 tips forward down; roll +90 turns right into up.
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
}

TEST(Math, EulerAppliesZThenXThenY) {
  Quaternion q = Quaternion::Euler(30, 45, 60);
  Quaternion composed = Quaternion::AngleAxis(45, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(60, Vector3::forward());
  EXPECT_TRUE(q == composed);
  ExpectNear(q.eulerAngles(), Vector3(30, 45, 60), 1e-3f);
  // Negative angles come back wrapped into [0, 360).
  ExpectNear(Quaternion::Euler(-10, -20, 0).eulerAngles(), Vector3(350, 340, 0), 1e-3f);
}

TEST(Math, LookRotationFacesTheDirection) {
  Vector3 dir = Vector3(1, 0, 1).normalized();
  Quaternion q = Quaternion::LookRotation(dir);
  ExpectNear(q * Vector3::forward(), dir);
  EXPECT_NEAR(q.eulerAngles().y, 45.0f, 1e-3f);
  ExpectNear(q * Vector3::up(), Vector3::up());
}

TEST(Math, AnglesBetweenDirectionsAndRotations) {
  EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 120, 0)), 120.0f, 1e-3f);
  ExpectNear(Quaternion::FromToRotation(Vector3::up(), Vector3::forward()) * Vector3::up(), Vector3::forward());
}

TEST(Math, InterpolationAndStepping) {
  struct Case {
    float current, target, delta, expected;
  };
  for (Case c : {Case{0, 10, 3, 3}, Case{0, 2, 3, 2}, Case{5, -5, 4, 1}})
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.delta), c.expected);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
  EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1);
  EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);  // clamped
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  // Lerp of rotations is normalised and halfway is the half angle.
  Quaternion half = Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.eulerAngles().y, 45.0f, 1e-2f);
  Quaternion slerp = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.25f);
  EXPECT_NEAR(slerp.eulerAngles().y, 22.5f, 1e-2f);
  Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 30);
  EXPECT_NEAR(step.eulerAngles().y, 30.0f, 1e-2f);
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 4), {4, 0, 0});
}

TEST(Math, MatricesInvertAndProject) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
  Vector3 p(0.5f, -1, 4);
  ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
  // The near plane maps to clip depth -1 and the far plane to +1, looking down +Z.
  Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
  EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.3f}).z, -1.0f, 1e-4f);
  EXPECT_NEAR(proj.MultiplyPoint({0, 0, 1000}).z, 1.0f, 1e-3f);
  EXPECT_GT(proj.MultiplyPoint({1, 0, 5}).x, 0);  // +X stays on the right
}

// Generated sounds, grass and scattered props are made from seeds; the fast unit draw
// must give the standard float distribution's numbers, or they would all change.
TEST(UnitFloat, DrawsWhatTheStandardFloatDistributionDraws) {
  for (uint32_t seed : {0u, 1u, 7u, 12345u, 0xdeadbeefu}) {
    std::mt19937 a(seed), b(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), wide(-1.0f, 1.0f);
    for (int i = 0; i < 100000; ++i) {
      if (i % 2) {
        ASSERT_EQ(engine::UnitFloat(a), unit(b)) << seed << " #" << i;
      } else {
        ASSERT_EQ(engine::UnitFloat(a) * 2.0f - 1.0f, wide(b)) << seed << " #" << i;
      }
    }
  }
}
