/*
 * Holds sound data rather than behaviour: clips are grouped into named cues, and the cues are tied
 * to frames of animation states. DinoAI's rule search and PlaySound work on rules and cues of this
 * form. What is heard, and when, is therefore changed by editing rows here.
 */
#include "talking/CarnAI.h"

// Built once and shared; it stores member pointers, so the clips stay with each dinosaur. A cue
// row gives lowest and highest pitch, then lowest and highest volume: Bite plays at pitch 0.5 to
// 0.75 and volume 2. Frames are fifteenths of the animation, so Step at 6 in Walk falls at about
// 0.4 of the cycle.
const CarnAI::Table& CarnAI::Species() {
  static const Table table{
      "Carn",
      {
          {"Carn1", &CarnAI::Carn1},
          {"Carn2", &CarnAI::Carn2},
          {"Carn3", &CarnAI::Carn3},
          {"Carn4", &CarnAI::Carn4},
          {"Bite", &CarnAI::Bite},
          {"Idlecarn", &CarnAI::Idlecarn},
          {"Bigstep", &CarnAI::Bigstep},
          {"Sniff1", &CarnAI::Sniff1},
          {"Swallow", &CarnAI::Swallow},
      },
      {
          {"Growl", {"Carn1", "Carn2"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Bite", {"Bite"}, 0.5f, 0.75f, 2.0f, 2.0f},
          {"Sleep", {"Idlecarn"}, 0.75f, 1.25f, 0.25f, 0.25f},
          {"Step", {"Bigstep"}, 0.75f, 1.25f, 0.25f, 0.5f},
          {"Atk", {"Carn3", "Carn4"}, 0.75f, 1.75f, 0.5f, 0.5f},
          {"Sniff", {"Sniff1"}, 1.0f, 1.25f, 0.5f, 0.5f},
          {"Eat", {"Swallow"}, 1.0f, 1.25f, 0.5f, 0.5f},
      },
      {
          {{"WalkGrowl"}, {}, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
          {{"Walk"}, {}, {{"Step", 6}, {"Step", 13}}},
          {{"Step1+", "Step2+", "Step1-", "Step2-", "Strafe1+", "Strafe1-", "Strafe2+", "Strafe2-"}, {}, {{"Step", 9}}},
          {{"RunGrowl"}, {}, {{"Growl", 2}, {"Step", 3}, {"Step", 9}}},
          {{"Run"}, {"Run"}, {{"Step", 3}, {"Step", 9}}},
          {{"WalkAtk1", "WalkAtk2", "StepAtk1", "StepAtk2"}, {}, {{"Atk", 2}, {"Step", 6}, {"Step", 13}}},
          {{"IdleAtk1", "IdleAtk2"}, {}, {{"Atk", 2}, {"Bite", 7}}},
          {{"ToEatA", "ToEatC"}, {}, {{"Sniff", 1}}},
          {{"EatA", "EatC"}, {}, {{"Bite", 3}}},
          {{"EatB"}, {}, {{"Eat", 8}}},
          {{"Eat"}, {}, {{"Bite", 3}, {"Eat", 10}}},
          {{"Drink"}, {}, {{"Eat", 8}}},
          {{"Sleep"}, {}, {{"Sleep", 2}}},
          {{"Idle1B", "Idle1C", "Idle2B", "Idle2D"}, {}, {{"Growl", 2}}},
          {{"Idle2C"}, {}, {{"Sniff", 1}}},
          {{"AIAction1", "AIAction5"}, {}, {{"Growl", 2}}},
          {{"AIAction2", "AIAction6"}, {}, {{"Sniff", 3}, {"Step", 9}}},
          {{"Die1-", "Die2-"}, {}, {{"Die", 3}}},
      },
  };
  return table;
}
