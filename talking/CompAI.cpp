/*
 * Ties this dinosaur's clips to named cues and the cues to animation frames, as plain data for the
 * rule search in DinoAI.
 */
#include "talking/CompAI.h"

// Rule order matters because the first match ends the search: the empty ToSleep row keeps that
// state silent even while it blends into Run or Walk, whose rows also match as next states.
const CompAI::Table& CompAI::Species() {
  static const Table table{
      "Comp",
      {
          {"Smallstep", &CompAI::Smallstep},
          {"Bite", &CompAI::Bite},
          {"Comp1", &CompAI::Comp1},
          {"Comp2", &CompAI::Comp2},
          {"Comp3", &CompAI::Comp3},
          {"Comp4", &CompAI::Comp4},
          {"Comp5", &CompAI::Comp5},
      },
      {
          {"Step", {"Smallstep"}, 0.75f, 1.25f, 0.25f, 0.5f},
          {"Bite", {"Bite"}, 1.0f, 1.25f, 0.5f, 0.5f},
          {"Call", {"Comp4"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Growl", {"Comp1", "Comp2", "Comp3", "Comp4", "Comp5"}, 1.0f, 1.75f, 1.0f, 1.0f},
      },
      {
          {{"ToSleep"}, {}, {}},
          {{"Sleep"}, {}, {{"Sleep", 1}}},
          {{"EatA", "EatB", "EatC"}, {}, {{"Bite", 3}}},
          {{"IdleC2"}, {}, {{"Step", 2}}},
          {{"IdleD2"}, {}, {{"Growl", 1}}},
          {{"IdleE2"}, {}, {{"Call", 1}, {"Call", 4}, {"Call", 8}}},
          {{"Run"}, {"Run"}, {{"Step", 4}, {"Step", 12}}},
          {{"Walk"}, {"Walk"}, {{"Step", 8}, {"Step", 9}}},
      },
  };
  return table;
}
