/*
 * Turns text into single-line log entries, hands them to the sinks and keeps the latest ones for
 * searching. The Log functions go through the current engine's logger, whose Write escapes the
 * text, stamps the frame, echoes to stderr if the level allows, calls the sinks and then stores
 * the entry. Script echoes take the same path without the stderr step and carry a flag that
 * GameLogContains filters on.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Log lines carry outside text (server answers, file names, player input). A line
// break or escape code in it would forge log lines or reach the reader's terminal, so
// control characters are written as escapes and one entry stays one line.
std::string OneLine(std::string_view text) {
  // The limit counts escaped output, not input: 10000 plain characters become 8192 followed by
  // "... (1808 more bytes)".
  static constexpr std::size_t kMaxBytes = 8192;
  std::string out;
  out.reserve(std::min(text.size(), kMaxBytes) + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= kMaxBytes) {
      out += "... (" + std::to_string(text.size() - i) + " more bytes)";
      break;
    }
    // Unsigned, so bytes from 0x80 up, as in UTF-8 text, pass through; as negative chars they
    // would fail the range test and be escaped.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      // Two hex digits, high half first: the escape byte 27 is written as \x1b.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
}  // namespace

void Logger::WriteScriptEcho(std::string_view text) {
  LogEntry e{LogLevel::Info, OneLine(text), frame_ ? frame_() : 0, true};
  for (auto& [id, sink] : sinks_) sink(e);
  entries_.push_back(std::move(e));
  if (entries_.size() > kMaxEntries) entries_.pop_front();
}

bool Logger::GameLogContains(std::string_view text) const {
  for (auto& e : entries_)
    if (!e.fromScript && e.text.find(text) != std::string::npos) return true;
  return false;
}

// The echo level limits stderr output alone; sinks and the kept list get entries of any level.
// Sinks run inside the loop over sinks_, so a sink must not add or remove sinks.
void Logger::Write(LogLevel level, std::string_view text) {
  LogEntry e{level, OneLine(text), frame_ ? frame_() : 0};
  if (echo_ && level >= echoLevel_) {
    static const char* const kNames[] = {"info", "warning", "error"};
    std::fprintf(stderr, "[%s] %s\n", kNames[static_cast<int>(level)], e.text.c_str());
  }
  for (auto& [id, sink] : sinks_) sink(e);
  entries_.push_back(std::move(e));
  // Drops the oldest entry once the cap is passed, so searches cover recent lines, not the whole
  // run.
  if (entries_.size() > kMaxEntries) entries_.pop_front();
}

// Ids count up from 1 and are not reused, so a stale id cannot remove a later sink.
int Logger::AddSink(Sink sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

void Logger::RemoveSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

// Searches the escaped text: a real line break in the search text finds nothing, while a backslash
// followed by n does. An empty search text matches any kept entry.
bool Logger::Contains(std::string_view text) const {
  for (auto& e : entries_)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

bool Logger::Contains(std::string_view text, LogLevel level) const {
  for (auto& e : entries_)
    if (e.level == level && e.text.find(text) != std::string::npos) return true;
  return false;
}

int Logger::Count(std::string_view text) const {
  int n = 0;
  for (auto& e : entries_)
    if (e.text.find(text) != std::string::npos) ++n;
  return n;
}

namespace {
void WriteCurrent(LogLevel level, std::string_view text) {
  if (Engine* e = Engine::Current()) {
    e->log().Write(level, text);
  } else {
    // The length is passed explicitly because a string_view need not end in a zero byte.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
}
}  // namespace

namespace Log {
void Info(std::string_view text) { WriteCurrent(LogLevel::Info, text); }
void Warning(std::string_view text) { WriteCurrent(LogLevel::Warning, text); }
void Error(std::string_view text) { WriteCurrent(LogLevel::Error, text); }
}  // namespace Log

}  // namespace engine
