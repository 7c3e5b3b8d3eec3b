#pragma once
// A headless engine standing in the talking scene, with the game's script commands
// as the game registers them (taps, swipes, the microphone, taps on interface and world
// objects).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/PlayerPrefsKey.h"
#include "content/scenes/GameScenes.h"
#include "engine/core/Application.h"
#include "content/talking/OutDoorScene.h"
#include "content/talking/TalkingScriptCommands.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Permission.h"
#include "engine/script/ScriptRunner.h"
#include "engine/sdk/analytics/AnalyticsService.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"
#include "tools/dino/GameWiring.h"

namespace outdoortest {

using namespace engine;

inline constexpr int kScreenW = 1280, kScreenH = 720;

struct OutDoorFixture {
  explicit OutDoorFixture(content::DinoSpecies species = content::DinoSpecies::Tyrannosaurus, bool microphone = true) {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kScreenW, kScreenH});
    // What the start screen leaves behind: the safe area, and the microphone's answer.
    PlayerPrefsKey::SafeArea = Screen::safeArea();
    if (microphone) eng->System<PermissionSystem>().Grant(Permission::Microphone);
    eng->System<outdoor::OutDoorConfig>().species = species;
    outdoor::RegisterOutDoorScene(*eng);
    eng->scenes().LoadSceneImmediate(outdoor::kSceneName);
    eng->Step();
    dinosaur = GameObject::Find(content::Info(species).displayName);
    if (dinosaur) {
      player = dinosaur->GetComponent<PlayerAniController>();
      voice = dinosaur->GetComponent<RepeatStateMachine>();
      animator = dinosaur->GetComponent<Animator>();
    }
    RegisterGameScriptCommands(registry);
    runner = std::make_unique<ScriptRunner>(*eng, registry);
  }

  // Runs script lines; fails the test with the runner's message.
  bool Run(const std::string& script) {
    auto outcome = runner->RunText(script);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    return outcome.ok;
  }

  AnimatorStateInfo State() const { return animator->GetCurrentAnimatorStateInfo(0); }

  // Frames until `done` holds; false after `seconds` of game time.
  template <class F>
  bool RunUntil(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      eng->Step();
    }
    return done();
  }

  // The entry performance and its roar are over and the dinosaur stands idle.
  bool WaitForIdle(float seconds = 15) {
    return RunUntil(
        [this] { return State().IsTag("Idle") && !player->AudioSet->isPlaying() && !animator->IsInTransition(0); },
        seconds);
  }

  int Events(const std::string& prefix) const {
    auto* s = eng->FindSystem<AnalyticsService>();
    return s ? s->CountDesignEvents(prefix) : 0;
  }

  std::unique_ptr<Engine> eng;
  ScriptRegistry registry;
  std::unique_ptr<ScriptRunner> runner;
  GameObject* dinosaur = nullptr;
  PlayerAniController* player = nullptr;
  RepeatStateMachine* voice = nullptr;
  Animator* animator = nullptr;
};

}  // namespace outdoortest
