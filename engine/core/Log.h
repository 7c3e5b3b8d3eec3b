#pragma once
// The engine log: info, warning and error levels. Every line is kept in memory (tests
// read it) and copied to the sinks (stderr, the game's log file).
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
  int frame = 0;
  bool fromScript = false;  // the script runner's echo of a line it ran, not the game's
};

class Logger {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  void Write(LogLevel level, std::string_view text);
  // The script runner's echo: kept and copied to the sinks like any line, but not the
  // game's, so the game-only queries leave it out.
  void WriteScriptEcho(std::string_view text);
  // Sinks are called on the writing thread; keep them cheap.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  void SetEchoToStderr(bool echo) { echo_ = echo; }
  void SetMinimumEchoLevel(LogLevel level) { echoLevel_ = level; }

  const std::deque<LogEntry>& Entries() const { return entries_; }
  // True when some kept line contains `text` (at `level`, when given).
  bool Contains(std::string_view text) const;
  bool Contains(std::string_view text, LogLevel level) const;
  int Count(std::string_view text) const;
  // As Contains, over the game's own lines only (no script echo).
  bool GameLogContains(std::string_view text) const;
  void Clear() { entries_.clear(); }
  void SetFrameSource(std::function<int()> frame) { frame_ = std::move(frame); }

 private:
  static constexpr size_t kMaxEntries = 200000;  // a long run must not grow without bound
  std::deque<LogEntry> entries_;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextSink_ = 1;
  bool echo_ = true;
  LogLevel echoLevel_ = LogLevel::Info;
  std::function<int()> frame_;
};

// Writes to the current engine's logger, or to stderr when no engine exists.
namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
}  // namespace Log

}  // namespace engine
