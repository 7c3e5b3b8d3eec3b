/*
 * Supplies the per-species data that SpeciesAI runs on: clip names paired with member pointers, so
 * that FillClips and the cue lookup reach this class's fields by name.
 */
#include "talking/RapAI.h"

#include "talking/SmallRaptorSounds.h"

const RapAI::Table& RapAI::Species() {
  static const Table table{
      "Rap",
      {
          {"Rap1", &RapAI::Rap1},
          {"Rap2", &RapAI::Rap2},
          {"Rap3", &RapAI::Rap3},
          {"Rap4", &RapAI::Rap4},
          {"Rap5", &RapAI::Rap5},
          {"Rap6", &RapAI::Rap6},
          {"Bite", &RapAI::Bite},
          {"Idlecarn", &RapAI::Idlecarn},
          {"Smallstep", &RapAI::Smallstep},
          {"Swallow", &RapAI::Swallow},
      },
      SmallRaptorCues("Rap"),
      SmallRaptorRules(),
  };
  return table;
}
