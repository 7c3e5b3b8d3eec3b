#pragma once
// A small talking scene for the panel tests: a camera, a sun, the talking dinosaur with
// its controller and voice machine, a voice panel, the managers (analytics, ads) and
// every menu panel built by the game's own builder, on a headless engine whose data
// folder is a fresh temporary directory.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "app/PlayerPrefsKey.h"
#include "content/rigs/DinoRig.h"
#include "content/talking_panels/OutDoorPanels.h"
#include "content/talking_panels/ShareDialog.h"
#include "content/weather/WeatherSky.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Permission.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"
#include "talking/UIMixer.h"
#include "talking/UIOutDoor.h"

namespace ptest {

struct SceneOptions {
  // Fills the preference store before the scene is built (a returning player).
  std::function<void()> beforeBuild;
  engine::HeadlessSettings screen;
  engine::AdFillMode adMode = engine::AdFillMode::Fill;
};

class PanelsTest : public ::testing::Test {
 public:
  void SetUp() override { Build({}); }
  void TearDown() override {
    eng.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }

  void Build(const SceneOptions& options);
  // Presses and releases Escape (the back key), one frame each.
  void BackKey();
  // Design events sent so far, in order.
  std::vector<std::string> DesignEvents() const;
  bool Sent(const std::string& name) const;
  // Steps frames, sleeping a little between them, until `done` or `seconds` of wall time.
  bool StepUntil(const std::function<bool()>& done, double seconds = 5);
  engine::GameObject* Find(const std::string& name) const { return engine::GameObject::Find(name); }
  bool Open(const engine::Ref<engine::GameObject>& panel) const { return panel && panel->activeSelf(); }

  std::unique_ptr<engine::Engine> eng;
  std::string dataDir;
  panels::OutDoorPanels panels;
  PlayerAniController* player = nullptr;
  RepeatStateMachine* voice = nullptr;
  UIMixer* mixer = nullptr;
  engine::Camera* camera = nullptr;
  engine::Light* sun = nullptr;
};

}  // namespace ptest
