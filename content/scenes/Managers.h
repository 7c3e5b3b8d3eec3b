#pragma once
// The cross-scene managers (analytics, ad networks, house ads). Every scene builder
// calls EnsureManagers, so a run that starts in any scene has them; copies made by
// later scenes destroy themselves, as the managers' own rule says.
#include "content/scenes/GameScenes.h"
#include "engine/core/Engine.h"

// The start-up settings the scenes read, kept per engine.
class GameConfig final : public engine::EngineSystem {
 public:
  explicit GameConfig(engine::Engine&) {}
  GameSetup setup;
};

void EnsureManagers();
