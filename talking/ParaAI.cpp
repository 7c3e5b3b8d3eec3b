/*
 * Supplies the Para data that links animation states to named sounds and those to clip members.
 * State rows refer to sounds by name, sounds refer to clips by name, and the first list resolves
 * clip names to members, so the three lists must agree.
 */
#include "talking/ParaAI.h"

// Returns one shared table, built on the first call; it holds member pointers rather than clips,
// so it belongs to no single ParaAI object.
const ParaAI::Table& ParaAI::Species() {
  // One clip can serve several sounds: "Para3" and "Para4" are used by both "Call" and "Atk" with
  // different figures, and "Largestep" by "Die" and "Hit". Changing such a clip changes both.
  // Direction matters too: "ToRise1" uses "Step" at 9, while "ToRise1-" uses "Hit" at 9.
  static const Table table{
      "Para",
      {
          {"Chew", &ParaAI::Chew},
          {"Para1", &ParaAI::Para1},
          {"Para2", &ParaAI::Para2},
          {"Para3", &ParaAI::Para3},
          {"Para4", &ParaAI::Para4},
          {"Bite", &ParaAI::Bite},
          {"Idleherb", &ParaAI::Idleherb},
          {"Largestep", &ParaAI::Largestep},
          {"Medstep", &ParaAI::Medstep},
          {"Sniff2", &ParaAI::Sniff2},
      },
      {
          {"Chew", {"Chew"}, 1.0f, 1.25f, 0.5f, 0.5f},
          {"Growl", {"Para1", "Para2"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Bite", {"Bite"}, 0.5f, 0.75f, 2.0f, 2.0f},
          {"Sleep", {"Idleherb"}, 1.0f, 1.25f, 0.25f, 0.25f},
          {"Call", {"Para3", "Para4"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Die", {"Largestep"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Hit", {"Largestep"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Step", {"Medstep"}, 0.75f, 1.25f, 0.75f, 1.0f},
          {"Atk", {"Para3", "Para4"}, 0.75f, 1.75f, 0.5f, 0.5f},
          {"Sniff", {"Sniff2"}, 1.0f, 1.25f, 0.5f, 0.5f},
      },
      {
          {{"WalkGrowl"}, {}, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
          {{"Walk"}, {}, {{"Step", 6}, {"Step", 13}}},
          {{"Step1", "Step2", "Step1-", "Step2-", "Strafe1+", "Strafe1-", "Strafe2+", "Strafe2-"}, {}, {{"Step", 9}}},
          {{"RunGrowl"}, {}, {{"Growl", 2}, {"Step", 3}, {"Step", 9}}},
          {{"Run"}, {"Run"}, {{"Step", 3}, {"Step", 9}}},
          {{"WalkAtk1", "WalkAtk2", "StepAtk1", "StepAtk2"}, {}, {{"Atk", 2}, {"Step", 6}, {"Step", 13}}},
          {{"IdleAtk1", "IdleAtk2"}, {}, {{"Atk", 2}, {"Hit", 7}}},
          {{"Rise1Growl", "Rise2Growl"}, {}, {{"Call", 2}}},
          {{"ToRise1", "ToRise2"}, {}, {{"Step", 9}}},
          {{"ToRise1-", "ToRise2-"}, {}, {{"Hit", 9}}},
          {{"EatA", "EatC"}, {}, {{"Chew", 1}, {"Chew", 8}}},
          {{"EatB"}, {}, {{"Bite", 3}}},
          {{"Sleep"}, {}, {{"Sleep", 2}}},
          {{"SitGrowl"}, {}, {{"Growl", 2}}},
          {{"Idle1B", "Idle1C", "Idle2B"}, {}, {{"Growl", 2}}},
          {{"Idle1D", "Idle2C"}, {}, {{"Sniff", 1}}},
          {{"Die1-", "Die2-"}, {}, {{"Die", 3}}},
      },
  };
  return table;
}
