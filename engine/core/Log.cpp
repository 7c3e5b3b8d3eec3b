#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Engine.h"

namespace engine {

void Logger::Write(LogLevel level, std::string_view text) {
  LogEntry e{level, std::string(text), frame_ ? frame_() : 0};
  if (echo_ && level >= echoLevel_) {
    static const char* const kNames[] = {"info", "warning", "error"};
    std::fprintf(stderr, "[%s] %s\n", kNames[static_cast<int>(level)], e.text.c_str());
  }
  for (auto& [id, sink] : sinks_) sink(e);
  entries_.push_back(std::move(e));
  if (entries_.size() > kMaxEntries) entries_.pop_front();
}

int Logger::AddSink(Sink sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

void Logger::RemoveSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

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
