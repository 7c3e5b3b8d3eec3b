#pragma once
// Scripts check the design events the analytics stand-in received:
// expect-event NAME, expect-no-event NAME.
namespace engine {

class ScriptRegistry;

void RegisterAnalyticsScriptCommands(ScriptRegistry& registry);

}  // namespace engine
