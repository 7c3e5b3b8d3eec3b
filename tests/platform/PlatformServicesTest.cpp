// Links, the share sheet and the clipboard: which links may be opened at all, that the
// desktop opener gets the link as one untouched argument with no shell in between, and
// that headless runs record what a player would have seen.
#include "engine/platform/PlatformServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/backend/headless/HeadlessBackend.h"
#include "tests/platform/TempDir.h"

namespace engine {
namespace {

TEST(LinkCheckTest, OnlyStoreAndWebLinksPass) {
  const std::vector<std::string> accepted = {
      "market://details?id=org.dinogame.canyonracer",
      "https://example.org/games?id=7#top",
      "HTTPS://EXAMPLE.ORG/",
      "http://127.0.0.1:8765/feedback",
  };
  // CheckLink answers with the reason for refusing, so an empty string means the link is accepted.
  for (const std::string& url : accepted) EXPECT_EQ(CheckLink(url), "") << url;

  // Each link is paired with a fragment its reason must contain, so a refusal on the wrong grounds
  // fails too. "market:details" lacks the "//" and so names no scheme. The umlaut literal is split
  // in two because the hex escape would otherwise swallow the "c" that follows. The last link has
  // 20 + 3000 characters, above the limit of 2048.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"", "empty"},
      {"javascript:alert(1)", "scheme://"},
      {"file:///etc/passwd", "\"file\""},
      {"intent://scan/#Intent;scheme=zxing;end", "\"intent\""},
      {"ftp://example.org/", "\"ftp\""},
      {"market:details?id=x", "scheme://"},
      {"-https://example.org", "\"-https\""},
      {"https://", "nothing after"},
      {"https:///etc/passwd", "no host"},
      {"http://@example.org", "no host"},
      {"https://example.org/a b", "space"},
      {"https://example.org/\n--help", "control"},
      {"https://example.org/\x7f", "control"},
      {"https://b\xc3\xbc" "cher.example/", "non-ASCII"},
      {"https://example.org/" + std::string(3000, 'a'), "more than 2048"},
  };
  for (const auto& [url, reason] : refused) {
    const std::string why = CheckLink(url);
    EXPECT_NE(why.find(reason), std::string::npos) << "\"" << url.substr(0, 40) << "\": " << why;
  }

  // The policy's list replaces the default schemes instead of adding to them, so market links are
  // now refused.
  LinkPolicy webOnly;
  webOnly.schemes = {"https"};
  EXPECT_NE(CheckLink("market://details?id=x", webOnly), "");
  EXPECT_EQ(CheckLink("https://example.org/", webOnly), "");
}

TEST(PlatformServicesTest, HeadlessRunsRecordAcceptedLinksAndLogRefusedOnes) {
  auto engine = MakeHeadlessEngine();
  // Headless engines get the recording opener. The cast gives access to its list and fails the
  // test if another kind is installed.
  auto* recorder = dynamic_cast<RecordingLinkOpener*>(&engine->System<PlatformServices>().linkOpener());
  ASSERT_NE(recorder, nullptr);
  EXPECT_TRUE(Application::OpenURL("market://details?id=com.dino.talking"));
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  // The line break makes the link invalid, and the refusal is logged as well, so the link's text
  // must not reach the log with its break intact. The loop below looks through every entry for
  // one.
  EXPECT_FALSE(Application::OpenURL("https://example.org/\nforged log line"));
  EXPECT_EQ(recorder->opened, std::vector<std::string>{"market://details?id=com.dino.talking"});
  EXPECT_TRUE(engine->log().Contains("refusing to open link \"file:///etc/passwd\"", LogLevel::Warning));
  for (const LogEntry& entry : engine->log().Entries())
    EXPECT_EQ(entry.text.find('\n'), std::string::npos) << "a link cannot add lines to the log";
}

// A stand-in for the desktop backend: the services pick the real opener for it.
class WindowBackend final : public Backend {
 public:
  // This answer is what makes the services choose the desktop opener over the recording one.
  bool IsHeadless() const override { return false; }
  double BeginFrame(Engine&) override { return 1.0 / 60.0; }
};

TEST(PlatformServicesTest, ADesktopEngineOpensLinksWithTheDesktopOpenerAndNamesItsMachine) {
  {
    // SystemInfo is asked without naming an engine, so this one lives in its own block and is gone
    // before the headless one is made.
    Engine engine(std::make_unique<WindowBackend>());
    EXPECT_NE(dynamic_cast<DesktopLinkOpener*>(&engine.System<PlatformServices>().linkOpener()), nullptr);
    const std::string model = SystemInfo::deviceModel();
    EXPECT_FALSE(model.empty());
    EXPECT_LE(model.size(), 64u);
    // Whatever the machine reports, the name must come out as printable ASCII, at most 64
    // characters long.
    for (const char c : model) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << model;
  }
  auto headless = MakeHeadlessEngine();
  EXPECT_EQ(SystemInfo::deviceModel(), "Headless");
  // The model is a plain setting of the services, read again at each query, so a test can pose as
  // another device.
  headless->System<PlatformServices>().deviceModel = "Pixel 7";
  EXPECT_EQ(SystemInfo::deviceModel(), "Pixel 7");
}

// The "opener" is a script that writes down how many arguments it got and what they
// were, so the test sees exactly what reached the program.
class DesktopLinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = dir_.File("opener");
    // The script prints its argument count and then one argument per line. It writes to a
    // temporary name and renames it at the end, so a reader that waits for "args" never finds it
    // half written. The stream is a temporary that closes with this statement, so the script is
    // complete before it is run.
    std::ofstream(script_) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << dir_.File("args.tmp") << "\"\nmv \""
                           << dir_.File("args.tmp") << "\" \"" << dir_.File("args") << "\"\n";
    // A new file is not executable by default, and the opener has to start this one as a program.
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
  }

  // What the script received, once it has written it.
  std::string ReceivedArguments() {
    // The script runs in a process of its own, so its output has to be waited for. After ten
    // seconds the read yields an empty text, and the caller's comparison fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(dir_.File("args")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream file(dir_.File("args"));
    std::string text((std::istreambuf_iterator<char>(file)), {});
    // Removed so that the next call waits for the next run rather than reading this one's output
    // again.
    std::filesystem::remove(dir_.File("args"));
    return text;
  }

  TempDir dir_;
  std::string script_;
};

TEST_F(DesktopLinkOpenerTest, TheLinkArrivesAsOneUntouchedArgument) {
  // A file that would exist only if some part of the link had been executed.
  const std::string trap = dir_.File("pwned");
  // Everything a shell would act on, without a space so that CheckLink lets it through.
  const std::string url = "https://example.org/?q=$(touch${IFS}" + trap + ")&r=`touch${IFS}" + trap +
                          "`;touch${IFS}" + trap + "|'\"\\*";
  // Guards the test itself: a link refused here would never reach the program, and the checks
  // below would prove nothing.
  ASSERT_EQ(CheckLink(url), "");
  DesktopLinkOpener opener({script_, ""});
  ASSERT_TRUE(opener.Open(url));
  // The leading 1 is the argument count, so the link was neither split nor joined by anything
  // else.
  EXPECT_EQ(ReceivedArguments(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(trap)) << "nothing in the link was run";
}

TEST_F(DesktopLinkOpenerTest, StoreLinksBecomeTheStorePageWhenOneIsSet) {
  DesktopLinkOpener opener({script_, "https://store.example/apps/details"});
  // The scheme and the word "details" give way to the store page, while the query with the id is
  // kept. Links of other schemes pass through unchanged.
  EXPECT_EQ(opener.AddressFor("market://details?id=org.dinogame.skyhopper"),
            "https://store.example/apps/details?id=org.dinogame.skyhopper");
  EXPECT_EQ(opener.AddressFor("https://example.org/"), "https://example.org/");
  ASSERT_TRUE(opener.Open("market://details?id=org.dinogame.skyhopper"));
  EXPECT_EQ(ReceivedArguments(), "1\nhttps://store.example/apps/details?id=org.dinogame.skyhopper\n");

  // With an empty store page there is nothing to substitute, so the market link goes out as it is.
  DesktopLinkOpener plain({script_, ""});
  EXPECT_EQ(plain.AddressFor("market://details?id=x"), "market://details?id=x");
}

TEST_F(DesktopLinkOpenerTest, FinishedOpenersAreReapedAndAMissingProgramFails) {
  // Never handed to the openers, yet needed: the failure message at the end is looked up in this
  // engine's log.
  auto engine = MakeHeadlessEngine();
  DesktopLinkOpener opener({script_, ""});
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(opener.Open("https://example.org/" + std::to_string(i)));
    // Called for its waiting, not its text: each script must have delivered its output before the
    // next is started.
    ReceivedArguments();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The output file appears slightly before the script's process ends, so the count may still be
  // above zero here and is polled up to a deadline.
  while (opener.RunningCount() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(opener.RunningCount(), 0u) << "ended openers leave no zombies behind";

  DesktopLinkOpener missing({dir_.File("no-such-opener"), ""});
  // A program that cannot be started must be reported by the call itself, not only later through
  // the running count.
  EXPECT_FALSE(missing.Open("https://example.org/"));
  EXPECT_TRUE(engine->log().Contains("cannot start", LogLevel::Error));
}

TEST(PlatformServicesTest, SharesAreRecordedWithTheirPicture) {
  auto engine = MakeHeadlessEngine();
  ShareRequest request;
  request.subject = "Share to Friends";
  request.text = "a cool talking game";
  request.chooserTitle = "Share via...";
  // 4 x 2 pixels of four bytes make 32 bytes, the amount a valid image of that size holds.
  request.picture = PixelImage{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 9)};
  Application::Share(request);
  // The fields go in declaration order: subject, text, chooser title, and no picture.
  Application::Share({"Plain", "only text", "Share via...", std::nullopt});

  auto* recorder = dynamic_cast<RecordingShareSheet*>(&engine->System<PlatformServices>().shareSheet());
  ASSERT_NE(recorder, nullptr);
  ASSERT_EQ(recorder->shared.size(), 2u);
  EXPECT_EQ(recorder->shared[0].subject, "Share to Friends");
  EXPECT_EQ(recorder->shared[0].text, "a cool talking game");
  EXPECT_EQ(recorder->shared[0].chooserTitle, "Share via...");
  ASSERT_TRUE(recorder->shared[0].picture);
  EXPECT_EQ(recorder->shared[0].picture->width, 4);
  EXPECT_FALSE(recorder->shared[1].picture);
  EXPECT_TRUE(engine->log().Contains("share: \"Share to Friends\" with a picture"));
}

TEST(PlatformServicesTest, TheClipboardCanBeReplacedByTheBackendsOwn) {
  auto engine = MakeHeadlessEngine();
  EXPECT_EQ(Application::ClipboardText(), "");
  EXPECT_TRUE(Application::SetClipboardText("market://details?id=com.dino.talking"));
  EXPECT_EQ(Application::ClipboardText(), "market://details?id=com.dino.talking");

  // A clipboard that cannot be written, as when the desktop has none.
  struct Unavailable final : ClipboardBackend {
    // Reports failure instead of throwing, which is how the caller learns that the text was not
    // stored.
    bool SetText(const std::string&) override { return false; }
    std::string GetText() const override { return {}; }
  };
  // The services take ownership, and the text copied earlier goes away with the clipboard it was
  // in.
  engine->System<PlatformServices>().SetClipboard(std::make_unique<Unavailable>());
  EXPECT_FALSE(Application::SetClipboardText("lost"));
  EXPECT_EQ(Application::ClipboardText(), "");
  // Every engine starts with its own.
  auto next = MakeHeadlessEngine();
  // Both engines are alive here, and the static calls now reach the newer one, whose clipboard is
  // empty and writable.
  EXPECT_EQ(Application::ClipboardText(), "");
  EXPECT_TRUE(Application::SetClipboardText("x"));
}

}  // namespace
}  // namespace engine
