// Tweens driven by the frame loop: paths with their waypoint callbacks and look-ahead,
// delay, pause/resume/kill by target, time scale, auto-release, fades.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TweenSystem.h"

namespace {

using namespace engine;

// Tweens are started on objects in a headless engine and advanced by running whole frames, so each
// expected value follows from a frame count at 60 frames per second. TweenSystem changes the
// target during those frames, while calls such as Pause, Kill and Restart are made between them or
// from inside a callback. Most tests use linear easing, which makes progress equal to elapsed time
// over duration. Callbacks write into locals of the test, which must outlive the tweens that hold
// them.
constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  // Members initialize in this order: the engine must exist before its system is looked up and
  // before an object is created.
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
  TweenSystem& tweens = eng->System<TweenSystem>();
  GameObject* dino = GameObject::Create("Dino");

  // Replaces the out-quad default, so that half the time means half the way.
  static TweenSettings Linear(float duration) {
    TweenSettings s;
    s.duration = duration;
    s.ease = EaseType::Linear;
    return s;
  }
  float X() const { return dino->transform()->position().x; }
};

// Heading measured from +Z toward +X, so a direction of (10, 0, 10) gives 45.
float Yaw(const Vector3& d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }
// Brings an angle into the range around zero, so a tilt reported as 359.9 compares as -0.1.
float Wrap180(float a) { return Mathf::DeltaAngle(0, a); }

TEST_F(TweenTest, MoveToFollowsTheEaseAndEndsExactly) {
  tweens.MoveTo(dino, {10, 0, 0}, Linear(1));
  eng->RunFrames(30);
  EXPECT_NEAR(X(), 5, 0.01f);
  // Seventy frames in total overshoot the one-second duration, so the exact comparison also shows
  // that the end value is clamped.
  eng->RunFrames(40);
  EXPECT_FLOAT_EQ(X(), 10);
  EXPECT_EQ(tweens.Count(dino), 0) << "auto-released when done";

  // The default ease (out-quad) is ahead of linear at half time.
  dino->transform()->SetPosition({});
  TweenSettings s;
  s.duration = 1;
  tweens.MoveTo(dino, {10, 0, 0}, s);
  eng->RunFrames(30);
  // Out-quad at half time is 1 - 0.5² = 0.75 of the way.
  EXPECT_NEAR(X(), 7.5f, 0.01f);
}

TEST_F(TweenTest, PathPassesWaypointsInOrderWithOneCallbackEachAndEndsFacingAlongIt) {
  const std::vector<Vector3> wp{{0, 0, 0}, {10, 0, 0}, {10, 2, 10}, {20, 5, 10}, {30, 0, 20}};
  std::vector<int> seen;
  std::vector<float> missAtCallback;
  int completions = 0;
  bool completedAfterLast = false;
  TweenSettings s = Linear(3);
  s.orientToPath = true;
  s.lookAhead = 0.1f;
  s.lockRotation = kLockX | kLockZ;
  // Records how far the object is from the waypoint at the moment of the call, which shows whether
  // the position was updated before the callback ran.
  s.onWaypointChange = [&](int i) {
    seen.push_back(i);
    missAtCallback.push_back((dino->transform()->position() - wp[i]).magnitude());
  };
  s.onComplete = [&] {
    ++completions;
    completedAfterLast = !seen.empty() && seen.back() == 4;
  };
  tweens.MovePath(dino, wp, s);

  CatmullRomPath path(wp);
  // Distance covered in one frame at constant speed. A waypoint is noticed in the frame that
  // passes it, so the object may be up to this far beyond it.
  const float step = path.length() / 3.0f * kFrame;
  float worstTilt = 0;
  // The path takes 180 frames; the rest leave room for completion.
  eng->RunFrames(200);
  // Sampled tilt along the way is checked below by re-running; here the order.
  ASSERT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
  for (size_t i = 0; i < missAtCallback.size(); ++i)
    EXPECT_LE(missAtCallback[i], step * 1.01f) << "callback " << i << " fired away from its waypoint";
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(completedAfterLast);

  Vector3 end = dino->transform()->position();
  EXPECT_NEAR((end - wp.back()).magnitude(), 0, 1e-4f);
  Vector3 e = dino->transform()->eulerAngles();
  EXPECT_NEAR(Wrap180(e.x), 0, 1e-3f) << "X locked: no pitch although the path descends";
  EXPECT_NEAR(Wrap180(e.z), 0, 1e-3f);
  // The curve's end tangent with mirrored end points is the last chord.
  EXPECT_NEAR(Wrap180(e.y), Yaw(wp[4] - wp[3]), 2.0f);

  // Along the way it stays upright and turns toward the point ahead.
  dino->transform()->SetPositionAndRotation({}, Quaternion::identity());
  // Cleared so that the second run does not add to the lists and counts checked above.
  s.onWaypointChange = {};
  s.onComplete = {};
  tweens.MovePath(dino, wp, s);
  // Two frames let the path take hold of the rotation before tilt is measured. With the 170 that
  // follow, the run stays within the 180 frames of the path.
  eng->RunFrames(2);
  for (int f = 0; f < 170; ++f) {
    eng->Step();
    Vector3 r = dino->transform()->eulerAngles();
    worstTilt = std::max({worstTilt, std::fabs(Wrap180(r.x)), std::fabs(Wrap180(r.z))});
  }
  EXPECT_LT(worstTilt, 1e-3f);
}

TEST_F(TweenTest, LockedAxesKeepTheAnglesTheObjectStartedWith) {
  dino->transform()->SetRotation(Quaternion::Euler(10, 0, -20));
  TweenSettings s = Linear(1);
  s.orientToPath = true;
  s.lockRotation = kLockX | kLockZ;
  tweens.MovePath(dino, {{0, 0, 0}, {10, 3, 10}, {20, 0, 20}}, s);
  eng->RunFrames(20);
  // The path runs along x = z, so only the heading becomes 45; the locked pitch of 10 and roll of
  // -20 stay as they were, not reset to zero.
  Quaternion expected = Quaternion::Euler(10, 45, -20);
  // Comparing whole rotations avoids depending on which set of Euler angles is reported.
  EXPECT_LT(Quaternion::Angle(dino->transform()->rotation(), expected), 1.0f);
}

TEST_F(TweenTest, PathWithoutLocksPitchesWithTheSlopeAndPlacesOnFirstWaypoint) {
  dino->transform()->SetPosition({100, 100, 100});
  TweenSettings s = Linear(1);
  s.orientToPath = true;
  tweens.MovePath(dino, {{0, 0, 0}, {0, 10, 10}}, s);
  // Two frames cover about 14.14 * 2 / 60 = 0.47 units, so a distance below 1 from the origin
  // means the old position was dropped.
  eng->RunFrames(2);
  EXPECT_LT(dino->transform()->position().magnitude(), 1.0f);
  // Climbing at 45 degrees: pitch up is a negative X angle in a left-handed Y-up world.
  EXPECT_NEAR(Wrap180(dino->transform()->eulerAngles().x), -45, 1.0f);
}

TEST_F(TweenTest, DelayHoldsAndStartValuesAreTakenAfterIt) {
  TweenSettings s = Linear(1);
  s.delay = 0.5f;
  tweens.MoveTo(dino, {10, 0, 0}, s);
  eng->RunFrames(20);
  EXPECT_FLOAT_EQ(X(), 0);
  dino->transform()->SetPosition({4, 0, 0});  // moved by someone else during the delay
  // Ten frames finish the 30-frame delay and thirty make half the duration. Had the start been
  // read when the tween was made, the result would be 5 instead of 7.
  eng->RunFrames(10 + 30);
  EXPECT_NEAR(X(), 7, 0.05f) << "halfway from 4 to 10";
}

TEST_F(TweenTest, KillStopsAtOnceAndPauseHolds) {
  int completed = 0;
  TweenSettings s = Linear(1);
  s.onComplete = [&] { ++completed; };
  tweens.MoveTo(dino, {10, 0, 0}, s);
  // A second tween on the same object, so pausing and killing by target must reach both.
  tweens.ScaleTo(dino, {2, 2, 2}, s);
  eng->RunFrames(15);
  tweens.Pause(dino);
  float held = X();
  Vector3 heldScale = dino->transform()->localScale();
  eng->RunFrames(60);
  EXPECT_FLOAT_EQ(X(), held);
  EXPECT_FLOAT_EQ(dino->transform()->localScale().x, heldScale.x);
  tweens.Resume(dino);
  // Fifteen frames before the pause and fifteen after make half a second; the sixty in between add
  // nothing.
  eng->RunFrames(15);
  EXPECT_NEAR(X(), 5, 0.01f) << "paused time does not count";

  tweens.Kill(dino);
  float killedAt = X();
  // Checked before another frame runs: killing takes effect at once.
  EXPECT_EQ(tweens.Count(dino), 0);
  eng->RunFrames(60);
  EXPECT_FLOAT_EQ(X(), killedAt);
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, KillFromAWaypointCallbackEndsThePathThere) {
  std::vector<int> seen;
  TweenSettings s = Linear(1);
  s.onWaypointChange = [&](int i) {
    seen.push_back(i);
    // The kill arrives while the system is still advancing this very path, so the update must cope
    // with its tween ending under it and make no further calls for it.
    if (i == 1) tweens.Kill(dino);
  };
  bool completed = false;
  s.onComplete = [&] { completed = true; };
  tweens.MovePath(dino, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, s);
  eng->RunFrames(120);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  EXPECT_FALSE(completed);
  // One frame moves 3/60 = 0.05, so the object rests within a step or so of waypoint 1.
  EXPECT_NEAR(X(), 1, 0.1f);
}

TEST_F(TweenTest, IgnoringTheTimeScaleAdvancesWhilePaused) {
  GameObject* panel = GameObject::Create("Panel");
  Time::SetTimeScale(0);
  TweenSettings unscaled = Linear(0.5f);
  unscaled.ignoreTimeScale = true;
  bool done = false;
  unscaled.onComplete = [&] { done = true; };
  tweens.MoveTo(panel, {0, 10, 0}, unscaled);
  tweens.MoveTo(dino, {10, 0, 0}, Linear(0.5f));
  // Forty frames are about 0.67 s of unscaled time, enough for the half-second tween, while scaled
  // time stands still.
  eng->RunFrames(40);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(panel->transform()->position().y, 10);
  EXPECT_FLOAT_EQ(X(), 0) << "a scaled tween waits while time is stopped";
}

TEST_F(TweenTest, KeptTweenCanRestartAndReleasedOneIsGone) {
  TweenSettings kept = Linear(0.5f);
  // Without auto-release the finished tween keeps its handle: still active, no longer playing, and
  // ready for Restart until it is killed.
  kept.autoRelease = false;
  TweenHandle h = tweens.MoveTo(dino, {10, 0, 0}, kept);
  eng->RunFrames(40);
  EXPECT_TRUE(tweens.IsActive(h));
  EXPECT_FALSE(tweens.IsPlaying(h));
  tweens.Restart(h);
  // No frame has run since Restart, so the start value is written by the call itself.
  EXPECT_FLOAT_EQ(X(), 0) << "restart goes back to the start values";
  eng->RunFrames(15);
  EXPECT_NEAR(X(), 5, 0.01f);
  tweens.Kill(h);
  EXPECT_FALSE(tweens.IsActive(h));

  TweenHandle released = tweens.MoveTo(dino, {0, 0, 0}, Linear(0.1f));
  eng->RunFrames(10);
  EXPECT_FALSE(tweens.IsActive(released));
  tweens.Pause(released);  // harmless on a finished tween
}

TEST_F(TweenTest, RotationsAndLocalMoves) {
  GameObject* child = GameObject::Create("Head", dino->transform());
  dino->transform()->SetPosition({100, 0, 0});
  TweenSettings local = Linear(1);
  local.isLocal = true;
  tweens.MoveTo(child, {0, 2, 0}, local);
  // 450 degrees is a full turn plus 90. Halfway must be 225; a shortest-way rotation would be at
  // 45 there, though both end at 90.
  tweens.RotateBy(dino, {0, 450, 0}, Linear(1));
  eng->RunFrames(30);
  EXPECT_NEAR(child->transform()->localPosition().y, 1, 0.01f);
  EXPECT_NEAR(Wrap180(dino->transform()->eulerAngles().y), Wrap180(225), 0.5f);
  eng->RunFrames(40);
  // The child's local x stays 0, so it keeps its parent's world x of 100 while the parent turns
  // about the vertical axis.
  EXPECT_NEAR(child->transform()->position().x, 100, 1e-4f);
  EXPECT_NEAR(Wrap180(dino->transform()->eulerAngles().y), 90, 0.01f);

  // RotateTo takes the short way round: from 90 to -60 passes 15 at half time.
  tweens.RotateTo(dino, Vector3{0, -60, 0}, Linear(1));
  eng->RunFrames(30);
  // The short way is 150 degrees, so half of it leads from 90 to 15; the long way would pass 195.
  EXPECT_NEAR(Wrap180(dino->transform()->eulerAngles().y), 15, 0.5f);
}

TEST_F(TweenTest, ColourAndAlphaFades) {
  Color tint{1, 0, 0, 1};
  // The tween reads and writes the colour through these two functions, so anything with a getter
  // and a setter can be faded.
  ColorAccess access{[&] { return tint; }, [&](const Color& c) { tint = c; }};
  tweens.ColorTo(dino, access, Color{0, 0, 1, 0.5f}, Linear(1));
  eng->RunFrames(30);
  EXPECT_NEAR(tint.r, 0.5f, 0.01f);
  EXPECT_NEAR(tint.b, 0.5f, 0.01f);
  EXPECT_NEAR(tint.a, 0.75f, 0.01f);
  eng->RunFrames(40);
  EXPECT_FLOAT_EQ(tint.b, 1);

  // Registered accessors reach the children; an alpha fade keeps the colour.
  GameObject* child = GameObject::Create("Label", dino->transform());
  // Both objects are entered beforehand, because operator[] would otherwise add a default colour
  // on the first read.
  std::map<GameObject*, Color> colours{{dino, Color{1, 1, 0, 1}}, {child, Color{0, 1, 0, 1}}};
  tweens.AddColorAccessor([&](GameObject& go, std::vector<ColorAccess>& out) {
    GameObject* key = &go;
    // The closures are kept for the length of the fade, so they hold a copy of the object pointer
    // and a reference to the map, which must outlive them.
    out.push_back({[&colours, key] { return colours[key]; }, [&colours, key](const Color& c) { colours[key] = c; }});
  });
  tweens.FadeTo(dino, 0.0f, Linear(0.5f));
  eng->RunFrames(40);
  EXPECT_FLOAT_EQ(colours[dino].a, 0);
  EXPECT_FLOAT_EQ(colours[child].a, 0);
  EXPECT_FLOAT_EQ(colours[child].g, 1);
  EXPECT_FLOAT_EQ(colours[dino].r, 1);
}

TEST_F(TweenTest, FadingARendererLeavesOthersOnTheSameMaterialAlone) {
  auto shared = Material::Create("Shared", Color{1, 1, 1, 1});
  GameObject* a = GameObject::Create("A");
  a->AddComponent<MeshFilter>(Mesh::CreateBox());
  a->AddComponent<MeshRenderer>(shared);
  GameObject* b = GameObject::Create("B");
  b->AddComponent<MeshFilter>(Mesh::CreateBox());
  b->AddComponent<MeshRenderer>(shared);
  tweens.FadeTo(a, 0.0f, Linear(0.5f));
  eng->RunFrames(40);
  EXPECT_FLOAT_EQ(a->GetComponent<MeshRenderer>()->material()->color().a, 0);
  // Reads the material both renderers were given. Had the fade written to it, this alpha would be
  // 0 as well.
  EXPECT_FLOAT_EQ(b->GetComponent<MeshRenderer>()->sharedMaterial()->color().a, 1);
}

TEST_F(TweenTest, DestroyedTargetAndBadInputAreHarmless) {
  tweens.MoveTo(dino, {10, 0, 0}, Linear(1));
  eng->RunFrames(5);
  // The tween still has 55 of its 60 frames to go, so the system has to drop it because its target
  // is gone.
  Destroy(dino);
  eng->RunFrames(5);
  EXPECT_EQ(tweens.activeCount(), 0);

  GameObject* other = GameObject::Create("Other");
  // One waypoint makes no segment to move along; the refusal comes back as a handle that tests
  // false.
  EXPECT_FALSE(tweens.MovePath(other, {{1, 1, 1}}, {}));
  EXPECT_TRUE(eng->log().Contains("two waypoints", LogLevel::Error));
  EXPECT_FALSE(tweens.MoveTo(nullptr, {}, {}));
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEnd) {
  bool done = false;
  // Progress is elapsed time over duration, so zero needs its own path straight to the end value,
  // with completion still reported.
  TweenSettings s = Linear(0);
  s.onComplete = [&] { done = true; };
  tweens.MoveTo(dino, {3, 0, 0}, s);
  eng->RunFrames(2);
  EXPECT_FLOAT_EQ(X(), 3);
  EXPECT_TRUE(done);
}

}  // namespace
