/*
 * Gives the engine's preference script commands PlayerPrefsKey::DefaultValue as their source of
 * defaults.
 */
#include "app/AppScriptCommands.h"

#include "app/PlayerPrefsKey.h"
#include "engine/platform/PrefsScript.h"

void RegisterAppScriptCommands(engine::ScriptRegistry& registry) {
  engine::RegisterPrefScriptCommands(registry, &PlayerPrefsKey::DefaultValue);
}
