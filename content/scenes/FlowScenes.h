/*
 * Lets RegisterGameScenes add the flow scenes without seeing how they are built.
 */
#pragma once
namespace engine {
class Engine;
}
void RegisterFlowScenes(engine::Engine& engine);
