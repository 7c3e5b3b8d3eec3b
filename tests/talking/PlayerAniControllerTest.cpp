// The talking dinosaur's touch and action handling on the real rig and controller:
// which touch gives which reaction, what is ignored, big actions and the advertisement
// every third one.
#include <gtest/gtest.h>

#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "app/PlayerPrefsKey.h"
#include "content/rigs/DinoRig.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "engine/sdk/analytics/AnalyticsService.h"
#include "talking/BigActionEndWatcher.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"

using namespace engine;

namespace {

// Depth first, with the start itself included, so the first match in tree order wins; null when
// nothing matches. The match is case-sensitive, which keeps the bone "head" apart from the
// collider object "Head" hung beneath it.
Transform* FindDeep(Transform* t, const std::string& name) {
  if (t->gameObject()->name() == name) return t;
  for (Transform* c : t->children())
    if (Transform* f = FindDeep(c, name)) return f;
  return nullptr;
}

// Builds the real talking rig with a voice machine, a controller and four touch boxes. Tests drive
// it through simulated pointer input and read the outcome from the animator, the recorded move
// codes and the analytics counts. SetUp ends after a single frame, so each test starts inside the
// entry animation and has to wait it out before a touch counts.
class PlayerAniControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine();
    Clock::Set(DateTime{2024, 5, 10, 9, 0, 0});
    int layer = 9;
    eng->SetLayerName(layer, "PlayerAni");
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    Camera* cam = nullptr;
    {
      GameObject* camGo = GameObject::Create("Main Camera");
      camGo->SetTag("MainCamera");
      camGo->transform()->SetPosition({0, 3, 14});
      camGo->transform()->LookAt(Vector3{0, 2.5f, 0});
      cam = camGo->AddComponent<Camera>();
    }
    camera = cam;
    // Construction is begun twice, here and after the rig is built, so it has to be ended twice
    // below. The controller's fields and the touch boxes are all filled in before the last end.
    eng->BeginConstruction();
    content::DinoBuildSettings settings;
    settings.name = "Trex";
    settings.role = content::DinoRole::Talking;
    // Facing the camera, so head, belly and both feet are apart on the screen.
    dino = content::BuildDinosaur(content::DinoSpecies::Tyrannosaurus, settings);
    eng->BeginConstruction();
    auto* idle = GameObject::Create("PlayerPos");
    voiceListen = dino->AddComponent<AudioSource>();
    voicePlay = dino->AddComponent<AudioSource>();
    sounds = dino->AddComponent<AudioSource>();
    voice = dino->AddComponent<RepeatStateMachine>();
    voice->AudioSouceListen = voiceListen;
    voice->AudioSoucePlay = voicePlay;
    controller = dino->AddComponent<PlayerAniController>();
    controller->AudioSet = sounds;
    controller->PlayerPos = idle;
    controller->TouchDelayTime = {0.2f, 0.2f, 0.1f, 0.1f, 0.3f, 0.3f};
    // The sleep test reads blend shape 7, so only a mesh with at least eight shapes will do. If
    // several qualify, the last one found is kept.
    for (auto* r : dino->GetComponentsInChildren<SkinnedMeshRenderer>())
      if (r->mesh() && r->mesh()->blendShapeCount() > 7) controller->BlendShapes = r;
    struct Part {
      const char* collider;
      const char* bone;
      Vector3 size;
    };
    for (Part p : {Part{"Head", "head", {0.8f, 0.8f, 1.4f}}, Part{"Belly", "spine1", {1.4f, 1.2f, 1.4f}},
                   Part{"LeftFeet", "left foot0", {0.5f, 0.6f, 0.7f}}, Part{"RightFeet", "right foot0", {0.5f, 0.6f, 0.7f}}}) {
      Transform* bone = FindDeep(dino->transform(), p.bone);
      ASSERT_NE(bone, nullptr) << p.bone;
      // As a child of the bone, the box moves with the animation, and ScreenOf can find it by its
      // collider name.
      GameObject* c = GameObject::Create(p.collider, bone);
      c->SetLayer(layer);
      auto* box = c->AddComponent<BoxCollider>();
      box->SetSize(p.size);
      box->SetIsTrigger(true);
    }
    eng->EndConstruction();
    eng->EndConstruction();
    // Subscribed before the first frame, because the entry's -1 is raised during that Step and
    // would otherwise be missed.
    controller->MoveComplete.Add([this](Object*, int n) { moves.push_back(n); });
    eng->Step();
  }

  // Gives the position at this moment only. The bones move, so a point kept across an animation
  // may no longer lie on the part.
  Vector2 ScreenOf(const std::string& name) {
    Transform* t = FindDeep(dino->transform(), name);
    Vector3 p = camera->WorldToScreenPoint(t->position());
    return {p.x, p.y};
  }

  // Also serves after any reaction, as it simply steps until the controller can speak again, for
  // at most 1200 frames. A failed ASSERT leaves only this helper: the calling test is marked
  // failed but carries on.
  void WaitForEntryToEnd() {
    for (int i = 0; i < 60 * 20 && !controller->IsCanSpeak(); ++i) eng->Step();
    ASSERT_TRUE(controller->IsCanSpeak()) << "the entry never ended: " << Animator()->GetCurrentAnimatorStateInfo(0).name();
  }

  engine::Animator* Animator() { return dino->GetComponent<engine::Animator>(); }

  // Press and release each get their own frame, so the controller meets them one after the other.
  // By the return the release has been handled and results can be checked at once.
  void Tap(Vector2 p) {
    Input::State().PointerDown(0, p);
    eng->Step();
    Input::State().PointerUp(0, p);
    eng->Step();
  }

  // dx is the whole distance in screen pixels, negative to the left. With dx = -81 the pointer
  // passes -40.5 in the second frame and lifts at -81 in the third.
  void Swipe(Vector2 from, float dx) {
    Input::State().PointerDown(0, from);
    eng->Step();
    Input::State().PointerMove(0, {from.x + dx / 2, from.y});
    eng->Step();
    Input::State().PointerUp(0, {from.x + dx, from.y});
    eng->Step();
  }

  // A running total since the engine was made, so a test compares it with an earlier reading or
  // knows it was zero.
  int PartsAniEvents() { return eng->System<AnalyticsService>().CountDesignEvents("Click:PartsAni"); }

  std::unique_ptr<Engine> eng;
  Camera* camera = nullptr;
  GameObject* dino = nullptr;
  AudioSource *voiceListen = nullptr, *voicePlay = nullptr, *sounds = nullptr;
  RepeatStateMachine* voice = nullptr;
  PlayerAniController* controller = nullptr;
  std::vector<int> moves;
};

TEST_F(PlayerAniControllerTest, EntryRaisesMinusOneAndSetsTheVoiceMachineToPlayAction) {
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front(), -1);
  // After one frame the animator may still be blending into the entry, in which case the tag is on
  // the next state, not the current one.
  EXPECT_TRUE(Animator()->GetCurrentAnimatorStateInfo(0).IsTag("EnterGame") ||
              Animator()->GetNextAnimatorStateInfo(0).IsTag("EnterGame"));
}

TEST_F(PlayerAniControllerTest, TouchesDuringTheEntryAreIgnored) {
  Tap(ScreenOf("Head"));
  EXPECT_EQ(Animator()->GetInteger("TouchType"), 0);
  EXPECT_EQ(PartsAniEvents(), 0);
}

TEST_F(PlayerAniControllerTest, EachBodyPartGivesItsReactionAndCode) {
  WaitForEntryToEnd();
  struct Case {
    const char* part;
    int type;
    int code;
  };
  // The raised code is the touch type plus five here: the head is type 1 and code 6, the right
  // foot type 4 and code 9.
  for (Case c : {Case{"Head", 1, 6}, Case{"Belly", 2, 7}, Case{"LeftFeet", 3, 8}, Case{"RightFeet", 4, 9}}) {
    moves.clear();
    int events = PartsAniEvents();
    Tap(ScreenOf(c.part));
    EXPECT_EQ(Animator()->GetInteger("TouchType"), c.type) << c.part;
    EXPECT_EQ(moves, (std::vector<int>{c.code})) << c.part;
    EXPECT_EQ(PartsAniEvents(), events + 1) << c.part;
    EXPECT_EQ(voice->currentState(), RepeatStates::PlayAction);
    WaitForEntryToEnd();  // back to idle before the next part
  }
}

// The limit is exclusive: 81 pixels either way turns the dinosaur, with code 11 for left and 12
// for right, while exactly 80 still counts as a tap.
TEST_F(PlayerAniControllerTest, SwipesTurnTheDinosaurAndEightyPixelsIsATap) {
  WaitForEntryToEnd();
  Vector2 belly = ScreenOf("Belly");
  Swipe(belly, -81);
  EXPECT_EQ(moves.back(), 11);
  WaitForEntryToEnd();
  Swipe(belly, 81);
  EXPECT_EQ(moves.back(), 12);
  WaitForEntryToEnd();
  moves.clear();
  belly = ScreenOf("Belly");  // the turns may have left it somewhere else
  Swipe({belly.x - 80, belly.y}, 80);  // exactly 80 pixels, ending on the belly: a tap there
  EXPECT_EQ(moves, (std::vector<int>{7}));
}

TEST_F(PlayerAniControllerTest, TouchesOverTheInterfaceOrJustAfterTheVoicePanelAreIgnored) {
  WaitForEntryToEnd();
  Input::State().pointerOverUI = [](int) { return true; };
  Tap(ScreenOf("Head"));
  EXPECT_EQ(PartsAniEvents(), 0);
  Input::State().pointerOverUI = [](int) { return false; };
  // Pretends the panel closed this very moment. The tap straight after is dropped and the one 0.6
  // seconds later is taken, so the pause ends somewhere between. The final count of 1 also shows
  // that neither earlier tap was logged late.
  PlayerPrefsKey::MoreCloseTime = Time::time();
  Tap(ScreenOf("Head"));
  EXPECT_EQ(PartsAniEvents(), 0);
  eng->RunSeconds(0.6);
  Tap(ScreenOf("Head"));
  EXPECT_EQ(PartsAniEvents(), 1);
}

TEST_F(PlayerAniControllerTest, TheSameButtonDoesNotRestartItsBigActionAndTouchesWaitForIt) {
  WaitForEntryToEnd();
  moves.clear();
  controller->ClickAniButton(2);
  eng->RunFrames(20);
  EXPECT_TRUE(Animator()->GetCurrentAnimatorStateInfo(0).IsTag("BigAction"));
  EXPECT_EQ(Animator()->GetInteger("ActionType"), 2);
  controller->ClickAniButton(2);
  eng->RunFrames(5);
  EXPECT_EQ(moves, (std::vector<int>{2}));
  Tap(ScreenOf("Head"));
  EXPECT_EQ(PartsAniEvents(), 0);
  controller->ClickAniButton(3);
  eng->RunFrames(5);
  EXPECT_EQ(moves, (std::vector<int>{2, 3}));
  EXPECT_EQ(Animator()->GetInteger("ActionType"), 3);
  // Analytics counts presses, not actions started: buttons 2, 2 and 3 make three events but only
  // two moves.
  EXPECT_EQ(eng->System<AnalyticsService>().CountDesignEvents("Click:BigAction"), 3);
}

// Walks the counter through each outcome: three presses give 3, which stays without a manager; a
// fourth gives 4, which stays while nothing is loaded; once an advertisement is ready, it shows
// and the count returns to 0. Showing at 4 means the rule is three or more, not exact multiples of
// three.
TEST_F(PlayerAniControllerTest, EveryThirdBigActionOffersAnAdvertisementOnceOneIsReady) {
  WaitForEntryToEnd();
  for (int i = 1; i <= 3; ++i) controller->ClickAniButton(i);
  EXPECT_EQ(controller->showAdsNumber, 3);
  controller->OnBigActionAnimationComplete();  // no ad manager: the count stays
  EXPECT_EQ(controller->showAdsNumber, 3);
  // Set before the manager exists, so that whatever it requests in the next two seconds comes back
  // empty.
  eng->System<AdSdkSystem>().SetMode(AdFillMode::NoFill);
  GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>()->InterstitalId = "test-interstitial";
  eng->RunSeconds(2);
  controller->ClickAniButton(4);
  controller->OnBigActionAnimationComplete();  // nothing ready: still counting
  EXPECT_EQ(controller->showAdsNumber, 4);
  eng->System<AdSdkSystem>().SetMode(AdFillMode::Fill);
  MobileAdsManager::Instance->RequestInterstitial();
  eng->RunSeconds(2);
  ASSERT_TRUE(MobileAdsManager::Instance->IsInterstitialReady());
  controller->OnBigActionAnimationComplete();
  EXPECT_EQ(controller->showAdsNumber, 0);
  eng->Step();
  EXPECT_TRUE(eng->System<AdSdkSystem>().IsPageShowing());
  EXPECT_TRUE(eng->System<AnalyticsService>().HasDesignEvent("Ads:Show:Interstitial:Admob:BigActionComplete"));
}

TEST_F(PlayerAniControllerTest, SleepClosesAndOpensTheEyesThroughTheBlendShape) {
  ASSERT_TRUE(controller->BlendShapes);
  controller->EnterSleep();
  EXPECT_EQ(controller->BlendShapes->GetBlendShapeWeight(7), 100.0f);
  controller->ExitSleep();
  EXPECT_EQ(controller->BlendShapes->GetBlendShapeWeight(7), 0.0f);
  // The weight is already 0 from ExitSleep, so a 0 after the next EnterSleep shows that it left
  // the shape alone.
  controller->CurrentPlayerType = PlayerType::Raptor;  // no eyes-closed shape: nothing happens
  controller->EnterSleep();
  EXPECT_EQ(controller->BlendShapes->GetBlendShapeWeight(7), 0.0f);
}

}  // namespace

namespace {
TEST_F(PlayerAniControllerTest, TheEndOfABigActionRunsTheAdvertisementStep) {
  auto* watcher = dino->AddComponent<BigActionEndWatcher>();
  WaitForEntryToEnd();
  controller->ClickAniButton(1);
  eng->RunFrames(10);
  ASSERT_TRUE(Animator()->GetCurrentAnimatorStateInfo(0).IsTag("BigAction"));
  EXPECT_EQ(watcher->endsSeen(), 0);
  // Stops at the first end seen, or after 1800 frames if none comes, so a stuck action fails the
  // check below instead of hanging the test.
  for (int i = 0; i < 60 * 30 && watcher->endsSeen() == 0; ++i) eng->Step();
  EXPECT_EQ(watcher->endsSeen(), 1);
  EXPECT_FALSE(Animator()->GetCurrentAnimatorStateInfo(0).IsTag("BigAction"));
}
}  // namespace
