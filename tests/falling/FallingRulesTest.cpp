// The falling-objects game's rules on a bare controller: best score, combo points,
// level-ups and their difficulty, the volcano and its rocks, the floor and game over,
// retry, pause with its ad, and the switches.
#include <gtest/gtest.h>

#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "minigames/falling/FallingGame.h"
#include "tests/ads/AdsTestSupport.h"

using namespace engine;
using namespace falling;

namespace {

// Each call makes a separate texture, so comparing pointers tells one picture from another.
TexturePtr Pic() { return std::make_shared<Texture2D>(2, 2); }

// SetUp makes only the engine; a test calls Build itself, so it can first register scenes or
// choose the stored best score. Build wires the controller, interface, volcano and floor by hand,
// and Start then begins a game.
class FallingRules : public ::testing::Test {
 protected:
  void SetUp() override { eng = MakeAdsEngine(&reports); }

  // Builds the controller; `storedBest` < 0 leaves "bstscr" missing.
  void Build(int storedBest = -1) {
    // Analytics comes first and gets half a second to run before the game's objects exist, because
    // the tests read events recorded as early as the scene's entry.
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    eng->RunSeconds(0.5);
    // The best score has to be stored before the controller exists, since its first check writes 0
    // when the key is missing.
    if (storedBest >= 0) PlayerPrefs::SetInt(kBestScoreKey, storedBest);
    Canvas* canvas = ui::MakeCanvas("Canvas");
    ui = GameObject::Create("_UI_Control")->AddComponent<_UI_Control>();
    auto panel = [&](const char* name, bool on) {
      GameObject* go = GameObject::Create(name, canvas->transform());
      go->SetActive(on);
      return go;
    };
    ui->_UI_Start = panel("_UI_Start", true);
    ui->_UI_InGame = panel("_UI_InGame", false);
    ui->_UI_GameOver = panel("_UI_GameOver", false);
    ui->_UI_Pause = panel("_UI_Pause", false);
    ui->_UI_New_record = panel("_UI_New_record", false);
    ui->_UI_New_Level = panel("_UI_New_Level", false);
    ui->_UI_How_to_Play = panel("_UI_How_to_Play", false);
    // The tests check the second text of each pair as well, so an update that reached only the
    // first would be noticed.
    for (int i = 0; i < 2; ++i) {
      ui->_best_score.push_back(ui::MakeText("Best", canvas->transform(), UiRect::Fill(), "-"));
      ui->_next_level.push_back(ui::MakeText("Level", canvas->transform(), UiRect::Fill(), "-"));
    }
    ui->_score.push_back(ui::MakeText("Score", canvas->transform(), UiRect::Fill(), "-"));
    ui->_combo = ui::MakeText("Combo", canvas->transform(), UiRect::Fill(), "-");
    // Icons 0 and 1 belong to the effects switch, 2 and 3 to the music switch. They start without
    // a sprite, which shows whether a switch touched them.
    for (int i = 0; i < 4; ++i) ui->_fx_music.push_back(ui::MakeImage("Icon", canvas->transform(), UiRect::Fill()));
    // In both pairs the first sprite means on and the second off.
    ui->_fx = {Sprite::Create(Pic()), Sprite::Create(Pic())};
    ui->_music = {Sprite::Create(Pic()), Sprite::Create(Pic())};

    auto* vgo = GameObject::Create("Volcano");
    volcano = vgo->AddComponent<_volcano_face>();
    for (int i = 0; i < 4; ++i) volcano->_faces.push_back(Pic());
    volcano->_zzz = GameObject::Create("_zzz", vgo->transform());
    volcano->_lava = GameObject::Create("_lava", vgo->transform());
    volcano->_lava->SetActive(false);

    floor = CreatePrimitive(PrimitiveType::Quad, "_Floor")->GetComponent<MeshRenderer>();
    game = GameObject::Create("_Game_control")->AddComponent<_Game_control>();
    game->_floor_obj = floor;
    // The number of pictures sets how many hits the floor takes: three here.
    game->_floor_damage_levels = {Pic(), Pic(), Pic()};
    game->_combo_colors = {Color::white(), Color::red(), Color::green(), Color::blue(), Color::white(), Color::red()};
    // With a single colour to draw from, the random choice is certain and the level-up test can
    // expect green.
    game->_random_level_colors = {Color::green()};
    game->_volcano = volcano;
    // The factories count what the controller asks for, so tests needn't search the scene. The tag
    // lets the retry test count the objects still alive.
    game->_object_to_fall_prefab = [this] {
      ++dinos;
      auto* go = GameObject::Create("Player");
      go->SetTag("Player");
      return go;
    };
    game->_object_bomb = [this] {
      ++bombs;
      return GameObject::Create("Bomb");
    };
    game->_rocks = [this] {
      ++rocks;
      return GameObject::Create("Rock");
    };
    // The frame runs only after every reference is set, so the components' first update finds them
    // in place.
    eng->Step();
  }
  // Goes through the retry handler, since nothing else starts a game. It also resets the score and
  // waits, so tests set a score only after this call.
  void Start() {
    ui->_retry();
    eng->Step();
  }
  AnalyticsService& Analytics() { return AnalyticsManager::Service(); }
  int Progressions() {
    int n = 0;
    for (const auto& r : Analytics().records())
      if (r.kind == "progression" && r.name == kGameName) ++n;
    return n;
  }
  // Rocks are left out because they run on their own timer.
  int Spawned() const { return dinos + bombs; }

  std::unique_ptr<Engine> eng;
  std::vector<RecordedReport> reports;
  _UI_Control* ui = nullptr;
  _Game_control* game = nullptr;
  _volcano_face* volcano = nullptr;
  MeshRenderer* floor = nullptr;
  int dinos = 0, bombs = 0, rocks = 0;
};

TEST_F(FallingRules, TheFirstVisitStoresABestScoreOfZeroAndShowsIt) {
  Build();
  EXPECT_TRUE(Analytics().HasDesignEvent("EnterScene:ZarozOrov"));
  ASSERT_TRUE(PlayerPrefs::HasKey(kBestScoreKey));
  EXPECT_EQ(PlayerPrefs::GetInt(kBestScoreKey), 0);
  for (Text* t : ui->_best_score) EXPECT_EQ(t->text, "0");
  EXPECT_TRUE(ui->_UI_Start->activeSelf());
  EXPECT_FALSE(game->playing());  // only the retry button starts a game
}

TEST_F(FallingRules, TheBestScoreIsStoredOnlyWhenBeaten) {
  struct Case {
    int stored;  // -1: no stored value
    int score;
    int expectStored;
    bool badge;
  };
  // Equalling the record, 500 against 500, earns no badge: the score must be higher. With no
  // stored value, 500 counts as a new record.
  const Case cases[] = {{-1, 500, 500, true}, {100, 500, 500, true}, {1000, 500, 1000, false}, {500, 500, 500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << " score " << c.score);
    // A new engine for each case keeps one case's objects and preferences out of the next; Build
    // then points the fixture's members at the new objects.
    eng = MakeAdsEngine(nullptr);
    Build(c.stored);
    if (c.stored < 0) PlayerPrefs::DeleteKey(kBestScoreKey);  // the visit's own first check wrote 0
    Start();
    game->_score = c.score;
    game->_game_over();
    EXPECT_EQ(PlayerPrefs::GetInt(kBestScoreKey), c.expectStored);
    EXPECT_EQ(ui->_UI_New_record->activeSelf(), c.badge);
    EXPECT_EQ(ui->_best_score[1]->text, std::to_string(c.expectStored));
    EXPECT_TRUE(Analytics().HasDesignEvent("SmallGame:ZarozOrov:_gameover"));
    EXPECT_TRUE(ui->_UI_GameOver->activeSelf());
  }
}

TEST_F(FallingRules, ConsecutiveSavesClimbTheComboAndAMissResetsIt) {
  Build();
  Start();
  std::vector<int> paid;
  for (int i = 0; i < 7; ++i) {
    int before = game->_score;
    game->_saved_obj();
    paid.push_back(game->_score - before);
  }
  // Each save pays 250 times the combo, which stops at 5. The fifth save brings the total to 3750
  // and so passes the first level threshold, without disturbing the combo.
  EXPECT_EQ(paid, (std::vector<int>{250, 500, 750, 1000, 1250, 1250, 1250}));
  EXPECT_EQ(ui->_combo->text, "X5");
  EXPECT_EQ(ui->_score[0]->text, std::to_string(game->_score));
  // One miss is enough: the text is hidden and the next save pays the base 250 again.
  game->_dead_obj(1);
  EXPECT_FALSE(ui->_combo->gameObject()->activeSelf());
  int before = game->_score;
  game->_saved_obj();
  EXPECT_EQ(game->_score - before, 250);

  // The last save left the combo at 1, so with the system on the next two would pay 500 and 750.
  // Switched off, they pay 250 each.
  game->_combo_system = false;
  before = game->_score;
  game->_saved_obj();
  game->_saved_obj();
  EXPECT_EQ(game->_score - before, 500);
}

TEST_F(FallingRules, ALevelUpFreezesGravityBrieflyAndSetsTheNextThresholdFromTheScore) {
  Build();
  Start();
  game->_score = 3400;
  game->_saved_obj();  // +250: 3650 > 3500
  EXPECT_EQ(game->_level, 1);
  // The next threshold is counted from the score reached, giving 7150, not from the old threshold,
  // which would give 7000.
  EXPECT_EQ(game->_score_to_new_level, 3650 + 3500);
  EXPECT_EQ(Physics2D::gravity().y, 0);
  EXPECT_TRUE(ui->_UI_New_Level->activeSelf());
  EXPECT_EQ(ui->_next_level[1]->text, "1");
  EXPECT_EQ(ui->_next_level[0]->color, Color::green());
  EXPECT_EQ(Progressions(), 1);
  // The flag is overwritten by each progression record, so it speaks for the last one; the count
  // above has shown there is just one.
  bool found = false;
  for (const auto& r : Analytics().records())
    if (r.kind == "progression") found = r.line.find("Level_1") != std::string::npos;
  EXPECT_TRUE(found);
  EXPECT_FLOAT_EQ(game->_tg[0], 0.8f);
  // The upper wait starts at 5, so one level takes 0.2 seconds off it.
  EXPECT_FLOAT_EQ(game->_tg[1], 4.8f);
  EXPECT_EQ(game->_probability_bomb, 25);
  game->_saved_obj();  // a big score jump in one save still makes one level
  EXPECT_EQ(game->_level, 1);
  eng->RunSeconds(1.4);
  EXPECT_FALSE(ui->_UI_New_Level->activeSelf());
  EXPECT_FLOAT_EQ(Physics2D::gravity().y, kGravity);
}

TEST_F(FallingRules, ManyLevelUpsSettleTheWaitsAndBombChanceAndARetryKeepsTheChance) {
  Build();
  Start();
  for (int i = 0; i < 40; ++i) {
    // Starting exactly on the threshold, any save goes past it, so each turn of the loop gives one
    // level.
    game->_score = game->_score_to_new_level;
    game->_saved_obj();
  }
  EXPECT_EQ(game->_level, 40);
  // At 0.2 a level, forty levels would take the upper wait from 5 to -3; both waits stop at 0.1
  // instead.
  EXPECT_FLOAT_EQ(game->_tg[0], 0.1f);
  EXPECT_FLOAT_EQ(game->_tg[1], 0.1f);
  EXPECT_EQ(game->_probability_bomb, 95);
  // A draw equal to the chance is still a bomb, and the cap of 95 leaves the higher draws for
  // dinosaurs.
  EXPECT_TRUE(game->IsBombDraw(95));
  EXPECT_FALSE(game->IsBombDraw(96));
  ui->_retry();
  EXPECT_EQ(game->_level, 0);
  EXPECT_FLOAT_EQ(game->_tg[1], 5);
  EXPECT_EQ(game->_probability_bomb, 95);
}

TEST_F(FallingRules, MissesWakeTheVolcanoInStagesAndTheFirstRockComesTenSecondsAfterTheLava) {
  Build();
  Start();
  EXPECT_EQ(game->_limits[1], 16);
  EXPECT_EQ(game->_limits[2], 32);
  EXPECT_EQ(game->_limits[3], 50);
  struct Step {
    int bad;
    int face;
  };
  // The rows sit just below and exactly on the thresholds 16 and 32, then just below 50, so an
  // off-by-one in the comparison shows up.
  const Step steps[] = {{15, 0}, {16, 1}, {31, 1}, {32, 2}, {49, 2}};
  for (const Step& s : steps) {
    while (game->_bad < s.bad) game->_dead_obj(1);
    EXPECT_EQ(volcano->face, s.face) << "at " << s.bad;
  }
  EXPECT_FALSE(volcano->_lava->activeSelf());
  // This is the fiftieth miss, the last threshold: lava on, sleep sign off and the rock timer
  // started, all in the same call.
  game->_dead_obj(1);
  EXPECT_EQ(volcano->face, 3);
  EXPECT_TRUE(volcano->_lava->activeSelf());
  EXPECT_FALSE(volcano->_zzz->activeSelf());
  EXPECT_TRUE(game->rocksRunning());
  // The two runs add up to 10.2 seconds, so the first rock must fall between 9.8 and 10.2.
  eng->RunSeconds(9.8);
  EXPECT_EQ(rocks, 0);
  eng->RunSeconds(0.4);
  EXPECT_EQ(rocks, 1);
  EXPECT_EQ(GameObject::Find("RockDamage")->transform()->parent(), game->_parent_rocks->transform());
  // Many more misses never end the game: only rocks break the floor.
  for (int i = 0; i < 200; ++i) game->_dead_obj(1);
  EXPECT_TRUE(game->playing());
  EXPECT_EQ(game->_floor_damage, 0);
}

TEST_F(FallingRules, AFlurryOfMissesMovesTheVolcanoOneStageAtATime) {
  Build();
  Start();
  // Forty misses pass both 16 and 32, but a call moves the volcano one stage at most; the next
  // miss takes the second step.
  game->_dead_obj(40);  // past two thresholds at once
  EXPECT_EQ(volcano->face, 1);
  game->_dead_obj(1);
  EXPECT_EQ(volcano->face, 2);
}

TEST_F(FallingRules, TheFloorBreaksAfterOneHitPerPictureAndEndsTheGame) {
  Build();
  Start();
  game->_dead_obj(50);
  game->_damage_floor();
  game->_damage_floor();
  EXPECT_TRUE(game->playing());
  // After two hits the last of the three pictures is showing, so the third hit has none left and
  // breaks the floor.
  EXPECT_EQ(floor->sharedMaterial()->mainTexture(), game->_floor_damage_levels[2]);
  game->_damage_floor();
  EXPECT_FALSE(game->playing());
  EXPECT_FALSE(floor->enabled());
  EXPECT_TRUE(ui->_UI_GameOver->activeSelf());
  EXPECT_FALSE(game->rocksRunning());
  // A rock that was already falling lands on a finished game.
  game->_damage_floor();
  // The count stays at 3, so a late hit neither looks for a picture past the end nor ends the game
  // twice.
  EXPECT_EQ(game->_floor_damage, 3);
  int spawned = Spawned(), rocksBefore = rocks;
  // Twenty seconds is longer than both the longest spawn wait and the ten-second rock delay, so a
  // timer left running would show.
  eng->RunSeconds(20);
  EXPECT_EQ(Spawned(), spawned);
  EXPECT_EQ(rocks, rocksBefore);
}

TEST_F(FallingRules, SpawningWaitsInTheRangeAndARetryAfterGameOverBringsTheFirstObjectAtOnce) {
  Build();
  // Set before Start, so the range already holds when the retry sets up its waits.
  game->_minimum_time_to_generate = 1;
  game->_maximum_time_to_generate = 1.5f;
  Start();
  EXPECT_EQ(Spawned(), 0);
  eng->RunSeconds(0.9);
  EXPECT_EQ(Spawned(), 0);
  // At 1.6 seconds the first wait, at most 1.5, is over, while a second object needs at least 2.
  eng->RunSeconds(0.7);
  EXPECT_EQ(Spawned(), 1);
  eng->RunSeconds(15);
  // About 16.6 seconds have passed: waits of 1.5 give 11 objects and waits of 1 give 16, with one
  // to spare above.
  EXPECT_GE(Spawned(), 11);
  EXPECT_LE(Spawned(), 17);
  game->_game_over();
  int atOver = Spawned();
  ui->_retry();
  // No frame has run since the retry, so the object was made inside the call itself, unlike in the
  // first game, where the full wait came first.
  EXPECT_EQ(Spawned(), atOver + 1);
  EXPECT_TRUE(Analytics().HasDesignEvent("SmallGame:ZarozOrov:_retrygame"));
  EXPECT_FALSE(ui->_UI_GameOver->activeSelf());
  EXPECT_EQ(game->_score, 0);
  EXPECT_EQ(game->_bad, 0);
  EXPECT_EQ(game->_angry_level, 1);
  EXPECT_TRUE(floor->enabled());
  // Destroyed objects go at the end of a frame, so the old ones can still be found until this
  // step.
  eng->Step();
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);  // the old ones went with the retry
}

TEST_F(FallingRules, PauseWithoutAdFreezesAtOnceAndWithAReadyInterstitialOnlyAfterItCloses) {
  Build();
  Start();
  // No ad manager exists yet, so the pause has nothing to wait for.
  ui->_pause();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(ui->_UI_Pause->activeSelf());
  ui->_resume();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(ui->_UI_Pause->activeSelf());

  auto* ads = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
  // The frames give the interstitial time to load; clearing the reports afterwards leaves only
  // what the pause itself causes.
  eng->RunFrames(40);
  ASSERT_TRUE(ads->IsInterstitialReady());
  reports.clear();
  ui->_pause();
  EXPECT_EQ(reports, (std::vector<RecordedReport>{
                         {AdAction::Show, AdEventType::Interstitial, "Admob", "_UI_Control Pause"}}));
  // While the ad is open the game is not yet paused: the freeze and the panel both wait for its
  // closing, which takes a few frames to arrive.
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(ui->_UI_Pause->activeSelf());
  ASSERT_TRUE(AdSdk().Dismiss());
  eng->RunFrames(3);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(ui->_UI_Pause->activeSelf());
}

TEST_F(FallingRules, TheSwitchesFlipTheirStateAndIconsAndBothReportTheMusicEvent) {
  Build();
  // Build leaves the music source unset, and the music switch works by muting it.
  game->_theme_music = game->gameObject()->AddComponent<AudioSource>();
  game->_change_fx();
  EXPECT_FALSE(game->_fx);
  EXPECT_EQ(ui->_fx_music[0]->sprite, ui->_fx[1]);
  EXPECT_EQ(ui->_fx_music[1]->sprite, ui->_fx[1]);
  EXPECT_EQ(ui->_fx_music[2]->sprite, nullptr);
  game->_change_music();
  EXPECT_FALSE(game->_music);
  EXPECT_TRUE(game->_theme_music->mute);
  EXPECT_EQ(ui->_fx_music[3]->sprite, ui->_music[1]);
  game->_change_music();
  EXPECT_FALSE(game->_theme_music->mute);
  EXPECT_EQ(ui->_fx_music[2]->sprite, ui->_music[0]);
  // One effects change and two music changes make three, since both switches report under the same
  // event name.
  EXPECT_EQ(Analytics().CountDesignEvents("SmallGame:ZarozOrov:_change_music"), 3);
  ui->_open_close_howtoplay(true);
  EXPECT_TRUE(ui->_UI_How_to_Play->activeSelf());
  ui->_open_close_howtoplay(false);
  EXPECT_FALSE(ui->_UI_How_to_Play->activeSelf());
  // Opening and closing each report once.
  EXPECT_EQ(Analytics().CountDesignEvents("SmallGame:ZarozOrov:howtoplay"), 2);
}

TEST_F(FallingRules, LeavingWithoutAdManagerLoadsTheMenu) {
  eng->scenes().Register(kMenuScene, [](Engine&) { GameObject::Create("Menu"); });
  Build();
  Start();
  // Pausing first sets the time scale to 0, so the final check proves that leaving restores it;
  // otherwise the menu would start frozen.
  ui->_pause();
  ui->_quit_game();
  eng->Step();
  EXPECT_EQ(eng->scenes().GetActiveScene().name, kMenuScene);
  EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace
