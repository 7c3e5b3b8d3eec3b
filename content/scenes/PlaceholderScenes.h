#pragma once
namespace engine {
class Engine;
}
// Registers a plain stage for every scene of the graph that has no builder yet.
void RegisterPlaceholderScenes(engine::Engine& engine);
