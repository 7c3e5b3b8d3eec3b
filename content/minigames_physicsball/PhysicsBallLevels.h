#pragma once
// The puzzle's levels: read from JSON (levels/single.json, levels/multi.json, compiled
// in) and turned into level templates the level scene places.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace physicsball {

extern const char* const kSingleLevelsJson;
extern const char* const kMultiLevelsJson;

// One piece of a level. Boxes use w, h and angle (degrees, counter-clockwise); rotors
// also speed (degrees per second); balls use name ("Ball", "Ball2", "Ball3").
struct LevelPiece {
  std::string name;
  float x = 0, y = 0, w = 1, h = 1, angle = 0, speed = 0;
};

struct LevelData {
  std::vector<LevelPiece> balls, blocks, rotors, targets, stars, bombs, dieAreas;
};

// The levels of a JSON text. Malformed text or a level without balls or targets is
// logged with `source` and left out, so one bad entry does not take the mode down.
std::vector<LevelData> ParseLevels(std::string_view json, const std::string& source);
// The compiled-in levels of a mode (0 single, 1 multi).
std::vector<LevelData> ModeLevels(int mode);

inline constexpr float kBallRadius = 0.35f;
// The template of one level: every piece under one root named "Level" + number.
engine::Prefab MakeLevelPrefab(const LevelData& level, int number);

}  // namespace physicsball
