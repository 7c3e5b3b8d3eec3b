// The house-ad server over real loopback HTTP: both ad kinds with their pictures, the
// children's filter, click counting (also in parallel and across a restart), feedback
// posts, and the requests it must refuse while it keeps serving.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/JsonRecord.h"
#include "engine/platform/PngCodec.h"
#include "engine/platform/web/WebRequestManager.h"
#include "tests/adserver/ServerFixture.h"
#include "tests/adserver/TestPostgres.h"
#include "tools/adserver/SqliteAdStore.h"

namespace {

using adserver::AdRecord;
using adserver::AdStore;
using engine::Json;

// The record the game reads, with exactly these members.
const std::set<std::string> kAdFields = {"id",        "title",          "app_name", "ad_type",    "icon_url",
                                         "image_url", "image_half_url", "link_url", "description"};

std::optional<engine::PixelImage> DecodePng(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return engine::PngCodec().Decode(std::span<const std::uint8_t>(data, bytes.size()));
}

// Each test runs on both stores: a SQLite file and a database on a PostgreSQL server.
class AdServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      std::string problem;
      TestPostgres* postgres = TestPostgres::ForTests(problem);
      if (postgres == nullptr) GTEST_SKIP() << problem;
      location_ = postgres->NewDatabase();
      ASSERT_FALSE(location_.empty()) << "no database made";
    } else {
      location_ = dir_.File("ads.db");
    }
    Start();
  }

  void Start(adserver::AdServerSettings settings = {}) {
    server_.reset();
    store_.reset();
    store_ = AdStore::Open(location_);
    server_.emplace(*store_, std::move(settings));
    ASSERT_TRUE(server_->Ok());
  }

  std::set<std::int32_t> IdsOf(const std::string& type, bool kidsOnly) const {
    std::set<std::int32_t> ids;
    for (const AdRecord& ad : store_->ListAds())
      if (ad.adType == type && (!kidsOnly || ad.forKids)) ids.insert(ad.id);
    return ids;
  }

  // GET of an ad; checks that the answer is the game's record and returns it.
  Json GetAd(const std::string& path) {
    auto client = server_->Client();
    const auto res = client->Get(path);
    if (!res) {
      ADD_FAILURE() << "no answer to " << path;
      return {};
    }
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    const auto json = engine::ParseJson(res->body);
    if (!json || !json->is_object()) {
      ADD_FAILURE() << "not a JSON object: " << res->body;
      return {};
    }
    std::set<std::string> keys;
    for (const auto& [key, value] : json->items()) {
      keys.insert(key);
      if (key == "id")
        EXPECT_TRUE(value.is_number_integer()) << key;
      else
        EXPECT_TRUE(value.is_string()) << key;
    }
    EXPECT_EQ(keys, kAdFields);
    return *json;
  }

  TempDir dir_;
  std::string location_;
  std::unique_ptr<AdStore> store_;
  std::optional<RunningServer> server_;
};

TEST_P(AdServerTest, EachKindTakesTurnsAndItsPicturesDecode) {
  for (const std::string type : {"fullscreen", "banner"}) {
    SCOPED_TRACE(type);
    const std::set<std::int32_t> expected = IdsOf(type, false);
    ASSERT_GE(expected.size(), 2u);
    std::set<std::int32_t> seen;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Json ad = GetAd("/api/ad/" + type);
      EXPECT_EQ(ad.value("ad_type", ""), type);
      seen.insert(ad.value("id", 0));

      auto client = server_->Client();
      const std::string icon = ad.value("icon_url", "");
      ASSERT_TRUE(icon.starts_with("/")) << icon;
      const auto iconRes = client->Get(icon);
      ASSERT_TRUE(iconRes);
      EXPECT_EQ(iconRes->status, 200);
      EXPECT_EQ(iconRes->get_header_value("Content-Type"), "image/png");
      EXPECT_TRUE(DecodePng(iconRes->body)) << icon;
      // A full-screen ad always has one picture to show; a banner has none.
      const std::string image =
          ad.value("image_url", "").empty() ? ad.value("image_half_url", "") : ad.value("image_url", "");
      if (type == "banner") {
        EXPECT_EQ(image, "");
        continue;
      }
      const auto imageRes = client->Get(image);
      ASSERT_TRUE(imageRes) << image;
      const auto picture = DecodePng(imageRes->body);
      ASSERT_TRUE(picture) << image;
      // The half-height picture is wider than tall, the full one taller than wide.
      if (ad.value("image_url", "").empty())
        EXPECT_LT(picture->height, picture->width);
      else
        EXPECT_GT(picture->height, picture->width);
    }
    EXPECT_EQ(seen, expected) << "every ad of the kind comes round once";
  }
}

TEST_P(AdServerTest, TheKidsQueryOffersOnlyAdsMarkedForChildren) {
  for (const std::string type : {"fullscreen", "banner"}) {
    SCOPED_TRACE(type);
    const auto kids = IdsOf(type, true);
    ASSERT_FALSE(kids.empty());
    ASSERT_NE(kids, IdsOf(type, false)) << "the seed needs an ad not for children";
    std::set<std::int32_t> offered;
    for (int i = 0; i < 6; ++i) offered.insert(GetAd("/api/ad/" + type + "?for_kids=true").value("id", 0));
    EXPECT_EQ(offered, kids);
    // Without the query the ads not for children come round as well.
    std::set<std::int32_t> plain;
    for (std::size_t i = 0; i < IdsOf(type, false).size(); ++i) plain.insert(GetAd("/api/ad/" + type).value("id", 0));
    EXPECT_FALSE(std::includes(kids.begin(), kids.end(), plain.begin(), plain.end()));
  }
  // With no banner left for children the query is answered 404, the others still work.
  for (const std::int32_t id : IdsOf("banner", true)) ASSERT_TRUE(store_->RemoveAd(id));
  auto client = server_->Client();
  const auto none = client->Get("/api/ad/banner?for_kids=true");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
  EXPECT_TRUE(engine::ParseJson(none->body).value_or(Json()).contains("error"));
  EXPECT_EQ(client->Get("/api/ad/banner")->status, 200);
}

TEST_P(AdServerTest, ClicksAreCountedAndSurviveARestart) {
  const std::int32_t id = *IdsOf("banner", false).begin();
  for (int expected = 1; expected <= 3; ++expected) {
    const auto res = server_->Client()->Post("/api/ad/" + std::to_string(id) + "/click");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(engine::ParseJson(res->body).value_or(Json()).value("clicks", -1), expected);
  }
  Start();
  const auto res = server_->Client()->Post("/api/ad/" + std::to_string(id) + "/click");
  ASSERT_TRUE(res);
  EXPECT_EQ(engine::ParseJson(res->body).value_or(Json()).value("clicks", -1), 4);
  EXPECT_EQ(store_->FindAd(id)->clicks, 4);
  EXPECT_EQ(store_->ListAds().size(), 5u) << "a restart does not seed again";
}

TEST_P(AdServerTest, ParallelClicksAreCountedExactly) {
  // All from one address: the per-address limit has its own test.
  adserver::AdServerSettings settings;
  settings.clicksPerMinute = 0;
  Start(settings);
  const std::int32_t id = *IdsOf("fullscreen", false).begin();
  constexpr int kThreads = 8;
  constexpr int kClicksEach = 25;
  std::atomic<int> answered = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      auto client = server_->Client();
      for (int i = 0; i < kClicksEach; ++i) {
        const auto res = client->Post("/api/ad/" + std::to_string(id) + "/click");
        if (res && res->status == 200) ++answered;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered, kThreads * kClicksEach);
  EXPECT_EQ(store_->FindAd(id)->clicks, kThreads * kClicksEach);
}

TEST_P(AdServerTest, FeedbackIsStoredAsSent) {
  // The game's own compact serialisation of its feedback record.
  const Json record = {{"app_id", "org.dinogame.talkingdino"},
                       {"user_id", "Pixel 7"},
                       {"content", "Der Dino 🦕 sagt \"hallo\"\nzweite Zeile"}};
  const auto res = server_->Client()->Post("/feedback", engine::DumpJson(record), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  const auto stored = store_->ListFeedback();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].appId, record["app_id"]);
  EXPECT_EQ(stored[0].userId, record["user_id"]);
  EXPECT_EQ(stored[0].content, record["content"]);
  EXPECT_TRUE(std::regex_match(stored[0].receivedAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << stored[0].receivedAt;
}

TEST_P(AdServerTest, MalformedFeedbackIsRefusedAndNothingIsStored) {
  const std::vector<std::pair<const char*, std::string>> bodies = {
      {"empty", ""},
      {"cut off", R"({"app_id": "a", "content": "hel)"},
      {"not JSON", "content=hello"},
      {"an array", R"(["a", "b", "c"])"},
      {"a bare string", R"("hello")"},
      {"content not a string", R"({"app_id": "a", "user_id": "b", "content": 5})"},
      {"app id null", R"({"app_id": null, "user_id": "b", "content": "c"})"},
      {"bytes that are not UTF-8", "{\"content\": \"\xff\xfe\"}"},
      {"a NUL character, which no store keeps as text", R"({"app_id": "a", "user_id": "b", "content": "x\u0000y"})"},
  };
  auto client = server_->Client();
  for (const auto& [name, body] : bodies) {
    SCOPED_TRACE(name);
    const auto res = client->Post("/feedback", body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_TRUE(engine::ParseJson(res->body).value_or(Json()).contains("error")) << res->body;
  }
  EXPECT_TRUE(store_->ListFeedback().empty());
  EXPECT_EQ(client->Get("/api/ad/banner")->status, 200) << "the server keeps serving";
}

TEST_P(AdServerTest, BodiesOverTheLimitAreRefused) {
  adserver::AdServerSettings settings;
  settings.maxBodyBytes = 1000;
  Start(settings);
  const std::int32_t id = *IdsOf("banner", false).begin();
  auto client = server_->Client();

  const auto feedbackOf = [](std::size_t bytes) {
    const std::string frame = R"({"app_id":"a","user_id":"b","content":""})";
    Json record = {{"app_id", "a"}, {"user_id", "b"}, {"content", std::string(bytes - frame.size(), 'x')}};
    return engine::DumpJson(record);
  };
  ASSERT_EQ(feedbackOf(1000).size(), 1000u);
  EXPECT_EQ(client->Post("/feedback", feedbackOf(1000), "application/json")->status, 200);
  const auto tooLarge = client->Post("/feedback", feedbackOf(1001), "application/json");
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->status, 413);
  EXPECT_NE(tooLarge->body.find("1000"), std::string::npos) << tooLarge->body;
  EXPECT_EQ(store_->ListFeedback().size(), 1u);

  const auto click =
      client->Post("/api/ad/" + std::to_string(id) + "/click", std::string(5000, 'x'), "application/octet-stream");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->status, 413);
  EXPECT_EQ(store_->FindAd(id)->clicks, 0) << "a refused click counts nothing";
  EXPECT_EQ(client->Get("/api/ad/banner")->status, 200) << "the server keeps serving";
}

TEST_P(AdServerTest, UnknownAdsPathsAndEscapingPicturePathsAreRefused) {
  // Files that must never be reachable through the server.
  std::ofstream(dir_.File("secret.png")) << "not for you";
  struct Case {
    const char* method;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"POST", "/api/ad/999/click"},
      {"POST", "/api/ad/0/click"},
      {"POST", "/api/ad/-1/click"},
      {"POST", "/api/ad/abc/click"},
      {"POST", "/api/ad/99999999999999/click"},
      {"POST", "/api/ad//click"},
      {"GET", "/api/ad/popup"},
      {"GET", "/api/ad/"},
      {"GET", "/api/ad/1/click"},
      {"GET", "/pictures/ad-999-icon.png"},
      {"GET", "/pictures/../ads.db"},
      {"GET", "/pictures/..%2fads.db"},
      {"GET", "/pictures/%2e%2e%2fsecret.png"},
      {"GET", "/pictures/ad-1-icon.png/../../secret.png"},
      {"GET", "/pictures/" + dir_.File("secret.png")},
      {"GET", "/pictures//etc/passwd"},
      {"GET", "/pictures/ad-1-icon.png%00.txt"},
      {"GET", "/../../secret.png"},
  };
  auto client = server_->Client();
  client->set_url_encode(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const auto res = std::string(c.method) == "GET" ? client->Get(c.path) : client->Post(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_TRUE(engine::ParseJson(res->body).value_or(Json()).contains("error")) << res->body;
  }
  for (const AdRecord& ad : store_->ListAds()) EXPECT_EQ(ad.clicks, 0);
  EXPECT_EQ(client->Get("/pictures/ad-1-icon.png")->status, 200) << "the server keeps serving";
}

// What a broken or hostile client sends on the raw socket: each gets an HTTP error
// status line, and the server answers the next ordinary request.
TEST_P(AdServerTest, BrokenHttpIsAnsweredWithAnErrorStatus) {
  // Blank lines before a request are allowed; a request that never follows them is
  // answered when its time is up.
  adserver::AdServerSettings settings;
  settings.requestTimeout = std::chrono::milliseconds(1000);
  Start(settings);
  const auto rawExchange = [this](const std::string& request) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server_->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      // No half-close: httplib takes a peer that shut its sending side as gone.
      timeval timeout{5, 0};
      ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      ::send(sock, request.data(), request.size(), MSG_NOSIGNAL);
      char buffer[4096];
      ssize_t got = 0;
      while (answer.find("\r\n") == std::string::npos && (got = ::recv(sock, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(sock);
    return answer.substr(0, answer.find("\r\n"));
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no request line", "\r\n\r\n"},
      {"garbage", "HELLO DINO\r\n\r\n"},
      {"a path of 20000 bytes", "GET /api/ad/" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"a header of 20000 bytes", "GET /api/ad/banner HTTP/1.1\r\nX-Big: " + std::string(20000, 'h') + "\r\n\r\n"},
      {"a length that is no number", "POST /feedback HTTP/1.1\r\nContent-Length: lots\r\n\r\n{}"},
  };
  for (const auto& [name, request] : cases) {
    SCOPED_TRACE(name);
    const std::string status = rawExchange(request);
    EXPECT_TRUE(std::regex_match(status, std::regex(R"(HTTP/1\.1 4\d\d .*)"))) << "\"" << status << "\"";
  }
  EXPECT_TRUE(store_->ListFeedback().empty());
  EXPECT_EQ(server_->Client()->Get("/api/ad/banner")->status, 200) << "the server keeps serving";
}

// The requests exactly as the game makes them, through its own web client.
TEST_P(AdServerTest, TheGamesOwnRequestsAreUnderstood) {
  engine::WebRequestManager web;
  auto wait = [&web](const std::shared_ptr<engine::WebRequest>& request) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
      web.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(request->Succeeded()) << request->Url() << ": " << request->Error();
  };
  const std::string base = server_->Base();

  auto adRequest = web.Get(base + "/api/ad/fullscreen?for_kids=true");
  wait(adRequest);
  const Json ad = engine::ParseJson(adRequest->Text()).value_or(Json());
  const std::int32_t id = ad.value("id", 0);
  ASSERT_TRUE(store_->FindAd(id).has_value());
  EXPECT_TRUE(store_->FindAd(id)->forKids);

  // Picture addresses are the base and the path joined with nothing in between.
  auto icon = web.Get(base + ad.value("icon_url", ""));
  wait(icon);
  EXPECT_TRUE(engine::PngCodec().Decode(icon->Bytes()));

  engine::WebRequestSettings click;
  click.method = engine::WebMethod::Post;
  click.url = base + "/api/ad/" + std::to_string(id) + "/click";
  click.headers = {{"accept", "application/json"}};
  wait(web.Send(click));
  EXPECT_EQ(store_->FindAd(id)->clicks, 1);

  engine::WebRequestSettings feedback;
  feedback.method = engine::WebMethod::Post;
  feedback.url = base + "/feedback";
  feedback.timeoutSeconds = 10;
  feedback.headers = {{"Content-Type", "application/json"}, {"accept", "application/json"}};
  feedback.body = R"({"app_id":"org.dinogame.talkingdino","user_id":"Desktop","content":"roar"})";
  wait(web.Send(feedback));
  ASSERT_EQ(store_->ListFeedback().size(), 1u);
  EXPECT_EQ(store_->ListFeedback()[0].content, "roar");
}

INSTANTIATE_TEST_SUITE_P(Stores, AdServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST(AdServerBindTest, APortInUseIsReportedNotServed) {
  adserver::SqliteAdStore store(":memory:");
  RunningServer first(store);
  ASSERT_TRUE(first.Ok());
  adserver::AdServerSettings settings;
  settings.port = first.Port();
  adserver::AdServer second(store, settings);
  EXPECT_EQ(second.Bind(), -1);
  EXPECT_FALSE(second.Run());
}

}  // namespace
