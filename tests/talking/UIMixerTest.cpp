// The voice panel: routing the play source through the chosen effect's group at the
// stored level, and what it stores.
#include <gtest/gtest.h>

#include "app/AnalyticsManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/sdk/analytics/AnalyticsService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"
#include "talking/RepeatStateMachine.h"
#include "talking/RandomBehaviour.h"
#include "talking/UIMixer.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"

using namespace engine;

// Each test gets a new engine holding an AnalyticsManager, a "Dino" with the play source and its
// RepeatStateMachine, and a UIMixer wired to a hidden panel. SetUp stops short of calling Init, so
// that a test can first store preferences or preset mixer levels and then watch what Init makes of
// them.
class UIMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine();
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    eng->RunSeconds(0.5);
    voiceMixer = VoiceMixer::Create();
    auto* go = GameObject::Create("Dino");
    play = go->AddComponent<AudioSource>();
    // Nothing below hands the source to the UIMixer; this field is where the fixture makes it
    // known.
    go->AddComponent<RepeatStateMachine>()->AudioSoucePlay = play;
    Canvas* canvas = ui::MakeCanvas("Canvas");
    panel = GameObject::Create("MixerPanel", canvas->transform());
    panel->SetActive(false);
    mixer = GameObject::Create("UIMixer")->AddComponent<UIMixer>();
    mixer->MixerPanel = panel;
    mixer->HideAds = false;
    // Groups and toggles are pushed in the same pass, so one index means the same effect in both
    // lists. The tests lean on that order: toggle 0 goes with "Common" and toggle 3 with "Child".
    for (const char* name : UIMixer::kMixerNames) {
      mixer->Group.push_back(voiceMixer->FindGroup(name));
      mixer->UGUIToggles.push_back(ui::MakeToggle(name, panel->transform(), UiRect::Centered({0, 0}, {40, 40})));
    }
    // The 5 that a test later reads from this slider is not among these numbers, so it must have
    // been put there by the UIMixer.
    mixer->VolumeSlider = ui::MakeSlider("VolumeSlider", panel->transform(), UiRect::Centered({0, 0}, {200, 30}), 0, 10, 0);
  }
  // Starts from -1, a level no test expects, so a lookup that writes nothing cannot pass for a
  // real level.
  float Level(const std::string& parameter) {
    float v = -1;
    voiceMixer->GetFloat(parameter, v);
    return v;
  }
  // Declared first and therefore destroyed last, after the mixer asset's pointer is released. The
  // raw pointers below are borrowed; the fixture deletes none of them.
  std::unique_ptr<Engine> eng;
  std::shared_ptr<AudioMixer> voiceMixer;
  AudioSource* play = nullptr;
  GameObject* panel = nullptr;
  UIMixer* mixer = nullptr;
};

TEST_F(UIMixerTest, FreshInstallRoutesThroughChildAtLevelFiveAndSendsOneEvent) {
  // Moves the level away from 5, so that finding 5 afterwards proves Init wrote it.
  voiceMixer->SetFloat("ChildVolume", 1);
  mixer->Init();
  EXPECT_EQ(play->outputAudioMixerGroup, voiceMixer->FindGroup("Child"));
  EXPECT_FLOAT_EQ(Level("ChildVolume"), 5);
  // Counting by the common prefix catches a second event for any effect; the next line then pins
  // which effect the single event names.
  EXPECT_EQ(eng->System<AnalyticsService>().CountDesignEvents("Click:ChangedMixer:"), 1);
  EXPECT_TRUE(eng->System<AnalyticsService>().HasDesignEvent("Click:ChangedMixer:Child"));
  mixer->ShowPanel();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(mixer->UGUIToggles[3]->isOn());
  EXPECT_FALSE(mixer->UGUIToggles[0]->isOn());
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentVolume"));  // opening writes nothing
  EXPECT_FLOAT_EQ(mixer->VolumeSlider->value(), 5);
}

TEST_F(UIMixerTest, AnUnknownStoredNameRoutesToTheFirstGroup) {
  PlayerPrefs::SetString("MixerName", "");
  mixer->Init();
  EXPECT_EQ(play->outputAudioMixerGroup, voiceMixer->FindGroup("Common"));
  mixer->ShowPanel();
  // The toggle falls back along with the route: index 0 is the group checked above.
  EXPECT_TRUE(mixer->UGUIToggles[0]->isOn());
  // The level goes to the stored name + "Volume", which the mixer does not have.
  EXPECT_TRUE(eng->log().Contains("no parameter Volume"));
}

TEST_F(UIMixerTest, ChoosingAnEffectStoresItAndAppliesTheStoredLevel) {
  // Stored before Init and different from the 5 of a fresh install, so the 7 read at the end can
  // only come from the preference.
  PlayerPrefs::SetFloat("CurrentVolume", 7);
  mixer->Init();
  mixer->ChangedToggle("Chipmunk");
  EXPECT_EQ(play->outputAudioMixerGroup, voiceMixer->FindGroup("Chipmunk"));
  EXPECT_EQ(PlayerPrefs::GetString("MixerName"), "Chipmunk");
  EXPECT_FLOAT_EQ(Level("ChipmunkVolume"), 7);
}

TEST_F(UIMixerTest, TheSliderWritesOnlyAChangedLevel) {
  mixer->Init();
  mixer->ShowPanel();
  mixer->OnVolumeChanged();  // the slider still holds the stored 5
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentVolume"));
  // Moves the handle without raising the slider's own callback, which leaves the explicit call
  // below as the one that has to notice the change from 5 to 8.
  mixer->VolumeSlider->SetValueWithoutNotify(8);
  mixer->OnVolumeChanged();
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentVolume"), 8);
  // No effect was chosen in this test, so the level lands on the parameter of the default one,
  // "Child".
  EXPECT_FLOAT_EQ(Level("ChildVolume"), 8);
  mixer->HidePanel();
  EXPECT_FALSE(panel->activeSelf());
}

// The entry performance's variant: random, but never the same twice in a row.
TEST(RandomBehaviourTest, NeverRepeatsTheLastVariant) {
  auto eng = MakeHeadlessEngine();
  // The behaviour is called directly, with no state machine driving it, so each pass of the loop
  // is exactly one draw.
  RandomBehaviour b;
  b.Range = 3;
  auto* go = GameObject::Create("Dino");
  auto* animator = go->AddComponent<Animator>();
  auto controller = std::make_shared<AnimatorController>();
  // The controller carries no states, just the parameter that the behaviour sets and the loop
  // reads back.
  controller->parameters.push_back(AnimatorControllerParameter{"PrologueType", AnimatorControllerParameterType::Int});
  animator->SetController(controller);
  std::vector<int> seen;
  for (int i = 0; i < 200; ++i) {
    b.OnStateEnter(*animator, AnimatorStateInfo{}, 0);
    ASSERT_GE(b.CurrentId, 0);
    ASSERT_LT(b.CurrentId, 3);
    EXPECT_EQ(animator->GetInteger("PrologueType"), b.CurrentId);
    if (!seen.empty()) ASSERT_NE(seen.back(), b.CurrentId);
    seen.push_back(b.CurrentId);
  }
  // Range is exclusive, so 2 is the highest variant. A choice that merely alternated between 0 and
  // 1 would pass every check in the loop and fail here.
  EXPECT_NE(std::find(seen.begin(), seen.end(), 2), seen.end());
}
