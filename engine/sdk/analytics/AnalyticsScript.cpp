/*
 * Adds two script checks on design events, one the negation of the other. Both use a single lookup
 * by exact name in the analytics service's in-memory records, so they judge what was accepted up
 * to the moment the command runs.
 */
#include "engine/sdk/analytics/AnalyticsScript.h"

#include "engine/core/Engine.h"
#include "engine/script/ScriptRegistry.h"
#include "engine/sdk/analytics/AnalyticsService.h"

namespace engine {

namespace {

// With no analytics service present nothing counts as sent, so expect-event fails and
// expect-no-event passes.
bool Sent(Engine& engine, const std::string& name) {
  auto* service = engine.FindSystem<AnalyticsService>();
  return service && service->HasDesignEvent(name);
}

}  // namespace

void RegisterAnalyticsScriptCommands(ScriptRegistry& registry) {
  registry.Add({"expect-event", "\"NAME\"", "a design event of that name was sent (analytics.jsonl)",
                ScriptArgs::Exactly(1), [](Engine& engine, const ScriptWords& args) {
                  return ScriptResult::Check(Sent(engine, args[0]), "no such design event was sent");
                }});
  registry.Add({"expect-no-event", "\"NAME\"", "no design event of that name was sent", ScriptArgs::Exactly(1),
                [](Engine& engine, const ScriptWords& args) {
                  return ScriptResult::Check(!Sent(engine, args[0]), "the design event was sent");
                }});
}

}  // namespace engine
