#pragma once
// A headless engine standing in the island walk scene with the chosen player species,
// and the game's script commands as the game registers them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/PlayerPrefsKey.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Permission.h"
#include "engine/script/ScriptRunner.h"
#include "island/IslandConfig.h"
#include "island/IslandScriptCommands.h"
#include "island/SpeciesController.h"
#include "tools/dino/GameWiring.h"

namespace islandtest {

using namespace engine;

struct IslandFixture {
  explicit IslandFixture(const std::string& className = "rapMove", int width = 1280, int height = 720,
                         const std::string& startScene = "WalkSceneIsland") {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, width, height});
    PlayerPrefsKey::SafeArea = Screen::safeArea();
    eng->System<PermissionSystem>().Grant(Permission::Microphone);
    eng->System<island::IslandConfig>().playerClass = className;
    RegisterAllScenes(*eng);
    RegisterGameScriptCommands(registry);
    runner = std::make_unique<ScriptRunner>(*eng, registry);
    eng->scenes().LoadSceneImmediate(startScene);
    eng->Step();
    eng->Step();
    player = island::FindPlayerController();
  }

  bool Run(const std::string& script) {
    auto outcome = runner->RunText(script);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    return outcome.ok;
  }
  // Plays one of the session scripts kept beside these tests, as the game plays a script file.
  bool RunSession(const std::string& file) {
    auto outcome = runner->RunFile(std::string(DINO_SOURCE_DIR) + "/tests/island/" + file);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    return outcome.ok;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Step();
  }
  // Every error the engine logged so far, one a line.
  std::string Errors() const {
    std::string out;
    for (const LogEntry& e : eng->log().Entries())
      if (e.level == LogLevel::Error) out += e.text + "\n";
    return out;
  }

  std::unique_ptr<Engine> eng;
  ScriptRegistry registry;
  std::unique_ptr<ScriptRunner> runner;
  island::SpeciesController* player = nullptr;
};

}  // namespace islandtest
