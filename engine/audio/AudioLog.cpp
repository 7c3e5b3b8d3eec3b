#include "engine/audio/AudioLog.h"

#include "engine/core/Log.h"

namespace engine::audio_detail {

// Through the engine's log, so tests and the game's log file see device and file
// trouble; without an engine the log falls back to stderr by itself.
void LogInfo(const std::string& message) { Log::Info("Audio: " + message); }
void LogWarning(const std::string& message) { Log::Warning("Audio: " + message); }
void LogError(const std::string& message) { Log::Error("Audio: " + message); }

}  // namespace engine::audio_detail
