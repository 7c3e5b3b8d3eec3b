#include "engine/audio/AudioLog.h"

#include <cstdio>

namespace engine::audio_detail {

void LogInfo(const std::string& message) { std::fprintf(stderr, "[audio] %s\n", message.c_str()); }
void LogWarning(const std::string& message) { std::fprintf(stderr, "[audio] warning: %s\n", message.c_str()); }
void LogError(const std::string& message) { std::fprintf(stderr, "[audio] error: %s\n", message.c_str()); }

}  // namespace engine::audio_detail
