#pragma once
// Scripts reach interface objects by name: tap-ui NAME, expect-active NAME,
// expect-inactive NAME (a name or a path, as GameObject::Find takes it).
namespace engine {

class ScriptRegistry;

void RegisterUiScriptCommands(ScriptRegistry& registry);

}  // namespace engine
