#include "tools/adserver/AdServerCli.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "tools/adserver/AdServer.h"
#include "tools/adserver/AdStore.h"
#include "tools/adserver/PlainText.h"

namespace adserver {

namespace {

constexpr int kDefaultPort = 8765;
constexpr int kSqliteThreads = 4;
// Matches the store's own limit for one picture, with room to tell the two apart.
constexpr std::streamsize kMaxPictureFileBytes = 4 * 1024 * 1024;

constexpr const char* kUsage =
    "usage: (DB is a SQLite file or a postgresql:// address)\n"
    "  dino-adserver --db DB [--port N] [--host ADDR] [--threads N]\n"
    "                [--click-limit N] [--feedback-limit N]\n"
    "  dino-adserver ads add --db DB --name NAME --url LINK [--type fullscreen|banner]\n"
    "                [--title TEXT] [--description TEXT] [--kids]\n"
    "                [--icon PNG] [--image PNG] [--image-half PNG]\n"
    "  dino-adserver ads list --db DB\n"
    "  dino-adserver ads remove ID --db DB\n"
    "  dino-adserver feedback list --db DB\n";

struct UsageError {
  std::string message;
};

// Options ("--name VALUE", or a bare flag) and the positional words around them.
struct CommandLine {
  std::vector<std::string> words;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;

  std::optional<std::string> Value(const std::string& name) const {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  std::string Required(const std::string& name) const {
    auto value = Value(name);
    if (!value || value->empty()) throw UsageError{"missing --" + name};
    return *value;
  }
};

CommandLine Parse(const std::vector<std::string>& args) {
  static const std::set<std::string> kValueOptions = {"db",         "port",    "host",        "name",          "url",
                                                      "type",       "title",   "description", "icon",          "image",
                                                      "image-half", "threads", "click-limit", "feedback-limit"};
  static const std::set<std::string> kFlagOptions = {"kids", "help"};
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      line.words.push_back(arg);
      continue;
    }
    const std::string name = arg.substr(2);
    if (kFlagOptions.contains(name)) {
      line.flags.insert(name);
    } else if (kValueOptions.contains(name)) {
      if (i + 1 >= args.size()) throw UsageError{"--" + name + " needs a value"};
      line.values[name] = args[++i];
    } else {
      throw UsageError{"unknown option " + arg};
    }
  }
  return line;
}

int ParseNumber(const std::string& text, const char* what, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    throw UsageError{std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\""};
  return value;
}

std::optional<std::string> ReadPicture(const CommandLine& line, const std::string& option) {
  const auto path = line.Value(option);
  if (!path) return std::nullopt;
  std::ifstream file(*path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read --" + option + " file " + *path);
  std::string bytes(static_cast<std::size_t>(kMaxPictureFileBytes) + 1, '\0');
  file.read(bytes.data(), kMaxPictureFileBytes + 1);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (static_cast<std::streamsize>(bytes.size()) > kMaxPictureFileBytes)
    throw std::runtime_error("--" + option + " file " + *path + " is too large");
  return bytes;
}

int Serve(const CommandLine& line, std::ostream& out, std::ostream& err, const AdServerCli::OnServing& onServing) {
  if (!line.words.empty()) throw UsageError{"unknown command " + line.words.front()};
  AdServerSettings settings;
  if (auto host = line.Value("host")) settings.host = *host;
  settings.port = line.Value("port") ? ParseNumber(*line.Value("port"), "--port", 0, 65535) : kDefaultPort;
  // One SQLite connection serves one request at a time: more threads only wait on it
  // (measured: 2,000 clients are served faster by 4 threads than by one per core).
  if (!AdStore::IsPostgres(line.Required("db"))) settings.threads = kSqliteThreads;
  if (auto threads = line.Value("threads")) settings.threads = ParseNumber(*threads, "--threads", 1, 256);
  if (auto limit = line.Value("click-limit"))
    settings.clicksPerMinute = ParseNumber(*limit, "--click-limit", 0, 1000000);
  if (auto limit = line.Value("feedback-limit"))
    settings.feedbackPerMinute = ParseNumber(*limit, "--feedback-limit", 0, 1000000);
  // Worker threads log at the same time, and only the standard streams may be written
  // from several threads at once; the lock keeps any other stream (a test's) whole.
  auto logLock = std::make_shared<std::mutex>();
  settings.log = [&err, logLock](const std::string& text) {
    std::lock_guard lock(*logLock);
    err.write((text + "\n").data(), static_cast<std::streamsize>(text.size() + 1));
    err.flush();
  };
  const auto store = AdStore::Open(line.Required("db"));
  AdServer server(*store, settings);
  const int port = server.Bind();
  if (port < 0) {
    err << "dino-adserver: cannot listen on " << settings.host << ":" << settings.port << "\n";
    return 1;
  }
  out << "listening on " << settings.host << ":" << port << std::endl;
  if (onServing) onServing(server);
  return server.Run() ? 0 : 1;
}

int Ads(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.words.size() < 2) throw UsageError{"ads needs add, list or remove"};
  const std::string& action = line.words[1];
  if (action == "add") {
    if (line.words.size() != 2) throw UsageError{"unexpected " + line.words[2]};
    AdRecord ad;
    ad.appName = line.Required("name");
    ad.linkUrl = line.Required("url");
    ad.adType = line.Value("type").value_or("fullscreen");
    ad.title = line.Value("title").value_or("");
    ad.description = line.Value("description").value_or("");
    ad.forKids = line.flags.contains("kids");
    AdPictures pictures;
    pictures.icon = ReadPicture(line, "icon");
    pictures.image = ReadPicture(line, "image");
    pictures.imageHalf = ReadPicture(line, "image-half");
    const auto store = AdStore::Open(line.Required("db"));
    try {
      out << "added ad " << store->AddAd(ad, pictures) << "\n";
    } catch (const std::invalid_argument& e) {
      err << "dino-adserver: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (action == "list") {
    if (line.words.size() != 2) throw UsageError{"unexpected " + line.words[2]};
    const auto store = AdStore::Open(line.Required("db"));
    out << "id\ttype\tkids\tclicks\tserved\tapp_name\tlink_url\ticon_url\timage_url\timage_half_url\n";
    for (const AdRecord& ad : store->ListAds()) {
      out << ad.id << '\t' << ad.adType << '\t' << (ad.forKids ? "yes" : "no") << '\t' << ad.clicks << '\t' << ad.served
          << '\t' << ad.appName << '\t' << ad.linkUrl << '\t' << ad.iconUrl << '\t' << ad.imageUrl << '\t'
          << ad.imageHalfUrl << '\n';
    }
    return 0;
  }
  if (action == "remove") {
    if (line.words.size() != 3) throw UsageError{"ads remove needs one ID"};
    const int id = ParseNumber(line.words[2], "ID", 1, 2147483647);
    const auto store = AdStore::Open(line.Required("db"));
    if (!store->RemoveAd(id)) {
      err << "dino-adserver: no ad with id " << id << "\n";
      return 1;
    }
    out << "removed ad " << id << "\n";
    return 0;
  }
  throw UsageError{"unknown ads command " + action};
}

int Feedback(const CommandLine& line, std::ostream& out) {
  if (line.words.size() != 2 || line.words[1] != "list") throw UsageError{"feedback needs list"};
  const auto store = AdStore::Open(line.Required("db"));
  out << "id\treceived_at\tapp_id\tuser_id\tcontent\n";
  // Players wrote these: escaped, so one record stays one row of five cells and no
  // escape code reaches the operator's terminal.
  for (const FeedbackRecord& record : store->ListFeedback())
    out << record.id << '\t' << EscapeForLine(record.receivedAt) << '\t' << EscapeForLine(record.appId) << '\t'
        << EscapeForLine(record.userId) << '\t' << EscapeForLine(record.content) << '\n';
  return 0;
}

}  // namespace

int AdServerCli::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const OnServing& onServing) {
  try {
    const CommandLine line = Parse(args);
    if (line.flags.contains("help")) {
      out << kUsage;
      return 0;
    }
    if (line.words.empty()) return Serve(line, out, err, onServing);
    if (line.words.front() == "ads") return Ads(line, out, err);
    if (line.words.front() == "feedback") return Feedback(line, out);
    throw UsageError{"unknown command " + line.words.front()};
  } catch (const UsageError& e) {
    err << "dino-adserver: " << e.message << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    err << "dino-adserver: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace adserver
