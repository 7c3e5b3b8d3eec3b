// The dino-adserver command line: managing ads, listing feedback, serving on a port it
// picks, and the program itself started and stopped the way an operator does.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/PngCodec.h"
#include "tests/adserver/ServerFixture.h"
#include "tools/adserver/AdServerCli.h"
#include "tools/adserver/PostgresAdStore.h"
#include "tools/adserver/SqliteAdStore.h"
#include "tests/adserver/TestPostgres.h"

extern char** environ;

namespace {

using adserver::AdServerCli;
using adserver::SqliteAdStore;

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

CliResult RunCli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = AdServerCli::Run(args, out, err);
    return {code, out.str(), err.str()};
}

// Lines of `ads list` below its header, split at the tabs.
std::vector<std::vector<std::string>> ListedAds(const std::string& db) {
    const CliResult listed = RunCli({"ads", "list", "--db", db});
    EXPECT_EQ(listed.code, 0) << listed.err;
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with("id\ttype\tkids\tclicks")) << line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        std::string cell;
        while (std::getline(parts, cell, '\t')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

std::string PngFile(const TempDir& dir, const std::string& name, int width, int height) {
    engine::PixelImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0x7f);
    const std::string path = dir.File(name);
    EXPECT_TRUE(engine::PngCodec().EncodeFile(image, path));
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

// The ads commands on both stores: a SQLite file and a PostgreSQL database.
class AdServerCliStoreTest : public ::testing::TestWithParam<std::string> {
   protected:
    void SetUp() override {
        if (GetParam() == "postgres") {
            std::string problem;
            postgres_ = TestPostgres::ForTests(problem);
            if (postgres_ == nullptr) GTEST_SKIP() << problem;
            db_ = postgres_->NewDatabase();
            ASSERT_FALSE(db_.empty());
        } else {
            db_ = dir_.File("ads.db");
        }
    }

    TempDir dir_;
    std::string db_;
    TestPostgres* postgres_ = nullptr;
};

TEST_P(AdServerCliStoreTest, AdsAreAddedListedAndRemoved) {
    const std::string& db = db_;
    const auto seeded = ListedAds(db);
    ASSERT_EQ(seeded.size(), 5u) << "a new file starts with the house ads";

    const CliResult added = RunCli({"ads", "add", "--db", db, "--name", "Moon Miner", "--url",
                                    "market://details?id=org.dinogame.moonminer", "--type", "banner", "--kids",
                                    "--title", "Dig the moon"});
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out, "added ad 6\n");
    const auto rows = ListedAds(db);
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<std::string> expected = {"6",          "banner",
                                               "yes",        "0",
                                               "0",          "Moon Miner",
                                               "market://details?id=org.dinogame.moonminer",
                                               "/pictures/ad-6-icon.png"};
    ASSERT_GE(rows[5].size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(rows[5].begin(), rows[5].begin() + 8), expected);
    EXPECT_TRUE(adserver::AdStore::Open(db)->Picture("ad-6-icon.png")) << "a missing icon is drawn";

    const CliResult removed = RunCli({"ads", "remove", "6", "--db", db});
    EXPECT_EQ(removed.code, 0) << removed.err;
    EXPECT_EQ(removed.out, "removed ad 6\n");
    EXPECT_EQ(ListedAds(db).size(), 5u);
    EXPECT_FALSE(adserver::AdStore::Open(db)->Picture("ad-6-icon.png")) << "pictures go with their ad";
    const CliResult again = RunCli({"ads", "remove", "6", "--db", db});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("no ad with id 6"), std::string::npos) << again.err;

    // Ids are never handed out twice, so a click from a cached, removed ad counts for no other.
    const CliResult next = RunCli({"ads", "add", "--db", db, "--name", "Moon Miner 2", "--url", "https://example.org/"});
    EXPECT_EQ(next.out, "added ad 7\n") << next.err;
}

INSTANTIATE_TEST_SUITE_P(Stores, AdServerCliStoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// A password in a PostgreSQL address is never printed, whatever goes wrong.
TEST(AdServerCliTest, APasswordInAPostgresAddressIsNotShown) {
    std::string problem;
    TestPostgres* postgres = TestPostgres::ForTests(problem);
    if (postgres == nullptr) GTEST_SKIP() << problem;
    const std::string db = postgres->Address("postgres");
    const std::string folder = db.substr(db.find("host=") + 5, db.find('&') - db.find("host=") - 5);
    const std::vector<std::string> addresses = {
        "postgresql://dino:hunter2@/no_such_database?host=" + folder,
        "postgresql:///no_such_database?host=" + folder + "&user=dino&password=hunter2",
        "postgres://dino:hunter2@127.0.0.1:1/nowhere?connect_timeout=2",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(adserver::PostgresAdStore::Redacted(address));
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"ads", "list", "--db", address}, {"--port", "0", "--db", address}}) {
            const CliResult result = RunCli(args);
            EXPECT_EQ(result.code, 1);
            EXPECT_NE(result.err.find("cannot open ad store"), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find("hunter2"), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("***"), std::string::npos) << result.err;
        }
    }
}


TEST(AdServerCliTest, GivenPicturesAreStoredAsTheyAreAndBadOnesAreRefused) {
    TempDir dir;
    const std::string db = dir.File("ads.db");
    const std::string icon = PngFile(dir, "icon.png", 64, 64);
    const std::string half = PngFile(dir, "half.png", 480, 400);
    const CliResult added = RunCli({"ads", "add", "--db", db, "--name", "River Raft", "--url",
                                    "market://details?id=org.dinogame.riverraft", "--icon", icon, "--image-half",
                                    half});
    ASSERT_EQ(added.code, 0) << added.err;
    {
        SqliteAdStore store(db);
        const auto ad = store.FindAd(6);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->imageUrl, "") << "no full picture is drawn when a half one is given";
        EXPECT_EQ(ad->imageHalfUrl, "/pictures/ad-6-half.png");
        EXPECT_EQ(store.Picture("ad-6-icon.png"), ReadFile(icon));
        EXPECT_EQ(store.Picture("ad-6-half.png"), ReadFile(half));
    }

    std::ofstream(dir.File("fake.png")) << "\x89PNG\r\n\x1a\n but not really";
    const std::string cut = dir.File("cut.png");
    std::ofstream(cut, std::ios::binary) << ReadFile(icon).substr(0, 60);
    const std::string huge = PngFile(dir, "huge.png", 4097, 1);
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        std::string expectedText;
    };
    const std::vector<Case> cases = {
        {"not a PNG", {"--icon", dir.File("fake.png")}, "not a PNG"},
        {"cut off", {"--image", cut}, "not a PNG"},
        {"too wide", {"--image", huge}, "4096"},
        {"missing file", {"--icon", dir.File("nowhere.png")}, "cannot read"},
        {"unknown type", {"--type", "popup"}, "popup"},
        {"link the game would not open", {"--url", "javascript:alert(1)"}, "market://"},
        {"file link", {"--url", "file:///etc/passwd"}, "market://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"ads", "add", "--db", db, "--name", "Bad", "--url", "https://example.org/"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.err.find(c.expectedText), std::string::npos) << result.err;
    }
    EXPECT_EQ(ListedAds(db).size(), 6u) << "nothing refused was added";
}

TEST(AdServerCliTest, WrongCommandLinesAreExplained) {
    TempDir dir;
    const std::string db = dir.File("ads.db");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port", "8765"},
        {"--db", db, "--port", "70000"},
        {"--db", db, "--port", "80x"},
        {"--db", db, "--threads", "0"},
        {"--db", db, "--click-limit", "-1"},
        {"--db", db, "--feedback-limit", "lots"},
        {"--db", db, "--verbose"},
        {"--db"},
        {"serve", "--db", db},
        {"ads", "--db", db},
        {"ads", "add", "--db", db, "--url", "https://example.org/"},
        {"ads", "add", "--db", db, "--name", "No link"},
        {"ads", "remove", "--db", db},
        {"ads", "remove", "six", "--db", db},
        {"ads", "remove", "0", "--db", db},
        {"ads", "rename", "--db", db},
        {"feedback", "delete", "--db", db},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& arg : args) joined += arg + " ";
        SCOPED_TRACE(joined);
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.code, 2);
        EXPECT_NE(result.err.find("usage:"), std::string::npos) << result.err;
    }
    EXPECT_EQ(RunCli({"--help"}).code, 0);
}

TEST(AdServerCliTest, AFileThatIsNoDatabaseIsReportedAndLeftAlone) {
  TempDir dir;
  const std::string notes = dir.File("notes.txt");
  const std::string text(3000, 'n');
  std::ofstream(notes) << text;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"ads", "list", "--db", notes}, {"--port", "0", "--db", notes}}) {
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("not a database"), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadFile(notes), text);
}

TEST(AdServerCliTest, ServingOnPortZeroPrintsThePortItGot) {
    TempDir dir;
    const std::string db = dir.File("ads.db");
    std::ostringstream out;
    std::ostringstream err;
    std::atomic<adserver::AdServer*> serving = nullptr;
    int code = -1;
    std::thread thread([&] {
        code = AdServerCli::Run({"--port", "0", "--db", db}, out, err,
                                [&](adserver::AdServer& server) { serving = &server; });
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((!serving || !serving.load()->IsRunning()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(serving && serving.load()->IsRunning());
    const int port = serving.load()->Port();
    httplib::Client client("127.0.0.1", port);
    const auto res = client.Post("/feedback", R"({"app_id":"a","user_id":"b","content":"from the test"})",
                                 "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    serving.load()->Stop();
    thread.join();
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(out.str(), "listening on 127.0.0.1:" + std::to_string(port) + "\n");
    EXPECT_NE(err.str().find("POST /feedback 200"), std::string::npos) << "one log line per request";

    const CliResult feedback = RunCli({"feedback", "list", "--db", db});
    EXPECT_EQ(feedback.code, 0);
    EXPECT_NE(feedback.out.find("\ta\tb\tfrom the test\n"), std::string::npos) << feedback.out;
}

// Feedback is what players typed: listed, it stays one row of five cells, sends no
// escape code to the operator's terminal, and loses no byte (each is shown escaped).
TEST(AdServerCliTest, FeedbackListShowsPlayerTextEscaped) {
    TempDir dir;
    const std::string db = dir.File("ads.db");
    struct Case {
        std::string content;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"plain words, ünïcode and 🦕", "plain words, ünïcode and 🦕"},
        {"forged\tcells\tin a row", "forged\\tcells\\tin a row"},
        {"two\nlines\r\n99\t2024-01-01T00:00:00Z\ta\tb\tforged row", "two\\nlines\\r\\n99\\t2024-01-01T00:00:00Z\\ta\\tb\\tforged row"},
        {"\x1b[2J\x1b]0;owned\x07" "clear screen", "\\x1b[2J\\x1b]0;owned\\x07clear screen"},
        {"8-bit CSI \xc2\x9b" "31m red", "8-bit CSI \\u009b31m red"},
        {"a backslash \\n is not a line break", "a backslash \\\\n is not a line break"},
        {"not UTF-8: \xff\xfe", "not UTF-8: \\xff\\xfe"},
        {"bell \x01\x07 and del \x7f", "bell \\x01\\x07 and del \\x7f"},
    };
    {
        SqliteAdStore store(db);
        for (const Case& c : cases) store.AddFeedback({0, "org.dinogame\ttalkingdino", "Pixel\x1b[7", c.content, ""});
    }
    const CliResult listed = RunCli({"feedback", "list", "--db", db});
    ASSERT_EQ(listed.code, 0) << listed.err;
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "id\treceived_at\tapp_id\tuser_id\tcontent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_TRUE(std::getline(lines, line));
        std::vector<std::string> cells;
        std::istringstream parts(line);
        std::string cell;
        while (std::getline(parts, cell, '\t')) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 5u) << line;
        EXPECT_EQ(cells[2], "org.dinogame\\ttalkingdino");
        EXPECT_EQ(cells[3], "Pixel\\x1b[7");
        EXPECT_EQ(cells[4], c.shown);
    }
    EXPECT_FALSE(std::getline(lines, line)) << "one line per record: " << line;
    for (const char ch : listed.out) {
        const auto byte = static_cast<unsigned char>(ch);
        EXPECT_TRUE(byte >= 0x20 || ch == '\t' || ch == '\n') << "control byte " << int(byte) << " in the listing";
        EXPECT_NE(byte, 0x7f);
    }
}

// The real program: started with --port 0, it prints its port, serves, and ends cleanly
// on SIGTERM.
TEST(AdServerProgramTest, StartsOnAFreePortAndStopsOnSigterm) {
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
    const bool printed = std::regex_match(firstLine, match, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"));
    EXPECT_TRUE(printed) << firstLine;
    if (printed) {
        httplib::Client client("127.0.0.1", std::stoi(match[1]));
        client.set_connection_timeout(5);
        const auto res = client.Get("/api/ad/banner");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
