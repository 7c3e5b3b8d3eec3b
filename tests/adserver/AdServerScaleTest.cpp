// Several server processes on one database, many clients at once: turns ("least shown
// first"), click counts and feedback stay exact. Run on both stores: one SQLite file
// shared by the processes, and a PostgreSQL database of a server the test starts.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/JsonRecord.h"
#include "tests/adserver/ServerFixture.h"
#include "tests/adserver/TestPostgres.h"

extern char** environ;

namespace {

using adserver::AdRecord;
using engine::Json;

// One dino-adserver process on a free port, stopped with SIGTERM at the end.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& location) {
    const std::string program = std::string(DINO_BINARY_DIR) + "/tools/adserver/dino-adserver";
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Every client here shares one address, so the per-address limits are lifted.
    std::vector<std::string> args = {program, "--port",           "0", "--db",      location, "--click-limit",
                                     "0",     "--feedback-limit", "0", "--threads", "4"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
      pid_ = -1;
      ::close(pipeFds[0]);
      return;
    }
    std::string line;
    char ch = 0;
    while (::read(pipeFds[0], &ch, 1) == 1 && ch != '\n') line.push_back(ch);
    ::close(pipeFds[0]);
    std::smatch match;
    if (std::regex_match(line, match, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) port_ = std::stoi(match[1]);
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = -1;
};

class AdServerScaleTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      std::string problem;
      TestPostgres* postgres = TestPostgres::ForTests(problem);
      if (postgres == nullptr) GTEST_SKIP() << problem;
      location_ = postgres->NewDatabase();
      ASSERT_FALSE(location_.empty());
    } else {
      location_ = dir_.File("ads.db");
    }
  }

  TempDir dir_;
  std::string location_;
};

TEST_P(AdServerScaleTest, ThreeProcessesKeepTurnsClicksAndFeedbackExact) {
  std::vector<std::unique_ptr<ServerProcess>> servers;
  for (int i = 0; i < 3; ++i) {
    servers.push_back(std::make_unique<ServerProcess>(location_));
    ASSERT_GT(servers.back()->Port(), 0) << "server " << i << " did not start";
  }
  const auto store = adserver::AdStore::Open(location_);
  ASSERT_EQ(store->ListAds().size(), 5u) << "processes starting together seed the store once";

  constexpr int kClients = 24;
  constexpr int kRequestsEach = 40;
  std::mutex mutex;
  std::map<std::int32_t, int> servedAnswers;                 // ad id -> answers that named it
  std::map<std::int32_t, std::vector<std::int64_t>> counts;  // ad id -> click counts answered
  std::set<std::int64_t> feedbackIds;
  std::atomic<int> failures = 0;
  std::vector<std::int32_t> ids;
  for (const AdRecord& ad : store->ListAds()) ids.push_back(ad.id);

  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      std::mt19937 random(static_cast<unsigned>(c));
      // Each client goes to the three servers in turn, as a balancer would send it.
      std::vector<std::unique_ptr<httplib::Client>> connections;
      for (const auto& server : servers) {
        connections.push_back(std::make_unique<httplib::Client>("127.0.0.1", server->Port()));
        connections.back()->set_read_timeout(10);
      }
      for (int r = 0; r < kRequestsEach; ++r) {
        httplib::Client& http = *connections[static_cast<std::size_t>(r + c) % connections.size()];
        const int what = static_cast<int>(random() % 4);
        if (what < 2) {
          const auto res = http.Get(what == 0 ? "/api/ad/fullscreen" : "/api/ad/banner");
          if (!res || res->status != 200) {
            ++failures;
            continue;
          }
          const std::int32_t id = engine::ParseJson(res->body).value_or(Json()).value("id", 0);
          std::lock_guard lock(mutex);
          ++servedAnswers[id];
        } else if (what == 2) {
          const std::int32_t id = ids[random() % ids.size()];
          const auto res = http.Post("/api/ad/" + std::to_string(id) + "/click");
          if (!res || res->status != 200) {
            ++failures;
            continue;
          }
          const std::int64_t clicks = engine::ParseJson(res->body).value_or(Json()).value("clicks", -1);
          std::lock_guard lock(mutex);
          counts[id].push_back(clicks);
        } else {
          const Json post = {
              {"app_id", "a"}, {"user_id", "client " + std::to_string(c)}, {"content", "post " + std::to_string(r)}};
          const auto res = http.Post("/feedback", engine::DumpJson(post), "application/json");
          if (!res || res->status != 200) {
            ++failures;
            continue;
          }
          const std::int64_t id = engine::ParseJson(res->body).value_or(Json()).value("id", -1);
          std::lock_guard lock(mutex);
          EXPECT_TRUE(feedbackIds.insert(id).second) << "feedback id " << id << " given twice";
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(failures, 0);

  std::map<std::string, std::vector<std::int64_t>> servedByKind;
  for (const AdRecord& ad : store->ListAds()) {
    SCOPED_TRACE("ad " + std::to_string(ad.id));
    EXPECT_EQ(ad.served, servedAnswers[ad.id]) << "every turn taken was answered, and only those";
    servedByKind[ad.adType].push_back(ad.served);
    // Each click was answered with its own count: 1, 2, ... n, none twice or lost.
    std::vector<std::int64_t> answered = counts[ad.id];
    std::sort(answered.begin(), answered.end());
    std::vector<std::int64_t> expected(answered.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::int64_t>(i) + 1;
    EXPECT_EQ(answered, expected);
    EXPECT_EQ(ad.clicks, static_cast<std::int64_t>(answered.size()));
  }
  // Least shown first, across all three processes: the kind's ads are never more than
  // one turn apart.
  for (const auto& [kind, served] : servedByKind) {
    SCOPED_TRACE(kind);
    EXPECT_LE(*std::max_element(served.begin(), served.end()) - *std::min_element(served.begin(), served.end()), 1);
  }
  const auto feedback = store->ListFeedback();
  EXPECT_EQ(feedback.size(), feedbackIds.size());
  for (const auto& record : feedback) EXPECT_TRUE(feedbackIds.contains(record.id)) << record.id;
}

INSTANTIATE_TEST_SUITE_P(Stores, AdServerScaleTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
