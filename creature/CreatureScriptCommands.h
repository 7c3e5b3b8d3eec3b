#pragma once
// Script commands of the creatures, for scripted sessions on the island:
//   expect-creature NAME FIELD OP VALUE   a creature's vital or state holds: FIELD is
//       health, food, water, fatigue (numbers; OP one of < <= > >= = !=), behavior,
//       specie, regime (text; = or !=), or ai, dead, player, onground, onwater,
//       inwater, visible (true/false; = or !=)
//   set-creature NAME FIELD VALUE         sets health, food, water, fatigue, ai or
//       behavior; "set-creature Raptor1 food 0" starves a dinosaur, "health 20" wounds
//       it, "fatigue 0" tires it
//   expect-creatures OP COUNT             how many living creatures the scene's
//       manager lists
//   soak-creatures SECONDS                lives the island that long, checking nobody
//       ends under the ground or stands awake in one place for three minutes and the
//       memory stays flat
// NAME is the creature's object name (or path), or "player" for the player's dinosaur.
namespace engine {
class ScriptRegistry;
}

void RegisterCreatureScriptCommands(engine::ScriptRegistry& registry);
