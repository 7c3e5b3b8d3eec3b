// The server under hostile traffic, from loopback clients that stop by themselves:
// bodies past the limit in either encoding, floods of headers, requests trickling in,
// many connections from one address, a full accept queue, write floods and numbers
// too large to hold. Each attack must fail while ordinary requests go on being served.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/JsonRecord.h"
#include "tests/adserver/ServerFixture.h"
#include "tools/adserver/RateLimiter.h"
#include "tools/adserver/SqliteAdStore.h"

extern char** environ;

namespace {

using adserver::AdRecord;
using adserver::AdServerSettings;
using engine::Json;
using namespace std::chrono_literals;

std::string Chunk(std::string_view bytes) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return std::string(size) + std::string(bytes) + "\r\n";
}

class AdServerAttackTest : public ::testing::Test {
 protected:
  void Start(AdServerSettings settings = {}) {
    server_.reset();
    store_.reset();
    store_.emplace(dir_.File("ads.db"));
    settings.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_.push_back(line);
    };
    server_.emplace(*store_, std::move(settings));
    ASSERT_TRUE(server_->Ok());
  }

  // An ordinary request from another address than the attacker's, answered in time.
  void ExpectServing(const char* from = "127.0.0.2") {
    RawClient client(server_->Port(), from);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send("GET /api/ad/banner HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(RawClient::StatusOf(client.ReadAll(2000ms)), 200) << "ordinary requests are still served";
  }

  std::int32_t SomeAd() const { return store_->ListAds().front().id; }

  std::vector<std::string> Log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }

  TempDir dir_;
  std::optional<adserver::SqliteAdStore> store_;
  std::optional<RunningServer> server_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

// A chunked body is held to the same limit as one with a length: over it, the answer
// is 413 and nothing is stored; one that goes on and on is cut off, not kept.
TEST_F(AdServerAttackTest, ABodyOverTheLimitIsRefusedInEveryEncoding) {
  AdServerSettings settings;
  settings.maxBodyBytes = 4096;
  Start(settings);
  const std::string head = "POST /feedback HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
  const std::string big = R"({"app_id":"a","user_id":"b","content":")" + std::string(6000, 'x') + R"("})";

  struct Case {
    const char* name;
    std::string request;
  };
  const std::vector<Case> cases = {
      {"chunked, one chunk", head + "Transfer-Encoding: chunked\r\n\r\n" + Chunk(big) + "0\r\n\r\n"},
      {"chunked, many small chunks",
       [&] {
         std::string r = head + "Transfer-Encoding: chunked\r\n\r\n";
         for (std::size_t i = 0; i < big.size(); i += 100) r += Chunk(std::string_view(big).substr(i, 100));
         return r + "0\r\n\r\n";
       }()},
      {"with a length", head + "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big},
      {"a length announced, no body sent", head + "Content-Length: 100000000\r\n\r\n"},
      {"a length past any number", head + "Content-Length: 99999999999999999999999999\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(server_->Port());
    ASSERT_TRUE(client.Connected());
    client.Send(c.request);
    const std::string answer = client.ReadHead();
    EXPECT_EQ(RawClient::StatusOf(answer), 413) << answer.substr(0, 200);
  }
  EXPECT_TRUE(store_->ListFeedback().empty());

  // An endless body: the server stops taking it long before 64 MiB.
  {
    RawClient client(server_->Port());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(head + "Transfer-Encoding: chunked\r\n\r\n"));
    const std::string piece = Chunk(std::string(64 * 1024, 'y'));
    std::size_t sent = 0;
    while (sent < 64u * 1024 * 1024 && client.Send(piece, 1000ms)) sent += piece.size();
    EXPECT_LT(sent, 8u * 1024 * 1024) << "the server kept reading";
  }
  EXPECT_TRUE(store_->ListFeedback().empty());
  ExpectServing();
}

// Requests whose body could be read two ways are refused, so no proxy in front can be
// made to see a different request than the server does.
TEST_F(AdServerAttackTest, AmbiguousBodiesAreRefused) {
  Start();
  const std::string head = "POST /feedback HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
  const std::string body = R"({"content":"roar"})";
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const std::vector<Case> cases = {
      {"a length and chunks", head + length + "Transfer-Encoding: chunked\r\n\r\n" + Chunk(body) + "0\r\n\r\n", 400},
      {"two different lengths", head + length + "Content-Length: 2\r\n\r\n" + body, 400},
      {"a coding the server does not know", head + "Transfer-Encoding: gzip\r\n\r\n" + body, 501},
      {"chunked twice",
       head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk(body) + "0\r\n\r\n", 501},
      {"a space in a header name", head + length + "Bad Header: 1\r\n\r\n" + body, 400},
      {"a bad chunk size", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + body + "\r\n0\r\n\r\n", 400},
      {"a negative length", head + "Content-Length: -5\r\n\r\n" + body, 400},
      // Framing that is plain, for comparison.
      {"the same length twice", head + length + length + "\r\n" + body, 200},
      {"chunked in capitals", head + "Transfer-Encoding: CHUNKED\r\n\r\n" + Chunk(body) + "0\r\n\r\n", 200},
  };
  int stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(server_->Port());
    ASSERT_TRUE(client.Connected());
    client.Send(c.request);
    EXPECT_EQ(RawClient::StatusOf(client.ReadHead()), c.status);
    if (c.status == 200) ++stored;
  }
  EXPECT_EQ(store_->ListFeedback().size(), static_cast<std::size_t>(stored));
  ExpectServing();
}

// Headers are bounded in number and in bytes; an endless stream of them is cut off.
TEST_F(AdServerAttackTest, HeadersAreLimitedInNumberAndSize) {
  Start();
  const auto withHeaders = [](int count, std::size_t valueBytes) {
    std::string r = "GET /api/ad/banner HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < count; ++i) r += "X-Dino-" + std::to_string(i) + ": " + std::string(valueBytes, 'v') + "\r\n";
    return r + "\r\n";
  };
  struct Case {
    const char* name;
    std::string request;
    bool served;
  };
  const std::vector<Case> cases = {
      {"a few headers", withHeaders(20, 20), true},
      {"too many small headers", withHeaders(200, 1), false},
      {"one header too large", withHeaders(1, 9000), false},
      {"many headers too large together", withHeaders(40, 300), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(server_->Port());
    ASSERT_TRUE(client.Connected());
    client.Send(c.request);
    const int status = RawClient::StatusOf(client.ReadHead());
    if (c.served)
      EXPECT_EQ(status, 200);
    else
      EXPECT_TRUE(status == 431 || status == 413 || status == 400) << status;
  }

  RawClient flood(server_->Port());
  ASSERT_TRUE(flood.Connected());
  ASSERT_TRUE(flood.Send("GET /api/ad/banner HTTP/1.1\r\nHost: x\r\n"));
  const std::string header = "X-Flood: " + std::string(100, 'f') + "\r\n";
  std::string block;
  while (block.size() < 64 * 1024) block += header;
  std::size_t sent = 0;
  while (sent < 64u * 1024 * 1024 && flood.Send(block, 1000ms)) sent += block.size();
  EXPECT_LT(sent, 8u * 1024 * 1024) << "the server kept reading headers";
  ExpectServing();
}

// Requests that trickle in a byte at a time hold no worker: others are answered at
// once, the trickling ones are cut off when their time is up, and one address cannot
// take more than its share of connections.
TEST_F(AdServerAttackTest, SlowAndManyConnectionsFromOneAddressDoNotStopOthers) {
  AdServerSettings settings;
  settings.requestTimeout = 1500ms;
  settings.maxConnectionsPerAddress = 16;
  Start(settings);

  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 40; ++i) slow.push_back(std::make_unique<RawClient>(server_->Port(), "127.0.0.1"));
  const std::string request = "GET /api/ad/banner HTTP/1.1\r\nHost: x\r\n";
  std::atomic<bool> done = false;
  std::thread trickle([&] {
    for (std::size_t byte = 0; byte < request.size() && !done; ++byte) {
      for (auto& client : slow) client->Send(request.substr(byte, 1), 50ms);
      std::this_thread::sleep_for(100ms);
    }
  });

  std::this_thread::sleep_for(300ms);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) ExpectServing("127.0.0.2");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  // Past its share the address's connections were closed at once; the others are cut
  // off with a 408 once the request time is up.
  int closedAtOnce = 0;
  int timedOut = 0;
  for (auto& client : slow) {
    const std::string answer = client->ReadAll(4000ms);
    if (RawClient::StatusOf(answer) == 408)
      ++timedOut;
    else if (answer.empty() && client->ClosedByServer())
      ++closedAtOnce;
  }
  done = true;
  trickle.join();
  EXPECT_EQ(closedAtOnce, 40 - 16);
  EXPECT_EQ(timedOut, 16);
  ExpectServing("127.0.0.1");
}

// While the server cannot accept (stopped here with SIGSTOP), new connections wait in
// a queue of thousands, not of five.
TEST(AdServerBacklogTest, ConnectionsQueueWhileTheServerIsBusy) {
  TempDir dir;
  const std::string program = std::string(DINO_BINARY_DIR) + "/tools/adserver/dino-adserver";
  const std::string db = dir.File("ads.db");
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> args = {program, "--port", "0", "--db", db};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string firstLine;
  char ch = 0;
  while (::read(pipeFds[0], &ch, 1) == 1 && ch != '\n') firstLine.push_back(ch);
  ::close(pipeFds[0]);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(firstLine, match, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) << firstLine;
  const int port = std::stoi(match[1]);

  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  constexpr int kClients = 300;
  std::vector<int> fds;
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < kClients; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Spread over many loopback addresses, as many players would be, so the cap on
    // connections per address does not come into it.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<std::uint32_t>(i % 100));
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
    fds.push_back(fd);
  }
  // A connection the queue took completes its handshake at once; one it refused waits
  // for a SYN to be sent again, a second later.
  std::this_thread::sleep_for(300ms);
  int established = 0;
  for (const int fd : fds) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (::poll(&p, 1, 0) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
      ++established;
  }
  ::kill(pid, SIGCONT);
  EXPECT_EQ(established, kClients);

  // Once it runs again, every queued client is answered.
  int answered = 0;
  const std::string request = "GET /api/ad/banner HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  for (const int fd : fds) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 3000) == 1 && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) > 0) {
      pollfd in{fd, POLLIN, 0};
      char buffer[16] = {};
      if (::poll(&in, 1, 3000) == 1 && ::recv(fd, buffer, 12, 0) == 12 && std::string(buffer, 12) == "HTTP/1.1 200")
        ++answered;
    }
    ::close(fd);
  }
  EXPECT_EQ(answered, kClients);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Clicks and feedback posts are limited per client address; what is over the limit is
// answered 429 with Retry-After and counts nothing.
TEST_F(AdServerAttackTest, WritesAreLimitedPerAddress) {
  AdServerSettings settings;
  settings.clicksPerMinute = 5;
  settings.feedbackPerMinute = 3;
  Start(settings);
  const std::int32_t id = SomeAd();
  const std::string click = "/api/ad/" + std::to_string(id) + "/click";
  const std::string feedback = R"({"app_id":"a","user_id":"b","content":"roar"})";

  struct Case {
    const char* name;
    std::function<httplib::Result(httplib::Client&)> send;
    int allowed;
  };
  const std::vector<Case> cases = {
      {"clicks", [&](httplib::Client& c) { return c.Post(click); }, 5},
      {"feedback", [&](httplib::Client& c) { return c.Post("/feedback", feedback, "application/json"); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = server_->Client();
    int ok = 0;
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
      const auto res = c.send(*client);
      ASSERT_TRUE(res);
      if (res->status == 200) {
        ++ok;
        continue;
      }
      ASSERT_EQ(res->status, 429) << res->body;
      ++refused;
      const std::string retry = res->get_header_value("Retry-After");
      EXPECT_TRUE(std::regex_match(retry, std::regex(R"([1-9]\d*)"))) << "\"" << retry << "\"";
      EXPECT_TRUE(engine::ParseJson(res->body).value_or(Json()).contains("error")) << res->body;
    }
    EXPECT_EQ(ok, c.allowed);
    EXPECT_EQ(refused, 40 - c.allowed);
  }
  EXPECT_EQ(store_->FindAd(id)->clicks, 5) << "a refused click counts nothing";
  EXPECT_EQ(store_->ListFeedback().size(), 3u);

  // Another address has its own allowance.
  RawClient other(server_->Port(), "127.0.0.2");
  ASSERT_TRUE(other.Send("POST " + click + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(RawClient::StatusOf(other.ReadAll()), 200);
  // Reading ads is not limited.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(server_->Client()->Get("/api/ad/banner")->status, 200);
}

TEST(RateLimiterTest, EachAddressGetsItsAllowanceBackOverTime) {
  using Clock = adserver::RateLimiter::Clock;
  const Clock::time_point t0{};
  adserver::RateLimiter limiter(60);  // one a second, sixty at once
  for (int i = 0; i < 60; ++i) ASSERT_EQ(limiter.Take("a", t0), Clock::duration::zero()) << i;
  const auto wait = limiter.Take("a", t0);
  EXPECT_GT(wait, 900ms);
  EXPECT_LE(wait, 1s);
  EXPECT_EQ(limiter.Take("b", t0), Clock::duration::zero()) << "addresses are counted apart";
  EXPECT_EQ(limiter.Take("a", t0 + 1s), Clock::duration::zero());
  EXPECT_GT(limiter.Take("a", t0 + 1s), Clock::duration::zero());
  // A minute later the whole allowance is back, and no more than that.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(limiter.Take("a", t0 + 70s), Clock::duration::zero()) << i;
  EXPECT_GT(limiter.Take("a", t0 + 70s), Clock::duration::zero());

  adserver::RateLimiter unlimited(0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(unlimited.Take("a", t0), Clock::duration::zero());

  // Many addresses seen once are forgotten once they are idle again.
  adserver::RateLimiter crowd(60);
  for (int i = 0; i < 10000; ++i) crowd.Take("address " + std::to_string(i), t0);
  crowd.Take("late", t0 + 2min);
  EXPECT_LT(crowd.Tracked(), 10000u);
}

// Numbers too large to hold are malformed input like any other, and no client text
// reaches the log whole or with its line breaks.
TEST_F(AdServerAttackTest, HugeNumbersAreRefusedAndTheLogStaysShort) {
  Start();
  const std::string digits(60000, '9');
  const std::vector<std::pair<const char*, std::string>> bodies = {
      {"an exponent past any double", R"({"app_id":"a","user_id":"b","content":1e999})"},
      {"sixty thousand digits", R"({"app_id":"a","user_id":"b","content":)" + digits + "}"},
      {"sixty thousand digits with a fraction", R"({"content":1.)" + digits + "e99999}"},
      {"deep nesting", std::string(20000, '[') + std::string(20000, ']')},
  };
  auto client = server_->Client();
  for (const auto& [name, body] : bodies) {
    SCOPED_TRACE(name);
    const auto res = client->Post("/feedback", body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_LT(res->body.size(), 200u);
  }
  client->set_url_encode(false);
  EXPECT_EQ(client->Get("/api/ad/banner%0d%0aGET%20/forged%20200")->status, 404);
  EXPECT_TRUE(store_->ListFeedback().empty());
  for (const std::string& line : Log()) {
    EXPECT_LT(line.size(), 400u) << line.substr(0, 100);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  }
  ExpectServing();
}

}  // namespace
