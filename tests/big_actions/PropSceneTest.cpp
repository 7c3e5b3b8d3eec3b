// The prop performances (a shown object, its sounds, a camera flight to it and back),
// the box charge with its breakable boxes, and the hit effect called from animation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "talking/AttackCall.h"
#include "talking/BoxTriggerControl.h"
#include "talking/MoveItemSoundsItem.h"
#include "talking/MoveItems.h"
#include "talking/MoveItems2.h"
#include "talking/MoveItems3.h"
#include "talking/MoveItemsSounds.h"
#include "talking/MovePachyTwo.h"
#include "talking/PlayerAniController.h"

using namespace engine;

namespace {

// Checks staged performances by running them in a headless engine at a fixed frame step and
// looking at the scene at chosen moments. A Stage builds the dinosaur, camera and prop, Add hangs
// one performance on them, and a test then fires MoveComplete on the player with an action code:
// the performance's own code starts it, another calls it off. Time moves only through Step or
// Seconds, so what is checked straight after Invoke must have happened inside that call. The box
// charge builds on the same Stage with its own fixture, while the breaking box and the hit effect
// are driven directly, by moving bodies and by a named call.
constexpr float kFrame = 1.0f / 60.0f;
const Vector3 kCameraHome{0, 3, -12};

// The length lives in the sample count, one channel at 22050 a second: 0.5 s gives 11025 samples.
// The sound test's timings rest on it.
std::shared_ptr<AudioClip> Clip(const char* name, float seconds) {
  return AudioClip::Create(name, static_cast<int>(22050 * seconds), 1, 22050);
}

// A dinosaur without animation, a main camera and a prop with a "Play" trigger.
struct Stage {
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
  PlayerAniController* player = nullptr;
  GameObject* camera = nullptr;
  GameObject* prop = nullptr;
  Animator* propAni = nullptr;

  // The fields are filled in between BeginConstruction and EndConstruction, and the closing Step
  // runs one frame so that a test begins with a started scene. The camera must already stand at
  // kCameraHome here, because a performance added later takes that pose as the one to return to.
  Stage() {
    eng->BeginConstruction();
    GameObject* idle = GameObject::Create("PlayerPos");
    GameObject* dino = GameObject::Create("Dino");
    player = dino->AddComponent<PlayerAniController>();
    player->AudioSet = dino->AddComponent<AudioSource>();
    player->PlayerPos = idle;
    camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->transform()->SetPosition(kCameraHome);
    prop = GameObject::Create("ChildItem");
    propAni = prop->AddComponent<Animator>();
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters.push_back({"Play", AnimatorControllerParameterType::Trigger});
    AnimatorControllerLayer layer;
    AnimatorState still;
    still.name = "Still";
    // The only state has no transitions, so nothing in this controller uses up the "Play" trigger
    // and a test can still read it as set.
    layer.states.push_back(still);
    layer.defaultState = "Still";
    controller->layers.push_back(layer);
    std::string error;
    EXPECT_TRUE(controller->Resolve(&error)) << error;
    propAni->SetController(controller);
    eng->EndConstruction();
    // Hidden before any performance exists, so a prop found active later was shown by the
    // performance.
    prop->SetActive(false);
    eng->Step();
  }

  // Works for any T that has CurrentAniType, ChildItem and ChildAni. What a test sets on the
  // result comes after the component has started, so it counts only if it is read when the
  // performance begins or later.
  template <class T>
  T* Add(int code) {
    eng->BeginConstruction();
    auto* s = GameObject::Create("PropScene")->AddComponent<T>();
    s->CurrentAniType = code;
    s->ChildItem = prop;
    s->ChildAni = propAni;
    eng->EndConstruction();
    eng->Step();  // starts: finds the dinosaur by type, takes the camera's pose
    return s;
  }
  // Rounds to whole frames, so a quotient just under a whole number does not lose one: 0.95 s is
  // 57 frames, 1.1 s is 66.
  void Seconds(float s) { eng->RunFrames(static_cast<int>(std::lround(s / kFrame))); }
  Vector3 CameraPos() const { return camera->transform()->position(); }
};

TEST(PropScenes, MoveItemsShowsThePropWithTheCameraHomeAndHandsNothingBack) {
  Stage st;
  auto* items = st.Add<MoveItems>(3);
  // Add does not set playerControl, so this shows that the start found the player by itself.
  EXPECT_EQ(items->playerControl.get(), st.player);
  // Moved away on purpose; otherwise the check for the home position would pass without anything
  // being done.
  st.camera->transform()->SetPosition({5, 5, 5});
  st.player->MoveComplete.Invoke(st.player, 3);
  EXPECT_LT(Vector3::Distance(st.CameraPos(), kCameraHome), 1e-4f);
  EXPECT_TRUE(st.prop->activeSelf());
  EXPECT_TRUE(st.propAni->GetBool("Play"));
  // 594 frames, then 12 more: with MoveTime left at its default, the end must fall between 9.9 s
  // and 10.1 s.
  st.Seconds(9.9f);
  EXPECT_TRUE(st.prop->activeSelf());
  st.Seconds(0.2f);
  EXPECT_FALSE(st.prop->activeSelf());
  EXPECT_FALSE(items->IsMove);
  EXPECT_EQ(items->handBacks(), 0);
  // Another code hides a shown prop at once.
  st.player->MoveComplete.Invoke(st.player, 3);
  st.Seconds(1);
  st.player->MoveComplete.Invoke(st.player, 7);
  EXPECT_FALSE(st.prop->activeSelf());
}

// The shared set-up for the camera flight. With the times below the schedule is: wait until 1 s,
// fly out until 2 s, stay until 3 s, fly back until 4 s. The engine inside st exists before SetUp
// runs, which the Create calls there need.
struct Flight : ::testing::Test {
  void SetUp() override {
    target = GameObject::Create("Movetarget");
    target->transform()->SetPosition({4, 2, 0});
    target->transform()->SetRotation(Quaternion::Euler(0, -90, 0));
    bg = GameObject::Create("BGTrans");
    items = st.Add<MoveItems2>(2);
    items->IsCameraMove = true;
    items->Movetarget = target;
    items->DelayTime = 1;
    items->MoveCameraTime = 1;
    items->DelayBackTime = 1;
    items->MoveCameraBackTime = 1;
    items->BGTrans = bg;
    items->IsBGMove = true;
    items->MoveBGPos = {0, 0, 20};
    items->IsBGScale = true;
    items->ScaleBGSize = {2, 2, 2};
  }
  Stage st;
  GameObject* target = nullptr;
  GameObject* bg = nullptr;
  MoveItems2* items = nullptr;
};

TEST_F(Flight, TheCameraFliesToThePropAndBackAndThePerformanceEndsWhenItIsHome) {
  st.player->MoveComplete.Invoke(st.player, 2);
  EXPECT_TRUE(st.prop->activeSelf());
  st.Seconds(0.95f);
  EXPECT_LT(Vector3::Distance(st.CameraPos(), kCameraHome), 1e-4f) << "left before its delay";
  st.Seconds(1.1f);  // 2.05 s: arrived
  EXPECT_LT(Vector3::Distance(st.CameraPos(), target->transform()->position()), 1e-3f);
  EXPECT_LT(Quaternion::Angle(st.camera->transform()->rotation(), target->transform()->rotation()), 0.5f);
  EXPECT_LT(Vector3::Distance(bg->transform()->position(), {0, 0, 20}), 1e-3f);
  EXPECT_LT(Vector3::Distance(bg->transform()->localScale(), {2, 2, 2}), 1e-3f);
  st.Seconds(0.9f);  // 2.95 s: still waiting there
  EXPECT_LT(Vector3::Distance(st.CameraPos(), target->transform()->position()), 1e-3f);
  st.Seconds(1.1f);  // 4.05 s: home, and the performance is over
  EXPECT_LT(Vector3::Distance(st.CameraPos(), kCameraHome), 1e-3f);
  EXPECT_LT(Vector3::Distance(bg->transform()->localScale(), {1, 1, 1}), 1e-3f);
  EXPECT_FALSE(items->IsMove);
  EXPECT_FALSE(st.prop->activeSelf());
  // The hand-back comes with the camera's return at about 4 s.
  EXPECT_EQ(items->handBacks(), 1);
  st.Seconds(8);  // past MoveTime: no second end
  EXPECT_EQ(items->handBacks(), 1);
}

TEST_F(Flight, AnotherCodeMidFlightPutsCameraAndBackgroundBackAtOnce) {
  st.player->MoveComplete.Invoke(st.player, 2);
  // One second of delay plus half of the one-second flight, so the camera is between its two ends.
  st.Seconds(1.5f);
  // Stops the test if the camera has not left, since the checks for its return would then prove
  // nothing.
  ASSERT_GT(Vector3::Distance(st.CameraPos(), kCameraHome), 0.5f);
  st.player->MoveComplete.Invoke(st.player, 4);
  EXPECT_LT(Vector3::Distance(st.CameraPos(), kCameraHome), 1e-4f);
  EXPECT_LT(Quaternion::Angle(st.camera->transform()->rotation(), Quaternion::identity()), 0.01f);
  EXPECT_LT(Vector3::Distance(bg->transform()->position(), Vector3{}), 1e-4f);
  EXPECT_FALSE(st.prop->activeSelf());
  // 5.5 s in total, beyond the 4 s schedule, so any part of the flight still running would have
  // moved the camera by now.
  st.Seconds(4);
  EXPECT_LT(Vector3::Distance(st.CameraPos(), kCameraHome), 1e-4f) << "the flight went on";
  EXPECT_EQ(items->handBacks(), 0);
}

TEST_F(Flight, EndingOnTimeWhileTheCameraIsOutBringsItHome) {
  // Falls in the wait between 2 s and 3 s. The flight back would begin only at 3 s, so a camera at
  // home by 2.6 s was put there by the end itself.
  items->MoveTime = 2.5f;
  st.player->MoveComplete.Invoke(st.player, 2);
  st.Seconds(2.6f);
  EXPECT_FALSE(items->IsMove);
  EXPECT_EQ(items->handBacks(), 1);
  EXPECT_LT(Vector3::Distance(st.CameraPos(), kCameraHome), 1e-4f);
  EXPECT_LT(Vector3::Distance(bg->transform()->localScale(), {1, 1, 1}), 1e-4f);
}

TEST(PropScenes, MoveItemsSoundsPlaysItsSoundsByTheirLengths) {
  Stage st;
  auto* sounds = st.Add<MoveItemsSounds>(1);
  // With lengths 1, 2 and 0.5 the second clip starts at 1 s, the third at 1 + 2 + 0.5 = 3.5 s, and
  // the end comes 0.5 s later, at 4 s. The first clip's length passes in silence.
  sounds->Clips = {Clip("first", 1), Clip("second", 2), Clip("third", 0.5f)};
  st.player->MoveComplete.Invoke(st.player, 1);
  // Gives null while the source is silent, so a finished clip still set on the source does not
  // count as playing.
  auto playing = [&] { return st.player->AudioSet->isPlaying() ? st.player->AudioSet->clip.get() : nullptr; };
  st.Seconds(0.95f);
  EXPECT_EQ(playing(), nullptr);
  st.Seconds(0.1f);
  EXPECT_EQ(playing(), sounds->Clips[1].get());
  st.Seconds(2.35f);  // 3.4 s
  EXPECT_NE(playing(), sounds->Clips[2].get());
  st.Seconds(0.15f);  // 3.55 s: 1 + 2 + 0.5
  EXPECT_EQ(playing(), sounds->Clips[2].get());
  EXPECT_TRUE(sounds->IsMove);
  st.Seconds(0.5f);  // 4.05 s
  EXPECT_FALSE(sounds->IsMove);
  EXPECT_EQ(sounds->handBacks(), 0);
}

TEST(PropScenes, TimedPropsHandBackOnceAtTheirEndAndOnlyTheSoundItemEndsOnAnotherCode) {
  {
    // Each half has its own block, so the first engine is gone before the second Stage makes
    // another.
    Stage st;
    auto* item = st.Add<MoveItemSoundsItem>(1);
    item->MoveTime = 3;
    st.player->MoveComplete.Invoke(st.player, 1);
    EXPECT_TRUE(st.prop->activeSelf());
    st.Seconds(3.1f);
    EXPECT_FALSE(st.prop->activeSelf());
    EXPECT_EQ(item->handBacks(), 1);
    st.player->MoveComplete.Invoke(st.player, 1);
    st.player->MoveComplete.Invoke(st.player, 6);  // a touch ends it at once, with its hand-back
    EXPECT_FALSE(st.prop->activeSelf());
    EXPECT_EQ(item->handBacks(), 2);
  }
  {
    Stage st;
    auto* item = st.Add<MoveItems3>(2);
    item->MoveTime = 3;
    st.player->MoveComplete.Invoke(st.player, 2);
    st.player->MoveComplete.Invoke(st.player, 1);  // another action: hidden, no hand-back
    EXPECT_FALSE(st.prop->activeSelf());
    // Longer than the 3 s MoveTime, so a timer left over from the run that was called off would
    // show up as a hand-back.
    st.Seconds(4);
    EXPECT_EQ(item->handBacks(), 0);
    st.player->MoveComplete.Invoke(st.player, 2);
    st.Seconds(3.1f);
    EXPECT_EQ(item->handBacks(), 1);
  }
}

// ---------------------------------------------------------------------------------------
// The box charge.

struct BoxCharge : ::testing::Test {
  // The references are set by hand here instead of through Stage::Add, and before EndConstruction,
  // so the charge has them when it starts.
  void SetUp() override {
    st.eng->BeginConstruction();
    GameObject* go = GameObject::Create("BoxScene");
    charge = go->AddComponent<MovePachyTwo>();
    charge->playerControl = st.player;
    charge->PlayerTrans = st.player->gameObject();
    charge->StartPos = st.player->PlayerPos;
    charge->CurrentAniType = 2;
    charge->speed = 3;
    charge->AttackDistance = 1;
    charge->DelayTime = 0.5f;
    // Three corners of a square with sides of 10; the fourth is the origin, where the dinosaur and
    // its PlayerPos stand. The order of this list is the order of the charge.
    for (Vector3 p : {Vector3{0, 0, 10}, Vector3{10, 0, 10}, Vector3{10, 0, 0}}) {
      GameObject* spot = GameObject::Create("BoxPos", go->transform());
      spot->transform()->SetPosition(p);
      charge->BoxPos.push_back(spot);
    }
    // The copies are bare objects with no colliders or breaking script, so reaching one does not
    // remove it and a finished run still leaves three.
    charge->BoxPrefab = Prefab{"Box", [](GameObject&) {}};
    st.eng->EndConstruction();
    st.eng->Step();
  }
  // Matches the exact name, so the "BoxPos" spots and "BoxScene" are not counted. Empty entries in
  // the object list are skipped.
  int BoxesAlive() const {
    int n = 0;
    for (GameObject* go : st.eng->objects())
      if (go && go->name() == "Box") ++n;
    return n;
  }
  Stage st;
  MovePachyTwo* charge = nullptr;
};

TEST_F(BoxCharge, ChargesTheThreeBoxesInTurnAndComesHome) {
  st.player->MoveComplete.Invoke(st.player, 2);
  st.eng->Step();
  EXPECT_EQ(BoxesAlive(), 3);
  std::vector<int> order;
  float firstMove = -1, t = 0;
  // The limit of 1200 frames, 20 s, keeps a charge that does not end from hanging the test.
  for (int i = 0; i < 60 * 20 && charge->IsMove; ++i) {
    st.eng->Step();
    t += kFrame;
    Vector3 p = st.player->transform()->position();
    if (firstMove < 0 && p.sqrMagnitude() > 1e-6f) firstMove = t;
    // A box counts as reached within 1.05, slightly more than the AttackDistance of 1. Comparing
    // with the last entry records a stay of many frames once, yet a return to an earlier box would
    // be added again and fail the order check.
    for (int b = 0; b < 3; ++b)
      if (Vector3::Distance(p, charge->BoxPos[static_cast<size_t>(b)]->transform()->position()) < 1.05f &&
          (order.empty() || order.back() != b))
        order.push_back(b);
  }
  // The clock starts one frame after the charge did, which the tolerance of three frames covers.
  EXPECT_NEAR(firstMove, 0.5f, 0.05f);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(charge->IsMove);
  EXPECT_LT(st.player->transform()->position().magnitude(), 2.0f);
  EXPECT_EQ(charge->handBacks(), 1);
}

TEST_F(BoxCharge, RestartingRemovesTheBoxesOfTheRunBefore) {
  st.player->MoveComplete.Invoke(st.player, 2);
  st.Seconds(1);
  st.player->MoveComplete.Invoke(st.player, 1);  // called off: its boxes go
  st.eng->Step();
  EXPECT_EQ(BoxesAlive(), 0);
  EXPECT_FALSE(charge->IsMove);
  st.player->MoveComplete.Invoke(st.player, 2);
  st.eng->Step();
  EXPECT_EQ(BoxesAlive(), 3);
  // The same restart after a finished run.
  for (int i = 0; i < 60 * 20 && charge->IsMove; ++i) st.eng->Step();
  ASSERT_FALSE(charge->IsMove);
  EXPECT_EQ(BoxesAlive(), 3);
  // Three boxes still stand from the finished run, so a restart that did not clear them would give
  // six.
  st.player->MoveComplete.Invoke(st.player, 2);
  st.eng->Step();
  EXPECT_EQ(BoxesAlive(), 3);
}

TEST(BoxBreak, OnlyTheDinosaurBreaksABoxAndTheWholeBoxGoes) {
  Stage st;
  st.eng->BeginConstruction();
  GameObject* box = CreatePrimitive(PrimitiveType::Cube, "Box");
  box->transform()->SetPosition({0, 0.5f, 0});
  // Removes the colliders that came with the cube, so the box has just the two added below: a
  // solid one and a larger trigger around it.
  for (auto* c : box->GetComponents<Collider>()) st.eng->DestroyImmediate(c);
  auto* body = box->AddComponent<Rigidbody>();
  // There is no floor in this scene, so with gravity the box would fall out of the movers' path.
  body->SetUseGravity(false);
  box->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  auto* zone = box->AddComponent<BoxCollider>();
  zone->SetSize({1.6f, 1.6f, 1.6f});
  zone->SetIsTrigger(true);
  GameObject* pieces = GameObject::Create("BreakObj", box->transform());
  auto* ctl = box->AddComponent<BoxTriggerControl>();
  ctl->BreakObj = pieces;
  ctl->BreakClip = Clip("crash", 1);
  // Makes a kinematic ball of radius 0.4 at x = -4, well outside the trigger; the test then moves
  // it along x by MovePosition. The tag is what sets the two movers apart for the box.
  auto mover = [&](const char* name, const char* tag, float z) {
    GameObject* go = GameObject::Create(name);
    go->SetTag(tag);
    go->transform()->SetPosition({-4, 0.5f, z});
    go->AddComponent<SphereCollider>()->SetRadius(0.4f);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    return go;
  };
  // It brushes the trigger zone, clear of the solid box, so it does not push it away.
  GameObject* stranger = mover("Ball", "Untagged", 1.0f);
  st.eng->EndConstruction();
  st.eng->Step();
  // The test did not hide the pieces; the box's own script did so when it started.
  EXPECT_FALSE(pieces->activeSelf());
  // Something else passing through does nothing.
  for (int i = 0; i < 90; ++i) {
    stranger->GetComponent<Rigidbody>()->MovePosition({-4 + i * 0.1f, 0.5f, 1.0f});
    st.eng->Step();
  }
  EXPECT_FALSE(ctl->broken());
  // The box rests at height 0.5, so a magnitude under 0.6 leaves room for only about 0.33 of
  // sideways drift.
  EXPECT_LT(box->transform()->position().magnitude(), 0.6f);
  st.eng->Destroy(stranger);
  st.eng->BeginConstruction();
  GameObject* dino = mover("Dino", "Player", 0);
  st.eng->EndConstruction();
  // The ball's front edge meets the trigger's face at x = -0.8 when its centre is at -1.2, which
  // is i = 28, so 40 frames are enough.
  for (int i = 0; i < 40 && !ctl->broken(); ++i) {
    dino->GetComponent<Rigidbody>()->MovePosition({-4 + i * 0.1f, 0.5f, 0});
    st.eng->Step();
  }
  ASSERT_TRUE(ctl->broken());
  // The box object itself stays: its mesh and colliders are switched off and its body made
  // kinematic, while the pieces beneath it are shown.
  EXPECT_FALSE(box->GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(body->isKinematic());
  for (auto* c : box->GetComponents<Collider>()) EXPECT_FALSE(c->enabled());
  EXPECT_TRUE(pieces->activeSelf());
  // The crash is heard from the Stage's dinosaur, not from the ball that broke the box.
  EXPECT_EQ(st.player->AudioSet->clip.get(), ctl->BreakClip.get());
  EXPECT_TRUE(st.player->AudioSet->isPlaying());
}

TEST(HitEffect, ACopyAppearsAtItsSpotAndGoesThreeSecondsLater) {
  Stage st;
  st.eng->BeginConstruction();
  auto* call = GameObject::Create("Dino2")->AddComponent<AttackCall>();
  GameObject* spot = GameObject::Create("EffectPos");
  spot->transform()->SetPosition({1, 2, 3});
  call->EffectPos = spot;
  call->Effect = Prefab{"Spark", [](GameObject&) {}};
  st.eng->EndConstruction();
  st.eng->Step();
  // Called by its name, the way an animation event reaches it, so renaming the method would break
  // the call without a compile error.
  call->CallMethod("ShowAttackEffect");
  GameObject* spark = GameObject::Find("Spark");
  ASSERT_NE(spark, nullptr);
  EXPECT_LT(Vector3::Distance(spark->transform()->position(), {1, 2, 3}), 1e-5f);
  // The Ref turns false once the object is destroyed, whereas the raw pointer must not be used
  // after that. The checks at 2.9 s and 3.1 s bracket the three seconds.
  Ref<GameObject> held(spark);
  st.Seconds(2.9f);
  EXPECT_TRUE(held);
  st.Seconds(0.2f);
  EXPECT_FALSE(held);
}

}  // namespace
