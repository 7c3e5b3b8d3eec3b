// Ease curves against their formulas and the Catmull-Rom path's geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace {

using namespace engine;

// Easing functions are checked against hand-computed values and their end points, then Catmull-Rom
// paths against the waypoints that define them. Two ways of walking a path are kept apart:
// Evaluate takes the curve parameter, which gives each segment an equal share, while
// PointAtPercent takes a share of the length and so moves at constant speed.
struct EaseCase {
  EaseType type;
  float t, expected;
};

TEST(Ease, TableOfKnownValues) {
  // Out curves mirror the in curves: EaseOutQuad at 0.25 is 1 - 0.75² = 0.4375. EaseInOutQuad
  // joins two halves: 2 * 0.25² = 0.125, and at 0.75 it is 1 - 2 * 0.25² = 0.875.
  const EaseCase cases[] = {
      {EaseType::Linear, 0.25f, 0.25f},        {EaseType::Linear, 0.5f, 0.5f},
      {EaseType::EaseInQuad, 0.25f, 0.0625f},  {EaseType::EaseInQuad, 0.5f, 0.25f},
      {EaseType::EaseInQuad, 0.75f, 0.5625f},  {EaseType::EaseOutQuad, 0.25f, 0.4375f},
      {EaseType::EaseOutQuad, 0.5f, 0.75f},    {EaseType::EaseOutQuad, 0.75f, 0.9375f},
      {EaseType::EaseInOutQuad, 0.25f, 0.125f}, {EaseType::EaseInOutQuad, 0.5f, 0.5f},
      {EaseType::EaseInOutQuad, 0.75f, 0.875f}, {EaseType::EaseInCubic, 0.5f, 0.125f},
      {EaseType::EaseOutSine, 0.5f, 0.70710678f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Ease(c.type, c.t), c.expected, 1e-5f) << "ease " << static_cast<int>(c.type) << " at " << c.t;
  }
}

TEST(Ease, EveryCurveRunsFromZeroToOneAndClampsOutside) {
  // The loop relies on EaseInOutSine being the last enumerator; a curve added after it needs this
  // bound moved.
  for (int i = 0; i <= static_cast<int>(EaseType::EaseInOutSine); ++i) {
    auto type = static_cast<EaseType>(i);
    EXPECT_FLOAT_EQ(Ease(type, 0), 0);
    EXPECT_FLOAT_EQ(Ease(type, 1), 1);
    EXPECT_FLOAT_EQ(Ease(type, -3), 0);
    EXPECT_FLOAT_EQ(Ease(type, 7), 1);
  }
}

TEST(Ease, DefaultIsOutQuad) { EXPECT_EQ(TweenSettings{}.ease, EaseType::EaseOutQuad); }

TEST(CatmullRomPath, PassesThroughEveryWaypointIn3D) {
  std::vector<Vector3> wp{{0, 0, 0}, {10, 3, 0}, {10, -2, 10}, {25, 5, 12}};
  CatmullRomPath path(wp);
  ASSERT_EQ(path.segmentCount(), 3);
  for (int i = 0; i < 4; ++i) {
    Vector3 p = path.Evaluate(i / 3.0f);
    EXPECT_NEAR((p - wp[i]).magnitude(), 0, 1e-4f) << "waypoint " << i;
  }
  // Between waypoints the curve leaves the straight line (it is a curve, in y too).
  Vector3 mid = path.Evaluate(0.5f / 3.0f);
  // 1.5 is the height halfway up the straight line from y = 0 to y = 3.
  EXPECT_GT(std::fabs(mid.y - 1.5f), 0.01f);
}

TEST(CatmullRomPath, PercentIsConstantSpeedAlongUnevenSpacing) {
  // Waypoints on a quarter circle with very uneven spacing: the curve parameter runs
  // fast on the long segment, but equal steps of percent must cover equal lengths.
  std::vector<Vector3> wp;
  for (float deg : {0.0f, 10.0f, 25.0f, 90.0f}) {
    float r = deg * Mathf::Deg2Rad;
    wp.push_back({20 * std::sin(r), 0, 20 * std::cos(r)});
  }
  CatmullRomPath path(wp);
  const float tenth = path.length() / 10;
  for (int k = 0; k < 10; ++k) {
    // A chord stands in for the arc: over 9 degrees it is only about 0.1% shorter, well inside the
    // 3% allowed.
    float chord = (path.PointAtPercent((k + 1) / 10.0f) - path.PointAtPercent(k / 10.0f)).magnitude();
    EXPECT_NEAR(chord, tenth, tenth * 0.03f) << "tenth " << k;
  }
  EXPECT_NEAR((path.PointAtPercent(1) - wp.back()).magnitude(), 0, 1e-4f);
}

TEST(CatmullRomPath, WaypointIndexFollowsParameter) {
  CatmullRomPath path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(path.WaypointAt(0), 0);
  EXPECT_EQ(path.WaypointAt(0.33f), 0);
  // The index changes on the waypoint itself: 0.33 * 3 = 0.99 is still 0, while 1/3 gives 1. The
  // end reports the last waypoint, 3, not the last segment, 2.
  EXPECT_EQ(path.WaypointAt(1.0f / 3.0f), 1);
  EXPECT_EQ(path.WaypointAt(0.99f), 2);
  EXPECT_EQ(path.WaypointAt(1), 3);
}

TEST(CatmullRomPath, DegeneratePaths) {
  CatmullRomPath one({{1, 2, 3}});
  EXPECT_FALSE(one.valid());
  // A single point has no segment, yet evaluating it still returns that point.
  EXPECT_NEAR(one.Evaluate(0.5f).y, 2, 1e-6f);
  CatmullRomPath same({{1, 1, 1}, {1, 1, 1}});
  EXPECT_TRUE(same.valid());
  // The length is zero here, so turning a percent into a position must not divide by it.
  EXPECT_NEAR(same.PointAtPercent(0.7f).x, 1, 1e-6f);
}

}  // namespace
