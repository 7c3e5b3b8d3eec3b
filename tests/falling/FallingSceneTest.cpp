// The falling-objects scene as the game builds it: taps bubble a dinosaur that then
// lands saved, an unbubbled one is a miss, bombs and rocks behave, the way back leads
// to the menu, and a picture of each scene for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// A dinosaur of one kind: the template's dinosaur held to the design of that kind
// before it wakes.
GameObject* DropKind(_Game_control* game, Engine& eng, _obj_falling::FallPattern::Power power, float gravity,
                     Vector2 at) {
  GameObject* go = game->_object_to_fall_prefab();
  auto* dino = go->GetComponent<_obj_falling>();
  for (size_t i = 0; i < dino->_fall_patterns.size(); ++i) {
    const auto& p = dino->_fall_patterns[i];
    if (p.power == power && (power != _obj_falling::FallPattern::Power::None || p.gravityScale == gravity)) {
      dino->_character_sprites = {dino->_character_sprites[i]};
      dino->_fall_patterns = {p};
      break;
    }
  }
  EXPECT_EQ(dino->_fall_patterns.size(), 1u) << "no kind like that";
  go->transform()->SetPosition({at.x, at.y, 0});
  eng.Step();
  return go;
}

// Each kind falls its own way: over a second and a half the heavy ones drop furthest,
// gliders least and swing from side to side, babies zigzag, and every level makes
// them all a little faster.
TEST_F(FallingScene, EachKindOfDinosaurFallsItsOwnWay) {
  using Power = _obj_falling::FallPattern::Power;
  struct Case {
    const char* kind;
    float gravity;
    float leastDrop, mostDrop;  // world units in 1.5 s
    float leastSwing;           // widest left-right spread
  } cases[] = {
      {"plain", 1, 4, 9, 0},
      {"heavy", 1.45f, 6, 14, 0},
      {"glider", 0.55f, 0.5f, 3.5f, 1.5f},
      {"baby", 0.9f, 2, 9, 0.8f},
  };
  for (const Case& c : cases) {
    Ref<GameObject> dino(DropKind(game, *eng, Power::None, c.gravity, {0, 12}));
    float lowX = 99, highX = -99;
    const float startY = dino->transform()->position().y;
    for (int f = 0; f < 90; ++f) {
      eng->Step();
      lowX = std::min(lowX, dino->transform()->position().x);
      highX = std::max(highX, dino->transform()->position().x);
    }
    const float drop = startY - dino->transform()->position().y;
    EXPECT_GE(drop, c.leastDrop) << c.kind;
    EXPECT_LE(drop, c.mostDrop) << c.kind;
    EXPECT_GE(highX - lowX, c.leastSwing) << c.kind;
    EXPECT_LE(std::max(std::fabs(lowX), std::fabs(highX)), 6.01f) << c.kind << " stays over the ground";
    Destroy(dino.get());
  }
  EXPECT_FLOAT_EQ(_obj_falling::FallBoost(0), 1);
  EXPECT_FLOAT_EQ(_obj_falling::FallBoost(5), 1.3f);
  EXPECT_FLOAT_EQ(_obj_falling::FallBoost(40), _obj_falling::kMostFallBoost);
  game->_level = 5;
  GameObject* later = DropKind(game, *eng, Power::None, 1.45f, {0, 12});
  EXPECT_FLOAT_EQ(later->GetComponent<Rigidbody2D>()->gravityScale(), 1.45f * 1.3f);
}

// The helpers: bubbling the gold one bubbles every falling dinosaur, and each is saved
// and scored as usual; bubbling the white one slows everything falling, bombs too.
TEST_F(FallingScene, PowerDinosaursBubbleOrSlowEverythingFalling) {
  using Power = _obj_falling::FallPattern::Power;
  std::vector<Ref<GameObject>> others;
  for (float x : {-4.0f, 0.0f, 4.0f}) others.emplace_back(DropKind(game, *eng, Power::None, 1, {x, 8}));
  Ref<GameObject> star(DropKind(game, *eng, Power::BubbleAll, 0, {2, 10}));
  Tap(At(star.get()));
  EXPECT_EQ(star->name(), "Bubble");
  for (auto& o : others) EXPECT_EQ(o->name(), "Bubble") << "the gold one bubbles them all";
  eng->RunSeconds(8);
  EXPECT_EQ(game->_bad, 0);
  EXPECT_EQ(game->_score, 250 + 500 + 750 + 1000) << "four saves in a row climb the combo";

  std::vector<Ref<GameObject>> falling;
  for (float x : {-4.0f, 4.0f}) falling.emplace_back(DropKind(game, *eng, Power::None, 1, {x, 8}));
  Ref<GameObject> bomb(Drop(game->_object_bomb, {0, 9}));
  Ref<GameObject> feather(DropKind(game, *eng, Power::SlowAll, 0, {-1, 11}));
  Tap(At(feather.get()));
  EXPECT_EQ(feather->name(), "Bubble");
  for (auto& o : falling) {
    EXPECT_EQ(o->name(), "Player") << "slowed, not bubbled";
    EXPECT_GE(o->GetComponent<Rigidbody2D>()->drag(), _obj_falling::kSlowDrag);
  }
  EXPECT_GE(bomb->GetComponent<Rigidbody2D>()->drag(), _obj_falling::kSlowDrag);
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
  // One of every kind, the power kinds among them, so the picture shows them all.
  for (int i = 0; i < 10; i += 2) {
    GameObject* go = game->_object_to_fall_prefab();
    auto* dino = go->GetComponent<_obj_falling>();
    const int k = i == 8 ? 9 : i;  // plain, glider, heavy, baby, and the white helper
    dino->_character_sprites = {dino->_character_sprites[static_cast<size_t>(k)]};
    dino->_fall_patterns = {dino->_fall_patterns[static_cast<size_t>(k)]};
    go->transform()->SetPosition({-5.2f + static_cast<float>(i) * 1.3f, 3.5f + static_cast<float>(i % 4) * 1.2f, 0});
  }
  {
    GameObject* go = game->_object_to_fall_prefab();
    auto* dino = go->GetComponent<_obj_falling>();
    dino->_character_sprites = {dino->_character_sprites[8]};
    dino->_fall_patterns = {dino->_fall_patterns[8]};
    go->transform()->SetPosition({5.5f, 7.5f, 0});
  }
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
