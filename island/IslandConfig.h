#pragma once
// The island's settings that a player or a run chooses: which dinosaur the player
// steers. `dino --island-species NAME` and the script's island-species set it before
// the island is entered; the walk scene builds the player from it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace island {

class IslandConfig final : public engine::EngineSystem {
 public:
  explicit IslandConfig(engine::Engine&) {}
  // The player's controller class ("rapMove").
  std::string playerClass = "rapMove";
};

struct PlayableSpecies {
  const char* className;  // "rapMove"
  const char* name;       // "raptor": what players type
};
// The nine species a player can steer, in the order of the species menu.
const std::vector<PlayableSpecies>& Playable();
// A species by its name, short name or class ("raptor", "rap", "rapMove"; any case);
// false when no playable species answers to it.
bool ParseIslandSpecies(std::string_view name, std::string& className);
// "raptor, ankylosaurus, ..." for messages.
std::string PlayableNames();

}  // namespace island
