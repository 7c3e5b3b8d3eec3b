#pragma once
// Private to engine/audio: one place where the audio code reports runtime trouble
// (bad files, missing devices), so the sink can follow the engine's log.
#include <string>

namespace engine::audio_detail {

void LogInfo(const std::string& message);
void LogWarning(const std::string& message);
void LogError(const std::string& message);

}  // namespace engine::audio_detail
