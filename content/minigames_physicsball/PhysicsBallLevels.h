#pragma once
// The puzzle's levels: read from JSON (levels/single.json, levels/multi.json, compiled
// in) and turned into level templates the level scene places.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace physicsball {

extern const char* const kSingleLevelsJson;
extern const char* const kMultiLevelsJson;

// One piece of a level. Boxes use w, h and angle (degrees, counter-clockwise); rotors
// also speed (degrees per second); balls use name ("Ball", "Ball2", "Ball3"). Blocks and
// targets with dx or dy travel to (x + dx, y + dy) and back once every `period` seconds.
struct LevelPiece {
  std::string name;
  float x = 0, y = 0, w = 1, h = 1, angle = 0, speed = 0;
  float dx = 0, dy = 0, period = 4;
  bool moves() const { return dx != 0 || dy != 0; }
};

// A stroke of a stored solution: world points in drawing order.
using Stroke = std::vector<engine::Vector2>;

struct LevelData {
  std::string idea;  // what the level teaches, shown to no one but level makers
  // Levers are planks held at their middle that tip freely.
  std::vector<LevelPiece> balls, blocks, rotors, levers, targets, stars, bombs, dieAreas;
  // Strokes that win the level when drawn in order (before play in single mode, at once
  // in multi mode); the tests replay them through the pointer.
  std::vector<Stroke> solution;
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
