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
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;

namespace {

const Color kSand{0.96f, 0.89f, 0.70f, 1};
const Color kLeaf{0.30f, 0.62f, 0.28f, 1};
const Color kInk = theme::kInk;
const Color kCream{0.99f, 0.96f, 0.84f, 1};

// Shared by the four scene builders below so that they differ only in background colour and
// content.
Camera* FlatCamera(Color background) {
  Camera* cam = scenekit::MakeMainCamera({0, 1.5f, -10}, {0, 1.2f, 0}, 40);
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = background;
  scenekit::MakeSun({35, 20, 0});  // from behind the camera, so the faces we see are lit
  return cam;
}

// A bar of `size` that fills from the left: the returned image is the fill.
Image* MakeBar(Transform* parent, const std::string& name, const UiRect& rect) {
  // Half the height as corner radius gives fully round ends. The art below is sized from
  // sizeDelta, so `rect` needs a fixed size; with stretched anchors sizeDelta would not be the
  // real size.
  Image* back = theme::MakePanel(name + "Back", parent, rect, theme::kCard, static_cast<int>(rect.sizeDelta.y / 2));
  // The fill sits 5 inside the back on each side, and its art is drawn to match: a 520 by 32 bar
  // gets a 510 by 22 fill with radius 11.
  Image* bar = ui::MakeImage(name, back->transform(), UiRect::Fill(5), theme::kGreen,
                             Engine::Get().System<theme::ThemeArt>().Rounded(static_cast<int>(rect.sizeDelta.x - 10),
                                                                             static_cast<int>(rect.sizeDelta.y - 10),
                                                                             static_cast<int>(rect.sizeDelta.y / 2 - 5)));
  // fillAmount only has an effect in Filled mode. The bar starts empty, and the loading screen
  // that receives the returned image raises it.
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
  theme::MakeTitle("Title", canvas->transform(), UiRect::Centered({0, 60}, {600, 90}), "Dino Talk", 64, theme::kOrange);
  Text* hint = ui::MakeText("Hint", canvas->transform(), UiRect::Centered({0, -40}, {600, 60}),
                            "May the dinosaur listen to you? It repeats what you say.", 22, kInk);
  // Best fit lets the text shrink from 22 down to 14 when it does not fit its box, so a longer
  // wording still shows.
  hint->resizeTextForBestFit = true;
  hint->resizeTextMinSize = 14;
  hint->resizeTextMaxSize = 22;
  auto* start = GameObject::Create("StartScreen")->AddComponent<StartScreen>();
  // First link of the chain: start screen to logo, logo to start loading screen, and from there to
  // "OutDoor". Each screen knows only the name of the next scene, so a renamed scene must be
  // changed here as well as where it is registered.
  start->FirstLevel = kLogoScene;
}

void BuildLogo(Engine&) {
  EnsureManagers();
  FlatCamera(Color{0.18f, 0.36f, 0.22f, 1});
  scenekit::MakeToyDinosaur("LogoDino", {0, 0, 0}, 1.3f, kLeaf);
  Canvas* canvas = ui::MakeCanvas("Canvas");
  // The name on a rounded badge, the tagline under the dinosaur.
  Image* badge = theme::MakePanel("StudioBadge", canvas->transform(), UiRect::At({0.5f, 1}, {0, -40}, {400, 100}), kCream,
                                  50);
  // The badge is decoration and must not catch clicks or touches.
  badge->raycastTarget = false;
  theme::MakeTitle("Studio", badge->transform(), UiRect::Fill(10), "Dino Talk", 60, theme::kGreen);
  Text* tagline = theme::MakeTitle("Tagline", canvas->transform(), UiRect::At({0.5f, 0}, {0, 50}, {600, 44}),
                                   "talking and living dinosaurs", 26, kCream);
  // Overrides the style MakeTitle gave it, so the tagline reads lighter than the name.
  tagline->fontStyle = FontStyle::Normal;
  auto* logo = GameObject::Create("Logo")->AddComponent<Logo>();
  logo->sleepTime = 5;
  logo->nextSceneName = kStartLoadingScene;
}

void BuildStartLoading(Engine&) {
  EnsureManagers();
  FlatCamera(Color{0.55f, 0.78f, 0.95f, 1});
  // Centred at -0.05 and 0.1 thick, so its top is at height 0, where the runner stands.
  scenekit::MakeBox("Ground", nullptr, {0, -0.05f, 0}, {14, 0.1f, 3}, Color{0.45f, 0.68f, 0.32f, 1});
  GameObject* runner = scenekit::MakeToyDinosaur("moveDragon", {-3, 0, 0}, 0.8f, Color{0.85f, 0.45f, 0.20f, 1});
  Canvas* canvas = ui::MakeCanvas("Canvas");
  theme::MakeTitle("Loading", canvas->transform(), UiRect::At({0.5f, 1}, {0, -50}, {500, 60}), "Loading...", 40,
                   kInk);
  Image* bar = MakeBar(canvas->transform(), "LoadingImage", UiRect::At({0.5f, 0}, {0, 50}, {520, 32}));
  // The runner and the bar are built first because the manager is handed pointers to both.
  auto* manager = GameObject::Create("LoadingSceneManager")->AddComponent<LoadingSceneManager>();
  manager->autoLoading = true;
  manager->moveDragon = runner;
  manager->LoadingImage = bar;
  manager->_sceneToLoad = "OutDoor";
}

// One layout for both directions. Screen can be any component with AdRect, ProgressBar and Dino
// fields of matching types; a type without them fails to compile.
template <class Screen>
void BuildIslandLoading(const char* objectName, const char* title) {
  EnsureManagers();
  FlatCamera(Color{0.20f, 0.45f, 0.60f, 1});
  Canvas* canvas = ui::MakeCanvas("Canvas");
  RectTransform* adRect = ui::MakeRect("AdRect", canvas->transform(), UiRect::At({0, 1}, {20, -20}, {360, 300}));
  // The title keeps to the middle of the screen: the advertisement area only places the
  // native overlay, which these screens render but never show.
  theme::MakeTitle("Loading", canvas->transform(), UiRect::At({0.5f, 0.5f}, {0, 40}, {460, 60}), title, 36, kCream);
  Image* bar = MakeBar(canvas->transform(), "ProgressBar", UiRect::At({0.5f, 0}, {0, 60}, {420, 28}));
  // As wide as the progress bar and 50 higher, so a position along the track lines up with the
  // same position on the bar. The badge starts 150 left of the centre, which is 60 in from the
  // track's left edge at -210.
  RectTransform* track = ui::MakeRect("DinoTrack", canvas->transform(), UiRect::At({0.5f, 0}, {0, 110}, {420, 60}));
  // A paw badge that walks along the bar as the island loads.
  Image* dino = ui::MakeImage("Dino", track->transform(), UiRect::Centered({-150, 0}, {54, 54}), Color::white(),
                              Engine::Get().System<theme::ThemeArt>().Badge(108, theme::kOrange, theme::Icon::Stomp));
  dino->raycastTarget = false;
  auto* screen = GameObject::Create(objectName)->AddComponent<Screen>();
  screen->AdRect = adRect;
  screen->ProgressBar = bar;
  // The screen gets the badge's rect and not its image, since it is the position that changes as
  // loading goes on.
  screen->Dino = RectTransform::Of(dino->gameObject());
}

}  // namespace

// Only hands over the builder functions; no scene is built here.
void RegisterFlowScenes(Engine& engine) {
  engine.scenes().Register(kFirstScene, BuildStartScreen);
  engine.scenes().Register(kLogoScene, BuildLogo);
  engine.scenes().Register(kStartLoadingScene, BuildStartLoading);
  // The lambdas adapt the template, which takes an object name and a title, to the Engine&
  // signature that Register expects.
  engine.scenes().Register("LoadingScene", [](Engine&) { BuildIslandLoading<UILoading>("UILoading", "To the island..."); });
  engine.scenes().Register("LoadingSceneBack", [](Engine&) { BuildIslandLoading<UILoadingBack>("UILoadingBack", "Back home..."); });
}
