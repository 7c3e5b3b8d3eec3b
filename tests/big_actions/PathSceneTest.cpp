// The big-action performances on a bare dinosaur (a controller, its sound source and its
// idle spot, no animation): which codes start and stop them, the route followed waypoint
// by waypoint with its cues and pauses, the sounds, the final facing and the single
// hand-back to the dinosaur.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenSystem.h"
#include "talking/MoveAnky3.h"
#include "talking/MoveCarFive.h"
#include "talking/MoveCarPrologue.h"
#include "talking/MoveParaTwo.h"
#include "talking/MoveRaptor2Four.h"
#include "talking/PlayerAniController.h"

using namespace engine;

namespace {

// Seconds() turns time into frames with this, so it has to equal the step of the engine made with
// default settings.
constexpr float kFrame = 1.0f / 60.0f;
const Quaternion kIdleFacing = Quaternion::Euler(0, 150, 0);

// Three seconds of mono sound. Each call makes a new clip, so tests can tell sounds apart by
// pointer.
std::shared_ptr<AudioClip> Clip(const char* name) { return AudioClip::Create(name, 22050 * 3, 1, 22050); }

// A route of `count` waypoints, 3 units apart, bending gently to the right and starting
// on the idle spot.
std::vector<Vector3> Route(int count) {
  std::vector<Vector3> nodes;
  Vector3 p{0, 0, 0};
  float heading = 0;
  for (int i = 0; i < count; ++i) {
    nodes.push_back(p);
    // The heading turns before each step, so the first stretch already runs at 12 degrees and the
    // ninth at 108. Ten waypoints make nine stretches, 27 units in all.
    heading += 12;
    p += Quaternion::Euler(0, heading, 0) * Vector3{0, 0, 3};
  }
  return nodes;
}

// Index of the first waypoint closer than `within`, or -1 between waypoints. Neighbours are 3
// units apart and the tests use at most 0.5, so two neighbours can never both match.
int Nearest(const std::vector<Vector3>& nodes, const Vector3& p, float within) {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (Vector3::Distance(nodes[i], p) < within) return static_cast<int>(i);
  return -1;
}

// The engine, a dinosaur on its idle spot and a record of every code it raises. The body and the
// spot are both at the origin, which is why the tests measure distances from a zero vector.
struct Dinosaur {
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
  GameObject* body = nullptr;
  GameObject* idle = nullptr;
  PlayerAniController* player = nullptr;
  std::vector<int> codes;

  // `scenes` builds the performances inside the dinosaur's construction scope, as the
  // scene builder does, so entrances hear the entry.
  template <class F>
  explicit Dinosaur(F scenes) {
    eng->BeginConstruction();
    idle = GameObject::Create("PlayerPos");
    idle->transform()->SetRotation(kIdleFacing);
    body = GameObject::Create("Dino");
    body->transform()->SetRotation(kIdleFacing);
    player = body->AddComponent<PlayerAniController>();
    player->AudioSet = GameObject::Create("AudioSet", body->transform())->AddComponent<AudioSource>();
    player->PlayerPos = idle;
    // Called once the controller has its sound source and idle spot, so a scene can take them from
    // the dinosaur passed in.
    scenes(*this);
    eng->EndConstruction();
    // Listens before the first step, because the controller raises the entry code when it starts
    // and the walk-in test expects to find it recorded.
    player->MoveComplete.Add([this](Object*, int e) { codes.push_back(e); });
    eng->Step();
  }
  Dinosaur() : Dinosaur([](Dinosaur&) {}) {}

  template <class T>
  T* AddScene(std::vector<Vector3> nodes, int code) {
    // Builds a performance with its route as a child object and the fields the path scenes share.
    // The caller opens and closes the construction scope around it, so the fields can still be
    // changed before the scene starts.
    GameObject* go = GameObject::Create("Scene");
    auto* path = GameObject::Create("Path_1", go->transform())->AddComponent<TweenPath>(std::move(nodes));
    auto* s = go->AddComponent<T>();
    s->playerControl = player;
    s->PlayerTrans = body;
    s->StartPos = idle;
    s->CurrentAniType = code;
    s->Path_1 = path;
    // Six seconds for the route; tests with longer routes set their own time.
    s->MoveTime1 = 6;
    s->Audio_1 = Clip("Audio_1");
    s->Audio_2 = Clip("Audio_2");
    s->Audio_3 = Clip("Audio_3");
    return s;
  }

  Vector3 Pos() const { return body->transform()->position(); }
  // Null when nothing is sounding, even though the source still holds its last clip.
  const AudioClip* Playing() const { return player->AudioSet->isPlaying() ? player->AudioSet->clip.get() : nullptr; }
  // Rounded, not cut off: a quotient that comes out just below 84 for 1.4 seconds must still give
  // 84 frames.
  void Seconds(float s) { eng->RunFrames(static_cast<int>(std::lround(s / kFrame))); }
  // Zero means that no tween is left that could move or turn the body.
  int Tweens() const { return TweenSystem::Current().Count(body); }
};

// ---------------------------------------------------------------------------------------
// The full pattern, on MoveAnky3.

class PathScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dinosaur has already started and raised its entry before the scene exists, so the scene
    // under test hears only the codes raised by the tests.
    dino = std::make_unique<Dinosaur>();
    // A new scene object starts on the next frame, as it would in a scene.
    dino->eng->BeginConstruction();
    scene = dino->AddScene<MoveAnky3>(Route(10), 4);
    dino->eng->EndConstruction();
    dino->eng->Step();
  }
  std::unique_ptr<Dinosaur> dino;
  MoveAnky3* scene = nullptr;
};

TEST_F(PathScene, AnswersOnlyItsOwnActionNumber) {
  // Raised directly on the event, so codes can be tried without going through a button. Two
  // seconds is longer than the 1.5 second start delay, so a route started by mistake would have
  // moved the dinosaur by then.
  for (int code : {-1, 1, 2, 3, 5, 6, 7, 8, 9, 11, 12}) {
    dino->player->MoveComplete.Invoke(dino->player, code);
    dino->Seconds(2);
    EXPECT_FALSE(scene->IsMove) << code;
    EXPECT_EQ(dino->Tweens(), 0) << code;
    EXPECT_LT(Vector3::Distance(dino->Pos(), Vector3{}), 1e-4f) << code;
  }
  dino->player->ClickAniButton(4);
  EXPECT_TRUE(scene->IsMove);
  EXPECT_EQ(dino->Playing(), scene->Audio_1.get());
  // The tween exists from the press on, although it still waits out its delay.
  EXPECT_EQ(dino->Tweens(), 1);
}

TEST_F(PathScene, FollowsTheWaypointsInOrderUprightGrowlsAtSevenAndEndsFacingTheStartSpot) {
  const std::vector<Vector3> nodes = scene->Path_1->nodes;
  dino->player->ClickAniButton(4);
  // The route waits 1.5 s before it sets off.
  dino->Seconds(1.4f);
  EXPECT_LT(Vector3::Distance(dino->Pos(), nodes[0]), 1e-3f);
  std::vector<int> reached;
  int growlAt = -1;
  const AudioClip* before = dino->Playing();
  // About 27 units in 6 seconds is some 0.075 units a frame, so the dinosaur spends several frames
  // within 0.25 of each waypoint and none can slip between two steps.
  for (int i = 0; i < 60 * 9 && scene->IsMove; ++i) {
    dino->eng->Step();
    int n = Nearest(nodes, dino->Pos(), 0.25f);
    if (n >= 0 && (reached.empty() || reached.back() != n)) reached.push_back(n);
    // Catches the first frame on which the second sound plays after something else did, and notes
    // the waypoint it happened at.
    if (growlAt < 0 && dino->Playing() == scene->Audio_2.get() && before != scene->Audio_2.get())
      growlAt = Nearest(nodes, dino->Pos(), 0.5f);
    before = dino->Playing();
    // Read through DeltaAngle, since a tiny negative tilt shows up as nearly 360 degrees.
    Vector3 e = dino->body->transform()->eulerAngles();
    ASSERT_NEAR(std::fabs(Mathf::DeltaAngle(0, e.x)), 0, 0.01f) << "pitched at frame " << i;
    ASSERT_NEAR(std::fabs(Mathf::DeltaAngle(0, e.z)), 0, 0.01f) << "rolled at frame " << i;
  }
  // Equality with 0 to 9 rules out skipped waypoints, a wrong order and any return to an earlier
  // one.
  std::vector<int> all;
  for (int i = 0; i < 10; ++i) all.push_back(i);
  EXPECT_EQ(reached, all);
  EXPECT_EQ(growlAt, 7);
  EXPECT_FALSE(scene->IsMove);
  EXPECT_LT(Vector3::Distance(dino->Pos(), nodes.back()), 1e-3f);
  EXPECT_LT(Quaternion::Angle(dino->body->transform()->rotation(), kIdleFacing), 0.5f);
  EXPECT_EQ(scene->handBacks(), 1);
  // Three idle seconds more, to show that the hand-back is not repeated.
  dino->Seconds(3);
  EXPECT_EQ(scene->handBacks(), 1);
}

TEST_F(PathScene, TheRouteTakesItsTimeAndTheTurnASecond) {
  dino->player->ClickAniButton(4);
  // 1.5 s delay + 6 s route: at 7.3 s still moving, at 7.6 s on the last waypoint and
  // turning, handed back once the turn is done.
  dino->Seconds(7.3f);
  EXPECT_GT(Vector3::Distance(dino->Pos(), scene->Path_1->nodes.back()), 0.05f);
  dino->Seconds(0.3f);
  EXPECT_LT(Vector3::Distance(dino->Pos(), scene->Path_1->nodes.back()), 1e-3f);
  EXPECT_TRUE(scene->IsMove);
  EXPECT_EQ(scene->handBacks(), 0);
  // Now at 8.7 seconds: 1.5 of delay, 6 of route and 1 of turning end at 8.5.
  dino->Seconds(1.1f);
  EXPECT_EQ(scene->handBacks(), 1);
  EXPECT_FALSE(scene->IsMove);
}

TEST_F(PathScene, PressingTheSameActionAgainDoesNotRestartTheRoute) {
  dino->player->ClickAniButton(4);
  // 2.5 seconds into the route, far enough from the start that a restart would show as a jump
  // back.
  dino->Seconds(4);
  const Vector3 here = dino->Pos();
  dino->player->ClickAniButton(4);
  dino->eng->Step();
  EXPECT_TRUE(scene->IsMove);
  EXPECT_GT(Vector3::Distance(dino->Pos(), Vector3{}), 1.0f);
  EXPECT_LT(Vector3::Distance(dino->Pos(), here), 0.5f);
  // Ten seconds after the first press, past the 8.5 the performance takes. Had the second press
  // restarted it, it would have run until 12.5 and not have handed back yet.
  dino->Seconds(6);
  EXPECT_EQ(scene->handBacks(), 1);
}

// One code raised in the middle of the route, and what should become of the route.
struct Interruption {
  int code;
  // Through the controller's button, or straight on the event. The entry code ignores this and
  // goes through EnterScreen.
  bool viaButton;
  bool routeKilled;  // stopped where it is, back on the idle spot
};

class PathSceneInterrupted : public PathScene, public ::testing::WithParamInterface<Interruption> {};

TEST_P(PathSceneInterrupted, StopsAsTheCodeSays) {
  const Interruption c = GetParam();
  dino->player->ClickAniButton(4);
  dino->Seconds(4);
  ASSERT_GT(Vector3::Distance(dino->Pos(), Vector3{}), 1.0f);
  if (c.code == -1) dino->player->EnterScreen();  // raises -1 and puts the dinosaur back
  else if (c.viaButton) dino->player->ClickAniButton(c.code);
  else dino->player->MoveComplete.Invoke(dino->player, c.code);
  // The flag drops at once for every code, even for those that let the body finish its route.
  EXPECT_FALSE(scene->IsMove);
  // Codes 1 to 3 and the entry end the route. Code 5 does not, although it is a button too, and
  // neither do the touch codes 6 and 11.
  if (c.routeKilled) {
    dino->Seconds(0.2f);
    EXPECT_EQ(dino->Tweens(), 0);
    EXPECT_LT(Vector3::Distance(dino->Pos(), Vector3{}), 1e-3f);
    // Longer than the 3.5 seconds the route had left, so a surviving tween would have shown
    // itself.
    dino->Seconds(8);
    EXPECT_LT(Vector3::Distance(dino->Pos(), Vector3{}), 1e-3f) << "the stopped route moved the dinosaur on";
    EXPECT_EQ(scene->handBacks(), 0);
  } else {
    // A touch reaction: the dinosaur finishes the route.
    dino->Seconds(6);
    // The flag is already down here, yet the tween carries on: 4 + 6 seconds is past the 7.5 at
    // which the route ends.
    EXPECT_LT(Vector3::Distance(dino->Pos(), scene->Path_1->nodes.back()), 1e-3f);
  }
  // The performance starts again on its own code afterwards.
  dino->Seconds(3);
  dino->player->ClickAniButton(4);
  EXPECT_TRUE(scene->IsMove);
}

INSTANTIATE_TEST_SUITE_P(Codes, PathSceneInterrupted,
                         ::testing::Values(Interruption{1, true, true}, Interruption{2, true, true},
                                           Interruption{3, true, true}, Interruption{-1, false, true},
                                           Interruption{6, false, false}, Interruption{11, false, false},
                                           Interruption{5, true, false}),
                         [](const auto& info) {
                           // Test names may not hold a minus sign, so -1 becomes "entry1" while 5
                           // becomes "code5".
                           return std::string(info.param.code < 0 ? "entry" : "code") +
                                  std::to_string(std::abs(info.param.code));
                         });

TEST(PathSceneStopRange, ActionFourTakesOverFromARouteThatStopsOnOneToFour) {
  Dinosaur dino;
  dino.eng->BeginConstruction();
  // A route on action 5, which action 4 has to stop. On the route of the tests above, started by
  // 4, code 5 stops nothing, so the range of stopping codes differs between the two.
  auto* five = dino.AddScene<MoveCarFive>(Route(14), 5);
  five->DelayTime = 0.5f;
  dino.eng->EndConstruction();
  dino.eng->Step();
  dino.player->ClickAniButton(5);
  // Its first sound comes a second after the button.
  dino.Seconds(0.9f);
  EXPECT_NE(dino.Playing(), five->Audio_1.get());
  // The checks at 0.9 and 1.1 seconds bracket the moment the sound is due.
  dino.Seconds(0.2f);
  EXPECT_EQ(dino.Playing(), five->Audio_1.get());
  dino.Seconds(3);
  ASSERT_GT(Vector3::Distance(dino.Pos(), Vector3{}), 1.0f);
  dino.player->ClickAniButton(4);
  dino.Seconds(0.2f);
  EXPECT_FALSE(five->IsMove);
  EXPECT_EQ(dino.Tweens(), 0);
  EXPECT_LT(Vector3::Distance(dino.Pos(), Vector3{}), 1e-3f);
}

TEST(PathSceneEntry, ARouteStoppedByTheEntryLeavesAnEntranceWalkInRunning) {
  // The entry raises -1 to everyone: a path scene that was running stops its own route
  // only, not the walk-in an entrance started in the same raise.
  MoveCarPrologue* enter = nullptr;
  MoveAnky3* path = nullptr;
  Dinosaur dino([&](Dinosaur& d) {
    // Built inside the dinosaur's own construction, so the entrance also hears the entry raised at
    // the start and walks in once before the test proper.
    GameObject* go = GameObject::Create("EnterPath");
    enter = go->AddComponent<MoveCarPrologue>();
    enter->playerControl = d.player;
    enter->PlayerTrans = d.body;
    enter->PlayerPos = d.idle;
    std::vector<Vector3> in = Route(10);
    // Shifted so that the walk-in ends somewhere else than the other route, which lets the last
    // position tell which of the two moved the dinosaur.
    for (auto& p : in) p += Vector3{-20, 0, -20};
    enter->Path = GameObject::Create("Path", go->transform())->AddComponent<TweenPath>(in);
    enter->MoveTime = 4;
  });
  // The first walk-in takes 4 seconds and is over by now, so the entry raised later starts a fresh
  // one.
  dino.Seconds(4.5f);
  dino.eng->BeginConstruction();
  path = dino.AddScene<MoveAnky3>(Route(10), 4);
  dino.eng->EndConstruction();
  dino.eng->Step();
  dino.player->ClickAniButton(4);
  dino.Seconds(3);
  ASSERT_TRUE(path->IsMove);
  dino.player->EnterScreen();
  // Both scenes answered the same raise: one stopped and the other started. Stopping every tween
  // on the body would have killed the new walk-in as well, if it had started first.
  EXPECT_FALSE(path->IsMove);
  EXPECT_TRUE(enter->IsMove);
  dino.Seconds(4.2f);
  EXPECT_LT(Vector3::Distance(dino.Pos(), enter->Path->nodes.back()), 1e-3f);
  EXPECT_EQ(path->handBacks(), 0);
}

// ---------------------------------------------------------------------------------------
// Pauses on the route (MoveRaptor2Four).

TEST(PathScenePauses, StopsASecondAtNineAndTwoAtFifteenWithTheirSoundsAndNoTurn) {
  Dinosaur dino;
  dino.eng->BeginConstruction();
  // Eighteen waypoints, so that 9 and 15 both exist with road after them.
  auto* four = dino.AddScene<MoveRaptor2Four>(Route(18), 4);
  four->MoveTime1 = 8.5f;
  dino.eng->EndConstruction();
  dino.eng->Step();
  const std::vector<Vector3> nodes = four->Path_1->nodes;
  dino.player->ClickAniButton(4);
  // One standstill: the waypoint it happened at, its length and the sound playing when it began.
  struct Stop {
    int at;
    float seconds;
    const AudioClip* sound;
  };
  std::vector<Stop> stops;
  Vector3 last = dino.Pos();
  float still = 0;
  int stillAt = -1;
  const AudioClip* stillSound = nullptr;
  // Keeps the wait before setting off from counting as a stop, and keeps the loop going until the
  // dinosaur has moved.
  bool moved = false;
  for (int i = 0; i < 60 * 20 && (four->IsMove || !moved); ++i) {
    dino.eng->Step();
    Vector3 p = dino.Pos();
    // 51 units in 8.5 seconds is about 0.1 a frame, so a move this small is a standstill and not
    // slow walking.
    bool standing = Vector3::Distance(p, last) < 1e-5f;
    if (!standing) moved = true;
    if (moved && standing) {
      if (still == 0) {
        stillAt = Nearest(nodes, p, 0.3f);
        stillSound = dino.Playing();
      }
      still += kFrame;
    } else if (still > 0) {
      // Recorded only when the dinosaur moves on, so standing at the end of the route is not taken
      // for a third stop.
      stops.push_back({stillAt, still, stillSound});
      still = 0;
    }
    last = p;
  }
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].at, 9);
  // The tolerance is three frames either way.
  EXPECT_NEAR(stops[0].seconds, 1.0f, 0.05f);
  EXPECT_EQ(stops[0].sound, four->Audio_2.get());
  EXPECT_EQ(stops[1].at, 15);
  EXPECT_NEAR(stops[1].seconds, 2.0f, 0.05f);
  EXPECT_EQ(stops[1].sound, four->Audio_3.get());
  EXPECT_FALSE(four->IsMove);
  EXPECT_EQ(four->handBacks(), 1);
  // Facing along the last stretch of the route, not turned back.
  Vector3 lastStretch = nodes[17] - nodes[16];
  // Yaw is measured from the z axis, hence x before z. The last stretch was laid at 17 * 12 = 204
  // degrees, which atan2 gives as -156; DeltaAngle treats the two as the same.
  float heading = std::atan2(lastStretch.x, lastStretch.z) * Mathf::Rad2Deg;
  EXPECT_NEAR(Mathf::DeltaAngle(dino.body->transform()->eulerAngles().y, heading), 0, 3);
}

TEST(PathScenePauses, ATouchDuringAPauseStillLetsTheDinosaurFinishTheRoute) {
  Dinosaur dino;
  dino.eng->BeginConstruction();
  auto* four = dino.AddScene<MoveRaptor2Four>(Route(18), 4);
  four->MoveTime1 = 8.5f;
  dino.eng->EndConstruction();
  dino.eng->Step();
  const Vector3 nine = four->Path_1->nodes[9];
  dino.player->ClickAniButton(4);
  // Only a dinosaur standing at the waypoint gets this close, so the loop ends in the one-second
  // pause.
  for (int i = 0; i < 60 * 10 && Vector3::Distance(dino.Pos(), nine) > 1e-3f; ++i) dino.eng->Step();
  ASSERT_LT(Vector3::Distance(dino.Pos(), nine), 1e-3f);
  dino.player->MoveComplete.Invoke(dino.player, 7);
  // At an even pace the last eight of seventeen stretches take 4 seconds, and the pauses add up to
  // 3 more, so 8 is enough.
  dino.Seconds(8);
  EXPECT_LT(Vector3::Distance(dino.Pos(), four->Path_1->nodes.back()), 1e-3f);
}

// ---------------------------------------------------------------------------------------
// The steered walk to a spot and back (MoveParaTwo).

struct Drinking : ::testing::Test {
  void SetUp() override {
    dino = std::make_unique<Dinosaur>();
    dino->eng->BeginConstruction();
    GameObject* go = GameObject::Create("DrinkScene");
    spot = GameObject::Create("DrinkPos", go->transform());
    spot->transform()->SetPosition({6, 0, 8});  // 10 units away
    // Close to the direction of the walk itself, since 6 across and 8 ahead is a heading of about
    // 36.9 degrees.
    spot->transform()->SetRotation(Quaternion::Euler(0, 37, 0));
    drink = go->AddComponent<MoveParaTwo>();
    drink->playerControl = dino->player;
    drink->PlayerTrans = dino->body;
    drink->StartPos = dino->idle;
    drink->CurrentAniType = 5;
    drink->DrinkPos = spot;
    drink->IdlePos = dino->idle;
    drink->DrinkEffect = GameObject::Create("DrinkEffect", go->transform());
    // Off at first, because the tests take its coming on as the moment of arrival.
    drink->DrinkEffect->SetActive(false);
    drink->DrinkAudio = go->AddComponent<AudioSource>();
    drink->DrinkAudio->clip = Clip("slurp");
    // A loop does not run out by itself, so silence in the tests means that the sound was stopped.
    drink->DrinkAudio->loop = true;
    dino->eng->EndConstruction();
    dino->eng->Step();
  }
  std::unique_ptr<Dinosaur> dino;
  GameObject* spot = nullptr;
  MoveParaTwo* drink = nullptr;
};

TEST_F(Drinking, WalksThereDrinksSixSecondsWalksBackAndTurnsToTheIdleFacing) {
  dino->player->ClickAniButton(5);
  EXPECT_TRUE(drink->IsMove);
  // 0.3 s before it sets off, then 10 units at 3 per second.
  float t = 0;
  // The limit of 8 seconds keeps a walk that never arrives from hanging the test. Inside, the
  // distance check fails as soon as the dinosaur passes the spot.
  while (!drink->DrinkEffect->activeSelf() && t < 8) {
    dino->eng->Step();
    t += kFrame;
    ASSERT_LE(Vector3::Distance(dino->Pos(), Vector3{}), 10.0f + 1e-3f);
  }
  // Arrival counts from 0.1 units away, so 9.9 units are walked: 0.3 + 9.9 / 3 = 3.6 seconds.
  EXPECT_NEAR(t, 0.3f + (10.0f - 0.1f) / 3.0f, 0.1f);
  EXPECT_LT(Vector3::Distance(dino->Pos(), spot->transform()->position()), 0.1f);
  EXPECT_TRUE(drink->DrinkAudio->isPlaying());
  // A time after arrival and whether the drinking should be on then.
  struct Phase {
    float after;
    bool effect;
  };
  float done = 0;
  // Each change is checked a tenth of a second before and after: on until 2, off until 4, on until
  // 6. The times count from arrival, so the loop runs only the difference to the one before.
  for (Phase p : {Phase{1.9f, true}, Phase{2.1f, false}, Phase{3.9f, false}, Phase{4.1f, true}, Phase{5.9f, true},
                  Phase{6.1f, false}}) {
    dino->Seconds(p.after - done);
    done = p.after;
    EXPECT_EQ(drink->DrinkEffect->activeSelf(), p.effect) << p.after;
    EXPECT_EQ(drink->DrinkAudio->isPlaying(), p.effect) << p.after;
  }
  EXPECT_TRUE(drink->IsPlayerBack);
  // The way back takes a little over 3 seconds, and the turn follows; 10 is only the limit.
  for (int i = 0; i < 60 * 10 && drink->IsMove; ++i) dino->eng->Step();
  EXPECT_FALSE(drink->IsMove);
  EXPECT_LT(Vector3::Distance(dino->Pos(), Vector3{}), 0.1f);
  EXPECT_LT(std::fabs(Mathf::DeltaAngle(dino->body->transform()->eulerAngles().y, 150)), 0.5f);
  EXPECT_EQ(drink->handBacks(), 1);
}

TEST_F(Drinking, AnotherCodeEndsItAtOnceWithTheDrinkOff) {
  dino->player->ClickAniButton(5);
  // Arrival was at about 3.6 seconds, so the first drink is under way.
  dino->Seconds(4);
  ASSERT_TRUE(drink->DrinkEffect->activeSelf());
  dino->player->ClickAniButton(1);
  EXPECT_FALSE(drink->IsMove);
  EXPECT_FALSE(drink->IsPlayerMove || drink->IsPlayerBack || drink->IsPlayerRotate);
  EXPECT_FALSE(drink->DrinkEffect->activeSelf());
  EXPECT_FALSE(drink->DrinkAudio->isPlaying());
  // Breaking off does count as a hand-back here, unlike on the waypoint routes, where an
  // interrupted scene leaves the counter at 0.
  EXPECT_EQ(drink->handBacks(), 1);
  const Vector3 here = dino->Pos();
  // The rest of the drinking would have taken under 6 seconds more, so every step still scheduled
  // would have come due.
  dino->Seconds(8);
  // Its scheduled steps are cancelled: it neither drinks again nor walks home.
  EXPECT_FALSE(drink->DrinkEffect->activeSelf());
  EXPECT_EQ(drink->handBacks(), 1);
  (void)here;
}

// ---------------------------------------------------------------------------------------
// The walk-in (MoveCarPrologue).

TEST(Entrance, WalksInOnTheEntryOnlyAndIgnoresEverythingElse) {
  MoveCarPrologue* enter = nullptr;
  std::vector<Vector3> in = Route(10);
  // Starts the route well away from the idle spot, so that the dinosaur really has a way to come.
  for (auto& p : in) p += Vector3{-20, 0, -20};
  Dinosaur dino([&](Dinosaur& d) {
    GameObject* go = GameObject::Create("EnterPath");
    enter = go->AddComponent<MoveCarPrologue>();
    enter->playerControl = d.player;
    enter->PlayerTrans = d.body;
    enter->PlayerPos = d.idle;
    enter->RoarAudio = Clip("roar");
    enter->Path = GameObject::Create("Path", go->transform())->AddComponent<TweenPath>(in);
    enter->MoveTime = 5;
  });
  // The dinosaur's own start raised the entry.
  ASSERT_EQ(dino.codes, std::vector<int>{-1});
  EXPECT_TRUE(enter->IsMove);
  dino.Seconds(1);
  const Vector3 early = dino.Pos();
  // Under way but short of the end.
  EXPECT_LT(Vector3::Distance(early, in[0]), Vector3::Distance(in[0], in.back()));
  // A second entry while walking in does not restart it.
  dino.player->MoveComplete.Invoke(dino.player, -1);
  dino.eng->Step();
  // A restart would have put it back at the first waypoint, making this distance drop.
  EXPECT_GT(Vector3::Distance(dino.Pos(), in[0]), Vector3::Distance(early, in[0]) - 0.01f);
  bool roared = false;
  for (int i = 0; i < 60 * 5 && enter->IsMove; ++i) {
    dino.eng->Step();
    if (dino.Playing() == enter->RoarAudio.get()) {
      roared = true;
      // The roar belongs to the end of the walk: it may sound only from about the ninth waypoint
      // on, with half a unit of leeway.
      EXPECT_GE(Vector3::Distance(dino.Pos(), in[0]), Vector3::Distance(in[8], in[0]) - 0.5f);
    }
  }
  EXPECT_TRUE(roared);
  EXPECT_LT(Vector3::Distance(dino.Pos(), in.back()), 1e-3f);
  // The walk is over, so the flag staying down shows that none of these codes starts it.
  for (int code : {1, 4, 5, 6}) {
    dino.player->MoveComplete.Invoke(dino.player, code);
    EXPECT_FALSE(enter->IsMove) << code;
  }
  // The entrance is not a big action, so finishing it hands nothing back.
  EXPECT_EQ(enter->handBacks(), 0);
}

}  // namespace
