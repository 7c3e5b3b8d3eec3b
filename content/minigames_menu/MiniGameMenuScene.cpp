/*
 * Builds the mini-game menu as a small 3D backdrop with a canvas of buttons over it, and registers
 * that builder under the menu's scene name. The buttons hold no loading logic: each click goes to
 * one UIGames component, which gets either the scene name to open or the request to leave. That
 * component also receives the loading panel, which is built hidden. Managers are ensured before
 * anything else is created.
 */
#include "content/minigames_menu/MiniGameMenuScene.h"

#include <random>

#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "content/soundscape/Soundscape.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Theme.h"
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
  // The title on a card in the top row, clear of the back button on a 4:3 screen.
  Image* titleCard = theme::MakePanel("TitleCard", canvas->transform(), UiRect::At({0.5f, 1}, {0, -10}, {300, 62}));
  titleCard->raycastTarget = false;
  theme::MakeTitle("Title", titleCard->transform(), UiRect::Fill(6), "Mini games", 36, theme::kInk);

  // One row of the menu. The scene string is both the button's object name and the value handed to
  // SelectGames.
  struct Entry {
    const char* scene;
    const char* label;
    Color color;
    theme::Icon icon;
  };
  const Entry entries[] = {
      {minigames::kFallingScene, "Bubble Drop", theme::kOrange, theme::Icon::Heart},
      {minigames::kBallScene, "Ball Puzzle", theme::kGreen, theme::Icon::Puzzle},
      {minigames::kPaintScene, "Colouring", theme::kPurple, theme::Icon::Brush},
  };
  // Rows step down from here: with three entries y is 62, -32 and -126. Each button is 76 high, so
  // the step of 94 leaves a gap of 18.
  float y = 62;
  for (const Entry& e : entries) {
    Button* b = theme::MakeButton(e.scene, canvas->transform(), UiRect::Centered({120, y}, {270, 76}), e.color,
                                  e.label, 28, e.icon);
    // The handler outlives this loop, so it captures its own string and not the loop's entry.
    std::string scene = e.scene;
    // The reference is tested at click time, so a click does nothing once the component is gone.
    Ref<UIGames> menu(games);
    b->onClick.Add([menu, scene] {
      if (menu) menu->SelectGames(scene);
    });
    y -= 94;
  }
  Button* back = theme::MakeButton("Back", canvas->transform(), UiRect::At({0, 1}, {10, -10}, {120, 54}), theme::kCard,
                                   "Back", 24, theme::Icon::Back);
  Ref<UIGames> menu(games);
  back->onClick.Add([menu] {
    if (menu) menu->ExitGames();
  });

  // Opaque: the menu does not show through while the game loads.
  Image* loading = ui::MakePanel("LoadingPanel", canvas->transform(), UiRect::Fill(), theme::kBlue);
  Image* card = theme::MakePanel("Card", loading->transform(), UiRect::Centered({0, 0}, {360, 110}));
  card->raycastTarget = false;
  theme::MakeIcon("Icon", card->transform(), UiRect::At({0, 0.5f}, {34, 0}, {60, 60}), theme::Icon::Games, 40, theme::kBlue);
  theme::MakeTitle("Text", card->transform(), UiRect::Stretch({0, 0}, {1, 1}, {100, 10}, {-20, -10}), "Loading...", 34);
  // Hidden only after its card, icon and text are in place; UIGames gets the object on the next
  // line because the panel did not exist when the component was created.
  loading->gameObject()->SetActive(false);
  games->LoadingPanel = loading->gameObject();

  // A bright tune while the player picks a game.
  soundscape::SoundscapeInputs music;
  music.style = soundscape::MusicStyle::Menu;
  music.ambience = false;
  // A new seed is drawn each time the menu is built, so the music is not tied to one fixed seed.
  music.seed = std::random_device{}();
  soundscape::BuildSoundscape(music);
}

void RegisterMiniGameMenuScenes(Engine& engine) {
  engine.scenes().Register(minigames::kMenuScene, [](Engine&) { BuildMiniGameMenuScene(); });
}
