/*
 * Builds the small talking scene that the panel tests share, and gives them the means to drive and
 * read it. Build sets up the engine, its data folder, clock and ad timings first, then creates the
 * managers, camera, light, dinosaur and mixer and passes them to the panel builder. The tests then
 * act through key presses and frames, and read the results from the panels and the analytics
 * records.
 */
#include "tests/panels/PanelsFixture.h"

#include <atomic>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "content/talking_panels/PanelStyle.h"

using namespace engine;

namespace ptest {

namespace {
// The process id and a counter keep test processes and successive scenes from sharing saved data:
// process 4711 gets dino-panels-4711-0, then dino-panels-4711-1. A folder left by an earlier
// process with the same id is removed first.
std::string FreshDataDir() {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("dino-panels-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "share");
  return (dir / "share" / "dino").string();
}
}  // namespace

void PanelsTest::Build(const SceneOptions& options) {
  // A test can build again with other options; the scene from its set-up is torn down first.
  if (eng) TearDown();
  eng = MakeHeadlessEngine(options.screen);
  eng->log().SetEchoToStderr(false);
  dataDir = FreshDataDir();
  std::filesystem::create_directories(dataDir);
  eng->application().dataPath = dataDir;
  // A fixed time makes whatever depends on the clock come out the same on each run.
  Clock::Set({2024, 5, 1, 13, 45, 10});
  PlayerPrefsKey::SafeArea = Rect{0, 0, static_cast<float>(options.screen.screenWidth),
                                  static_cast<float>(options.screen.screenHeight)};
  AdSdkSettings ads;
  ads.loadLatencySeconds = 0.05;
  ads.initLatencySeconds = 0.02;
  ads.rewardedSeconds = 1;
  ads.videoSeconds = 2;
  ads.videoSkipAfterSeconds = 1;
  ads.mode = options.adMode;
  AdSdk().Configure(ads);
  // The player allowed the microphone before, so the voice machine can listen.
  eng->System<PermissionSystem>().settings.policies[Permission::Microphone] = PermissionPolicy::Grant;
  // Runs after the engine and its settings are ready but before the first object exists, so what
  // it prepares is in place when the scene is created.
  if (options.beforeBuild) options.beforeBuild();

  eng->BeginConstruction();
  GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
  auto* adsManager = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
  adsManager->BannerId = "test-banner";
  adsManager->InterstitalId = "test-interstitial";
  adsManager->RewardAdId = "test-rewarded";

  GameObject* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->transform()->SetPosition({0, 3.2f, -15});
  camObject->transform()->LookAt(Vector3{0, 2.6f, 0});
  camera = camObject->AddComponent<Camera>();
  camera->fieldOfView = 40;
  GameObject* sunObject = GameObject::Create("Directional Light");
  sunObject->transform()->SetEulerAngles({40, 30, 0});
  sun = sunObject->AddComponent<Light>();

  content::DinoBuildSettings dino;
  dino.role = content::DinoRole::Talking;
  dino.rotation = Quaternion::Euler(0, 160, 0);
  GameObject* body = content::BuildDinosaur(content::DinoSpecies::Tyrannosaurus, dino);
  voice = body->AddComponent<RepeatStateMachine>();
  player = body->AddComponent<PlayerAniController>();
  player->repeatSet = voice;
  voice->PlayerAni = player;

  Canvas* canvas = ui::MakeCanvas("Canvas");
  mixer = GameObject::Create("UIMixer", ui::MakeRect("Holder", panels::CanvasTransform(canvas), UiRect::Fill())->transform())
              ->AddComponent<UIMixer>();
  Image* mixerPanel = ui::MakePanel("MixerPanel", panels::CanvasTransform(canvas), UiRect::Centered({0, 0}, {300, 200}),
                                    Color::white());
  mixer->MixerPanel = mixerPanel->gameObject();
  // Starts hidden, because an open voice panel would take the first press of the back key.
  mixerPanel->gameObject()->SetActive(false);

  panels::OutDoorPanelInputs in;
  in.canvas = canvas;
  in.player = player;
  in.voice = voice;
  in.mixer = mixer;
  in.camera = camera;
  in.sun = sun;
  panels = panels::BuildOutDoorPanels(in);
  eng->EndConstruction();
  // The analytics service and the ad networks answer after their short latencies.
  eng->RunFrames(30);
}

// Down and up each get a frame of their own, so the key is released at the end and the next call
// counts as a new press.
void PanelsTest::BackKey() {
  auto& in = eng->System<InputState>();
  in.KeyDown(KeyCode::Escape);
  eng->Step();
  in.KeyUp(KeyCode::Escape);
  eng->Step();
}

std::vector<std::string> PanelsTest::DesignEvents() const {
  std::vector<std::string> names;
  for (const auto& r : AnalyticsManager::Service().records())
    if (r.kind == "design") names.push_back(r.name);
  return names;
}

bool PanelsTest::Sent(const std::string& name) const {
  for (const auto& n : DesignEvents())
    if (n == name) return true;
  return false;
}

// The limit is real time, not game time, so it also ends the wait while the game is paused. A
// condition that already holds costs no frame, and the check after the loop catches one met by the
// last step.
bool PanelsTest::StepUntil(const std::function<bool()>& done, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    eng->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace ptest
