/*
 * Holds the small raptors' sounds as data: cues give clip fields with pitch and volume ranges, and
 * rules tie states to cues by name. Renaming a cue therefore means changing both lists.
 */
#include "talking/SmallRaptorSounds.h"

std::vector<SpeciesCue> SmallRaptorCues(const std::string& family) {
  // With "Rap", family + "5" names the field "Rap5". Each species using this needs all these
  // fields, or the SpeciesAI constructor throws. The numbers are lowest and highest pitch, then
  // volume: "Sleep" uses 3.0 to 3.5 at 0.01.
  return {
      {"Growl", {family + "5", family + "6"}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"Bite", {"Bite"}, 1.0f, 1.25f, 0.5f, 0.5f},
      {"Sleep", {"Idlecarn"}, 3.0f, 3.5f, 0.01f, 0.01f},
      {"Call", {family + "4"}, 0.9f, 1.1f, 1.0f, 1.0f},
      {"Die", {"Smallstep"}, 0.8f, 1.0f, 1.0f, 1.0f},
      {"Step", {"Smallstep"}, 0.75f, 1.25f, 0.25f, 0.5f},
      {"AtkA", {family + "2", family + "3"}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"AtkB", {family + "1", family + "6", family + "4"}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"Eat", {"Swallow"}, 3.0f, 3.5f, 0.025f, 0.025f},
  };
}

const std::vector<DinoAI::SoundRule>& SmallRaptorRules() {
  // Each pair is a cue and its frame, so "Walk" steps on frames 4 and 12. "ToSleep" has a row with
  // no cues.
  static const std::vector<DinoAI::SoundRule> rules = {
      {{"WalkGrowl", "WalkGrowl-"}, {}, {{"Growl", 1}, {"Step", 4}, {"Step", 12}}},
      {{"Walk", "Walk-", "Strafe+", "Strafe-"}, {}, {{"Step", 4}, {"Step", 12}}},
      {{"RunGrowl"}, {}, {{"Growl", 2}, {"Step", 4}, {"Step", 12}}},
      {{"Run"}, {"Run"}, {{"Step", 4}, {"Step", 12}}},
      {{"RunAtk1", "RunAtk2"}, {}, {{"AtkA", 2}, {"Step", 4}, {"Step", 12}}},
      {{"JumpAtk"}, {}, {{"AtkA", 1}}},
      {{"IdleAtk1", "IdleAtk2", "IdleAtk3"}, {}, {{"AtkB", 2}}},
      {{"GroundAtk"}, {}, {{"AtkB", 2}, {"Bite", 8}}},
      {{"ToSleep"}, {}, {}},
      {{"Sleep"}, {}, {{"Sleep", 1}}},
      {{"EatA", "EatC"}, {}, {{"Bite", 3}}},
      {{"EatB"}, {}, {{"Eat", 8}}},
      {{"Eat"}, {}, {{"Bite", 3}, {"Eat", 10}}},
      {{"Drink"}, {}, {{"Eat", 8}}},
      {{"IdleC"}, {}, {{"Call", 1}}},
      {{"IdleD"}, {}, {{"Growl", 2}}},
      {{"IdleE"}, {}, {{"Call", 1}, {"Call", 8}}},
      {{"AIAction1", "AIAction5"}, {}, {{"Growl", 2}}},
      {{"AIAction2", "AIAction6"}, {}, {{"Call", 2}}},
      {{"Die-"}, {}, {{"Die", 3}}},
  };
  return rules;
}
