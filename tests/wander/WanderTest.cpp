// The talking dinosaur wandering by itself in the real talking scene: idle waits and
// patrols in the camera's view, hunger and thirst sending it to its spots, taps on the
// ground and on the dinosaur, giving way to the voice machine and to big actions, and
// walking on the navigation mesh round the pond.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/ParticleSystem.h"
#include "talking/AlloAI.h"
#include "talking/AnkyAI.h"
#include "talking/CarnAI.h"
#include "talking/CompAI.h"
#include "talking/MicroAI.h"
#include "talking/PachyAI.h"
#include "talking/ParaAI.h"
#include "talking/ProtoAI.h"
#include "talking/RapAI.h"
#include "talking/UIOutDoor.h"
#include "tests/wander/WanderFixture.h"

namespace wandertest {
namespace {

// Values the tests expect of the "Move" parameter: 0 standing, 1 walking, 2 running.
int MoveParam(const WanderFixture& f) { return f.animator->GetInteger("Move"); }
// Values expected of "AIAction": 0 for none, 3 drinking, 4 eating, and 1, 2, 5 or 6 for the
// actions that can end a patrol.
int ActionParam(const WanderFixture& f) { return f.animator->GetInteger("AIAction"); }

// Runs patrols until one is under way (a point behind the pond sends it idle again).
bool StartPatrol(WanderFixture& f) {
  // Each try forces a decision and gives it one frame. Callers fill both meters first, since a
  // hungry or thirsty dinosaur would head for its spot instead and the tries would run out.
  for (int tries = 0; tries < 20; ++tries) {
    f.DecideNow();
    f.eng->Step();
    if (f.ai->CurrentState == ActionState::Patrol) return true;
  }
  return false;
}

// Starts without WaitForIdle, so the first wait is measured from the scene load. The first patrol
// comes from that natural wait; the other four are forced through StartPatrol.
TEST(WanderIdle, TheFirstWaitIsLongerThenItPatrolsInFrontOfTheCamera) {
  WanderFixture f;
  ASSERT_TRUE(f.ai);
  EXPECT_EQ(f.ai->CurrentState, ActionState::Idle);
  // 16 is the usual 10 seconds plus the extra 6.
  EXPECT_FLOAT_EQ(f.ai->stayTime, 16) << "the first idle lasts 6 seconds longer";
  EXPECT_FALSE(f.agent->enabled()) << "an idle dinosaur is no navigation agent";

  // Nothing is decided before the wait is over, whatever the dinosaur does meanwhile.
  int frames = 0;
  // The lambda runs once before each step, so it counts frames. 16 seconds are 960 frames; the
  // bound of 954 leaves room for the frame the fixture has already stepped and for rounding.
  ASSERT_TRUE(f.RunUntil([&] { ++frames; return f.ai->CurrentState != ActionState::Idle; }, 40));
  EXPECT_GE(frames, 15.9f * 60);

  Transform* cam = f.scene.camera->transform();
  for (int patrol = 0; patrol < 5; ++patrol) {
    if (patrol > 0) {
      f.ai->eatingValue = f.ai->drinkingValue = 100;  // patrolling, not feeding
      ASSERT_TRUE(StartPatrol(f));
    }
    ASSERT_EQ(f.ai->CurrentState, ActionState::Patrol);
    // A ground point the player sees, within the depth range.
    const Vector3 target = f.ai->TargetPos;
    Vector3 s = f.scene.camera->WorldToScreenPoint(target);
    EXPECT_GT(s.z, 0);
    EXPECT_GE(s.x, -1);
    EXPECT_LE(s.x, kScreenW + 1);
    // Depth is measured along the camera's forward axis, not as the straight distance to the
    // point, so a target near the side of the picture is judged by the same range as one in the
    // middle.
    float depth = Vector3::Dot(target - cam->position(), cam->forward());
    EXPECT_GE(depth, f.ai->AreaZ.x - 1) << patrol;
    EXPECT_LE(depth, f.ai->AreaZ.y + 1) << patrol;
    EXPECT_NEAR(target.y, f.Ground(target.x, target.z).y, 0.05f) << "the point is on the ground";
    // Walking parks the voice machine; the gait follows the distance.
    EXPECT_EQ(f.scene.voice->currentState(), RepeatStates::Stop);
    // The limit itself counts as far: a target exactly WalkLimitSpeed away is run to. The
    // animator's gait and the agent's speed must agree, or the feet would slide.
    const bool far = Vector3::Distance(f.Position(), target) >= f.ai->WalkLimitSpeed;
    EXPECT_EQ(MoveParam(f), far ? 2 : 1);
    EXPECT_FLOAT_EQ(f.agent->speed, far ? f.ai->runSpeed : f.ai->walkSpeed);

    const float eat = f.ai->eatingValue, drink = f.ai->drinkingValue;
    int walked = 0;
    bool gait = false;
    // The count matches the frames charged to the meters. The lambda is called once before the
    // first step, which makes up for the arrival step, where it returns without counting. Arriving
    // on the third step gives calls 1, 2, 3 and then the stop, so walked is 3.
    ASSERT_TRUE(f.RunUntil(
        [&] {
          gait = gait || f.animator->GetCurrentAnimatorStateInfo(0).IsTag("Move");
          if (f.ai->CurrentState != ActionState::Patrol || f.ai->isAction) return true;
          ++walked;
          return false;
        },
        30));
    EXPECT_TRUE(gait) << "it walks or runs there";
    EXPECT_LE(WanderFixture::Flat(f.Position(), target), f.ai->ArriveDistance + 0.05f);
    // The meters fall by their step on every walking frame.
    EXPECT_NEAR(f.ai->eatingValue, std::max(0.0f, eat - 0.15f * walked), 0.02f);
    EXPECT_NEAR(f.ai->drinkingValue, std::max(0.0f, drink - 0.15f * walked), 0.02f);
    EXPECT_EQ(MoveParam(f), 0);
    // Arrival has two outcomes. With no action drawn the state is already Idle and this round is
    // done; otherwise it stays in Patrol, with isAction set, until the action has played.
    if (f.ai->CurrentState != ActionState::Patrol) {
      EXPECT_EQ(f.ai->CurrentState, ActionState::Idle);
      continue;
    }
    // The action asked for plays once, then it stands idle again.
    bool played = false;
    // The action's animator state has passed by the time the AI is idle, so it is noted on the way
    // rather than checked at the end.
    ASSERT_TRUE(f.RunUntil(
        [&] {
          played = played || f.animator->GetCurrentAnimatorStateInfo(0).IsTag("AIAction");
          return f.ai->CurrentState == ActionState::Idle;
        },
        15));
    EXPECT_TRUE(played);
    EXPECT_EQ(ActionParam(f), 0);
  }
}

// With 120 patrols about 48 should end in an action, and the tolerance accepts 34 to 62. The
// fixture seeds the random numbers.
TEST(WanderIdle, PatrolsEndWithAnActionFourTimesInTen) {
  // The arrival draw: 0-3 play an action, 4-9 end the patrol. Counted over many
  // patrols from the same spot with a short walk each.
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  int actions = 0, ends = 0;
  for (int i = 0; i < 120; ++i) {
    // The meters are refilled every round so that the walking charge cannot build up over the 120
    // rounds.
    f.ai->eatingValue = f.ai->drinkingValue = 100;
    f.agent->Warp(Vector3{0, 0, 0});
    // A point right next to it: arrival on the first walking frame.
    f.WalkTo(f.Ground(0.2f, 0.2f));
    // WalkTo leaves the state at Target, as a tap does. The draw under test belongs to patrols, so
    // the state is switched before the arrival frame is stepped.
    f.ai->CurrentState = ActionState::Patrol;
    f.eng->Step();
    if (f.ai->isAction) {
      ++actions;
      // 3 and 4 are missing because they are drinking and eating, which are reached through the
      // meters and not through this draw.
      EXPECT_TRUE(ActionParam(f) == 1 || ActionParam(f) == 2 || ActionParam(f) == 5 || ActionParam(f) == 6);
    } else {
      EXPECT_EQ(f.ai->CurrentState, ActionState::Idle);
      ++ends;
    }
    // Cuts short an action that has just begun, so the next round starts from idle instead of
    // waiting for the animation.
    f.ai->StopAI();
    f.eng->Step();
  }
  EXPECT_EQ(actions + ends, 120);
  EXPECT_NEAR(actions / 120.0, 0.4, 0.12);
}

TEST(WanderIdle, APatrolPointBehindThePondSendsItIdleAgain) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  // The camera looks straight at the pond through a narrow view, and every patrol
  // point lies at the pond's depth.
  const landscape::TalkingLandscapeSettings pond;
  Transform* cam = f.scene.camera->transform();
  Vector3 centre{pond.pondCentre.x, -0.9f, pond.pondCentre.z};
  // The camera stands 4 up and 14 back from the pond's centre and looks at a point slightly above
  // it. The 4 degree view leaves little beside the water for a patrol point to fall on.
  cam->SetPosition(centre + Vector3{0, 4, -14});
  cam->LookAt(centre + Vector3{0, 1.5f, 0});
  f.scene.camera->fieldOfView = 4;
  const float d = Vector3::Distance(cam->position(), centre);
  // The centre is about 14.6 from the camera, so the points are drawn from a thin band about 15.6
  // to 16.1 deep, just past the middle of the pond.
  f.ai->AreaZ = {d + 1, d + 1.5f};
  for (int i = 0; i < 5; ++i) {
    f.DecideNow();
    f.eng->Step();
    // The refusal happens within the deciding frame: after one step it is idle, with no agent
    // switched on and no gait started.
    EXPECT_EQ(f.ai->CurrentState, ActionState::Idle) << "it looked at the water first";
    EXPECT_FALSE(f.agent->enabled());
    EXPECT_EQ(MoveParam(f), 0);
  }
}

// One row of the feeding test. The name becomes the end of the test's name, so it must be unique
// and made of letters and digits.
struct FeedCase {
  const char* name;
  bool thirsty;  // else hungry
  bool canDrink;
};

class WanderFeeding : public ::testing::TestWithParam<FeedCase> {};

// Follows one feeding from decision to rest: the low meter picks the spot, it walks there, the
// busy flag goes up on arrival, the meter fills frame by frame, and at 100 it is idle with the
// voice machine released.
TEST_P(WanderFeeding, WalksToItsSpotAndFillsTheMeter) {
  const FeedCase c = GetParam();
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  f.ai->CanDrink = c.canDrink;
  (c.thirsty ? f.ai->drinkingValue : f.ai->eatingValue) = 20;
  f.DecideNow();
  f.eng->Step();
  // Without the ability to drink, low thirst is passed over and the decision may go elsewhere, so
  // the test rules out Drink without naming the state that follows. The meter must be untouched
  // after the deciding frame.
  if (c.thirsty && !c.canDrink) {
    EXPECT_NE(f.ai->CurrentState, ActionState::Drink) << "a species that does not drink never goes to the water";
    EXPECT_FLOAT_EQ(f.ai->drinkingValue, 20);
    return;
  }
  const ActionState want = c.thirsty ? ActionState::Drink : ActionState::Eat;
  ASSERT_EQ(f.ai->CurrentState, want);
  EXPECT_EQ(MoveParam(f), 1);
  EXPECT_EQ(f.scene.voice->currentState(), RepeatStates::Stop);
  Transform* spot = c.thirsty ? f.ai->PlayerDrinkPos : f.ai->PlayerEatPos;
  ASSERT_TRUE(spot);
  const float meter0 = 20;
  // A reference, not a copy, so the wait below sees the AI change the flag.
  bool& busy = c.thirsty ? f.ai->isDrinking : f.ai->isEating;
  ASSERT_TRUE(f.RunUntil([&] { return busy; }, 40)) << "it reaches the spot";
  EXPECT_LE(WanderFixture::Flat(f.Position(), spot->position()), f.ai->ArriveDistance + 0.05f);
  EXPECT_FLOAT_EQ(c.thirsty ? f.ai->drinkingValue : f.ai->eatingValue, meter0) << "walking to eat costs nothing";
  EXPECT_EQ(ActionParam(f), c.thirsty ? 3 : 4);
  EXPECT_EQ(MoveParam(f), 0);
  EXPECT_FALSE(f.agent->enabled());
  if (c.thirsty) {
    ASSERT_TRUE(f.ai->WaterEffect);
    EXPECT_TRUE(f.ai->WaterEffect->isEmitting());
    // The splash is brought to where the dinosaur stands. Only the horizontal distance is
    // compared, so its height is left free.
    EXPECT_LT(WanderFixture::Flat(f.ai->WaterEffect->transform()->position(), f.Position()), 0.01f);
  }
  const char* tag = c.thirsty ? "Drink" : "Eat";
  bool shown = false;
  int frames = 0;
  ASSERT_TRUE(f.RunUntil(
      [&] {
        shown = shown || f.animator->GetCurrentAnimatorStateInfo(0).IsTag(tag);
        ++frames;
        return f.ai->CurrentState == ActionState::Idle;
      },
      10));
  EXPECT_TRUE(shown) << "the " << tag << " animation plays";
  EXPECT_FLOAT_EQ(c.thirsty ? f.ai->drinkingValue : f.ai->eatingValue, 100);
  // From 20 to 100 at 0.5 a frame is 160 frames. The 2 of slack covers the lambda's call before
  // the first step and the frame on which the state changes.
  EXPECT_NEAR(frames, (100 - meter0) / 0.5f, 2) << "half a point per frame";
  EXPECT_EQ(ActionParam(f), 0);
  if (c.thirsty) EXPECT_FALSE(f.ai->WaterEffect->isEmitting()) << "the splash stops";
  // PlayAction is how the machine leaves Stop. It then finds its own way to Idle, which is checked
  // a second later.
  EXPECT_EQ(f.scene.voice->currentState(), RepeatStates::PlayAction) << "standing again it may listen";
  f.Run(1);
  EXPECT_EQ(f.scene.voice->currentState(), RepeatStates::Idle);
}

INSTANTIATE_TEST_SUITE_P(Meters, WanderFeeding,
                         ::testing::Values(FeedCase{"Hungry", false, true}, FeedCase{"Thirsty", true, true},
                                           FeedCase{"ThirstyButNoDrinker", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both meters are low and thirst is the worse one, 5 against 20, so eating wins by its place in
// the order and not by comparing the two values.
TEST(WanderIdle, HungerComesBeforeThirst) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  f.ai->eatingValue = 20;
  f.ai->drinkingValue = 5;
  f.DecideNow();
  f.eng->Step();
  EXPECT_EQ(f.ai->CurrentState, ActionState::Eat);
}

// --- taps ------------------------------------------------------------------------------

struct TapCase {
  const char* name;
  enum Kind { InRange, OverInterface, TooNear, TooFar, BeganOnDinosaur } kind;
  bool walks;
};

class WanderTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(WanderTap, ATapOnTheGroundSendsItThere) {
  const TapCase c = GetParam();
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  const Vector3 ground = f.Ground(-4, 6);
  const Vector2 at = f.Screen(ground);
  // The tap range is tested with the straight distance from the camera to the point, unlike the
  // depth used for patrol targets. The two asserts make sure the untouched range accepts the
  // point, so each refusal below comes from the one thing its case changes.
  const float distance = Vector3::Distance(f.scene.camera->transform()->position(), ground);
  ASSERT_GT(distance, f.ai->AreaZ.x);
  ASSERT_LT(distance, f.ai->AreaZ.y);
  // Moves one bound half a unit past the point. At a distance of 10 the near limit becomes 10.5,
  // or in the next case the far limit 9.5, and the same tap falls outside.
  if (c.kind == TapCase::TooNear) f.ai->AreaZ.x = distance + 0.5f;
  if (c.kind == TapCase::TooFar) f.ai->AreaZ.y = distance - 0.5f;
  if (c.kind == TapCase::OverInterface) f.eng->System<InputState>().pointerOverUI = [](int) { return true; };
  if (c.kind == TapCase::BeganOnDinosaur) {
    Transform* head = f.scene.dinosaur->transform()->FindDeep("Head");
    ASSERT_TRUE(head);
    // Slow, so the controller does not take it for a swipe that turns the dinosaur.
    f.Tap(f.Screen(head->position()), at);
  } else {
    f.Tap(at);
  }
  if (!c.walks) {
    EXPECT_NE(f.ai->CurrentState, ActionState::Target);
    EXPECT_FALSE(f.agent->enabled());
    return;
  }
  ASSERT_EQ(f.ai->CurrentState, ActionState::Target);
  // The point goes to the screen and back through a ray onto the ground, so it returns close to
  // the original, not exactly on it.
  EXPECT_LT(Vector3::Distance(f.ai->TargetPos, ground), 0.3f) << "the tapped point";
  ASSERT_TRUE(f.ai->ClickEffect);
  EXPECT_TRUE(f.ai->ClickEffect->isPlaying());
  // The marker sits half a unit above the tapped ground.
  EXPECT_NEAR(f.ai->ClickEffect->transform()->position().y, f.ai->TargetPos.y + 0.5f, 0.01f);
  EXPECT_EQ(f.scene.voice->currentState(), RepeatStates::Stop);
  const float eat = f.ai->eatingValue;
  ASSERT_TRUE(f.RunUntil([&] { return f.ai->CurrentState == ActionState::Idle; }, 20));
  EXPECT_LE(WanderFixture::Flat(f.Position(), ground), f.ai->ArriveDistance + 0.05f);
  EXPECT_LT(f.ai->eatingValue, eat) << "walking to a tap makes it hungry too";
}

INSTANTIATE_TEST_SUITE_P(
    Taps, WanderTap,
    ::testing::Values(TapCase{"InRange", TapCase::InRange, true}, TapCase{"OverInterface", TapCase::OverInterface, false},
                      TapCase{"NearerThanTheRange", TapCase::TooNear, false},
                      TapCase{"FartherThanTheRange", TapCase::TooFar, false},
                      TapCase{"PressBeganOnTheDinosaur", TapCase::BeganOnDinosaur, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeding can be interrupted. The state is Eat from the moment it sets out for the food, and the
// tap must also leave no eating action set in the animator.
TEST(WanderTapTest, ATapOnTheGroundRedirectsAFeedingDinosaur) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  f.ai->eatingValue = 20;
  f.DecideNow();
  f.eng->Step();
  ASSERT_EQ(f.ai->CurrentState, ActionState::Eat);
  f.Run(0.5f);
  const Vector3 ground = f.Ground(3, 4);
  f.Tap(f.Screen(ground));
  EXPECT_EQ(f.ai->CurrentState, ActionState::Target);
  EXPECT_EQ(ActionParam(f), 0);
}

TEST(WanderStop, ATapOnTheDinosaurOrStopAIMakesItIdle) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  // The first round stops it by a tap on the belly, the second by calling StopAI directly. Both
  // must leave the same result.
  for (int way = 0; way < 2; ++way) {
    f.WalkTo(f.Ground(-5, 8));
    ASSERT_EQ(f.ai->CurrentState, ActionState::Target);
    f.Run(1.0f);
    // Checked again after a second of walking: had it already arrived, being idle afterwards would
    // prove nothing about the stop.
    ASSERT_EQ(f.ai->CurrentState, ActionState::Target);
    ASSERT_TRUE(f.agent->enabled());
    // Starts a sound on the AI's own source, so that silence afterwards shows the stop ended it
    // rather than that nothing was playing.
    f.ai->AudioSet->clip = f.scene.player->TouchActions[0];
    f.ai->AudioSet->Play();
    if (way == 0) {
      Transform* belly = f.scene.dinosaur->transform()->FindDeep("Belly");
      ASSERT_TRUE(belly);
      f.Tap(f.Screen(belly->position()));
    } else {
      f.ai->StopAI();
    }
    EXPECT_EQ(f.ai->CurrentState, ActionState::Idle) << way;
    EXPECT_FALSE(f.agent->enabled());
    EXPECT_FALSE(f.ai->AudioSet->isPlaying()) << "its sound stops";
    EXPECT_EQ(MoveParam(f), 0);
    const Vector3 stoppedAt = f.Position();
    f.eng->Step();
    f.eng->Step();
    if (way == 1) EXPECT_LT(WanderFixture::Flat(f.Position(), stoppedAt), 1e-4f) << "it stands where it stopped";
    f.WaitForIdle();
  }
}

TEST(WanderStop, BigActionsMuteTapsAndDelayTheNextDecision) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  f.scene.player->ClickAniButton(1);
  // The animator needs some frames to move into the action, and the muting is tested against the
  // state it is really in.
  ASSERT_TRUE(f.RunUntil([&] { return f.animator->GetCurrentAnimatorStateInfo(0).IsTag("BigAction"); }, 2));
  EXPECT_FALSE(f.ai->IsCanTouch());
  f.Tap(f.Screen(f.Ground(-4, 6)));
  EXPECT_EQ(f.ai->CurrentState, ActionState::Idle) << "taps wait for the big action to end";
  f.DecideNow();
  f.eng->Step();
  EXPECT_EQ(f.ai->CurrentState, ActionState::Idle);
  // A big action costs half a wait, not a whole one: with a stayTime of 16 the timer is put back
  // to 8 and the next decision is 8 seconds away. A busy voice machine sets it back to zero
  // instead.
  EXPECT_NEAR(f.ai->IdleTime, f.ai->stayTime / 2, 0.05f) << "half a wait more";
}

// --- the voice machine -----------------------------------------------------------------

TEST(WanderVoice, ListeningSpeakingOrTalkingPostponeTheDecision) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  // One reason to postpone: set brings it about and clear undoes it, so that the next case starts
  // free.
  struct Busy {
    const char* name;
    std::function<void()> set, clear;
  };
  RepeatStateMachine* voice = f.scene.voice;
  std::vector<Busy> cases = {
      {"Listen",
       [&] {
         // Disabling comes first because it drops the machine to Stop and would overwrite the
         // state written next. While disabled, the machine does not move on from that state by
         // itself.
         voice->SetEnabled(false);
         voice->state = RepeatStates::Listen;
       },
       [&] {
         voice->state = RepeatStates::PlayAction;
         voice->SetEnabled(true);
       }},
      {"Speak",
       [&] {
         voice->SetEnabled(false);
         voice->state = RepeatStates::Speak;
       },
       [&] {
         voice->state = RepeatStates::PlayAction;
         voice->SetEnabled(true);
       }},
      {"TalkState",
       [&] {
         // Here the machine is left parked in Stop, which does not hold up a decision, so the
         // delay has to come from the animator's talking state. The half second gives the animator
         // time to enter it.
         voice->SetEnabled(false);
         f.animator->SetBool("Speak", true);
         f.Run(0.5f);
       },
       [&] {
         f.animator->SetBool("Speak", false);
         voice->state = RepeatStates::PlayAction;
         voice->SetEnabled(true);
       }},
  };
  for (auto& c : cases) {
    c.set();
    f.DecideNow();
    f.eng->Step();
    EXPECT_EQ(f.ai->CurrentState, ActionState::Idle) << c.name;
    // The timer is back near zero, at most three frames of 1/60 second, so the whole wait starts
    // again.
    EXPECT_LT(f.ai->IdleTime, 0.05f) << c.name << ": another full wait";
    c.clear();
    f.WaitForIdle();
  }
  // Free again, it goes.
  f.DecideNow();
  f.eng->Step();
  EXPECT_NE(f.ai->CurrentState, ActionState::Idle);
}

// Stop is not one of the busy states: hunger still sends the dinosaur off, and the walk leaves the
// machine in Stop.
TEST(WanderVoice, ADisabledVoiceMachineIsOnlyParked) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  RepeatStateMachine* voice = f.scene.voice;
  voice->SetEnabled(false);  // it drops to Stop
  ASSERT_EQ(voice->currentState(), RepeatStates::Stop);
  f.ai->eatingValue = 20;
  f.DecideNow();
  f.eng->Step();
  EXPECT_EQ(f.ai->CurrentState, ActionState::Eat);
  EXPECT_EQ(voice->currentState(), RepeatStates::Stop);
}

TEST(WanderVoice, StandingAgainItFreesTheVoiceUnlessTheSkinPanelIsOpen) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  auto* ui = GameObject::Create("UIOutDoor")->AddComponent<UIOutDoor>();
  ui->DressPanel = GameObject::Create("DressPanel");
  // The component registers itself as the instance when added. Without that the panel's state
  // could not be found through UIOutDoor::instance.
  ASSERT_EQ(UIOutDoor::instance.get(), ui);
  RepeatStateMachine* voice = f.scene.voice;
  for (bool shown : {true, false}) {
    ui->DressPanel->SetActive(shown);
    f.WalkTo(f.Ground(-3, 5));
    ASSERT_EQ(voice->currentState(), RepeatStates::Stop);
    f.ai->StopAI();
    EXPECT_EQ(voice->currentState(), shown ? RepeatStates::Stop : RepeatStates::PlayAction)
        << (shown ? "the open skin panel keeps it parked" : "free to listen again");
  }
}

// Both calls leave the camera input empty and the engine has no scene. The second also checks that
// a refusal leaves no half-made DinoAI on the object.
TEST(WanderSetUp, WithoutADinosaurOrACameraThereIsNoAI) {
  auto eng = MakeHeadlessEngine();
  wander::WanderInputs in;
  EXPECT_EQ(wander::AddWanderAI(nullptr, in), nullptr);
  GameObject* lone = GameObject::Create("Lone");
  EXPECT_EQ(wander::AddWanderAI(lone, in), nullptr) << "no camera in the scene";
  EXPECT_EQ(lone->GetComponent<DinoAI>(), nullptr);
}

// --- the navigation mesh ---------------------------------------------------------------

TEST(WanderNav, ItWalksOnTheMeshRoundThePondNotThroughIt) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  const landscape::TalkingLandscapeSettings s;
  // Straight across the pond from the dinosaur's spot to the far bank.
  const Vector3 far = f.Ground(s.pondCentre.x + 2, s.pondCentre.z + s.pondRadius + 4);
  f.WalkTo(far);
  ASSERT_EQ(f.ai->CurrentState, ActionState::Target);
  // A square with half side 0.7 of the radius has its corners at about 0.99 of it, so it just fits
  // inside the round pond. For a radius of 5 it reaches 3.5 each way from the centre.
  const float deepHalf = s.pondRadius * 0.7f;
  int frames = 0;
  float minPondDistance = 1e9f;
  ASSERT_TRUE(f.RunUntil(
      [&] {
        Vector3 p = f.Position();
        const bool inDeep = std::fabs(p.x - s.pondCentre.x) < deepHalf && std::fabs(p.z - s.pondCentre.z) < deepHalf;
        EXPECT_FALSE(inDeep) << "in the deep water at " << p.x << ", " << p.z;
        NavMeshHit hit;
        // Checked every frame and not only at the end, so a short cut across the water or a slip
        // off the mesh is caught where it happens. The 0.6 allows for the body standing slightly
        // off the mesh surface.
        EXPECT_TRUE(NavMesh::SamplePosition(p, hit, 0.6f)) << "off the mesh at " << p.x << ", " << p.z;
        minPondDistance = std::min(minPondDistance, WanderFixture::Flat(p, s.pondCentre));
        ++frames;
        return f.ai->CurrentState == ActionState::Idle;
      },
      60));
  EXPECT_LE(WanderFixture::Flat(f.Position(), far), f.ai->ArriveDistance + 0.05f);
  // The straight line passes the pond's middle; the path goes round.
  EXPECT_GT(minPondDistance, deepHalf);
}

TEST(WanderNav, ATargetInTheDeepWaterEndsAtTheBank) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  const landscape::TalkingLandscapeSettings s;
  f.WalkTo(Vector3{s.pondCentre.x, -2.5f, s.pondCentre.z});
  // Two outcomes are accepted: the walk is refused at once, or it goes as far as the mesh allows
  // and stops outside the deep part. Walking on without end is not.
  if (f.ai->CurrentState == ActionState::Idle) return;  // no path at all: it stays
  ASSERT_TRUE(f.RunUntil([&] { return f.ai->CurrentState == ActionState::Idle; }, 40))
      << "an unreachable point must not keep it walking for ever";
  EXPECT_GT(WanderFixture::Flat(f.Position(), s.pondCentre), s.pondRadius * 0.7f);
}

// --- species sounds --------------------------------------------------------------------

// Opens the cue player of a species for a table of cues.
template <class Species>
struct Probe : Species {
  using Species::currframe;
  using Species::lastframe;
  void Play(const std::string& name, int frame) { this->PlaySound(name, frame); }
  std::vector<DinoAI::Cue> Cues() const { return this->SpeciesCues(); }
};

// Two bare species components share one source, and their frame counters are set by hand, so no
// animation is needed. A cue plays when its frame equals currframe and lastframe differs from it,
// and lastframe then takes the value of currframe.
TEST(WanderSounds, CuesPlayOnTheirFrameOnceAndUnknownCuesRecordNothing) {
  WanderFixture f;
  GameObject* go = GameObject::Create("Probe");
  auto* source = go->AddComponent<AudioSource>();
  auto* carn = go->AddComponent<Probe<CarnAI>>();
  auto* allo = go->AddComponent<Probe<AlloAI>>();
  carn->AudioSet = allo->AudioSet = source;
  // The clip is borrowed from the real dinosaur, whose AI is a CarnAI because the fixture builds a
  // Tyrannosaurus by default. Growl is left without a clip on purpose: one of the cases below
  // needs that.
  carn->Bigstep = allo->Bigstep = allo->Largestep = static_cast<CarnAI*>(f.ai)->Bigstep;
  ASSERT_TRUE(carn->Bigstep);
  struct Case {
    const char* what;
    DinoAI* ai;
    std::function<void(const std::string&, int)> play;
    std::string cue;
    int frame;
    float current, last;
    bool records;
  } cases[] = {
      {"on its frame", carn, [&](auto& n, int t) { carn->Play(n, t); }, "Step", 6, 6, -1, true},
      {"another frame", carn, [&](auto& n, int t) { carn->Play(n, t); }, "Step", 13, 6, -1, false},
      {"already played on this frame", carn, [&](auto& n, int t) { carn->Play(n, t); }, "Step", 6, 6, 6, false},
      {"a cue the species lacks", carn, [&](auto& n, int t) { carn->Play(n, t); }, "Die", 3, 3, -1, false},
      {"a known cue without a clip", carn, [&](auto& n, int t) { carn->Play(n, t); }, "Growl", 2, 2, -1, false},
      {"the same cue on the other species", allo, [&](auto& n, int t) { allo->Play(n, t); }, "Die", 3, 3, -1, true},
  };
  for (auto& c : cases) {
    // Silences the source so that isPlaying reports on this case alone.
    source->Stop();
    c.ai->currframe = c.current;
    c.ai->lastframe = c.last;
    c.play(c.cue, c.frame);
    // The second half matters when the cue has already played: with current and last both 6 the
    // counters are equal from the start, and that must not count as a new record.
    EXPECT_EQ(c.ai->lastframe == c.current && c.last != c.current, c.records) << c.what;
    EXPECT_EQ(source->isPlaying(), c.records) << c.what;
    if (c.records) EXPECT_GE(source->pitch, 0.75f) << c.what;
  }
}

TEST(WanderSounds, TheTyrannosaurusWalksWithFootstepsAndStandsQuietly) {
  WanderFixture f;
  ASSERT_TRUE(f.WaitForIdle());
  auto* trex = dynamic_cast<CarnAI*>(f.ai);
  ASSERT_TRUE(trex) << "the talking Tyrannosaurus runs the large carnivore's sounds";
  int soundingIdle = 0;
  // Two seconds of standing, with isPlaying added up as 0 or 1 a frame, so one sounding frame is
  // enough to fail.
  for (int i = 0; i < 120; ++i) {
    f.eng->Step();
    soundingIdle += f.ai->AudioSet->isPlaying();
  }
  EXPECT_EQ(soundingIdle, 0);
  f.WalkTo(f.Ground(-5, 9));
  int soundingWalk = 0, walking = 0;
  f.RunUntil(
      [&] {
        // Frames outside the walking state are left out, so a sound made while starting or
        // stopping cannot pass for a footstep. More than 60 walking frames are required, so that
        // the walk lasts long enough to judge.
        if (f.animator->GetCurrentAnimatorStateInfo(0).IsTag("Move")) {
          ++walking;
          soundingWalk += f.ai->AudioSet->isPlaying();
        }
        return f.ai->CurrentState == ActionState::Idle;
      },
      20);
  ASSERT_GT(walking, 60);
  EXPECT_GT(soundingWalk, 0) << "footsteps while it walks";
}

// Every species' table names only clip fields it has, and a sound bank fills them all:
// a misspelt name would leave a cue silent.
template <class Species>
void ExpectEveryCueHasItsClips(const char* what) {
  auto eng = MakeHeadlessEngine();
  auto* ai = GameObject::Create(what)->AddComponent<Probe<Species>>();
  std::vector<std::string> asked;
  ai->FillClips([&](const std::string& name) {
    asked.push_back(name);
    return AudioClip::Create(name, 100, 1, 10000);
  });
  EXPECT_FALSE(asked.empty()) << what;
  auto cues = ai->Cues();
  EXPECT_FALSE(cues.empty()) << what;
  for (auto& cue : cues) {
    EXPECT_FALSE(cue.clips.empty()) << what << " " << cue.name;
    for (auto& clip : cue.clips) {
      ASSERT_TRUE(clip) << what << " " << cue.name;
      EXPECT_NE(std::find(asked.begin(), asked.end(), clip->name()), asked.end()) << what << " " << cue.name;
    }
  }
}

TEST(WanderSounds, EverySpeciesTableFillsTheClipsItsCuesPlay) {
  ExpectEveryCueHasItsClips<AnkyAI>("Anky");
  ExpectEveryCueHasItsClips<AlloAI>("Allo");
  ExpectEveryCueHasItsClips<CarnAI>("Carn");
  ExpectEveryCueHasItsClips<CompAI>("Comp");
  ExpectEveryCueHasItsClips<MicroAI>("Micro");
  ExpectEveryCueHasItsClips<PachyAI>("Pachy");
  ExpectEveryCueHasItsClips<ParaAI>("Para");
  ExpectEveryCueHasItsClips<ProtoAI>("Proto");
  ExpectEveryCueHasItsClips<RapAI>("Rap");
}

// The raptor's AI type is checked here; the Tyrannosaurus has its check in the footsteps test. The
// walk is checked for both.
TEST(WanderSounds, EverySpeciesGetsItsOwnAI) {
  struct Case {
    content::DinoSpecies species;
    const char* prefix;
  } cases[] = {{content::DinoSpecies::Tyrannosaurus, "Trex"}, {content::DinoSpecies::Raptor, "Rap"}};
  for (auto& c : cases) {
    WanderFixture f(c.species);
    ASSERT_TRUE(f.ai) << c.prefix;
    if (c.species == content::DinoSpecies::Raptor) EXPECT_TRUE(dynamic_cast<RapAI*>(f.ai));
    // Its walk is the species' own state.
    f.WaitForIdle();
    f.WalkTo(f.Ground(-5, 9));
    f.Run(1);
    // rfind from position 0 can match only at the start, so this asks whether the state's name
    // begins with the species' prefix and a bar, as in "Trex|".
    EXPECT_EQ(f.animator->GetCurrentAnimatorStateInfo(0).name().rfind(std::string(c.prefix) + "|", 0), 0u);
  }
}

}  // namespace
}  // namespace wandertest
