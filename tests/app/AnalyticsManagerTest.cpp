// The analytics facade: nothing before the service starts, the derived "Ads:" and
// "AdsCount:" design events, and the cap of 101 counted shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AnalyticsManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;
using Action = AnalyticsManager::AdAction;
using Type = AnalyticsManager::AdType;

// Runs the analytics manager inside a headless engine and checks the event names and values that
// reach the engine's analytics service. Each fixture test gets its own engine, so records and
// counts start afresh. StartManager sets the service's coming answer, creates the component and
// runs half a second for that answer to arrive; tests then send reports and read them back from
// the service's records. The last test has no fixture and reads the events from a file instead.
class AnalyticsManagerTest : public ::testing::Test {
 protected:
  void StartManager(bool succeeds = true) {
    // Set before the component exists, because the outcome has to be in place when the manager
    // asks the service to start.
    eng->System<AnalyticsService>().settings.initializeSucceeds = succeeds;
    manager = GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    eng->RunSeconds(0.5);
  }
  std::vector<std::string> DesignNames() {
    std::vector<std::string> out;
    for (auto& r : eng->System<AnalyticsService>().records())
      if (r.kind == "design") out.push_back(r.name);
    return out;
  }
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
  // Points at a component living in the engine above; null until a test creates the manager.
  AnalyticsManager* manager = nullptr;
};

TEST_F(AnalyticsManagerTest, StartsTheServiceOnceAndSendsStartGame) {
  StartManager();
  EXPECT_TRUE(manager->isInitialized);
  EXPECT_EQ(AnalyticsManager::Instance.get(), manager);
  EXPECT_TRUE(eng->log().Contains("Initialization completed!"));
  EXPECT_EQ(DesignNames(), (std::vector<std::string>{"StartGame"}));
  EXPECT_FALSE(eng->System<AnalyticsService>().advertisingIdTracking());
}

// A single step leaves the start unanswered, so both reports come too early. Running on afterwards
// shows they are not sent late, and the dropped show does not use up a count.
TEST_F(AnalyticsManagerTest, ReportsBeforeTheAnswerAreDroppedNotQueued) {
  manager = GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
  eng->Step();
  manager->TrackEventDesign("EnterScene:TalkingScene");
  manager->TrackEventAds(Action::Show, Type::Interstitial, "Admob", "HideDress");
  eng->RunSeconds(0.5);
  EXPECT_EQ(DesignNames(), (std::vector<std::string>{"StartGame"}));
  EXPECT_EQ(manager->adsCount, 0);
}

TEST_F(AnalyticsManagerTest, FailedStartDropsEverythingForTheWholeRun) {
  StartManager(false);
  EXPECT_FALSE(manager->isInitialized);
  EXPECT_TRUE(eng->log().Contains("Initialization failed!"));
  manager->TrackEventDesign("Click:Exit");
  EXPECT_TRUE(eng->System<AnalyticsService>().records().empty());
}

// The cases share one manager, so their order matters: the interstitial takes count 1 and the
// offer wall count 2, while the click, banner and reward between them add none.
TEST_F(AnalyticsManagerTest, AdReportsBecomeTwoOrThreeEvents) {
  StartManager();
  eng->RunSeconds(3.0);
  struct Case {
    Action action;
    Type type;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases{
      {Action::Show, Type::Interstitial, {"Ads:Show:Interstitial:Admob:HideDress", "AdsCount:Show:Interstitial:1:HideDress"}},
      {Action::Clicked, Type::RewardedVideo, {"Ads:Click:RewardedVideo:Admob:HideDress"}},
      {Action::Show, Type::Banner, {"Ads:Show:Banner:Admob:HideDress"}},
      {Action::RewardReceived, Type::Video, {"Ads:Click:Video:Admob:HideDress"}},
      {Action::Show, Type::OfferWall, {"Ads:Show:Undefined:Admob:HideDress", "AdsCount:Show:Undefined:2:HideDress"}},
  };
  for (auto& c : cases) {
    size_t before = DesignNames().size();
    manager->TrackEventAds(c.action, c.type, "Admob", "HideDress");
    auto names = DesignNames();
    // Keeps only the names this report added, skipping StartGame and the earlier cases.
    std::vector<std::string> added(names.begin() + static_cast<long>(before), names.end());
    EXPECT_EQ(added, c.expected);
  }
  auto& records = eng->System<AnalyticsService>().records();
  // The counted show carries whole seconds of real time since start.
  for (auto& r : records) {
    if (r.name.rfind("AdsCount:", 0) == 0) {
      // StartManager ran 0.5 seconds and the test 3.0 more, so 3.5 is cut down to 3.
      EXPECT_EQ(r.value, 3.0f);
    }
  }
}

TEST_F(AnalyticsManagerTest, OnlyTheFirst101ShowsAreCounted) {
  StartManager();
  for (int i = 0; i < 105; ++i) manager->TrackEventAds(Action::Show, Type::Video, "tag", "UILoadingBack");
  auto& service = eng->System<AnalyticsService>();
  EXPECT_EQ(service.CountDesignEvents("AdsCount:"), 101);
  EXPECT_TRUE(service.HasDesignEvent("AdsCount:Show:Video:101:UILoadingBack"));
  // The last four shows still send their plain event. The colon keeps "AdsCount:" names out of
  // this count.
  EXPECT_EQ(service.CountDesignEvents("Ads:"), 105);
  EXPECT_EQ(manager->adsCount, 101);
}

TEST_F(AnalyticsManagerTest, SecondCopyDestroysItselfAndTheFirstSurvivesLoads) {
  eng->scenes().Register("A", [](Engine&) {});
  eng->scenes().Register("B", [](Engine&) {
    GameObject::Create("AnalyticsManager2")->AddComponent<AnalyticsManager>();
  });
  // The manager is created while A is loaded, so loading B puts its survival to the test.
  eng->scenes().LoadSceneImmediate("A");
  StartManager();
  eng->scenes().LoadScene("B");
  eng->RunFrames(3);
  EXPECT_EQ(AnalyticsManager::Instance.get(), manager);
  EXPECT_EQ(GameObject::Find("AnalyticsManager2"), nullptr);
  EXPECT_NE(GameObject::Find("AnalyticsManager"), nullptr);
}

TEST(AnalyticsFileTest, EventsAreAppendedAsJsonLinesInTheDataFolder) {
  auto dir = std::filesystem::temp_directory_path() / ("dino-analytics-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The inner block destroys the engine before the file is read back.
    auto eng = MakeHeadlessEngine();
    eng->application().dataPath = dir.string();
    auto* m = GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    eng->RunSeconds(0.5);
    m->TrackEventProgression(AnalyticsManager::ProgressionStatus::Complete, "ZarozOrov", "Level_2", "LevelProgress", 0);
  }
  std::ifstream in(dir / "analytics.jsonl");
  std::string first, second;
  std::getline(in, first);
  // A missing line leaves the string empty, so the search below fails the test.
  std::getline(in, second);
  EXPECT_NE(first.find("\"event\":\"StartGame\""), std::string::npos);
  EXPECT_NE(second.find("\"progression02\":\"Level_2\""), std::string::npos);
  std::filesystem::remove_all(dir);
}
