// The meadow's big actions on the real talking scene: the charge through the meadow and
// home, the walk to the feeding heap and back, each held in big-action states the whole
// way (touches ignored), handing back once, and the watcher leaving those actions to
// them. One frame of the charge is drawn offscreen and kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/MobileAdsManager.h"
#include "content/talking/OutDoorScene.h"
#include "content/talking_actions/BigActionScenes.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "engine/sdk/analytics/AnalyticsService.h"
#include "engine/terrain/Terrain.h"
#include "engine/tween/TweenPath.h"
#include "talking/BigActionEndWatcher.h"
#include "talking/MoveCarPrologue.h"
#include "talking/MoveParaTwo.h"
#include "talking/MoveRaptor2Four.h"
#include "talking/PlayerAniController.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

// The engine is owned here and everything else is a borrowed pointer into its loaded scene. A
// pointer stays null when its object is not in the scene, so each test asserts the ones it needs
// before using them.
struct Meadow {
  // The entrance is off unless asked for. Both arguments are captured by value in the scene
  // function, so it does not depend on the constructor's parameters still being alive when the
  // scene is loaded.
  explicit Meadow(content::DinoSpecies species = content::DinoSpecies::Tyrannosaurus, bool entrance = false) {
    // One step is a sixtieth of a second, which is why the tests below write their limits as 60
    // times a number of seconds.
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
    // The scene as the game builds it, with the one call the scene builder makes.
    eng->scenes().Register(outdoor::kSceneName, [species, entrance](Engine&) {
      outdoor::OutDoorContent c = outdoor::BuildOutDoor(species);
      talking_actions::BuildBigActionScenes(
          {.dinosaur = c.dinosaur, .player = c.player, .playerPos = c.playerPos, .entrance = entrance});
      // Added only when the dinosaur has none yet, so that the watcher Find picks up is the one
      // doing the counting.
      if (!c.dinosaur->GetComponent<BigActionEndWatcher>()) c.dinosaur->AddComponent<BigActionEndWatcher>();
    });
    eng->scenes().LoadSceneImmediate(outdoor::kSceneName);
    // New scene objects start on the next frame, so one frame runs before the pointers are
    // collected.
    eng->Step();
    Find();
  }

  // The scene exactly as the game loads it, with everything the game adds.
  struct AsTheGameLoadsIt {};
  // The empty tag type only selects this constructor. Nothing is added by hand here: the
  // performances and the watcher have to come from RegisterOutDoorScene itself, and the test using
  // it asserts that they do.
  explicit Meadow(AsTheGameLoadsIt) {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
    outdoor::RegisterOutDoorScene(*eng);
    eng->scenes().LoadSceneImmediate(outdoor::kSceneName);
    eng->Step();
    Find();
  }

  // Looks the player up by component and the two performances by object name. Without a player it
  // returns early and leaves every pointer null.
  void Find() {
    for (GameObject* go : eng->objects())
      if (auto* p = go->GetComponent<PlayerAniController>()) player = p;
    if (!player) return;
    dinosaur = player->gameObject();
    animator = player->playerAni.get();
    watcher = dinosaur->GetComponent<BigActionEndWatcher>();
    if (GameObject* g = GameObject::Find("ChargePath")) charge = g->GetComponent<MoveRaptor2Four>();
    if (GameObject* g = GameObject::Find("EatScene")) eat = g->GetComponent<MoveParaTwo>();
  }

  // During a blend this is still the state being left; the one being entered has to be asked for
  // separately.
  AnimatorStateInfo State() const { return animator->GetCurrentAnimatorStateInfo(0); }
  // Counts a blend into a big action as well as the action itself. At the press of a button the
  // current state may still be the idle while the next one is already tagged BigAction, and that
  // must not read as having left it. It also stays true while a big action blends out, so the
  // tests give it up to 120 frames to clear.
  bool Big() const {
    return State().IsTag("BigAction") || (animator->IsInTransition(0) && animator->GetNextAnimatorStateInfo(0).IsTag("BigAction"));
  }
  // Steps for at most 20 simulated seconds until the idle is settled: tagged Idle, not blending,
  // and the dinosaur's own sound finished. The check comes before the step, so an already idle
  // dinosaur costs no frame. False means the time ran out.
  bool WaitForIdle() {
    for (int i = 0; i < 60 * 20; ++i) {
      if (State().IsTag("Idle") && !animator->IsInTransition(0) && !player->AudioSet->isPlaying()) return true;
      eng->Step();
    }
    return false;
  }
  Vector3 Pos() const { return dinosaur->transform()->position(); }
  // Degrees that wrap at 360, so comparisons go through DeltaAngle: 359 and 1 are 2 degrees apart,
  // not 358.
  float Yaw() const { return dinosaur->transform()->eulerAngles().y; }
  // The count runs over the engine's whole life, so tests compare it before and after a touch
  // instead of expecting a fixed number.
  int Touches() const { return eng->System<AnalyticsService>().CountDesignEvents("Click:PartsAni"); }

  // Runs the performance to its end, recording the states it passes through and
  // checking every frame that it stays a big action while it runs.
  std::vector<std::string> Play(int action, const std::function<bool()>& running, float seconds,
                                const std::function<void(int frame)>& each = {}) {
    std::vector<std::string> states;
    // The press must start the performance at once. If running() were still false afterwards, the
    // loop would not step at all and the returned list would be empty.
    player->ClickAniButton(action);
    // The seconds are only an upper limit: 40 allows 2400 frames, and a performance that never
    // ends is caught by the caller's checks on IsMove or handBacks.
    for (int i = 0; i < static_cast<int>(seconds * 60) && running(); ++i) {
      eng->Step();
      std::string name = State().name();
      // Frames spent in the same state collapse into one entry, while a state that comes back
      // later is listed again.
      if (states.empty() || states.back() != name) states.push_back(name);
      // Asked again after the step, because that step may have ended the performance, and its last
      // frame is free to leave the big action.
      if (running()) EXPECT_TRUE(Big()) << "left the big action in " << name << " at frame " << i;
      if (each) each(i);
    }
    return states;
  }

  // Owns the scene that all the pointers below lead into.
  std::unique_ptr<Engine> eng;
  PlayerAniController* player = nullptr;
  GameObject* dinosaur = nullptr;
  Animator* animator = nullptr;
  BigActionEndWatcher* watcher = nullptr;
  MoveRaptor2Four* charge = nullptr;
  MoveParaTwo* eat = nullptr;
};

// True when the wanted names appear in this order, with anything allowed in between. Seen A, X, B
// against wanted A, B moves the index 0 to 1, stays at 1 for X and reaches 2, which is the wanted
// size.
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
  size_t at = 0;
  for (const std::string& s : seen)
    if (at < wanted.size() && s == wanted[at]) ++at;
  return at == wanted.size();
}

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (auto& s : v) out += s + " ";
  return out;
}

// Both talking species: the routes, paces and states follow the dinosaur's own rig.
class MeadowSpecies : public ::testing::TestWithParam<content::DinoSpecies> {
 protected:
  // State names carry the rig's prefix, so P("Action4") is "Rap|Action4" for the raptor and
  // "Trex|Action4" for the other species.
  std::string P(const char* state) const {
    return std::string(GetParam() == content::DinoSpecies::Raptor ? "Rap|" : "Trex|") + state;
  }
};

TEST_P(MeadowSpecies, TheChargeRunsOutThroughTheMeadowOnTheGroundAndComesHomeFacingThePlayer) {
  Meadow m(GetParam());
  ASSERT_TRUE(m.player && m.charge && m.watcher);
  ASSERT_TRUE(m.WaitForIdle());
  // Taken once the dinosaur stands idle, so this is the spot and facing the charge has to bring it
  // back to.
  const Vector3 home = m.Pos();
  const float homeYaw = m.Yaw();
  // The sampled height is relative to the terrain object, so the terrain's own y is added before
  // comparing with the waypoints, which may be off by 2 centimetres at most.
  auto* ground = GameObject::Find("Ground")->GetComponent<Terrain>();
  for (const Vector3& n : m.charge->Path_1->nodes)
    EXPECT_NEAR(n.y, ground->SampleHeight(n) + ground->GetPosition().y, 0.02f);

  float farthest = 0;
  int touchesBefore = m.Touches();
  auto states = m.Play(
      4, [&] { return m.charge->IsMove; }, 40, [&](int frame) {
        farthest = std::max(farthest, Vector3::Distance(m.Pos(), home));
        // Five seconds in, when the dinosaur is well under way.
        if (frame == 300) {
          // Heard as well as seen: its footfalls under it.
          auto* feet = m.dinosaur->transform()->Find("Footfalls");
          // A fatal assertion returns only from this lambda, not from the test, so the charge
          // plays on and the later checks still run.
          ASSERT_NE(feet, nullptr);
          EXPECT_TRUE(feet->gameObject()->GetComponent<AudioSource>()->isPlaying());
          const Vector3 there = m.Pos();
          m.player->ClickPartsAni(1);  // a touch on the head while it is away
          EXPECT_LT(Vector3::Distance(m.Pos(), there), 1e-4f) << "the touch put it back on its spot";
        }
      });
  EXPECT_TRUE(InOrder(states, {P("Action4"), P("ChargeRun"), P("ChargeRoar"), P("ChargeRun2"), P("ChargeStomp"),
                               P("ChargeRun3")}))
      << Join(states);
  // The touch at frame 300 must have left no analytics event, besides not moving the dinosaur.
  EXPECT_EQ(m.Touches(), touchesBefore);
  EXPECT_GT(farthest, 20);
  EXPECT_FALSE(m.charge->IsMove);
  EXPECT_LT(Vector3::Distance(m.Pos(), home), 0.05f);
  EXPECT_LT(std::fabs(Mathf::DeltaAngle(m.Yaw(), homeYaw)), 5.0f);
  // The charge hands back itself. The watcher must stay at zero further down, or the end of one
  // action would be counted twice.
  EXPECT_EQ(m.charge->handBacks(), 1);
  // Back to standing, with the advertisement step left to the charge.
  for (int i = 0; i < 120 && m.Big(); ++i) m.eng->Step();
  EXPECT_FALSE(m.Big());
  EXPECT_EQ(m.watcher->endsSeen(), 0);
  EXPECT_EQ(m.charge->handBacks(), 1);
  // One more frame lets the footfalls stop after the big action has been left.
  m.eng->Step();
  EXPECT_FALSE(m.dinosaur->transform()->Find("Footfalls")->gameObject()->GetComponent<AudioSource>()->isPlaying());
}

TEST_P(MeadowSpecies, EatingWalksToTheHeapEatsThereAndWalksBack) {
  Meadow m(GetParam());
  ASSERT_TRUE(m.player && m.eat);
  ASSERT_TRUE(m.WaitForIdle());
  const Vector3 home = m.Pos();
  // Two different places: where the dinosaur stands to eat, and the heap its head has to reach
  // from there.
  const Vector3 there = m.eat->DrinkPos->transform()->position();
  const Vector3 heap = GameObject::Find("PlayerEatPos")->transform()->position();
  Transform* head = m.dinosaur->transform()->FindDeep("head");
  ASSERT_NE(head, nullptr);
  bool reached = false, effect = false;
  // Starts huge, so the check at the end fails if the eating state is never entered.
  float headToHeap = 1e9f;
  auto states = m.Play(
      5, [&] { return m.eat->IsMove; }, 40, [&](int) {
        reached = reached || Vector3::Distance(m.Pos(), there) < 0.1f;
        effect = effect || m.eat->DrinkEffect->activeSelf();
        if (m.State().IsName(P("EatHere"))) {
          // Only the horizontal distance counts, so the height of the head above the heap does not
          // matter: an offset of 0.6, 2, 0.8 gives 1.0.
          Vector3 d = head->position() - heap;
          headToHeap = std::min(headToHeap, std::sqrt(d.x * d.x + d.z * d.z));
        }
        // The effect may come on while the animator is still blending into the eating state, so
        // the next state is accepted too.
        if (m.eat->DrinkEffect->activeSelf())
          EXPECT_TRUE(m.State().IsName(P("EatHere")) || m.animator->GetNextAnimatorStateInfo(0).IsName(P("EatHere")))
              << m.State().name();
      });
  EXPECT_TRUE(InOrder(states, {P("Action5"), P("EatHere"), P("EatBack")})) << Join(states);
  EXPECT_TRUE(reached);
  EXPECT_TRUE(effect);
  // Eating from the heap, not beside it.
  EXPECT_LT(headToHeap, 1.0f);
  EXPECT_LT(Vector3::Distance(m.Pos(), home), 0.1f);
  // The walk back has to end with a turn to the standing yaw of 150 degrees, not facing the way it
  // walked.
  EXPECT_LT(std::fabs(Mathf::DeltaAngle(m.Yaw(), 150)), 0.5f);
  EXPECT_EQ(m.eat->handBacks(), 1);
  for (int i = 0; i < 120 && m.Big(); ++i) m.eng->Step();
  EXPECT_EQ(m.watcher->endsSeen(), 0);
}

TEST_P(MeadowSpecies, WithTheWalkInItWalksOntoItsSpotRoarsThereAndThenTakesTouches) {
  Meadow m(GetParam(), true);
  ASSERT_TRUE(m.player);
  auto* enter = GameObject::Find("EnterPath")->GetComponent<MoveCarPrologue>();
  ASSERT_TRUE(enter && enter->IsMove);
  // Read from the idle spot, because with the walk-in the dinosaur does not begin there.
  const Vector3 home = m.player->PlayerPos->transform()->position();
  m.eng->RunSeconds(1);
  EXPECT_GT(Vector3::Distance(m.Pos(), home), 8);
  EXPECT_TRUE(m.State().IsName(P("EnterWalk"))) << m.State().name();
  bool roaredHome = false;
  for (int i = 0; i < 60 * 30 && enter->IsMove; ++i) {
    m.eng->Step();
    // Away from its spot it is in the entry, where touches are ignored (the last few
    // centimetres of the eased-out walk may outlast the roar).
    if (Vector3::Distance(m.Pos(), home) > 0.1f)
      EXPECT_TRUE(m.State().IsTag("EnterGame") || m.animator->IsInTransition(0)) << m.State().name();
    // Latches on the first frame of the roar that falls within half a unit of the spot. A roar
    // given entirely on the way would leave it false.
    if (m.State().IsName(P("EnterRoar"))) roaredHome = roaredHome || Vector3::Distance(m.Pos(), home) < 0.5f;
  }
  EXPECT_FALSE(enter->IsMove);
  EXPECT_LT(Vector3::Distance(m.Pos(), home), 1e-3f);
  EXPECT_LT(std::fabs(Mathf::DeltaAngle(m.Yaw(), 150)), 3.0f);
  ASSERT_TRUE(m.WaitForIdle());
  EXPECT_TRUE(roaredHome) << "the roar came before it reached its spot";
  const int touches = m.Touches();
  // The same touch that is ignored during the charge counts here, since the walk-in is over and
  // the dinosaur idle.
  m.player->ClickPartsAni(1);
  EXPECT_EQ(m.Touches(), touches + 1);
}

// Runs each test above once per species. The display names become part of the test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Talking, MeadowSpecies,
                         ::testing::Values(content::DinoSpecies::Tyrannosaurus, content::DinoSpecies::Raptor),
                         [](const auto& info) { return std::string(content::Info(info.param).displayName); });

TEST(MeadowBigActions, AsTheGameLoadsItTheChargeAndTheMealPlayAndHandBackOnce) {
  Meadow m(Meadow::AsTheGameLoadsIt{});
  ASSERT_TRUE(m.player && m.charge && m.eat && m.watcher);
  ASSERT_TRUE(m.WaitForIdle());
  const Vector3 home = m.player->PlayerPos->transform()->position();
  float farthest = 0;
  m.Play(4, [&] { return m.charge->IsMove; }, 40,
         [&](int) { farthest = std::max(farthest, Vector3::Distance(m.Pos(), home)); });
  EXPECT_GT(farthest, 20);
  EXPECT_EQ(m.charge->handBacks(), 1);
  EXPECT_LT(Vector3::Distance(m.Pos(), home), 0.05f);
  // The charge's last state is left before the next button, so the meal starts from a dinosaur
  // that is done with its big action.
  for (int i = 0; i < 120 && m.Big(); ++i) m.eng->Step();
  m.Play(5, [&] { return m.eat->IsMove; }, 40);
  EXPECT_EQ(m.eat->handBacks(), 1);
  EXPECT_LT(Vector3::Distance(m.Pos(), home), 0.1f);
  for (int i = 0; i < 120 && m.Big(); ++i) m.eng->Step();
  // Still zero after two performances: each handed back by itself.
  EXPECT_EQ(m.watcher->endsSeen(), 0);
}

TEST(MeadowBigActions, TheThirdActionEndingOnAChargeShowsOneAdvertisement) {
  Meadow m;
  ASSERT_TRUE(m.player && m.charge);
  ASSERT_TRUE(m.WaitForIdle());
  ASSERT_TRUE(MobileAdsManager::Instance);
  // The fill mode is set before the request, so that this request is the one that gets an
  // advertisement. The two seconds after it give it time to load.
  m.eng->System<AdSdkSystem>().SetMode(AdFillMode::Fill);
  MobileAdsManager::Instance->RequestInterstitial();
  m.eng->RunSeconds(2);
  ASSERT_TRUE(MobileAdsManager::Instance->IsInterstitialReady());
  // Presetting the counter spares playing two whole performances. This charge makes it three,
  // which shows the advertisement and sets the counter back to 0.
  m.player->showAdsNumber = 2;  // two big actions already played
  m.Play(4, [&] { return m.charge->IsMove; }, 40);
  for (int i = 0; i < 120 && m.Big(); ++i) m.eng->Step();
  EXPECT_EQ(m.eng->System<AnalyticsService>().CountDesignEvents("Ads:Show:Interstitial:Admob:BigActionComplete"), 1);
  EXPECT_EQ(m.player->showAdsNumber, 0);
}

TEST(MeadowBigActions, AnActionWithoutAPerformanceStillReachesTheAdvertisementStep) {
  Meadow m;
  ASSERT_TRUE(m.player && m.watcher);
  ASSERT_TRUE(m.WaitForIdle());
  // Every button has a performance in the meadow; the roar's birds taken away, the roar
  // is an action without one.
  GameObject* birds = GameObject::Find("BirdScene");
  ASSERT_NE(birds, nullptr);
  birds->SetActive(false);
  m.player->ClickAniButton(1);
  // Ends on the first end the watcher sees, or after 20 seconds.
  for (int i = 0; i < 60 * 20 && m.watcher->endsSeen() == 0; ++i) m.eng->Step();
  EXPECT_EQ(m.watcher->endsSeen(), 1);
}

TEST(MeadowBigActions, AnotherActionCallsTheChargeOffAndPutsTheDinosaurHome) {
  Meadow m;
  ASSERT_TRUE(m.player && m.charge);
  ASSERT_TRUE(m.WaitForIdle());
  const Vector3 home = m.Pos();
  m.player->ClickAniButton(4);
  // Long enough to be more than 5 units out, so that being home afterwards can only come from the
  // charge being called off.
  m.eng->RunSeconds(5);
  ASSERT_GT(Vector3::Distance(m.Pos(), home), 5);
  // The roar (its birds fly behind the dinosaur, which stays on its spot).
  m.player->ClickAniButton(1);
  // Time for the animator to have the roar as its current state.
  m.eng->RunSeconds(0.3);
  EXPECT_FALSE(m.charge->IsMove);
  EXPECT_LT(Vector3::Distance(m.Pos(), home), 0.05f);
  EXPECT_EQ(m.State().name(), "Trex|Action1");
  // A route that was merely paused would carry the dinosaur off again within these 15 seconds.
  m.eng->RunSeconds(15);
  EXPECT_LT(Vector3::Distance(m.Pos(), home), 0.05f);
  // Being called off is not an ending, so no hand-back is counted.
  EXPECT_EQ(m.charge->handBacks(), 0);
}

TEST(MeadowBigActions, MidChargeTheRunningDinosaurIsInThePicture) {
  Meadow m;
  ASSERT_TRUE(m.player && m.charge);
  ASSERT_TRUE(m.WaitForIdle());
  m.player->ClickAniButton(4);
  // Out on the far side, running back past the heap (waypoint 13 or so).
  const Vector3 mark = m.charge->Path_1->nodes[13];
  for (int i = 0; i < 60 * 30 && Vector3::Distance(m.Pos(), mark) > 0.5f; ++i) m.eng->Step();
  ASSERT_LT(Vector3::Distance(m.Pos(), mark), 0.5f);
  // Drawing only from here on keeps the run short.
  auto& rs = m.eng->System<RenderSystem>();
  // Comes after the position checks, so those still run on a machine that cannot draw.
  if (!rs.EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
  m.eng->Step();
  TexturePtr with = rs.ReadPixels();
  ASSERT_TRUE(with);
  SaveTexturePng(*with, std::string(DINO_BINARY_DIR) + "/big_action_charge.png");
  std::vector<Renderer*> renderers = m.dinosaur->GetComponentsInChildren<Renderer>();
  // The dinosaur is hidden, not removed, and the next frame is drawn without it. What differs
  // between the two pictures is then the dinosaur, apart from what else moved in one frame.
  for (Renderer* r : renderers) r->SetEnabled(false);
  m.eng->Step();
  TexturePtr without = rs.ReadPixels();
  for (Renderer* r : renderers) r->SetEnabled(true);
  ASSERT_TRUE(without);
  // The limit on the changed pixels below is 1280 * 720 / 200 = 4608, half a percent of the
  // picture.
  int changed = 0, minX = kW, maxX = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Color32 a = with->GetPixel(x, y), b = without->GetPixel(x, y);
      // Small differences are passed over: channels that differ by 10, 8 and 9 add up to 27 and do
      // not count, while 30 does.
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 30) continue;
      ++changed;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  // Smaller than on its spot, but plainly there and whole in the frame.
  EXPECT_GT(changed, kW * kH / 200) << changed;
  // No changed pixel may lie on the left or right edge, or the dinosaur would be cut off. With
  // nothing changed these two checks would pass on their starting values, so they rely on the
  // count above.
  EXPECT_GT(minX, 0);
  EXPECT_LT(maxX, kW - 1);
}

// Pictures kept in the build folder to look at: the roar out in the meadow and the meal.
TEST(MeadowBigActions, APictureOfTheRoarOutInTheMeadowIsKept) {
  Meadow m;
  ASSERT_TRUE(m.player && m.charge);
  ASSERT_TRUE(m.WaitForIdle());
  m.player->ClickAniButton(4);
  // Waits for the state, not for a time, so the picture follows the route if its pace changes.
  for (int i = 0; i < 60 * 30 && !m.State().IsName("Trex|ChargeRoar"); ++i) m.eng->Step();
  ASSERT_TRUE(m.State().IsName("Trex|ChargeRoar"));
  m.eng->RunSeconds(0.5);
  auto& rs = m.eng->System<RenderSystem>();
  if (!rs.EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
  m.eng->Step();
  TexturePtr roar = rs.ReadPixels();
  ASSERT_TRUE(roar);
  EXPECT_TRUE(SaveTexturePng(*roar, std::string(DINO_BINARY_DIR) + "/big_action_roar.png"));
}

TEST(MeadowBigActions, APictureOfTheWalkInIsKept) {
  Meadow m(content::DinoSpecies::Tyrannosaurus, true);
  ASSERT_TRUE(m.player);
  // Three seconds in, counted from the scene's start, because the walk-in begins by itself and
  // needs no button.
  m.eng->RunSeconds(3);
  auto& rs = m.eng->System<RenderSystem>();
  if (!rs.EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
  m.eng->Step();
  TexturePtr shot = rs.ReadPixels();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(SaveTexturePng(*shot, std::string(DINO_BINARY_DIR) + "/big_action_walk_in.png"));
}

TEST(MeadowBigActions, APictureOfTheMealIsKept) {
  Meadow m;
  ASSERT_TRUE(m.player && m.eat);
  ASSERT_TRUE(m.WaitForIdle());
  m.player->ClickAniButton(5);
  // The effect coming on marks the arrival at the heap. One more second puts the picture in the
  // middle of the eating.
  for (int i = 0; i < 60 * 30 && !m.eat->DrinkEffect->activeSelf(); ++i) m.eng->Step();
  ASSERT_TRUE(m.eat->DrinkEffect->activeSelf());
  m.eng->RunSeconds(1);
  auto& rs = m.eng->System<RenderSystem>();
  if (!rs.EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
  m.eng->Step();
  TexturePtr shot = rs.ReadPixels();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(SaveTexturePng(*shot, std::string(DINO_BINARY_DIR) + "/big_action_eat.png"));
}

}  // namespace
