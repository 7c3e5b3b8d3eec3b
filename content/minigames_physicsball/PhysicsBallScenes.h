#pragma once
// The drawing puzzle's scenes: "VizezoRiruHome" (title, mode choice, level selector) and
// "VizezoRiruLevel" (one level).
namespace engine {
class Engine;
}

void BuildPhysicsBallHome();
void BuildPhysicsBallLevel();
// Registers both scenes under their names.
void RegisterPhysicsBallScenes(engine::Engine& engine);
