// Scripted sessions in the talking scene on the headless backend, through the game's
// own script commands: touches on each body part and swipes play their reactions, the
// action buttons their big actions, and a spoken sentence fed to the microphone is
// heard, listened to and repeated through the chosen voice effect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/Synth.h"
#include "tests/outdoor/OutDoorFixture.h"

namespace outdoortest {
namespace {

class OutDoorSession : public ::testing::TestWithParam<content::DinoSpecies> {
 protected:
  OutDoorSession() : f(GetParam()) {}
  void SetUp() override {
    ASSERT_TRUE(f.dinosaur && f.player && f.voice);
    ASSERT_TRUE(f.WaitForIdle()) << "the entry performance never ended";
  }
  // Reactions end back in the idle state with their sound played out.
  void BackToIdle(float seconds = 12) { ASSERT_TRUE(f.WaitForIdle(seconds)) << "still in " << f.State().name(); }

  OutDoorFixture f;
};

TEST_P(OutDoorSession, EveryTouchAndSwipePlaysItsReactionWithItsSound) {
  struct Touch {
    const char* script;
    int type;
    const char* state;
  };
  // Swipes start on the belly and run 200 pixels sideways, off the dinosaur.
  Vector2 belly;
  ASSERT_TRUE(outdoor::ScreenPointOfObject("Belly", belly, nullptr));
  const std::string from = std::to_string(belly.x) + " " + std::to_string(belly.y) + " ";
  const std::string left = "swipe " + from + std::to_string(belly.x - 200) + " " + std::to_string(belly.y);
  const std::string right = "swipe " + from + std::to_string(belly.x + 200) + " " + std::to_string(belly.y);
  const Touch touches[] = {
      {"tap-object Head", 1, "touchHead"},     {"tap-object Belly", 2, "touchBelly"},
      {"tap-object LeftFeet", 3, "touchFeet1"}, {"tap-object RightFeet", 4, "touchFeet2"},
      {left.c_str(), 5, "turnLeft"},           {right.c_str(), 6, "turnRight"},
  };
  for (const Touch& t : touches) {
    SCOPED_TRACE(t.script);
    const int before = f.Events("Click:PartsAni");
    ASSERT_TRUE(f.Run(std::string(t.script) + "\nexpect-anim TouchType " + std::to_string(t.type)));
    EXPECT_EQ(f.Events("Click:PartsAni"), before + 1);
    EXPECT_EQ(f.voice->currentState(), RepeatStates::PlayAction);
    ASSERT_TRUE(f.RunUntil([&] { return f.State().IsName(t.state); }, 1)) << "in " << f.State().name();
    // The reaction's own sound, after its delay.
    auto clip = f.player->TouchActions[static_cast<size_t>(t.type - 1)];
    ASSERT_TRUE(f.RunUntil([&] { return f.player->AudioSet->isPlaying() && f.player->AudioSet->clip == clip; }, 1.5f));
    BackToIdle();
  }
}

TEST_P(OutDoorSession, ActionButtonsPlayBigActionsThatTouchesDoNotInterrupt) {
  ASSERT_TRUE(f.Run("tap-ui BigAction1\nexpect-event Click:BigAction\n"));
  ASSERT_TRUE(f.RunUntil([&] { return f.State().IsTag("BigAction"); }, 1));
  EXPECT_EQ(f.animator->GetInteger("ActionType"), 1);
  EXPECT_EQ(f.player->AudioSet->clip, f.player->BigActions[0]);
  // A touch on the head during the roar is ignored.
  const int touches = f.Events("Click:PartsAni");
  ASSERT_TRUE(f.Run("tap-object Head"));
  EXPECT_EQ(f.Events("Click:PartsAni"), touches);
  // Another button starts its own action at once.
  ASSERT_TRUE(f.Run("tap-ui BigAction2"));
  const std::string second = std::string(content::Info(GetParam()).statePrefix) + "|Action2";
  ASSERT_TRUE(f.RunUntil([&] { return f.State().IsName(second); }, 1)) << f.State().name();
  EXPECT_EQ(f.player->AudioSet->clip, f.player->BigActions[1]);
  EXPECT_EQ(f.Events("Click:BigAction"), 2);
  // The second is the crate charge: three crates, a roar, the run home.
  BackToIdle(40);
}

TEST_P(OutDoorSession, TheOpenVoicePanelKeepsTouchesOffTheDinosaur) {
  ASSERT_TRUE(f.Run("tap-ui ShowMixerPanel\nwait 0.6\ntap-object Head\nexpect-no-event Click:PartsAni\n"
                    "expect-active MixerPanel\ntap-ui HidePanel\nwait 0.6\ntap-object Head\n"
                    "expect-event Click:PartsAni\n"));
}

// A spoken sentence: espeak-ng when the machine has it, else a voiced synthetic burst.
std::string MakeVoice(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::string wav = (dir / "voice.wav").string();
  std::string cmd = "espeak-ng -s 150 -w '" + wav + "' 'Hello little dinosaur, say it again' >/dev/null 2>&1";
  if (std::system("command -v espeak-ng >/dev/null 2>&1") == 0 && std::system(cmd.c_str()) == 0 &&
      std::filesystem::exists(wav))
    return wav;
  Synth::GrowlSettings g;
  g.seconds = 1.6f;
  g.startHz = 180;
  g.endHz = 140;
  g.size = 0.3f;
  g.peak = 0.6f;
  Synth::Growl("voice", g, 7)->SaveWav(wav);
  return wav;
}

TEST_P(OutDoorSession, ASpokenSentenceIsHeardAndRepeatedThroughTheChosenVoice) {
  auto dir = std::filesystem::temp_directory_path() / ("outdoor-voice-" + std::to_string(::getpid()));
  const std::string wav = MakeVoice(dir);
  auto spoken = AudioClip::LoadWav(wav);
  ASSERT_TRUE(spoken);

  // The chipmunk voice, chosen on the voice panel (a player's finger needs a moment
  // to reach a panel that just opened; so does the interface's hit test).
  ASSERT_TRUE(f.Run("tap-ui ShowMixerPanel\nexpect-active MixerPanel\nwait 0.2\ntap-ui Chipmunk\nwait 0.2\ntap-ui HidePanel\n"
                    "expect-inactive MixerPanel\nexpect-event Click:ChangedMixer:Chipmunk\n"));
  ASSERT_TRUE(f.RunUntil([&] { return f.voice->currentState() == RepeatStates::Idle; }, 3));
  f.eng->RunFrames(40);  // the room's noise is measured from half a second on

  ASSERT_TRUE(f.Run("mic \"" + wav + "\"\nwait-voice Listen 1\nexpect-anim Listen true\n"));
  // It listens while the sentence goes on and until 0.8 s of quiet after it.
  ASSERT_TRUE(f.Run("wait-voice Speak " + std::to_string(spoken->length() + 2)));
  EXPECT_GT(f.voice->_Had_Rec_Secs, spoken->length() * 0.8f);
  EXPECT_TRUE(f.animator->GetBool("Speak"));
  EXPECT_FALSE(f.animator->GetBool("Listen"));
  AudioSource* out = f.voice->AudioSoucePlay;
  ASSERT_TRUE(f.RunUntil([&] { return out->isPlaying(); }, 1));
  ASSERT_TRUE(out->outputAudioMixerGroup);
  EXPECT_EQ(out->outputAudioMixerGroup->name(), "Chipmunk");
  // What plays is the sentence: loud, not the ring's silence.
  std::vector<float> head(static_cast<size_t>(out->clip->frequency()) * 2);
  out->clip->GetData(head, 0);
  float peak = 0;
  for (float v : head) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1f);

  ASSERT_TRUE(f.RunUntil([&] { return f.voice->currentState() == RepeatStates::Idle; }, spoken->length() + 4));
  EXPECT_FALSE(f.animator->GetBool("Speak"));
  EXPECT_FALSE(out->isPlaying());
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Species, OutDoorSession,
                         ::testing::Values(content::DinoSpecies::Tyrannosaurus, content::DinoSpecies::Raptor),
                         [](const auto& info) { return std::string(content::Info(info.param).displayName); });

TEST(OutDoorScriptVoice, TheVoiceCommandsNameTheStateAndRefuseNonsense) {
  OutDoorFixture f;
  EXPECT_TRUE(f.Run("expect-voice PlayAction\nexpect-anim Speak false\n"));
  struct Case {
    const char* line;
    const char* why;
  };
  for (Case c : {Case{"expect-voice Idle", "is in PlayAction"}, Case{"expect-voice Sleeping", "not a voice state"},
                 Case{"wait-voice Speak 0.2", "is in"}, Case{"wait-voice Idle -1", "not a positive number"},
                 Case{"expect-anim TouchType 4", "TouchType is 0"}, Case{"expect-anim Wings 1", "no parameter"}}) {
    auto outcome = f.runner->RunText(c.line);
    EXPECT_FALSE(outcome.ok) << c.line;
    EXPECT_NE(outcome.message.find(c.why), std::string::npos) << c.line << ": " << outcome.message;
  }
}

TEST(OutDoorNoMicrophone, WithoutThePermissionTheDinosaurNeverListens) {
  OutDoorFixture f(content::DinoSpecies::Tyrannosaurus, /*microphone=*/false);
  ASSERT_TRUE(f.WaitForIdle());
  f.eng->RunFrames(60);
  EXPECT_EQ(f.voice->currentState(), RepeatStates::Stop);
  // The touches still work.
  ASSERT_TRUE(f.Run("tap-object Head\nexpect-event Click:PartsAni\n"));
}

}  // namespace
}  // namespace outdoortest
