/*
 * Supplies the Pachy data that ties animation states to sounds, and sounds to clip members. The
 * table is linked by strings: a state row names a sound, the sound names its clips, and the first
 * list binds each clip name to a member.
 */
#include "talking/PachyAI.h"

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const PachyAI::Table& PachyAI::Species() {
  // For example, "Walk" lists "Step" at 6 and 13, "Step" names "Medstep", and that leads to the
  // member Medstep. A misspelt name still compiles, so rename in every list together.
  static const Table table{
      "Pachy",
      {
          {"Chew", &PachyAI::Chew},
          {"Pachy1", &PachyAI::Pachy1},
          {"Pachy2", &PachyAI::Pachy2},
          {"Pachy3", &PachyAI::Pachy3},
          {"Pachy4", &PachyAI::Pachy4},
          {"Idleherb", &PachyAI::Idleherb},
          {"Medstep", &PachyAI::Medstep},
          {"Sniff2", &PachyAI::Sniff2},
      },
      {
          {"Chew", {"Chew"}, 1.0f, 1.25f, 0.5f, 0.5f},
          {"Growl", {"Pachy1", "Pachy3"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Sleep", {"Idleherb"}, 1.0f, 1.25f, 0.25f, 0.25f},
          {"Die", {"Medstep"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Step", {"Medstep"}, 0.75f, 1.25f, 0.25f, 0.5f},
          {"Atk", {"Pachy2", "Pachy4"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Sniff", {"Sniff2"}, 1.25f, 1.5f, 0.5f, 0.5f},
      },
      {
          {{"WalkGrowl", "WalkGrowl-"}, {}, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
          {{"Walk", "Walk-", "Strafe+", "Strafe-"}, {}, {{"Step", 6}, {"Step", 13}}},
          {{"RunGrowl"}, {}, {{"Growl", 2}, {"Step", 3}, {"Step", 9}}},
          {{"Run"}, {"Run"}, {{"Step", 3}, {"Step", 9}}},
          {{"RunAtk"}, {}, {{"Atk", 2}, {"Step", 3}, {"Step", 9}}},
          {{"IdleAtk"}, {}, {{"Atk", 2}}},
          {{"EatA", "EatC"}, {}, {{"Chew", 1}, {"Chew", 8}}},
          {{"EatB"}, {}, {{"Sniff", 2}}},
          {{"Sleep"}, {}, {{"Sleep", 2}}},
          {{"IdleB", "IdleD"}, {}, {{"Growl", 2}}},
          {{"IdleC"}, {}, {{"Sniff", 1}}},
          {{"Die-"}, {}, {{"Die", 3}}},
      },
  };
  return table;
}
