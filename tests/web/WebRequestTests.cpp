// Web requests against a real loopback server: every answer the game's clients rely
// on (text, bytes, posts, HTTP errors, refused connections, time-outs, oversized
// answers) and requests that are dropped or aborted in the middle of a transfer.
#include "engine/platform/web/WebRequestManager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {
namespace {

using namespace std::chrono_literals;

// Builds 4 × 256 = 1024 bytes holding each byte value four times. The zero bytes would expose code
// that stops at a terminator, and the values from 128 up would expose a text conversion.
// ManyRequestsRunSideBySide relies on the length of 1024.
std::string BinaryPayload() {
  std::string bytes;
  for (int round = 0; round < 4; ++round)
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// What the /echo handler saw of one post. The handler fills it by position, so the order of the
// fields must match the braces there. A header the client did not send is stored as an empty
// string.
struct ReceivedPost {
  std::string body;
  std::string contentType;
  std::string accept;
  std::string custom;
  std::string contentLength;
};

// Gives each test its own server on its own port. Handlers run on the server's threads, while the
// test body drives the manager from the test thread, so whatever both sides touch goes through
// mutex_.
class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.set_tcp_nodelay(true);
    server_.Get("/text",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("hello dino", "text/plain"); });
    server_.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(BinaryPayload(), "application/octet-stream");
    });
    server_.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    // Sets no body, so the client side must cope with an error answer that is only a status.
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    // Records the post before answering, so a test that has its 201 can count on the entry being
    // there.
    server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      received_.push_back({req.body, req.get_header_value("Content-Type"), req.get_header_value("accept"),
                           req.get_header_value("X-Dino"), req.get_header_value("Content-Length")});
      res.status = 201;
      res.set_content("created", "text/plain");
    });
    // Answers n bytes with a Content-Length header ...
    server_.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
    });
    // ... or chunked, so the size is only known while the body streams in.
    server_.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t total = std::stoul(req.get_param_value("n"));
      res.set_chunked_content_provider("text/plain",
                                       [total, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                                         const std::size_t part = std::min<std::size_t>(1000, total - sent);
                                         sink.write(std::string(part, 'y').data(), part);
                                         sent += part;
                                         if (sent == total) sink.done();
                                         return true;
                                       });
    });
    // Holds the answer back until the test ends (or 5 s), so time-outs and
    // dropped requests can happen while the server is still busy.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Counted before the wait, so WaitForSlowRequests learns that the request has arrived while
      // its answer is still outstanding.
      ++slowStarted_;
      changed_.notify_all();
      // The wait gives up the mutex, so other handlers and the test thread can still take it. The
      // predicate also covers a teardown that set the flag before this point.
      changed_.wait_for(lock, 5s, [this] { return stopping_; });
      res.set_content("late", "text/plain");
    });

    // Binding happens before the thread starts, so port_ is final before another thread runs and
    // Url() is valid as soon as SetUp returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The listening loop starts on the other thread at an unknown moment. The deadline turns a
    // server that never comes up into a failed assertion instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(server_.is_running());
  }

  void TearDown() override {
    {
      // Setting the flag under the mutex keeps a /slow handler from missing the wake-up between
      // testing the predicate and going to sleep.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // Held handlers are woken before the join, because the listening thread finishes only after
    // its workers do. Without this, a test that used /slow could spend up to 5 s here.
    changed_.notify_all();
    server_.stop();
    // TearDown also runs when an assertion in SetUp failed, and then the thread may never have
    // been started.
    if (thread_.joinable()) thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Polls the way the frame loop does, one short frame at a time.
  static bool PollUntilDone(WebRequestManager& manager, const WebRequest& request,
                            std::chrono::milliseconds limit = 3000ms) {
    // The default limit of 3 s is shorter than the 5 s that /slow holds its answer, so a /slow
    // request that ends within it did not end by receiving "late".
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
      manager.Poll();
      std::this_thread::sleep_for(1ms);
    }
    // Asks once more after the loop, so a request finished by the last poll before the deadline
    // still counts. A request that is done on entry causes no poll at all.
    return request.IsDone();
  }

  // Returns once at least count /slow requests have reached the server since the test began, as
  // the counter never goes down. It keeps polling because the test thread is the one that drives
  // the manager.
  void WaitForSlowRequests(int count, WebRequestManager& manager) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
      manager.Poll();
      // Taken after Poll(), so the handlers are not blocked on the mutex while transfers move.
      std::unique_lock lock(mutex_);
      if (changed_.wait_for(lock, 1ms, [&] { return slowStarted_ >= count; })) return;
    }
    // Leaves only this helper. The calling test is marked as failed but carries on with its next
    // line.
    FAIL() << "the server never saw the slow request";
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Guards stopping_, slowStarted_ and received_, and is the mutex that changed_ waits with.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  int slowStarted_ = 0;
  std::vector<ReceivedPost> received_;
};

TEST_F(WebRequestTest, GetDeliversTextAndHeaders) {
  WebRequestManager manager;
  auto request = manager.Get(Url("/text"));
  // Holds because no poll has happened yet: a request must not complete inside Get(), however fast
  // the loopback is.
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->Result(), WebRequestResult::InProgress);
  ASSERT_TRUE(PollUntilDone(manager, *request));
  EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_EQ(request->Text(), "hello dino");
  EXPECT_EQ(request->Error(), "");
  // Asked for in lower case although the server sends "Content-Type", so the lookup has to ignore
  // case.
  EXPECT_EQ(request->ResponseHeader("content-type"), "text/plain");
  // A finished request leaves the active count even though the test still holds its pointer.
  EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST_F(WebRequestTest, GetDeliversBinaryBytesUnchanged) {
  WebRequestManager manager;
  auto request = manager.Get(Url("/bytes"));
  ASSERT_TRUE(PollUntilDone(manager, *request));
  ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  const std::string expected = BinaryPayload();
  // Must stop the test on a mismatch, since the comparison below reads as many bytes from expected
  // as the answer has.
  ASSERT_EQ(request->Bytes().size(), expected.size());
  // Where char is signed, the byte 255 is stored as -1 and would not equal the unsigned 255, hence
  // the cast.
  EXPECT_TRUE(std::equal(request->Bytes().begin(), request->Bytes().end(), expected.begin(),
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

TEST_F(WebRequestTest, RedirectIsFollowedToTheFinalAnswer) {
  WebRequestManager manager;
  auto request = manager.Get(Url("/old"));
  ASSERT_TRUE(PollUntilDone(manager, *request));
  EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_EQ(request->Text(), "hello dino");
  // Location belongs to the intermediate redirect answer, so headers from earlier hops must not
  // remain in the final set.
  EXPECT_EQ(request->ResponseHeader("Location"), "");
}

TEST_F(WebRequestTest, PostSendsBodyAndHeaders) {
  WebRequestManager manager;
  WebRequestSettings settings;
  settings.method = WebMethod::Post;
  settings.url = Url("/echo");
  // In a raw string the backslash before the quote is sent as is. The ü takes more than one byte
  // in UTF-8, so a length counted in characters would cut the body short.
  settings.body = R"({"app_id":"a","user_id":"b","content":"ü and a quote \""})";
  settings.headers = {{"Content-Type", "application/json"}, {"accept", "application/json"}, {"X-Dino", "rex"}};
  auto request = manager.Send(settings);
  ASSERT_TRUE(PollUntilDone(manager, *request));
  EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  // Success covers 201 too, not just 200.
  EXPECT_EQ(request->ResponseCode(), 201);
  EXPECT_EQ(request->Text(), "created");

  std::lock_guard lock(mutex_);
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].body, settings.body);
  EXPECT_EQ(received_[0].contentType, "application/json");
  EXPECT_EQ(received_[0].accept, "application/json");
  EXPECT_EQ(received_[0].custom, "rex");
}

TEST_F(WebRequestTest, PostWithEmptyBodySendsZeroLength) {
  WebRequestManager manager;
  WebRequestSettings settings;
  settings.method = WebMethod::Post;
  settings.url = Url("/echo");
  settings.headers = {{"accept", "application/json"}};
  auto request = manager.Send(settings);
  ASSERT_TRUE(PollUntilDone(manager, *request));
  EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();

  std::lock_guard lock(mutex_);
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].body, "");
  // Compared as text to tell an explicit zero length from a missing header, which would read as an
  // empty string.
  EXPECT_EQ(received_[0].contentLength, "0");
}

// For an HTTP error, Error() is the status line and Text() still carries the server's body.
// /nowhere has no handler, so its 404 comes from the server library itself.
TEST_F(WebRequestTest, HttpErrorStatusIsProtocolErrorWithCodeAndBody) {
  struct Case {
    const char* path;
    long code;
    const char* error;
    const char* body;
  };
  const Case cases[] = {
      {"/missing", 404, "HTTP/1.1 404 Not Found", "no such page"},
      {"/broken", 500, "HTTP/1.1 500 Internal Server Error", ""},
      {"/nowhere", 404, "HTTP/1.1 404 Not Found", ""},
  };
  WebRequestManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = manager.Get(Url(c.path));
    ASSERT_TRUE(PollUntilDone(manager, *request));
    EXPECT_EQ(request->Result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request->ResponseCode(), c.code);
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_EQ(request->Text(), c.body);
  }
}

TEST_F(WebRequestTest, RefusedConnectionIsConnectionError) {
  // A socket that is bound but never listens: the port is ours, and every connect
  // to it is refused at once.
  const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  // Zeroed, so the port is 0 and the system picks a free one at bind. getsockname then reads back
  // which one it was, in network byte order.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int closedPort = ntohs(address.sin_port);

  WebRequestManager manager;
  auto request = manager.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/text");
  // Kept in a variable so the socket is closed before an assertion can leave the test. The socket
  // has to stay open until the request ends, or another process could take the port.
  const bool done = PollUntilDone(manager, *request);
  ::close(socketFd);
  ASSERT_TRUE(done);
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  // Zero stands for no HTTP answer at all.
  EXPECT_EQ(request->ResponseCode(), 0);
  EXPECT_FALSE(request->Error().empty());
  EXPECT_EQ(request->Text(), "");
}

TEST_F(WebRequestTest, SlowServerTimesOutAsConnectionError) {
  WebRequestManager manager;
  WebRequestSettings settings;
  settings.url = Url("/slow");
  // Far below both the 3 s polling limit and the 5 s hold of /slow, so the request's own time-out
  // is what ends it.
  settings.timeoutSeconds = 0.2;
  auto request = manager.Send(settings);
  ASSERT_TRUE(PollUntilDone(manager, *request));
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->ResponseCode(), 0);
  EXPECT_NE(request->Error().find("Request timeout after 0.2 s"), std::string::npos) << request->Error();
}

TEST_F(WebRequestTest, ResponseSizeLimitRefusesOneByteMore) {
  struct Case {
    const char* path;
    std::size_t bytes;
    WebRequestResult result;
  };
  // The limit is inclusive: 5000 bytes pass and 5001 fail. Both routes are tried because /sized
  // announces its length in a header, while /chunked shows its excess only as the body arrives.
  // The last case, 200 × 5000 = 1,000,000 bytes, overshoots by many parts.
  constexpr std::size_t kLimit = 5000;
  const Case cases[] = {
      {"/sized", kLimit, WebRequestResult::Success},           {"/sized", kLimit + 1, WebRequestResult::DataError},
      {"/chunked", kLimit, WebRequestResult::Success},         {"/chunked", kLimit + 1, WebRequestResult::DataError},
      {"/chunked", 200 * kLimit, WebRequestResult::DataError},
  };
  WebRequestManager manager({.maxResponseBytes = kLimit});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.bytes));
    auto request = manager.Get(Url(std::string(c.path) + "?n=" + std::to_string(c.bytes)));
    ASSERT_TRUE(PollUntilDone(manager, *request));
    EXPECT_EQ(request->Result(), c.result) << request->Error();
    if (c.result == WebRequestResult::Success) {
      EXPECT_EQ(request->Bytes().size(), c.bytes);
    } else {
      // The number in this text is kLimit written out, so the two change together. The bytes
      // received before the refusal are not exposed.
      EXPECT_EQ(request->Error(), "Response is larger than the limit of 5000 bytes");
      EXPECT_EQ(request->Text(), "");
    }
  }
}

TEST_F(WebRequestTest, PerRequestLimitOverridesTheManagerDefault) {
  WebRequestManager manager;
  WebRequestSettings settings;
  settings.url = Url("/sized?n=11");
  // One byte less than the answer. The manager's default cannot be the cause, since
  // GetDeliversBinaryBytesUnchanged receives 1024 bytes under it.
  settings.maxResponseBytes = 10;
  auto request = manager.Send(settings);
  ASSERT_TRUE(PollUntilDone(manager, *request));
  EXPECT_EQ(request->Result(), WebRequestResult::DataError);
}

TEST_F(WebRequestTest, BodyHandlerDecidesOverSuccess) {
  WebRequestManager manager;
  struct Case {
    const char* name;
    std::function<bool(std::span<const std::uint8_t>, std::string&)> handler;
    WebRequestResult result;
    const char* error;
  };
  // "hello dino" is 10 bytes, so the first handler accepts. A false return and an exception both
  // become DataError, with the handler's string or the exception's message as the error. The
  // throwing lambda needs its explicit bool, as its return type would otherwise be deduced as
  // void.
  const Case cases[] = {
      {"accepts", [](std::span<const std::uint8_t> body, std::string&) { return body.size() == 10; },
       WebRequestResult::Success, ""},
      {"refuses",
       [](std::span<const std::uint8_t>, std::string& error) {
         error = "not a picture";
         return false;
       },
       WebRequestResult::DataError, "not a picture"},
      {"throws",
       [](std::span<const std::uint8_t>, std::string&) -> bool { throw std::runtime_error("decoder crashed"); },
       WebRequestResult::DataError, "decoder crashed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebRequestSettings settings;
    settings.url = Url("/text");
    settings.bodyHandler = c.handler;
    auto request = manager.Send(settings);
    ASSERT_TRUE(PollUntilDone(manager, *request));
    EXPECT_EQ(request->Result(), c.result);
    EXPECT_EQ(request->Error(), c.error);
    // The body stays readable after the handler refuses it, unlike the body of an oversized
    // answer.
    EXPECT_EQ(request->Text(), "hello dino");
  }
}

TEST_F(WebRequestTest, BodyHandlerIsNotRunOnHttpErrors) {
  WebRequestManager manager;
  bool called = false;
  WebRequestSettings settings;
  settings.url = Url("/missing");
  // The assignment yields true, so the handler records the call and accepts in one expression.
  settings.bodyHandler = [&](std::span<const std::uint8_t>, std::string&) { return called = true; };
  auto request = manager.Send(settings);
  ASSERT_TRUE(PollUntilDone(manager, *request));
  EXPECT_EQ(request->Result(), WebRequestResult::ProtocolError);
  EXPECT_FALSE(called);
}

TEST_F(WebRequestTest, ReleasedRequestIsDroppedAtTheNextPollWithoutWaiting) {
  WebRequestManager manager;
  auto dropped = manager.Get(Url("/slow"));
  auto kept = manager.Get(Url("/text"));
  // Makes sure the server is already busy with the slow request, so it is dropped in mid-transfer
  // and not before it was sent.
  WaitForSlowRequests(1, manager);
  ASSERT_FALSE(dropped->IsDone());
  // The polls inside the wait may already have finished /text, so either count is right.
  EXPECT_EQ(manager.ActiveCount(), kept->IsDone() ? 1u : 2u);

  dropped.reset();  // as when the coroutine that owned it is stopped
  // Needed on its own: if kept is already done, PollUntilDone returns without polling and the
  // dropped request would still be counted.
  manager.Poll();
  ASSERT_TRUE(PollUntilDone(manager, *kept));
  EXPECT_EQ(kept->Result(), WebRequestResult::Success);
  // The slow answer is still held back by the server, yet nothing is left in flight.
  EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST_F(WebRequestTest, AbortEndsTheRequestAsConnectionError) {
  WebRequestManager manager;
  auto request = manager.Get(Url("/slow"));
  WaitForSlowRequests(1, manager);
  request->Abort();
  // One poll after Abort() must be enough to settle the result and take the request out of the
  // active count.
  manager.Poll();
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), "Request aborted");
  EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST_F(WebRequestTest, DestroyingTheManagerEndsRequestsInFlight) {
  // Declared outside the block so it outlives the manager. No poll can follow, so the destructor
  // itself has to give the request its final result.
  std::shared_ptr<WebRequest> request;
  {
    WebRequestManager manager;
    request = manager.Get(Url("/slow"));
    WaitForSlowRequests(1, manager);
  }
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(request->Error().empty());
}

TEST_F(WebRequestTest, OnlyHttpSchemesAreFetched) {
  WebRequestManager manager;
  // Rejected addresses still yield a request object that ends with an error, so callers need no
  // separate path. The file address could be readable on the test machine, which is why the text
  // is checked to be empty.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "not a url"}) {
    SCOPED_TRACE(url);
    auto request = manager.Get(url);
    ASSERT_TRUE(PollUntilDone(manager, *request));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Text(), "");
    EXPECT_FALSE(request->Error().empty());
  }
}

TEST_F(WebRequestTest, ManyRequestsRunSideBySide) {
  WebRequestManager manager;
  std::vector<std::shared_ptr<WebRequest>> requests;
  // Fewer than the server's worker threads: each kept-alive connection holds one.
  for (int i = 0; i < 8; ++i) requests.push_back(manager.Get(Url(i % 2 ? "/text" : "/bytes")));
  // Polling for the first request moves the others along too, so later ones may be done before
  // their turn.
  for (auto& request : requests) ASSERT_TRUE(PollUntilDone(manager, *request));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(requests[i]->Result(), WebRequestResult::Success);
    // Odd entries asked for the 10-byte text and even ones for the 1024-byte payload, so answers
    // swapped between neighbours would show up as a wrong size.
    EXPECT_EQ(requests[i]->Bytes().size(), i % 2 ? 10u : 1024u);
  }
}

}  // namespace
}  // namespace engine
