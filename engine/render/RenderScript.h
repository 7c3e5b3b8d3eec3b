#pragma once
// Pictures of the game from scripts and the command line.
#include <string>

namespace engine {

class Engine;
class ScriptRegistry;

// Draws one more frame and writes it as PNG; false with the reason when nothing can draw
// here or the file was not written.
bool WriteScreenshot(Engine& engine, const std::string& path, std::string* error);

// screenshot FILE.png
void RegisterRenderScriptCommands(ScriptRegistry& registry);

}  // namespace engine
