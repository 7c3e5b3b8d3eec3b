// The start chain and the loading screens: start screen, logo, start loading screen,
// and the loading screens into and back from the island.
#include "content/scenes/FlowScenes.h"

#include "app/flow/LoadingSceneManager.h"
#include "app/flow/Logo.h"
#include "app/flow/StartScreen.h"
#include "app/flow/UILoading.h"
#include "app/flow/UILoadingBack.h"
#include "content/scenes/GameScenes.h"
#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;

namespace {

const Color kSand{0.96f, 0.89f, 0.70f, 1};
const Color kLeaf{0.30f, 0.62f, 0.28f, 1};
const Color kInk{0.15f, 0.12f, 0.10f, 1};

Camera* FlatCamera(Color background) {
  Camera* cam = scenekit::MakeMainCamera({0, 1.5f, -10}, {0, 1.2f, 0}, 40);
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = background;
  scenekit::MakeSun({35, 20, 0});  // from behind the camera, so the faces we see are lit
  return cam;
}

// A bar of `size` that fills from the left: the returned image is the fill.
Image* MakeBar(Transform* parent, const std::string& name, const UiRect& rect) {
  Image* back = ui::MakePanel(name + "Back", parent, rect, Color{0, 0, 0, 0.35f});
  Image* bar = ui::MakeImage(name, back->transform(), UiRect::Fill(4), kLeaf);
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->fillAmount = 0;
  bar->raycastTarget = false;
  return bar;
}

void BuildStartScreen(Engine&) {
  EnsureManagers();
  FlatCamera(kSand);
  Canvas* canvas = ui::MakeCanvas("Canvas");
  ui::MakeText("Title", canvas->transform(), UiRect::Centered({0, 60}, {700, 90}), "Dino Talk", 64, kInk);
  ui::MakeText("Hint", canvas->transform(), UiRect::Centered({0, -40}, {700, 40}),
               "May the dinosaur listen to you? It repeats what you say.", 22, kInk);
  auto* start = GameObject::Create("StartScreen")->AddComponent<StartScreen>();
  start->FirstLevel = kLogoScene;
}

void BuildLogo(Engine&) {
  EnsureManagers();
  FlatCamera(Color{0.18f, 0.36f, 0.22f, 1});
  scenekit::MakeToyDinosaur("LogoDino", {0, 0, 0}, 1.3f, kLeaf);
  Canvas* canvas = ui::MakeCanvas("Canvas");
  ui::MakeText("Studio", canvas->transform(), UiRect::At({0.5f, 1}, {0, -70}, {700, 80}), "Dino Talk", 56,
               Color{0.98f, 0.95f, 0.80f, 1});
  ui::MakeText("Tagline", canvas->transform(), UiRect::At({0.5f, 0}, {0, 60}, {700, 40}),
               "talking and living dinosaurs", 24, Color{0.98f, 0.95f, 0.80f, 1});
  auto* logo = GameObject::Create("Logo")->AddComponent<Logo>();
  logo->sleepTime = 5;
  logo->nextSceneName = kStartLoadingScene;
}

void BuildStartLoading(Engine&) {
  EnsureManagers();
  FlatCamera(Color{0.55f, 0.78f, 0.95f, 1});
  scenekit::MakeBox("Ground", nullptr, {0, -0.05f, 0}, {14, 0.1f, 3}, Color{0.45f, 0.68f, 0.32f, 1});
  GameObject* runner = scenekit::MakeToyDinosaur("moveDragon", {-3, 0, 0}, 0.8f, Color{0.85f, 0.45f, 0.20f, 1});
  Canvas* canvas = ui::MakeCanvas("Canvas");
  ui::MakeText("Loading", canvas->transform(), UiRect::At({0.5f, 1}, {0, -60}, {600, 60}), "Loading...", 40, kInk);
  Image* bar = MakeBar(canvas->transform(), "LoadingImage", UiRect::At({0.5f, 0}, {0, 60}, {560, 30}));
  auto* manager = GameObject::Create("LoadingSceneManager")->AddComponent<LoadingSceneManager>();
  manager->autoLoading = true;
  manager->moveDragon = runner;
  manager->LoadingImage = bar;
  manager->_sceneToLoad = "OutDoor";
}

template <class Screen>
void BuildIslandLoading(const char* objectName, const char* title) {
  EnsureManagers();
  FlatCamera(Color{0.20f, 0.45f, 0.60f, 1});
  Canvas* canvas = ui::MakeCanvas("Canvas");
  RectTransform* adRect = ui::MakeRect("AdRect", canvas->transform(), UiRect::At({0, 1}, {20, -20}, {360, 300}));
  ui::MakeText("Loading", canvas->transform(), UiRect::At({0.5f, 0.5f}, {120, 40}, {500, 60}), title, 36,
               Color{1, 1, 1, 1});
  Image* bar = MakeBar(canvas->transform(), "ProgressBar", UiRect::At({0.5f, 0}, {0, 60}, {420, 26}));
  RectTransform* track = ui::MakeRect("DinoTrack", canvas->transform(), UiRect::At({0.5f, 0}, {0, 110}, {420, 60}));
  Image* dino = ui::MakeImage("Dino", track->transform(), UiRect::Centered({-150, 0}, {60, 50}),
                              Color{0.85f, 0.45f, 0.20f, 1});
  dino->raycastTarget = false;
  auto* screen = GameObject::Create(objectName)->AddComponent<Screen>();
  screen->AdRect = adRect;
  screen->ProgressBar = bar;
  screen->Dino = RectTransform::Of(dino->gameObject());
}

}  // namespace

void RegisterFlowScenes(Engine& engine) {
  engine.scenes().Register(kFirstScene, BuildStartScreen);
  engine.scenes().Register(kLogoScene, BuildLogo);
  engine.scenes().Register(kStartLoadingScene, BuildStartLoading);
  engine.scenes().Register("LoadingScene", [](Engine&) { BuildIslandLoading<UILoading>("UILoading", "To the island..."); });
  engine.scenes().Register("LoadingSceneBack", [](Engine&) { BuildIslandLoading<UILoadingBack>("UILoadingBack", "Back home..."); });
}
