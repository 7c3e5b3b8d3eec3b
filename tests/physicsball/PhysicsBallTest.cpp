// The drawing puzzle played on the headless engine through its real scenes: the title
// and level selector, drawing a line the ball rolls on, winning, losing, the unlock
// keys, replay and next, the sound toggles and the ink gauge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "content/minigames_physicsball/PhysicsBallLevels.h"
#include "content/minigames_physicsball/PhysicsBallScenes.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "engine/sdk/analytics/AnalyticsService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "minigames/physicsball/PhysicsBall.h"

using namespace engine;
using ZederOzozedezoz::AudioManager;
using ZederOzozedezoz::GameManager;

namespace {

class PhysicsBallGame : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // A new engine: a level played in it goes exactly as it would on a fresh start.
  void Fresh() {
    eng.reset();
    eng = MakeHeadlessEngine();
    RegisterPhysicsBallScenes(*eng);
    eng->scenes().Register("SmallGames", [](Engine&) { GameObject::Create("SmallGamesStage"); });
    // The ad network fills nothing unless a test asks for it.
    eng->System<AdSdkSystem>().settings().mode = AdFillMode::NoFill;
  }

  // Opens a scene and lets the analytics service answer, so reports count.
  void Open(const std::string& scene) {
    eng->scenes().LoadScene(scene);
    eng->RunFrames(10);
  }
  // Takes the house advertisement's default view away, so no advertisement is ready.
  void NoHouseAd() {
    if (BrelkAdUIManager::Instance)
      if (auto* view = BrelkAdUIManager::Instance->currentFullscreen()) Destroy(view->gameObject());
    eng->Step();
  }
  void OpenLevel(int mode, int level) {
    PlayerPrefs::SetInt("Mode", mode);
    PlayerPrefs::SetInt("CurrentLevel", level);
    Open("VizezoRiruLevel");
    NoHouseAd();
    // Nothing may be showing an advertisement in these tests: every ad step goes on at once.
    ASSERT_FALSE(MobileAdsManager::Instance && MobileAdsManager::Instance->IsInterstitialReady());
    ASSERT_FALSE(BrelkAdUIManager::Instance && BrelkAdUIManager::Instance->IsFullscreenAdReady());
    ASSERT_TRUE(GameManager::_instance);
  }
  void Seconds(float s) { eng->RunFrames(static_cast<int>(s * 60) + 1); }
  AnalyticsService& analytics() { return eng->System<AnalyticsService>(); }
  std::string SceneName() { return eng->scenes().GetActiveScene().name; }

  GameObject* BallNamed(const std::string& name) {
    for (auto& b : GameManager::_instance->ballList)
      if (b && b->name() == name) return b.get();
    return nullptr;
  }
  GameObject* Piece(const std::string& name) {
    GameObject* level = GameManager::_instance->level();
    Transform* t = level ? level->transform()->Find(name) : nullptr;
    return t ? t->gameObject() : nullptr;
  }
  // Puts a ball on a piece, as if it had rolled there.
  void MoveBallTo(GameObject* ball, GameObject* piece) {
    ASSERT_TRUE(ball && piece);
    Vector3 p = piece->transform()->position();
    ball->transform()->SetPosition(p);
    ball->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
  }
  Vector2 ScreenOf(Vector2 world) {
    Vector3 s = Camera::main()->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
  // A finger stroke through world points, one point a frame.
  void Stroke(const std::vector<Vector2>& world) {
    auto& in = eng->System<InputState>();
    in.PointerDown(0, ScreenOf(world.front()));
    eng->Step();
    for (size_t i = 1; i < world.size(); ++i) {
      in.PointerMove(0, ScreenOf(world[i]));
      eng->Step();
    }
    in.PointerUp(0, ScreenOf(world.back()));
    eng->Step();
  }
  // The first level of a mode that has what a test needs, so the tests follow the levels.
  static int FirstLevel(int mode, const std::function<bool(const physicsball::LevelData&)>& has) {
    const auto levels = physicsball::ModeLevels(mode);
    for (size_t i = 0; i < levels.size(); ++i)
      if (has(levels[i])) return static_cast<int>(i + 1);
    ADD_FAILURE() << "no level of mode " << mode << " has what the test needs";
    return 1;
  }
  static bool HasBall(const physicsball::LevelData& l, const std::string& name) {
    for (const auto& b : l.balls)
      if (b.name == name) return true;
    return false;
  }
  // Draws the strokes as a finger would: down, one move a frame every 0.12 units, up.
  void Draw(const std::vector<physicsball::Stroke>& strokes) {
    for (const auto& path : strokes) {
      std::vector<Vector2> pts{path.front()};
      for (size_t i = 1; i < path.size(); ++i) {
        const int n = std::max(1, static_cast<int>(std::ceil((path[i] - path[i - 1]).magnitude() / 0.12f)));
        for (int k = 1; k <= n; ++k)
          pts.push_back(path[i - 1] * (1 - static_cast<float>(k) / n) + path[i] * (static_cast<float>(k) / n));
      }
      Stroke(pts);
    }
  }
  // Opens level n of a mode on a fresh engine, draws the strokes (`lateFrames` after the
  // level opened; then presses play in single mode) and tells whether the level was won
  // within twelve seconds: a win unlocks the next level, and the last level, which has
  // none, only says so.
  bool Wins(int mode, int n, const std::vector<physicsball::Stroke>& strokes, int lateFrames = 0) {
    const bool last = n == static_cast<int>(physicsball::ModeLevels(mode).size());
    const std::string next = physicsball::LevelKey(mode, n + 1);
    Fresh();
    OpenLevel(mode, n);
    eng->RunFrames(lateFrames);
    Draw(strokes);
    if (mode == 0) UIManager::_uiManager->ActiveBall();
    auto won = [&] {
      return last ? UIManager::_uiManager->resultText->text == "LEVEL COMPLETE" : PlayerPrefs::HasKey(next);
    };
    for (int f = 0; f < 60 * 12 && !won(); ++f) eng->Step();
    return won();
  }
  bool HasProgression(const std::string& p1, const std::string& p2) {
    for (const auto& r : analytics().records())
      if (r.kind == "progression" && r.name == p1 && r.line.find(p2) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<Engine> eng;
};

TEST(PhysicsBallLevels, EachModeHasItsPlayableLevels) {
  auto e = MakeHeadlessEngine();
  EXPECT_GE(physicsball::ModeLevels(0).size(), 40u);
  EXPECT_GE(physicsball::ModeLevels(1).size(), 40u);
  for (const auto& l : physicsball::ModeLevels(0))
    for (const auto& b : l.balls) EXPECT_NE(b.name, "Ball3") << "a black ball can never win a single-mode level";
  for (const auto& l : physicsball::ModeLevels(1)) {
    bool goal = false;
    for (const auto& b : l.balls) goal = goal || b.name == "Ball2";
    EXPECT_TRUE(goal) << "a multi-mode level needs a Ball2";
  }
}

TEST(PhysicsBallLevels, BadFilesAndBadLevelsAreLeftOut) {
  auto e = MakeHeadlessEngine();
  struct Case {
    const char* json;
    size_t levels;
  } cases[] = {
      {"not json", 0},
      {R"({"levels": 3})", 0},
      {R"({"levels": [{"balls": [{"x": 1}]}]})", 0},  // no target
      {R"({"levels": [7, {"balls": [{"x": 1, "y": "high"}], "targets": [{"x": 2}]}]})", 1},
  };
  for (const Case& c : cases) {
    auto levels = physicsball::ParseLevels(c.json, "test");
    EXPECT_EQ(levels.size(), c.levels) << c.json;
  }
  auto one = physicsball::ParseLevels(cases[3].json, "test");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].balls[0].y, 0) << "a field of the wrong type keeps its default";
  EXPECT_EQ(one[0].balls[0].name, "Ball");
}

TEST_F(PhysicsBallGame, TitleOpensTheSelectorWithOnlyTheFirstLevelsOpen) {
  Open("VizezoRiruHome");
  Open("VizezoRiruHome");  // the first entry came before the analytics service started
  EXPECT_TRUE(analytics().HasDesignEvent("EnterScene:VizezoRiru"));
  auto* home = GameObject::Find("HomeManager")->GetComponent<HomeManager>();
  home->OpenLevelSelector();
  EXPECT_TRUE(analytics().HasDesignEvent("SmallGame:VizezoRiru:OpenLevelSelector"));
  EXPECT_FALSE(home->playBtn->activeSelf());
  EXPECT_FALSE(home->moreGameBtn->activeSelf());
  EXPECT_TRUE(home->singleBallBtn->activeSelf());
  EXPECT_TRUE(home->multiBallBtn->activeSelf());

  home->OpenMultiMode();
  eng->RunFrames(2);
  EXPECT_TRUE(analytics().HasDesignEvent("SmallGame:VizezoRiru:OpenMultiMode"));
  EXPECT_EQ(PlayerPrefs::GetInt("Mode"), 1);
  EXPECT_TRUE(home->levelPanel->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("Level01"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Level11"), 1);
  auto* levels = home->levelPanel->GetComponent<LevelManager>();
  ASSERT_EQ(levels->levelList.size(), 10u);
  const int pages = (static_cast<int>(physicsball::ModeLevels(1).size()) + 9) / 10;
  EXPECT_EQ(levels->pageText->text, "1/" + std::to_string(pages));
  EXPECT_EQ(levels->levelList[3]->transform()->Find("Text")->gameObject()->GetComponent<Text>()->text, "4");
  // The pager walks through every level and stops at both ends.
  for (int p = 0; p < pages + 2; ++p) levels->NextPage();
  eng->RunFrames(1);
  EXPECT_EQ(levels->pageText->text, std::to_string(pages) + "/" + std::to_string(pages));
  EXPECT_EQ(levels->levelList[9]->transform()->Find("Text")->gameObject()->GetComponent<Text>()->text,
            std::to_string(pages * 10));
  levels->LoadLevel(1);  // the first button of the last page is locked
  eng->RunFrames(2);
  EXPECT_EQ(SceneName(), "VizezoRiruHome");
  for (int p = 0; p < pages + 2; ++p) levels->PrePage();
  eng->RunFrames(1);
  EXPECT_EQ(levels->pageText->text, "1/" + std::to_string(pages));
  const Color open = levels->levelList[0]->GetComponent<Image>()->color;
  const Color shut = levels->levelList[1]->GetComponent<Image>()->color;
  EXPECT_EQ(open, Color(1, 1, 1, 1));
  EXPECT_EQ(shut, Color(0, 1, 1, 1));
  EXPECT_FALSE(levels->levelList[0]->transform()->Find("Lock")->gameObject()->activeSelf()) << "open: no lock";
  EXPECT_TRUE(levels->levelList[1]->transform()->Find("Lock")->gameObject()->activeSelf()) << "shut: a lock";

  levels->LoadLevel(2);  // locked: nothing happens
  eng->RunFrames(2);
  EXPECT_EQ(SceneName(), "VizezoRiruHome");
  EXPECT_TRUE(analytics().HasDesignEvent("SmallGame:VizezoRiru:LoadLevel:2"));
  levels->LoadLevel(1);
  eng->RunFrames(2);
  EXPECT_EQ(SceneName(), "VizezoRiruLevel");
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 1);
  EXPECT_EQ(GameManager::_instance->_mode, 1);
}

TEST_F(PhysicsBallGame, BackKeyOnTheTitleLeavesForTheGamesMenu) {
  Open("VizezoRiruHome");
  eng->System<InputState>().KeyDown(KeyCode::Escape);
  eng->RunFrames(5);
  eng->System<InputState>().KeyUp(KeyCode::Escape);
  eng->RunFrames(30);
  EXPECT_EQ(SceneName(), "SmallGames");
  EXPECT_FALSE(AudioManager::instance) << "the puzzle's music stops with the puzzle";
}

TEST_F(PhysicsBallGame, DrawnLineIsAnEdgeTheBallRollsOnIntoTheTarget) {
  OpenLevel(0, 1);
  auto* ink = InkManager::_instance.get();
  EXPECT_FLOAT_EQ(ink->currentVolume, 1);
  // Across the gap of the first level, from the end of the ball's shelf to the next one.
  std::vector<Vector2> pts;
  for (int i = 0; i <= 20; ++i) {
    const float t = i / 20.0f;
    pts.push_back(Vector2{-2.6f, 0.2f} * (1 - t) + Vector2{1.4f, -0.1f} * t);
  }
  Stroke(pts);
  auto* drawer = GameObject::Find("LineDrawer")->GetComponent<LineDrawer>();
  ASSERT_EQ(drawer->strokeCount(), 1);
  GameObject* line = drawer->lines()[0].get();
  auto* edge = line->GetComponent<EdgeCollider2D>();
  EXPECT_GE(edge->pointCount(), 20) << "points every 0.15 along a 4-unit stroke";
  EXPECT_NEAR(ink->currentVolume, 1 - (edge->pointCount() - 1) / 100.0f, 1e-4f) << "one point costs 1/100";

  GameObject* ball = BallNamed("Ball");
  const Vector3 start = ball->transform()->position();
  Seconds(1);
  EXPECT_EQ(ball->transform()->position(), start) << "single mode: the ball hangs until play";

  UIManager::_uiManager->ActiveBall();
  float lowest = 10, furthest = -10;
  for (int f = 0; f < 60 * 6 && !ball->GetComponent<Ball>()->hitTarget; ++f) {
    eng->Step();
    lowest = std::min(lowest, ball->transform()->position().y);
    furthest = std::max(furthest, ball->transform()->position().x);
  }
  EXPECT_GT(furthest, 3.0f) << "the ball rolled over the line to the right";
  EXPECT_GT(lowest, -1.0f) << "it never fell into the gap under the line";
  EXPECT_TRUE(ball->GetComponent<Ball>()->hitTarget);
  EXPECT_FALSE(GameManager::_instance->isGameOver);
}

// The first level is for a child's first try: short or long, high or low, wobbly or
// drawn from the right, any line across the gap carries the ball to the cup.
TEST_F(PhysicsBallGame, FirstLevelForgivesAChildsLine) {
  using Path = std::vector<Vector2>;
  auto wobbly = [](Vector2 a, Vector2 b) {
    Path p;
    for (int i = 0; i <= 24; ++i)
      p.push_back(a * (1 - i / 24.0f) + b * (i / 24.0f) + Vector2{0, 0.12f * std::sin(i * 1.3f)});
    return p;
  };
  const struct Case {
    const char* what;
    std::vector<Path> strokes;
  } cases[] = {
      {"just across", {{{-1.7f, 0.1f}, {0.5f, -0.1f}}}},
      {"long", {{{-4.5f, 0.5f}, {3.0f, -0.1f}}}},
      {"high above", {{{-2.2f, 1.0f}, {1.0f, 0.8f}}}},
      {"from the right", {{{1.2f, 0.0f}, {-2.2f, 0.2f}}}},
      {"wobbly", {wobbly({-2.4f, 0.2f}, {1.2f, 0.0f})}},
      {"from the ball's shelf", {{{-4.0f, 0.5f}, {1.6f, -0.1f}}}},
  };
  for (const Case& c : cases) {
    PlayerPrefs::DeleteKey("Level02");
    OpenLevel(0, 1);
    Draw(c.strokes);
    UIManager::_uiManager->ActiveBall();
    for (int f = 0; f < 60 * 8 && !PlayerPrefs::HasKey("Level02"); ++f) eng->Step();
    EXPECT_EQ(PlayerPrefs::GetInt("Level02"), 1) << c.what;
  }
}

TEST_F(PhysicsBallGame, NoInkOrReleasedBallsMeanNoLine) {
  OpenLevel(0, 1);
  auto* drawer = GameObject::Find("LineDrawer")->GetComponent<LineDrawer>();
  InkManager::_instance->ReduceInk(100);
  Stroke({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_EQ(drawer->strokeCount(), 0);
  InkManager::_instance->currentVolume = 1;
  UIManager::_uiManager->ActiveBall();
  Stroke({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_EQ(drawer->strokeCount(), 0);
}

// Every level needs the player: left alone after play, no level clears itself, not even
// a ball the bombs toss about that rolls into the cup long after.
TEST_F(PhysicsBallGame, NoLevelIsWonWithoutDrawing) {
  for (int mode = 0; mode < 2; ++mode) {
    const int count = static_cast<int>(physicsball::ModeLevels(mode).size());
    for (int n = 1; n <= count; ++n) {
      const std::string next = "Level" + std::to_string(mode) + std::to_string(n + 1);
      PlayerPrefs::DeleteKey(next);
      OpenLevel(mode, n);
      ASSERT_TRUE(GameManager::_instance->level()) << "mode " << mode << " level " << n;
      EXPECT_FALSE(GameManager::_instance->ballList.empty());
      if (mode == 0) UIManager::_uiManager->ActiveBall();
      Seconds(12);
      EXPECT_FALSE(PlayerPrefs::HasKey(next)) << "mode " << mode << " level " << n << " cleared itself";
    }
  }
}

// Every level can be won: its stored solution, drawn through the pointer and played
// through the real physics.
TEST_F(PhysicsBallGame, EveryLevelHasASolution) {
  for (int mode = 0; mode < 2; ++mode) {
    const auto levels = physicsball::ModeLevels(mode);
    for (size_t i = 0; i < levels.size(); ++i) {
      const int n = static_cast<int>(i + 1);
      ASSERT_FALSE(levels[i].solution.empty()) << "mode " << mode << " level " << n << " stores no solution";
      EXPECT_TRUE(Wins(mode, n, levels[i].solution))
          << "mode " << mode << " level " << n << " (" << levels[i].idea << "): " << UIManager::_uiManager->resultText->text;
      if (i + 1 == levels.size())
        EXPECT_FALSE(PlayerPrefs::HasKey(physicsball::LevelKey(mode, n + 1))) << "mode " << mode << ": nothing after the last level";
    }
  }
}

// A child never draws the stored line: a little higher or lower, to one side, shorter,
// shakier, bent, tilted or drawn the other way. Each change works along the stroke's
// length, so it fits any stored stroke.
namespace childlike {

using physicsball::Stroke;

float Length(const Stroke& s) {
  float n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += (s[i] - s[i - 1]).magnitude();
  return n;
}

// The point `d` along the stroke (clamped to its ends) and the stroke's direction there.
Vector2 At(const Stroke& s, float d, Vector2* dir = nullptr) {
  for (size_t i = 1; i < s.size(); ++i) {
    const Vector2 seg = s[i] - s[i - 1];
    const float len = seg.magnitude();
    if (len <= 0) continue;
    if (dir) *dir = seg * (1 / len);
    if (d <= len || i + 1 == s.size()) return s[i - 1] + seg * (std::clamp(d, 0.0f, len) / len);
    d -= len;
  }
  return s.back();
}

// The part of the stroke from `from` to `to` along it, as points every 0.1, each moved
// across the stroke by `across(t)` (t 0 at `from`, 1 at `to`).
Stroke Redraw(const Stroke& s, float from, float to, const std::function<float(float)>& across) {
  Stroke out;
  const int n = std::max(2, static_cast<int>(std::fabs(to - from) / 0.1f));
  for (int k = 0; k <= n; ++k) {
    const float t = static_cast<float>(k) / n;
    Vector2 dir{1, 0};
    const Vector2 p = At(s, from + (to - from) * t, &dir);
    out.push_back(p + Vector2{-dir.y, dir.x} * across(t));
  }
  return out;
}

Stroke Shift(const Stroke& s, Vector2 by) {
  Stroke out = s;
  for (Vector2& p : out) p = p + by;
  return out;
}
// Shorter or longer by these lengths at its start and its end (negative: longer, going on
// straight past the stored end).
Stroke Trim(const Stroke& s, float start, float end) {
  Stroke out = s;
  Vector2 d0 = (s[1] - s[0]).normalized(), d1 = (s[s.size() - 1] - s[s.size() - 2]).normalized();
  if (start < 0) out.insert(out.begin(), s.front() + d0 * start);
  if (end < 0) out.push_back(s.back() - d1 * end);
  const float len = Length(out);
  return Redraw(out, std::max(start, 0.0f), len - std::max(end, 0.0f), [](float) { return 0.0f; });
}
Stroke Wobble(const Stroke& s, float amplitude, float waves) {
  return Redraw(s, 0, Length(s), [=](float t) { return amplitude * std::sin(t * waves * 6.2832f); });
}
// A hand that bows the line: up (positive) or down across the middle, ends in place.
Stroke Bow(const Stroke& s, float depth) {
  const bool leftToRight = s.back().x >= s.front().x;
  return Redraw(s, 0, Length(s), [=](float t) { return (leftToRight ? depth : -depth) * std::sin(t * 3.1416f); });
}
Stroke Backwards(const Stroke& s) { return Stroke(s.rbegin(), s.rend()); }
Stroke Tilt(const Stroke& s, float degrees) {
  const Vector2 mid = At(s, Length(s) * 0.5f);
  const float a = degrees * 3.1416f / 180, c = std::cos(a), sn = std::sin(a);
  Stroke out = s;
  for (Vector2& p : out) {
    const Vector2 v = p - mid;
    p = mid + Vector2{v.x * c - v.y * sn, v.x * sn + v.y * c};
  }
  return out;
}

struct Variant {
  const char* what;
  std::function<Stroke(const Stroke&)> change;
};

// Lines a child draws when aiming at the stored one.
const std::vector<Variant>& Variants() {
  static const std::vector<Variant> variants = {
      {"as stored", [](const Stroke& s) { return s; }},
      {"a little higher", [](const Stroke& s) { return Shift(s, {0, 0.3f}); }},
      {"a little lower", [](const Stroke& s) { return Shift(s, {0, -0.2f}); }},
      {"a little to the left", [](const Stroke& s) { return Shift(s, {-0.35f, 0}); }},
      {"a little to the right", [](const Stroke& s) { return Shift(s, {0.35f, 0}); }},
      {"shorter at both ends", [](const Stroke& s) { return Trim(s, 0.35f, 0.35f); }},
      {"longer at both ends", [](const Stroke& s) { return Trim(s, -0.4f, -0.4f); }},
      {"wobbly", [](const Stroke& s) { return Wobble(s, 0.1f, 4); }},
      {"bowed", [](const Stroke& s) { return Bow(s, 0.25f); }},
      {"tilted", [](const Stroke& s) { return Tilt(s, 4); }},
      {"drawn backwards", Backwards},
  };
  return variants;
}

std::vector<Stroke> Apply(const Variant& v, const std::vector<Stroke>& strokes) {
  std::vector<Stroke> out;
  for (const Stroke& s : strokes) out.push_back(v.change(s));
  return out;
}

}  // namespace childlike

// The levels that once took a nearly exact line now take any of a child's near misses.
TEST_F(PhysicsBallGame, TrickyLevelsForgiveAChildsNearMisses) {
  const struct {
    int mode, level;
  } levels[] = {{0, 9},  {0, 10}, {0, 11}, {0, 26}, {0, 27}, {0, 28}, {0, 37}, {0, 38}, {0, 39}, {0, 40},
                {1, 11}, {1, 13}, {1, 14}, {1, 15}, {1, 16}, {1, 18}, {1, 19}, {1, 23}, {1, 26}, {1, 28},
                {1, 30}, {1, 32}};
  for (const auto& l : levels) {
    const auto data = physicsball::ModeLevels(l.mode);
    ASSERT_LE(l.level, static_cast<int>(data.size()));
    const auto& solution = data[static_cast<size_t>(l.level - 1)].solution;
    for (const childlike::Variant& v : childlike::Variants())
      EXPECT_TRUE(Wins(l.mode, l.level, childlike::Apply(v, solution)))
          << "mode " << l.mode << " level " << l.level << ", " << v.what;
    // In multi mode the balls fall from the start: a child who starts drawing a little
    // late (up to a second) still wins.
    if (l.mode == 1)
      for (int late : {12, 30, 60})
        EXPECT_TRUE(Wins(l.mode, l.level, solution, late)) << "level " << l.level << ", drawn " << late << " frames late";
  }
}

// Multi level 27 (the bombs under a long ramp) took a line drawn from the shelf's very
// tip: higher, lower, shorter or a little to the right and it was lost. Its shelf now has
// a nose to rest the line on and a red strip before the cup for a ball the bombs toss
// along the floor. A line tilted the other way still starts under the nose and falls.
TEST_F(PhysicsBallGame, MultiLevel27TakesAChildsLine) {
  const auto data = physicsball::ModeLevels(1);
  ASSERT_GE(data.size(), 27u);
  const auto& solution = data[26].solution;
  for (const childlike::Variant& v : childlike::Variants())
    if (std::string(v.what) != "tilted") EXPECT_TRUE(Wins(1, 27, childlike::Apply(v, solution))) << v.what;
  for (int late : {12, 30, 60}) EXPECT_TRUE(Wins(1, 27, solution, late)) << "drawn " << late << " frames late";
}

TEST_F(PhysicsBallGame, StrokesDoNotStartOnTheInterface) {
  OpenLevel(0, 1);
  auto* drawer = GameObject::Find("LineDrawer")->GetComponent<LineDrawer>();
  // The HOME button's middle in the top-left corner (canvas 800 x 480 scaled to 1280 x 720).
  auto& in = eng->System<InputState>();
  in.PointerDown(0, {135, 642});
  eng->Step();
  for (int i = 1; i <= 10; ++i) {
    in.PointerMove(0, {75.0f + i * 40, 600});
    eng->Step();
  }
  in.PointerUp(0, {475, 600});
  eng->Step();
  EXPECT_EQ(drawer->strokeCount(), 0);
  EXPECT_FLOAT_EQ(InkManager::_instance->currentVolume, 1);
}

TEST_F(PhysicsBallGame, InkGaugeNeverGoesBelowEmptyAndMultiModeUsesHalf) {
  struct Case {
    int mode;
    std::vector<float> reductions;
    float left;
  } cases[] = {
      {0, {30}, 0.7f}, {0, {30, 80}, 0}, {0, {150}, 0}, {1, {30}, 0.85f}, {1, {100}, 0}, {1, {60, 60}, 0.4f},
  };
  for (const Case& c : cases) {
    OpenLevel(c.mode, 1);
    for (float r : c.reductions) InkManager::_instance->ReduceInk(r);
    EXPECT_NEAR(InkManager::_instance->currentVolume, c.left, 1e-5f) << "mode " << c.mode;
    eng->Step();
    EXPECT_NEAR(UIManager::_uiManager->inkImage->fillAmount, c.left, 1e-5f);
  }
}

TEST_F(PhysicsBallGame, ReachingTheTargetClearsTheLevelAndUnlocksTheNextOfItsMode) {
  const int two = FirstLevel(0, [](const physicsball::LevelData& l) { return l.balls.size() == 2; });
  const std::string twoText = std::to_string(two);
  OpenLevel(0, two);
  auto* ui = UIManager::_uiManager.get();
  EXPECT_EQ(ui->levelText->text, "LEVEL " + twoText);
  EXPECT_TRUE(ui->playButton->activeSelf());
  ui->ActiveBall();
  EXPECT_EQ(ui->playButton->GetComponent<Image>()->sprite, ui->pauseSpr);
  GameObject* target = Piece("Target");
  for (auto& b : GameManager::_instance->ballList) MoveBallTo(b.get(), target);
  eng->RunFrames(3);
  EXPECT_TRUE(GameManager::_instance->isClear);
  EXPECT_EQ(GameManager::_instance->_ball, 2);
  EXPECT_FALSE(ui->_animator->GetBool("GameOver")) << "the result shows a second later";
  Seconds(1.1f);
  EXPECT_EQ(ui->resultText->text, "LEVEL COMPLETE");
  EXPECT_EQ(ui->_ballText->text, "X2");
  EXPECT_EQ(ui->_starText->text, "X0");
  EXPECT_TRUE(ui->_animator->GetBool("GameOver"));
  EXPECT_TRUE(ui->nextButton->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt(physicsball::LevelKey(0, two + 1)), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey(physicsball::LevelKey(1, two + 1))) << "only the same mode unlocks";
  EXPECT_TRUE(HasProgression("ZederOzozedEzoz", "Level_" + std::to_string(two + 1)));

  ui->Next();
  eng->RunFrames(3);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), two + 1);
  ASSERT_TRUE(UIManager::_uiManager);
  EXPECT_EQ(UIManager::_uiManager->levelText->text, "LEVEL " + std::to_string(two + 1));
}

TEST_F(PhysicsBallGame, LastLevelClearedOffersNoNext) {
  const int last = static_cast<int>(physicsball::ModeLevels(1).size());
  OpenLevel(1, last);
  for (auto& b : GameManager::_instance->ballList) {
    if (b->name() == "Ball2") MoveBallTo(b.get(), Piece("Target"));
    // The black ball waits where it is, out of harm's way.
    if (b->name() == "Ball3") b->GetComponent<Rigidbody2D>()->SetSimulated(false);
  }
  Seconds(3.2f);
  EXPECT_EQ(UIManager::_uiManager->resultText->text, "LEVEL COMPLETE");
  EXPECT_FALSE(UIManager::_uiManager->nextButton->activeSelf());
  EXPECT_FALSE(PlayerPrefs::HasKey(physicsball::LevelKey(1, last + 1))) << "no level after the last is unlocked";
}

TEST_F(PhysicsBallGame, StarsCountAndDeadlyAreaEndsTheGame) {
  OpenLevel(0, 1);
  auto* ui = UIManager::_uiManager.get();
  ui->ActiveBall();
  GameObject* ball = BallNamed("Ball");
  MoveBallTo(ball, Piece("Star"));
  eng->RunFrames(3);
  EXPECT_EQ(GameManager::_instance->_star, 1);
  EXPECT_FALSE(Piece("Star")) << "a collected star is gone";
  MoveBallTo(ball, Piece("DieArea"));
  eng->RunFrames(3);
  EXPECT_TRUE(GameManager::_instance->isGameOver);
  Seconds(1.1f);
  EXPECT_EQ(ui->resultText->text, "GAME OVER");
  EXPECT_FALSE(ui->nextButton->activeSelf());
  EXPECT_EQ(ui->_starText->text, "X1");
  EXPECT_TRUE(ui->_animator->GetBool("GameOver"));
  EXPECT_TRUE(analytics().HasDesignEvent("SmallGame:VizezoRiru:GameOver"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Level02"));
  // The ball comes out of the pit into the target: the loss stands.
  MoveBallTo(ball, Piece("Target"));
  Seconds(2.2f);
  EXPECT_EQ(ui->resultText->text, "GAME OVER");
  EXPECT_FALSE(PlayerPrefs::HasKey("Level02"));
  EXPECT_EQ(analytics().CountDesignEvents("SmallGame:VizezoRiru:GameOver"), 1);

  ui->Replay();
  eng->RunFrames(3);
  EXPECT_EQ(SceneName(), "VizezoRiruLevel");
  EXPECT_FALSE(UIManager::_uiManager->_animator->GetBool("GameOver")) << "a fresh level";
  EXPECT_EQ(GameManager::_instance->_star, 0);
  UIManager::_uiManager->Back();
  eng->RunFrames(3);
  EXPECT_EQ(SceneName(), "VizezoRiruHome");
}

TEST_F(PhysicsBallGame, GameOverWaitsForTheHouseAdvertisementToClose) {
  PlayerPrefs::SetInt("Mode", 0);
  PlayerPrefs::SetInt("CurrentLevel", 1);
  Open("VizezoRiruLevel");
  ASSERT_TRUE(BrelkAdUIManager::Instance && BrelkAdUIManager::Instance->IsFullscreenAdReady());
  UIManager::_uiManager->ActiveBall();
  MoveBallTo(BallNamed("Ball"), Piece("DieArea"));
  eng->RunFrames(3);
  EXPECT_TRUE(analytics().HasDesignEvent("Ads:Show:Interstitial:Native:ZederOzozedEzoz GameOver"));
  Seconds(2);
  EXPECT_FALSE(UIManager::_uiManager->_animator->GetBool("GameOver")) << "held while the advertisement shows";
  BrelkAdUIManager::Instance->HideFullscreenAd();
  Seconds(1.1f);
  EXPECT_EQ(UIManager::_uiManager->resultText->text, "GAME OVER");
  BrelkAdUIManager::Instance->HideFullscreenAd();  // a second close must not replay the result
  Seconds(1.1f);
  EXPECT_EQ(analytics().CountDesignEvents("SmallGame:VizezoRiru:GameOver"), 1);
}

TEST_F(PhysicsBallGame, GameOverWithAnInterstitialReadyShowsItFirst) {
  eng->System<AdSdkSystem>().settings().mode = AdFillMode::Fill;
  PlayerPrefs::SetInt("Mode", 0);
  PlayerPrefs::SetInt("CurrentLevel", 1);
  Open("VizezoRiruLevel");
  for (int i = 0; i < 600 && !MobileAdsManager::Instance->IsInterstitialReady(); ++i) eng->Step();
  ASSERT_TRUE(MobileAdsManager::Instance->IsInterstitialReady());
  UIManager::_uiManager->ActiveBall();
  MoveBallTo(BallNamed("Ball"), Piece("DieArea"));
  eng->RunFrames(3);
  EXPECT_TRUE(analytics().HasDesignEvent("Ads:Show:Interstitial:Admob:ZederOzozedEzoz GameOver"));
  EXPECT_FALSE(analytics().HasDesignEvent("Ads:Show:Interstitial:Native:ZederOzozedEzoz GameOver"))
      << "one advertisement, the network's first";
  Seconds(2);
  EXPECT_FALSE(UIManager::_uiManager->_animator->GetBool("GameOver"));
  MobileAdsManager::Instance->InterstitialClosed.Invoke();
  Seconds(1.1f);
  EXPECT_EQ(UIManager::_uiManager->resultText->text, "GAME OVER");
}

TEST_F(PhysicsBallGame, BombThrowsTheBallUpAndGoesAndMovingPartsTurn) {
  OpenLevel(0, FirstLevel(0, [](const physicsball::LevelData& l) { return !l.bombs.empty(); }));
  GameObject* ball = BallNamed("Ball");
  UIManager::_uiManager->ActiveBall();
  Ref<GameObject> bomb(Piece("Bomb"));
  MoveBallTo(ball, bomb.get());
  eng->RunFrames(3);
  EXPECT_FALSE(bomb) << "the bomb is removed";
  EXPECT_TRUE(GameObject::Find("Explosion")) << "its explosion shows where it was";
  EXPECT_GT(ball->GetComponent<Rigidbody2D>()->velocity().y, 20) << "a push of 3000 for one step";
  eng->RunFrames(60);
  EXPECT_FALSE(GameObject::Find("Explosion")) << "the explosion clears itself";

  const int spinning = FirstLevel(0, [](const physicsball::LevelData& l) { return !l.rotors.empty(); });
  const float speed = physicsball::ModeLevels(0)[spinning - 1].rotors[0].speed;
  OpenLevel(0, spinning);
  GameObject* rotor = Piece("Rotor");
  ASSERT_TRUE(rotor);
  const float before = rotor->GetComponent<Rigidbody2D>()->rotation();
  Seconds(1);
  EXPECT_NEAR(rotor->GetComponent<Rigidbody2D>()->rotation() - before, speed, 3) << speed << " degrees a second";
}

TEST_F(PhysicsBallGame, EveryEntryIntoATargetCounts) {
  OpenLevel(1, 1);
  GameObject* ball = BallNamed("Ball2");
  MoveBallTo(ball, Piece("Target"));
  eng->RunFrames(3);
  ball->transform()->SetPosition({0, 3, 0});  // out again, and back within the wait
  eng->RunFrames(3);
  MoveBallTo(ball, Piece("Target"));
  Seconds(3.2f);
  EXPECT_EQ(GameManager::_instance->_ball, 2);
  EXPECT_EQ(UIManager::_uiManager->_ballText->text, "X2");
  EXPECT_EQ(UIManager::_uiManager->resultText->text, "LEVEL COMPLETE");
}

TEST_F(PhysicsBallGame, MultiModeWaitsTwoSecondsForTheBlackBall) {
  struct Case {
    bool blackFollows;
    const char* result;
  } cases[] = {{false, "LEVEL COMPLETE"}, {true, "GAME OVER"}};
  for (const Case& c : cases) {
    const int black = FirstLevel(1, [](const physicsball::LevelData& l) { return HasBall(l, "Ball3"); });
    const std::string nextKey = physicsball::LevelKey(1, black + 1);
    PlayerPrefs::DeleteKey(nextKey);
    OpenLevel(1, black);
    EXPECT_FALSE(UIManager::_uiManager->playButton->activeSelf());
    auto* gm = GameManager::_instance.get();
    EXPECT_TRUE(gm->wall1->activeSelf());
    EXPECT_FLOAT_EQ(gm->wall1->transform()->position().x, gm->originalX - 0.5f);
    EXPECT_FLOAT_EQ(BallNamed("Ball2")->GetComponent<Rigidbody2D>()->gravityScale(), 2);
    MoveBallTo(BallNamed("Ball2"), Piece("Target"));
    eng->RunFrames(3);
    EXPECT_TRUE(gm->isClear);
    Seconds(1.5f);
    if (c.blackFollows) MoveBallTo(BallNamed("Ball3"), Piece("Target"));
    Seconds(2.0f);
    EXPECT_EQ(UIManager::_uiManager->resultText->text, c.result);
    EXPECT_EQ(PlayerPrefs::GetInt(nextKey), c.blackFollows ? 0 : 1);
  }
}

TEST_F(PhysicsBallGame, TogglesStoreTheChoiceAndTheNextLevelKeepsIt) {
  OpenLevel(0, 1);
  auto* ui = UIManager::_uiManager.get();
  auto* audio = AudioManager::instance.get();
  ASSERT_TRUE(audio);
  EXPECT_FALSE(audio->mainMusic->mute);
  EXPECT_EQ(ui->musicSpr->sprite, ui->musicOn);

  ui->ToggleMusic();
  ui->ToggleSound();
  EXPECT_TRUE(analytics().HasDesignEvent("SmallGame:VizezoRiru:ToggleMusic"));
  EXPECT_TRUE(analytics().HasDesignEvent("SmallGame:VizezoRiru:ToggleSound"));
  EXPECT_EQ(PlayerPrefs::GetInt("Music"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Sound"), 1);
  EXPECT_TRUE(audio->mainMusic->mute);
  EXPECT_TRUE(audio->characterSound->mute);
  EXPECT_EQ(ui->musicSpr->sprite, ui->musicOff);
  EXPECT_EQ(ui->SoundSpr->sprite, ui->SoundOff);

  OpenLevel(0, 1);
  ui = UIManager::_uiManager.get();
  EXPECT_EQ(AudioManager::instance.get(), audio) << "one audio manager across levels";
  EXPECT_TRUE(audio->mainMusic->mute);
  EXPECT_EQ(ui->musicSpr->sprite, ui->musicOff);
  EXPECT_EQ(ui->SoundSpr->sprite, ui->SoundOff);

  ui->ToggleMusic();
  EXPECT_EQ(PlayerPrefs::GetInt("Music"), 0);
  EXPECT_FALSE(audio->mainMusic->mute);
  EXPECT_EQ(ui->musicSpr->sprite, ui->musicOn);
  EXPECT_TRUE(audio->characterSound->mute) << "the sound choice is its own";
}

TEST_F(PhysicsBallGame, UnknownCurrentLevelOpensAnEmptyLevelWithoutCrashing) {
  PlayerPrefs::SetInt("Mode", 0);
  PlayerPrefs::SetInt("CurrentLevel", 99);
  Open("VizezoRiruLevel");
  ASSERT_TRUE(GameManager::_instance);
  EXPECT_EQ(GameManager::_instance->level(), nullptr);
  eng->RunFrames(30);
  EXPECT_FALSE(GameManager::_instance->isClear) << "no balls is not a win";
}

}  // namespace
