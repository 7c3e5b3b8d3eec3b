#pragma once
// The falling-objects game scene "ZarozOrov".
#include "engine/core/Engine.h"

void BuildFallingGameScene();
void RegisterFallingGameScenes(engine::Engine& engine);
