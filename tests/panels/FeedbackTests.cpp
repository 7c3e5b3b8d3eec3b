// The feedback form and its post: the submit button follows the text, the body and
// headers reach a real server on loopback, and failures (an error answer, a time-out,
// nobody listening) are only logged.
#include <httplib.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "ads/AdWebRequests.h"
#include "content/scenes/Managers.h"
#include "talking/FeedbackData.h"
#include "talking/UIFeedback.h"
#include "tests/panels/PanelsFixture.h"

using namespace engine;

namespace ptest {
namespace {

// Sends feedback from the game to a small HTTP server running inside the test process. The form or
// the menu starts the post, the engine carries it on while the test steps frames, and the server's
// own thread records what arrives under a lock for the test to copy out. The engine has to be
// released before the server, so that no open connection holds up the server's end.
struct Received {
  std::string body, contentType, accept, path;
};

class FeedbackServer {
 public:
  // Without an answer function, each post gets a small JSON success reply.
  explicit FeedbackServer(std::function<void(httplib::Response&)> answer = {}) : answer_(std::move(answer)) {
    server_.set_tcp_nodelay(true);
    server_.Post("/feedback", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The lock covers only the record. An answer may sleep for 1.5 s, and holding the lock
        // meanwhile would block received() and with it the stepping of frames.
        std::lock_guard lock(mutex_);
        received_.push_back({req.body, req.get_header_value("Content-Type"), req.get_header_value("accept"), req.path});
      }
      if (answer_) answer_(res);
      else res.set_content("{\"ok\":true}", "application/json");
    });
    // Binding here, before the thread starts, makes the port known as soon as the constructor
    // returns. The listening call blocks, hence the thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FeedbackServer() {
    // Stopping makes the listening call return; joining first would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  httplib::Server server_;
  std::function<void(httplib::Response&)> answer_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Received> received_;
};

class FeedbackTest : public PanelsTest {
 protected:
  UIFeedback& form() { return *panels.feedback; }
  bool requestsIdle() { return eng->System<AdWebRequests>().manager().ActiveCount() == 0; }
};

TEST_F(FeedbackTest, SubmitIsPressableExactlyWhileThereIsText) {
  panels.menu->ShowRatePanel();
  panels.menu->ShowFeedBackPanel();
  eng->Step();
  EXPECT_FALSE(form().ButtonSubmit->interactable());
  form()._InputField->SetText("R");
  EXPECT_TRUE(form().ButtonSubmit->interactable());
  form()._InputField->SetText("");
  EXPECT_FALSE(form().ButtonSubmit->interactable());
  // Reopening with text left in the field lets it be sent at once.
  form()._InputField->SetText("again");
  panels.menu->HideFeedBackPanel();
  panels.menu->ShowFeedBackPanel();
  EXPECT_TRUE(form().ButtonSubmit->interactable());
}

TEST_F(FeedbackTest, TheServerReceivesTheRecordAsCompactJsonWithItsHeaders) {
  // The server is a local and the engine belongs to the fixture, so without the reset at the end
  // the server would be destroyed first.
  FeedbackServer server;
  // The address comes from the game's feedback-server setting.
  Build({.beforeBuild = [&] { eng->System<GameConfig>().setup.feedbackServer = server.url(); }});
  ASSERT_EQ(panels.menu->feedbackServer, server.url());
  panels.menu->ShowRatePanel();
  panels.menu->ShowFeedBackPanel();
  // Quotes must arrive escaped, while the three UTF-8 bytes of the check mark must pass unchanged.
  form()._InputField->SetText("The \"roar\" is great \xE2\x9C\x93");
  form().Submit();
  EXPECT_FALSE(Open(panels.menu->FeedbackPanel));
  EXPECT_EQ(Time::timeScale(), 1);
  ASSERT_TRUE(StepUntil([&] { return !server.received().empty(); }));
  // Arrival at the server is not yet the end: the reply must be handled too, or an error logged
  // for it could come after the log check.
  ASSERT_TRUE(StepUntil([&] { return requestsIdle(); }));
  auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "/feedback");
  // Comparing the whole string fixes the order of the members and the absence of spaces.
  EXPECT_EQ(got[0].body,
            "{\"app_id\":\"com.dino.talking\",\"user_id\":\"Headless\",\"content\":\"The \\\"roar\\\" is great \xE2\x9C\x93\"}");
  EXPECT_EQ(got[0].contentType, "application/json");
  EXPECT_EQ(got[0].accept, "application/json");
  EXPECT_TRUE(Sent("Click:SubmitFeedback"));
  EXPECT_FALSE(eng->log().Contains("Error: ", LogLevel::Error));
  eng.reset();  // closes the kept-alive connection, so the server stops at once
}

TEST_F(FeedbackTest, FailedPostsAreOnlyLogged) {
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> answer;
    bool listening;
  };
  const std::vector<Case> cases = {
      {"error answer", [](httplib::Response& res) { res.status = 500; }, true},
      {"time-out", [](httplib::Response& res) {
         // Sleeps 1.5 s against a client limit of 0.4 s, so the client gives up well before the
         // reply.
         std::this_thread::sleep_for(std::chrono::milliseconds(1500));
         res.set_content("late", "text/plain");
       }, true},
      {"nobody listening", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({});
    std::unique_ptr<FeedbackServer> server;
    if (c.listening) server = std::make_unique<FeedbackServer>(c.answer);
    // A port nothing listens on: bind one and let it go again.
    std::string url = server ? server->url() : [] {
      // The probe is destroyed when the lambda returns, which frees its port and leaves a
      // well-formed address that should refuse the connection.
      httplib::Server probe;
      int port = probe.bind_to_any_port("127.0.0.1");
      return "http://127.0.0.1:" + std::to_string(port);
    }();
    panels.menu->feedbackServer = url;
    panels.menu->feedbackTimeoutSeconds = 0.4f;
    panels.menu->FeedBack("hello");
    ASSERT_TRUE(StepUntil([&] { return eng->log().Contains("Error: ", LogLevel::Error); }, 6));
    // The error may be logged while the request still counts as active, so up to 2 s are allowed
    // for it to be cleared.
    EXPECT_TRUE(requestsIdle() || StepUntil([&] { return requestsIdle(); }, 2));
    // The game goes on: the menu still works.
    panels.menu->ShowExitPanel();
    EXPECT_TRUE(Open(panels.menu->ExitPanel));
    eng.reset();  // stop the engine's transfers before the server goes away
  }
}

TEST(FeedbackData, KeepsItsMembersInOrderAndSurvivesBadText) {
  // The byte 0xFF cannot occur in UTF-8. It comes out as the replacement character U+FFFD, the
  // bytes EF BF BD, and the text around it survives.
  FeedbackData d{"com.dino.talking", "Pixel \"7\"", "bad \xff byte"};
  EXPECT_EQ(d.ToJson(),
            "{\"app_id\":\"com.dino.talking\",\"user_id\":\"Pixel \\\"7\\\"\",\"content\":\"bad \xEF\xBF\xBD byte\"}");
}

}  // namespace
}  // namespace ptest
