// The house-ad client against a tiny loopback server: defaults, fresh ads and their
// pictures, the cache across runs, the self-advert rule, odd and malformed answers,
// click reports and the children's flag.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ads/AdWebRequests.h"
#include "ads/BrelkAdManager.h"
#include "tests/ads/AdsTestSupport.h"
#include "tests/ads/TinyAdServer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Carries ready textures, so a default can be shown without a download. Tests compare the pointer
// itself to tell that the default is still in use.
std::shared_ptr<AdData> DefaultAd(const char* name) {
  auto ad = std::make_shared<AdData>();
  ad->app_name = name;
  ad->image_url = "/default.png";
  ad->iconTexture = std::make_shared<Texture2D>(8, 8, Color32{200, 0, 0, 255});
  ad->imageTexture = std::make_shared<Texture2D>(16, 32, Color32{0, 200, 0, 255});
  return ad;
}

// The default link leads to another app, which keeps the self-advert rule out of tests that are
// not about it. The extra unknown field checks throughout that the client ignores what it does not
// know.
std::string AdJson(int id, const std::string& name, const std::string& icon, const std::string& image,
                   const std::string& half = "", const std::string& link = "market://details?id=com.other.app") {
  return engine::DumpJson(engine::Json{{"id", id},           {"title", "t"},       {"app_name", name},
                                       {"ad_type", "full"},  {"icon_url", icon},   {"image_url", image},
                                       {"image_half_url", half}, {"link_url", link}, {"description", "d"},
                                       {"unknown_field", 42}});
}

// Gives each test its own cache folder, loopback server and client. The client points into the
// current engine, so NewRun replaces both, while the folder and the server stay as they were.
class BrelkAdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep the folders apart when tests run in parallel.
    folder = fs::temp_directory_path() / ("brelk_cache_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    NewRun();
  }
  void TearDown() override {
    // The engine goes first, so the client is gone before its cache folder is removed.
    eng.reset();
    fs::remove_all(folder);
  }
  // A new start of the game: a new engine and a new client on the same cache folder.
  void NewRun(const std::string& base = "") {
    // Without this reset the assignment below would build the new engine while the old one still
    // lived, and two engines would exist for a moment.
    eng.reset();
    eng = MakeAdsEngine(nullptr);
    auto* go = GameObject::Create("BrelkAdManager");
    client = go->AddComponent<BrelkAdManager>();
    client->cacheFolder = folder.string();
    client->serverBaseUrl = base.empty() ? server.base() : base;
    client->defaultFullscreenAd = DefaultAd("Default Full");
    client->defaultBannerAd = DefaultAd("Default Banner");
    // The counters start again with each run, so the expected numbers below hold for one client's
    // life and not for the whole test.
    fullInits = bannerInits = 0;
    failures.clear();
    client->OnFullscreenAdInit.Add([this] { ++fullInits; });
    client->OnBannerAdInit.Add([this] { ++bannerInits; });
    client->OnAdFailed.Add([this](const std::string& m) { failures.push_back(m); });
  }
  // Each picture has its own size and colour, so a test can tell from the texture which file was
  // taken. The banner has an empty image address and only a half-height one.
  void ServeBothKinds() {
    server.Answer("GET /api/ad/fullscreen", 200, AdJson(11, "Full App", "/img/full_icon.png", "/img/full.png"));
    server.Answer("GET /api/ad/banner", 200, AdJson(12, "Banner App", "/img/banner_icon.png", "", "/img/banner_half.png"));
    server.Answer("GET /img/full_icon.png", 200, PngBytes(4, 4, 255, 0, 0));
    server.Answer("GET /img/full.png", 200, PngBytes(20, 40, 0, 255, 0));
    server.Answer("GET /img/banner_icon.png", 200, PngBytes(6, 6, 0, 0, 255));
    server.Answer("GET /img/banner_half.png", 200, PngBytes(30, 15, 9, 9, 9));
  }
  // Initialize raises one init event per kind for the cached or default ad, and a fresh ad raises
  // the second. Two of both therefore mean that both server answers were taken.
  bool Settled() { return fullInits >= 2 && bannerInits >= 2; }

  TinyAdServer server;
  fs::path folder;
  std::unique_ptr<Engine> eng;
  BrelkAdManager* client = nullptr;
  int fullInits = 0, bannerInits = 0;
  std::vector<std::string> failures;
};

// The defaults are in place as soon as Initialize returns, before any frame has run. The two
// failed loads then add failure messages but no further init event, and nothing is written to the
// cache.
TEST_F(BrelkAdManagerTest, FirstStartWithoutCacheOrServerKeepsTheDefaults) {
  NewRun("http://127.0.0.1:1");  // nothing listens there
  client->Initialize();
  EXPECT_EQ(client->fullscreenAd, client->defaultFullscreenAd);
  EXPECT_EQ(client->bannerAd, client->defaultBannerAd);
  EXPECT_EQ(fullInits, 1);
  EXPECT_EQ(bannerInits, 1);
  ASSERT_TRUE(PumpUntil(*eng, [&] { return failures.size() == 2; }));
  // The two requests may fail in either order; sorting puts Banner before Fullscreen.
  std::sort(failures.begin(), failures.end());
  EXPECT_EQ(failures[0].rfind("Failed to load Banner ad: ", 0), 0u) << failures[0];
  EXPECT_EQ(failures[1].rfind("Failed to load Fullscreen ad: ", 0), 0u) << failures[1];
  EXPECT_EQ(fullInits, 1);
  EXPECT_EQ(client->fullscreenAd, client->defaultFullscreenAd);
  EXPECT_FALSE(fs::exists(folder / "ad_full.json"));
}

// Two runs share one cache folder. The first takes both ads from the server and writes a JSON file
// and two pictures per kind; the second has no server and must show the same ads from disk.
TEST_F(BrelkAdManagerTest, FreshAdsBecomeCurrentAreCachedAndShownAtTheNextStartWithTheServerDown) {
  ServeBothKinds();
  client->Initialize();
  ASSERT_TRUE(PumpUntil(*eng, [&] { return Settled(); }));
  EXPECT_TRUE(failures.empty());
  ASSERT_TRUE(client->fullscreenAd);
  EXPECT_EQ(client->fullscreenAd->app_name, "Full App");
  EXPECT_EQ(client->fullscreenAd->id, 11);
  ASSERT_TRUE(client->fullscreenAd->iconTexture && client->fullscreenAd->imageTexture);
  EXPECT_EQ(client->fullscreenAd->imageTexture->width(), 20);
  EXPECT_EQ(client->fullscreenAd->imageTexture->height(), 40);
  // The banner has only a half-height picture: it becomes the image.
  ASSERT_TRUE(client->bannerAd->imageTexture);
  EXPECT_EQ(client->bannerAd->imageTexture->width(), 30);
  EXPECT_EQ(client->LoadFullscreenNum, 1);
  EXPECT_EQ(client->LoadBannerNum, 1);
  for (const char* f : {"ad_full.json", "ad_full_icon.png", "ad_full_image.png", "ad_banner.json", "ad_banner_icon.png",
                        "ad_banner_image.png"})
    EXPECT_TRUE(fs::exists(folder / f)) << f;

  NewRun("http://127.0.0.1:1");
  client->Initialize();
  ASSERT_TRUE(client->fullscreenAd);
  EXPECT_EQ(client->fullscreenAd->app_name, "Full App");  // at once, before any answer
  ASSERT_TRUE(client->fullscreenAd->imageTexture);
  // The full-screen picture was served as pure green, so 255 here shows that its pixels came back
  // from the cache.
  EXPECT_EQ(client->fullscreenAd->imageTexture->GetPixel(0, 0).g, 255);
  EXPECT_EQ(client->bannerAd->app_name, "Banner App");
  ASSERT_TRUE(PumpUntil(*eng, [&] { return failures.size() == 2; }));
  EXPECT_EQ(client->fullscreenAd->app_name, "Full App");  // a failed load keeps it
}

// An answer linking to this app's own identifier is refused and asked for again. One request plus
// four repeats make the five counted here, and the fifth answer is accepted so that the asking
// ends.
TEST_F(BrelkAdManagerTest, TheServerOfferingThisAppIsAskedAgainFourTimesAndTheFifthAnswerIsTaken) {
  const std::string self = eng->application().identifier;
  server.Answer("GET /api/ad/fullscreen", 200, AdJson(3, "Ourselves", "", "/img/us.png", "", "market://details?id=" + self));
  // The failing banner keeps the counts below about the full-screen ad alone.
  server.Answer("GET /api/ad/banner", 500, "");
  client->Initialize();
  ASSERT_TRUE(PumpUntil(*eng, [&] { return fullInits == 2; }));
  EXPECT_EQ(server.Count("GET", "/api/ad/fullscreen"), 5);
  EXPECT_EQ(client->LoadFullscreenNum, 5);
  EXPECT_EQ(client->fullscreenAd->app_name, "Ourselves");
}

// Covers an empty body, cut-off JSON, an array where an object is needed, and two error statuses.
// LoadFullscreenNum stays 0 because none of them yields an ad, whereas the self-advert answers
// above do count.
TEST_F(BrelkAdManagerTest, MalformedAndOddAnswersFailWithTheirTextAndKeepThePreviousAd) {
  struct Case {
    int status;
    std::string body;
    std::string failurePrefix;
  };
  std::vector<Case> cases = {
      {200, "", "downloadHandler text is empty"},
      {200, "{\"id\": 4, \"app_name\": ", "JSON parse exception: "},
      {200, "[1, 2, 3]", "JSON parse exception: "},
      {500, "server trouble", "Failed to load Fullscreen ad: "},
      {404, "", "Failed to load Fullscreen ad: "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.body);
    NewRun();
    server.Answer("GET /api/ad/fullscreen", c.status, c.body);
    server.Answer("GET /api/ad/banner", 500, "");
    client->Initialize();
    ASSERT_TRUE(PumpUntil(*eng, [&] { return failures.size() == 2; }));
    bool found = false;
    // The banner's failure may come first, so the expected text is looked for in both messages.
    for (auto& f : failures) found = found || f.rfind(c.failurePrefix, 0) == 0;
    EXPECT_TRUE(found) << failures[0] << " / " << failures[1];
    EXPECT_EQ(client->fullscreenAd, client->defaultFullscreenAd);
    EXPECT_EQ(client->LoadFullscreenNum, 0);
  }
}

// A string id reads as 0 and a numeric name as empty, yet the link and picture address are enough
// for the ad to be taken. The picture itself has no answer on the server, so its texture stays
// empty.
TEST_F(BrelkAdManagerTest, FieldsOfTheWrongTypeStayEmptyAndTheAdIsStillTaken) {
  server.Answer("GET /api/ad/fullscreen", 200,
                R"({"id":"7","app_name":5,"image_url":"/img/x.png","link_url":"https://example.org/x","extra":{"a":1}})");
  server.Answer("GET /api/ad/banner", 500, "");
  client->Initialize();
  ASSERT_TRUE(PumpUntil(*eng, [&] { return fullInits == 2; }));
  EXPECT_EQ(client->fullscreenAd->id, 0);
  EXPECT_EQ(client->fullscreenAd->app_name, "");
  EXPECT_EQ(client->fullscreenAd->link_url, "https://example.org/x");
  EXPECT_FALSE(client->fullscreenAd->imageTexture);
}

TEST_F(BrelkAdManagerTest, AFailedPictureLeavesTheAdWithoutItAndItIsSavedWithoutIt) {
  // The icon is missing, the picture is not a PNG, and one path tries to leave our server.
  server.Answer("GET /api/ad/fullscreen", 200, AdJson(21, "No Icon", "/img/gone.png", "/img/not_png.png"));
  server.Answer("GET /img/not_png.png", 200, "this is not a picture");
  // The path is joined straight to the base address. With a leading @ the base's host and port
  // would be read as user details and evil.example as the host, so the download has to fail before
  // it leaves our server.
  server.Answer("GET /api/ad/banner", 200, AdJson(22, "Elsewhere", "@evil.example/icon.png", ""));
  client->Initialize();
  ASSERT_TRUE(PumpUntil(*eng, [&] { return Settled(); }));
  EXPECT_EQ(client->fullscreenAd->app_name, "No Icon");
  EXPECT_FALSE(client->fullscreenAd->iconTexture);
  EXPECT_FALSE(client->fullscreenAd->imageTexture);
  EXPECT_EQ(eng->log().Count("Failed to download texture from: " + server.base() + "/img/gone.png error: "), 1);
  EXPECT_EQ(eng->log().Count("Failed to download texture from: " + server.base() + "/img/not_png.png error: "), 1);
  EXPECT_EQ(eng->log().Count("Failed to download texture from: " + server.base() + "@evil.example/icon.png error: "), 1);
  // The JSON is saved although both pictures failed; no picture files are written, so the next
  // start finds the ad without them.
  EXPECT_TRUE(fs::exists(folder / "ad_full.json"));
  EXPECT_FALSE(fs::exists(folder / "ad_full_icon.png"));
  EXPECT_FALSE(fs::exists(folder / "ad_full_image.png"));
}

// The file breaks off inside a key, as after an interrupted write. Reading it logs an error and
// falls back to the default instead of stopping the start.
TEST_F(BrelkAdManagerTest, ACorruptCacheFileGivesTheDefaultAndItsLogLine) {
  std::ofstream(folder / "ad_banner.json") << "{\"id\": 5, \"app_na";
  NewRun("http://127.0.0.1:1");
  client->Initialize();
  EXPECT_EQ(client->bannerAd, client->defaultBannerAd);
  EXPECT_TRUE(eng->log().Contains("LoadAdFromLocal Error: "));
}

// Checks every request the server saw, pictures included: the flag belongs on the two ad requests
// and must be missing from the rest. The click is a POST without query or body.
TEST_F(BrelkAdManagerTest, ChildrensFlagReachesTheAdRequestsButNotTheClickReport) {
  ServeBothKinds();
  server.Answer("POST /api/ad/11/click", 200, "{}");
  client->isChild = true;
  client->Initialize();
  ASSERT_TRUE(PumpUntil(*eng, [&] { return Settled(); }));
  client->SendAdClick("11");
  ASSERT_TRUE(PumpUntil(*eng, [&] { return eng->log().Contains("Ad click tracked successfully."); }));
  for (auto& r : server.seen()) {
    SCOPED_TRACE(r.method + " " + r.path);
    bool adRequest = r.path == "/api/ad/fullscreen" || r.path == "/api/ad/banner";
    EXPECT_EQ(r.forKids, adRequest ? "true" : "");
    if (r.method == "POST") {
      EXPECT_FALSE(r.hasQuery);
      EXPECT_EQ(r.accept, "application/json");
      EXPECT_EQ(r.body, "");
    }
  }
  EXPECT_EQ(server.Count("POST", "/api/ad/11/click"), 1);
}

TEST_F(BrelkAdManagerTest, ClicksWithoutAPositiveIdSendNothing) {
  server.Answer("POST /api/ad/9/click", 500, "");
  // Refused are zero, negative and empty ids, plain text, digits followed by letters, a leading
  // blank, and a number too large for a 32-bit int.
  for (const char* id : {"0", "", "abc", "-3", "12abc", " 7", "99999999999"}) client->SendAdClick(id);
  // A valid click is sent last so that the test has an answer to wait for. The frames after it
  // give a wrongly sent earlier click time to arrive and be counted.
  client->SendAdClick("9");
  ASSERT_TRUE(PumpUntil(*eng, [&] { return eng->log().Contains("Failed to track ad click: "); }));
  eng->RunFrames(5);
  int posts = 0;
  for (auto& r : server.seen()) posts += r.method == "POST";
  EXPECT_EQ(posts, 1);
}

// These answers are well-formed JSON and still refused. In the case about bytes outside ASCII, the
// banner's link is plain ASCII but over 3000 characters long. In the last case the full-screen ad
// has an icon but no picture, and the banner has a picture but neither name nor icon.
TEST_F(BrelkAdManagerTest, AnAnswerAViewCannotShowKeepsTheAdWeHaveAndIsNotCached) {
  struct Case {
    const char* what;
    std::string full, banner;
  };
  std::vector<Case> cases = {
      {"any JSON object", "{}", "{}"},
      {"no link", AdJson(5, "Full", "/i.png", "/f.png", "", ""), AdJson(6, "Banner", "/i.png", "", "", "")},
      {"a link of another scheme", AdJson(5, "Full", "/i.png", "/f.png", "", "file:///etc/passwd"),
       AdJson(6, "Banner", "/i.png", "", "", "javascript:alert(1)")},
      {"a link with bytes outside ASCII", AdJson(5, "Full", "/i.png", "/f.png", "", "https://example.org/Ã©"),
       AdJson(6, "Banner", "/i.png", "", "", "https://example.org/" + std::string(3000, 'a'))},
      {"nothing to show", AdJson(5, "Full", "/i.png", "", ""), AdJson(6, "", "", "/b.png")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An emptied folder makes the file checks below speak for this case alone and keeps the
    // defaults as the ads in use.
    fs::remove_all(folder);
    fs::create_directories(folder);
    NewRun();
    server.Answer("GET /api/ad/fullscreen", 200, c.full);
    server.Answer("GET /api/ad/banner", 200, c.banner);
    client->Initialize();
    ASSERT_TRUE(PumpUntil(*eng, [&] { return failures.size() == 2; }));
    EXPECT_EQ(client->fullscreenAd, client->defaultFullscreenAd);
    EXPECT_EQ(client->bannerAd, client->defaultBannerAd);
    // Still the one event from Initialize: a refused answer does not announce an ad.
    EXPECT_EQ(fullInits, 1);
    EXPECT_FALSE(fs::exists(folder / "ad_full.json"));
    EXPECT_FALSE(fs::exists(folder / "ad_banner.json"));
  }
}

// The second server holds a valid ad and picture, so following either redirect would succeed and
// show up in its list of requests. A redirected ad counts as a failed load; a redirected icon
// costs the banner just its icon.
TEST_F(BrelkAdManagerTest, RedirectsAwayFromOurServerAreNotFollowed) {
  TinyAdServer elsewhere;
  elsewhere.Answer("GET /ad", 200, AdJson(31, "Elsewhere", "", "/img/e.png"));
  elsewhere.Answer("GET /pic.png", 200, PngBytes(4, 4, 1, 2, 3));
  server.Answer("GET /api/ad/fullscreen", 302, elsewhere.base() + "/ad");
  server.Answer("GET /api/ad/banner", 200, AdJson(32, "Banner App", "/img/b_icon.png", ""));
  server.Answer("GET /img/b_icon.png", 302, elsewhere.base() + "/pic.png");
  client->Initialize();
  // Waits for both outcomes, the banner taken and the full-screen load failed, because they may
  // come in either order.
  ASSERT_TRUE(PumpUntil(*eng, [&] { return bannerInits == 2 && !failures.empty(); }));
  EXPECT_EQ(failures[0].rfind("Failed to load Fullscreen ad: ", 0), 0u) << failures[0];
  EXPECT_EQ(client->fullscreenAd, client->defaultFullscreenAd);
  EXPECT_EQ(client->bannerAd->app_name, "Banner App");
  EXPECT_FALSE(client->bannerAd->iconTexture);  // the picture stayed where it was sent
  EXPECT_TRUE(elsewhere.seen().empty());
}

// The icon path holds a line break followed by text shaped like a log entry. The failed download
// puts that path into the log, where it must not start a line of its own.
TEST_F(BrelkAdManagerTest, ServerTextReachesTheLogAsOneLine) {
  server.Answer("GET /api/ad/fullscreen", 200, AdJson(41, "Full", "/img/\r\n[0] info: forged", "/img/f.png"));
  server.Answer("GET /api/ad/banner", 500, "");
  client->Initialize();
  ASSERT_TRUE(PumpUntil(*eng, [&] { return fullInits == 2; }));
  bool sawDownloadLine = false;
  for (const LogEntry& e : eng->log().Entries()) {
    EXPECT_EQ(e.text.find_first_of("\r\n"), std::string::npos) << e.text;
    sawDownloadLine = sawDownloadLine || e.text.find("Failed to download texture from: ") != std::string::npos;
  }
  // Without this check the test would also pass if the path had not been logged at all.
  EXPECT_TRUE(sawDownloadLine);
}

// Goes through two starts: first both JSON files are special files, then one is too large and the
// other is sound but has a device as its icon. What cannot be read costs the whole ad in the
// JSON's place and just the picture in the icon's.
TEST_F(BrelkAdManagerTest, CacheFilesThatAreNotPlainFilesOrTooLargeReadAsAbsent) {
  // A FIFO would block the start for good, a device never ends, a huge file is not ours.
  ASSERT_EQ(::mkfifo((folder / "ad_full.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder / "ad_banner.json");
  NewRun("http://127.0.0.1:1");
  client->Initialize();
  EXPECT_EQ(client->fullscreenAd, client->defaultFullscreenAd);
  EXPECT_EQ(client->bannerAd, client->defaultBannerAd);
  EXPECT_EQ(eng->log().Count("LoadAdFromLocal Error: "), 2);

  // Both must go before the plain files are written: opening the FIFO for writing would wait for a
  // reader, and writing through the link would end up in the device.
  fs::remove(folder / "ad_full.json");
  fs::remove(folder / "ad_banner.json");
  // The blanks alone are 1,048,576 bytes, so the file is larger than 1 MiB while its JSON stays
  // well-formed. Its size is what rules it out.
  std::ofstream(folder / "ad_banner.json") << AdJson(7, "Big", "", "", "", "https://example.org/x" + std::string(1 << 20, ' '));
  fs::create_symlink("/dev/zero", folder / "ad_full_icon.png");
  std::ofstream(folder / "ad_full.json") << AdJson(8, "Cached", "/i.png", "/f.png");
  NewRun("http://127.0.0.1:1");
  client->Initialize();
  EXPECT_EQ(client->bannerAd, client->defaultBannerAd);
  ASSERT_TRUE(client->fullscreenAd);
  EXPECT_EQ(client->fullscreenAd->app_name, "Cached");
  EXPECT_FALSE(client->fullscreenAd->iconTexture);
}

// The first client stays the shared instance, and the second takes its whole game object with it.
// The step gives the removal a frame to take effect before the lookup.
TEST_F(BrelkAdManagerTest, ASecondClientDestroysItself) {
  auto* first = client;
  GameObject::Create("Second")->AddComponent<BrelkAdManager>();
  eng->Step();
  EXPECT_EQ(BrelkAdManager::Instance.get(), first);
  EXPECT_EQ(GameObject::Find("Second"), nullptr);
}

}  // namespace
