/*
 * Supplies the Proto data that leads from an animation state to a sound and from there to clip
 * members. The lists are joined only by their strings, so a name changed in one must be changed in
 * the others.
 */
#include "talking/ProtoAI.h"

// The table is created once, on the first call, and shared by every ProtoAI object.
const ProtoAI::Table& ProtoAI::Species() {
  // There is no separate attack sound here: "RunAtk1" and "IdleAtk" use "Growl", which names four
  // clips, and "IdleAtk" adds "Slip" at 8. "Step" and "Die" share "Smallstep" with different
  // figures.
  static const Table table{
      "Proto",
      {
          {"Chew", &ProtoAI::Chew},
          {"Proto1", &ProtoAI::Proto1},
          {"Proto2", &ProtoAI::Proto2},
          {"Proto3", &ProtoAI::Proto3},
          {"Proto4", &ProtoAI::Proto4},
          {"Idleherb", &ProtoAI::Idleherb},
          {"Smallstep", &ProtoAI::Smallstep},
          {"Sniff2", &ProtoAI::Sniff2},
          {"Slip", &ProtoAI::Slip},
      },
      {
          {"Chew", {"Chew"}, 2.0f, 2.25f, 0.5f, 0.5f},
          {"Growl", {"Proto1", "Proto2", "Proto3", "Proto4"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Sleep", {"Idleherb"}, 3.5f, 3.75f, 0.25f, 0.25f},
          {"Die", {"Smallstep"}, 1.0f, 1.25f, 0.5f, 0.75f},
          {"Step", {"Smallstep"}, 0.75f, 1.25f, 0.85f, 1.0f},
          {"Sniff", {"Sniff2"}, 2.0f, 2.5f, 0.25f, 0.25f},
          {"Slip", {"Slip"}, 2.0f, 2.25f, 0.5f, 0.5f},
      },
      {
          {{"WalkGrowl", "WalkGrowl-"}, {}, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
          {{"Walk", "Walk-", "Strafe+", "Strafe-"}, {}, {{"Step", 6}, {"Step", 13}}},
          {{"RunGrowl"}, {}, {{"Growl", 2}, {"Step", 3}, {"Step", 9}}},
          {{"Run"}, {"Run"}, {{"Step", 3}, {"Step", 9}}},
          {{"RunAtk1", "RunAtk2"}, {}, {{"Growl", 2}, {"Step", 3}, {"Step", 9}}},
          {{"IdleAtk"}, {}, {{"Growl", 2}, {"Slip", 8}}},
          {{"EatA", "EatC"}, {}, {{"Chew", 1}, {"Chew", 8}}},
          {{"EatB"}, {}, {{"Sniff", 2}}},
          {{"Sleep"}, {}, {{"Sleep", 2}}},
          {{"SitGrowl"}, {}, {{"Growl", 2}}},
          {{"IdleB", "IdleD"}, {}, {{"Growl", 2}}},
          {{"IdleC", "IdleE"}, {}, {{"Sniff", 1}}},
          {{"Die-"}, {}, {{"Die", 3}}},
      },
  };
  return table;
}
