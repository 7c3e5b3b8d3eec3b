#pragma once
// Where a gait puts its first foot down. The creature code plays a step sound on given
// frames of a walk or run (0-15 over a cycle); a scene that knows those frames says so
// here before its clips are made, and each looping gait is shifted so that a foot lands
// on the first of them (the other foot half a cycle later).
#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace content {

class FootfallFrames final : public engine::EngineSystem {
 public:
  explicit FootfallFrames(engine::Engine&) {}
  // The frame of the first step of a full state name ("Rap|Walk"), or -1 to leave the
  // gait as it is made.
  std::function<int(const std::string& fullStateName)> firstStepFrame;
};

}  // namespace content
