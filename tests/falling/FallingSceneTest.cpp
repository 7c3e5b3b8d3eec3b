// The falling-objects scene as the game builds it: taps bubble a dinosaur that then
// lands saved, an unbubbled one is a miss, bombs and rocks behave, the way back leads
// to the menu, and a picture of each scene for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AnalyticsManager.h"
#include "content/minigames_falling/FallingGameScene.h"
#include "content/minigames_menu/MiniGameMenuScene.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "engine/ui/Button.h"
#include "minigames/falling/FallingGame.h"

using namespace engine;
using namespace falling;

namespace {

class FallingScene : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 800, 480});
    eng->log().SetEchoToStderr(false);
    RegisterFallingGameScenes(*eng);
    RegisterMiniGameMenuScenes(*eng);
    eng->scenes().LoadScene(kGameName);
    eng->RunFrames(2);
    game = _Game_control::instance();
    ui = _UI_Control::instance();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(ui, nullptr);
    // Only the objects a test drops itself.
    game->_minimum_time_to_generate = game->_maximum_time_to_generate = 1000;
    ui->_retry();
    eng->Step();
  }
  GameObject* Drop(const Template& make, Vector2 at) {
    GameObject* go = make();
    go->transform()->SetPosition({at.x, at.y, 0});
    eng->Step();
    return go;
  }
  void Tap(Vector2 at) { GameObject::Find("_Player_control")->GetComponent<_Player_control>()->TapAt(at); }
  Vector2 At(GameObject* go) { return {go->transform()->position().x, go->transform()->position().y}; }

  std::unique_ptr<Engine> eng;
  _Game_control* game = nullptr;
  _UI_Control* ui = nullptr;
};

TEST_F(FallingScene, ATappedDinosaurIsBubbledAndSavedWhenItLands) {
  Ref<GameObject> dino(Drop(game->_object_to_fall_prefab, {2, 6}));
  Tap(At(dino.get()));
  EXPECT_EQ(dino->name(), "Bubble");
  EXPECT_TRUE(dino->GetComponent<_obj_falling>()->_bubble->activeSelf());
  EXPECT_TRUE(dino->GetComponent<_Bubble_animation>()->enabled());
  eng->RunSeconds(6);
  EXPECT_FALSE(dino);
  EXPECT_EQ(game->_score, 250);
  EXPECT_EQ(game->_bad, 0);
  EXPECT_EQ(ui->_score[0]->text, "250");
}

TEST_F(FallingScene, APointerPressOnTheScreenBubblesTheDinosaurUnderIt) {
  Ref<GameObject> dino(Drop(game->_object_to_fall_prefab, {-3, 8}));
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vector3 screen = cam->WorldToScreenPoint(dino->transform()->position());
  auto& input = eng->System<InputState>();
  input.MouseButton(0, true, {screen.x, screen.y});
  eng->Step();
  input.MouseButton(0, false, {screen.x, screen.y});
  eng->Step();
  EXPECT_EQ(dino->name(), "Bubble");
  // A press on empty sky does nothing.
  Ref<GameObject> other(Drop(game->_object_to_fall_prefab, {5, 8}));
  Vector3 sky = cam->WorldToScreenPoint({0, 12, 0});
  input.MouseButton(0, true, {sky.x, sky.y});
  eng->Step();
  EXPECT_EQ(other->name(), "Player");
}

TEST_F(FallingScene, AnUnbubbledDinosaurThatLandsIsAMissAndIsFlungAway) {
  Ref<GameObject> dino(Drop(game->_object_to_fall_prefab, {3, 4}));
  eng->RunSeconds(2);
  ASSERT_TRUE(dino);
  EXPECT_FALSE(dino->GetComponent<_obj_falling>()->_unable);
  EXPECT_EQ(game->_bad, 1);
  EXPECT_EQ(game->_score, 0);
  EXPECT_GT(dino->GetComponent<Rigidbody2D>()->velocity().x, 0);  // away from the centre
  Tap(At(dino.get()));  // landed: no bubble any more
  EXPECT_EQ(dino->name(), "Player");
  eng->RunSeconds(3.5);
  EXPECT_FALSE(dino);
  EXPECT_EQ(game->_bad, 1);
}

TEST_F(FallingScene, ABombOnTheGroundCostsNothingButATappedOneCostsThreeAndPopsEveryBubble) {
  Ref<GameObject> bomb(Drop(game->_object_bomb, {-2, 3}));
  eng->RunSeconds(2);
  EXPECT_FALSE(bomb);
  EXPECT_EQ(game->_bad, 0);

  Ref<GameObject> dino(Drop(game->_object_to_fall_prefab, {4, 10}));
  Tap(At(dino.get()));
  ASSERT_EQ(dino->name(), "Bubble");
  bomb = Ref<GameObject>(Drop(game->_object_bomb, {-4, 10}));
  Tap(At(bomb.get()));
  eng->Step();
  EXPECT_FALSE(bomb);
  EXPECT_EQ(game->_bad, 3);
  EXPECT_EQ(dino->name(), "Player");
  EXPECT_FALSE(dino->GetComponent<_obj_falling>()->_bubble->activeSelf());
}

TEST_F(FallingScene, ARockTakesOneTapPerPictureAndOneThatLandsCracksTheFloor) {
  Ref<GameObject> rock(Drop(game->_rocks, {0, 10}));
  auto* r = rock->GetComponent<_rock_damage>();
  ASSERT_EQ(r->_levels, 2);
  Tap(At(rock.get()));
  EXPECT_EQ(r->_levels, 1);
  EXPECT_EQ(r->_renderer->sharedMaterial()->mainTexture(), r->_sprites_life[1]);
  Tap(At(rock.get()));
  Tap(At(rock.get()));
  eng->Step();
  EXPECT_FALSE(rock);
  EXPECT_EQ(game->_floor_damage, 0);

  rock = Ref<GameObject>(Drop(game->_rocks, {1, 2}));
  eng->RunSeconds(4);
  EXPECT_FALSE(rock);
  EXPECT_EQ(game->_floor_damage, 1);
  EXPECT_TRUE(game->playing());
}

TEST_F(FallingScene, TheExitButtonLeadsToTheMenuWhoseButtonLeadsBack) {
  game->ExitGame();
  eng->RunSeconds(3);  // a scene-change ad, or none, then the menu
  while (AdSdk().Dismiss()) eng->RunSeconds(3);
  ASSERT_EQ(eng->scenes().GetActiveScene().name, "SmallGames");
  GameObject* button = GameObject::Find(kGameName);
  ASSERT_NE(button, nullptr);
  button->GetComponent<Button>()->onClick.Invoke();
  eng->RunSeconds(2);
  EXPECT_EQ(eng->scenes().GetActiveScene().name, kGameName);
  EXPECT_TRUE(GameObject::Find("_UI_Start")->activeSelf());
}

// Pictures for a person to look at: the falling game's start panel, the game under
// way, its game-over panel, and the menu.
TEST(FallingScreens, CaptureTheScenes) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 800, 480});
  auto& rs = eng->System<RenderSystem>();
  if (!rs.EnableOffscreen(800, 480)) GTEST_SKIP() << "no offscreen GL on this machine";
  RegisterFallingGameScenes(*eng);
  RegisterMiniGameMenuScenes(*eng);
  auto shoot = [&](const std::string& file) {
    std::string path = std::string(DINO_BINARY_DIR) + "/" + file;
    std::filesystem::remove(path);
    rs.CaptureScreenshot(path);
    eng->Step();
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
  };
  eng->scenes().LoadScene(kGameName);
  eng->RunFrames(3);
  shoot("falling_start.png");
  auto* game = _Game_control::instance();
  _UI_Control::instance()->_retry();
  game->_minimum_time_to_generate = game->_maximum_time_to_generate = 1000;
  for (int i = 0; i < 4; ++i) game->_object_to_fall_prefab()->transform()->SetPosition({-5.0f + i * 3, 4.0f + i * 2, 0});
  game->_object_bomb()->transform()->SetPosition({1.5f, 10, 0});
  game->_dead_obj(50);
  game->_rocks()->transform()->SetPosition({-3, 11, 0});
  eng->RunFrames(2);
  auto* first = GameObject::FindGameObjectsWithTag("Player").front();
  first->GetComponent<_obj_falling>()->_make_bubble();
  game->_saved_obj();
  game->_saved_obj();
  eng->RunFrames(20);
  shoot("falling_play.png");
  game->_game_over();
  eng->RunFrames(2);
  shoot("falling_gameover.png");
  eng->scenes().LoadScene("SmallGames");
  eng->RunFrames(3);
  shoot("minigames_menu.png");
}

}  // namespace
