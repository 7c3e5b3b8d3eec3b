/*
 * Builds the table that ties clip names to this class's members, together with the cues and rules
 * shared by the small raptors; it is built on the first call and the same one is returned
 * afterwards.
 */
#include "talking/MicroAI.h"

#include "talking/SmallRaptorSounds.h"

const MicroAI::Table& MicroAI::Species() {
  static const Table table{
      "Micro",
      {
          {"Troo1", &MicroAI::Troo1},
          {"Troo2", &MicroAI::Troo2},
          {"Troo3", &MicroAI::Troo3},
          {"Troo4", &MicroAI::Troo4},
          {"Troo5", &MicroAI::Troo5},
          {"Troo6", &MicroAI::Troo6},
          {"Bite", &MicroAI::Bite},
          {"Idlecarn", &MicroAI::Idlecarn},
          {"Smallstep", &MicroAI::Smallstep},
          {"Swallow", &MicroAI::Swallow},
      },
      SmallRaptorCues("Troo"),
      SmallRaptorRules(),
  };
  return table;
}
