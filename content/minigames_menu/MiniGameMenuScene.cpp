#include "content/minigames_menu/MiniGameMenuScene.h"

#include <random>

#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "content/soundscape/Soundscape.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiBuilder.h"
#include "minigames/menu/UIGames.h"

using namespace engine;

void BuildMiniGameMenuScene() {
  EnsureManagers();
  Camera* cam = scenekit::MakeMainCamera({0, 2.2f, -7}, {0, 1, 0});
  cam->backgroundColor = Color{0.55f, 0.80f, 0.95f, 1};
  scenekit::MakeSun();
  scenekit::MakeBox("Ground", nullptr, {0, -0.05f, 0}, {30, 0.1f, 30}, Color{0.42f, 0.66f, 0.30f, 1});
  scenekit::MakeToyDinosaur("MenuDino", {-2.6f, 0, 0}, 0.9f, Color{0.95f, 0.55f, 0.25f, 1});

  Canvas* canvas = ui::MakeCanvas("Canvas");
  auto* games = GameObject::Create("UIGames")->AddComponent<UIGames>();
  ui::MakeText("Title", canvas->transform(), UiRect::At({0.5f, 1}, {0, -45}, {700, 60}), "Mini games", 40,
               Color{0.12f, 0.20f, 0.35f, 1});

  struct Entry {
    const char* scene;
    const char* label;
    Color color;
  };
  const Entry entries[] = {
      {minigames::kFallingScene, "Bubble Drop", Color{0.98f, 0.78f, 0.30f, 1}},
      {minigames::kBallScene, "Ball Puzzle", Color{0.55f, 0.85f, 0.45f, 1}},
      {minigames::kPaintScene, "Colouring", Color{0.85f, 0.55f, 0.90f, 1}},
  };
  float y = 70;
  for (const Entry& e : entries) {
    Button* b = ui::MakeButton(e.scene, canvas->transform(), UiRect::Centered({120, y}, {260, 70}), e.color,
                               e.label, 30);
    std::string scene = e.scene;
    Ref<UIGames> menu(games);
    b->onClick.Add([menu, scene] {
      if (menu) menu->SelectGames(scene);
    });
    y -= 95;
  }
  Button* back = ui::MakeButton("Back", canvas->transform(), UiRect::At({0, 1}, {75, -45}, {120, 54}),
                                Color{1, 1, 1, 0.9f}, "Back", 26);
  Ref<UIGames> menu(games);
  back->onClick.Add([menu] {
    if (menu) menu->ExitGames();
  });

  Image* loading = ui::MakePanel("LoadingPanel", canvas->transform(), UiRect::Fill(), Color{0.1f, 0.12f, 0.2f, 0.92f});
  ui::MakeText("Text", loading->transform(), UiRect::Centered({0, 0}, {500, 60}), "Loading...", 36, Color::white());
  loading->gameObject()->SetActive(false);
  games->LoadingPanel = loading->gameObject();

  // A bright tune while the player picks a game.
  soundscape::SoundscapeInputs music;
  music.style = soundscape::MusicStyle::Menu;
  music.ambience = false;
  music.seed = std::random_device{}();
  soundscape::BuildSoundscape(music);
}

void RegisterMiniGameMenuScenes(Engine& engine) {
  engine.scenes().Register(minigames::kMenuScene, [](Engine&) { BuildMiniGameMenuScene(); });
}
