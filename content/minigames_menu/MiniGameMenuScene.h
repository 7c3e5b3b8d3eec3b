#pragma once
// The mini-game menu scene "SmallGames" and the scene names its game buttons open.
#include "engine/core/Engine.h"

namespace minigames {
inline constexpr const char* kMenuScene = "SmallGames";
inline constexpr const char* kFallingScene = "ZarozOrov";
inline constexpr const char* kBallScene = "VizezoRiruHome";
inline constexpr const char* kPaintScene = "PaintSelectAlbum";
}  // namespace minigames

void BuildMiniGameMenuScene();
// Registers the menu scene "SmallGames".
void RegisterMiniGameMenuScenes(engine::Engine& engine);
