#include "talking/AnkyAI.h"

const AnkyAI::Table& AnkyAI::Species() {
  static const Table table{
      "Anky",
      {
          {"Medstep", &AnkyAI::Medstep},
          {"Largestep", &AnkyAI::Largestep},
          {"Sniff1", &AnkyAI::Sniff1},
          {"Chew", &AnkyAI::Chew},
          {"Idleherb", &AnkyAI::Idleherb},
          {"Anky1", &AnkyAI::Anky1},
          {"Anky2", &AnkyAI::Anky2},
          {"Anky3", &AnkyAI::Anky3},
          {"Anky4", &AnkyAI::Anky4},
      },
      {
          {"Step", {"Medstep"}, 0.75f, 1.25f, 0.25f, 0.5f},
          {"Hit", {"Largestep"}, 1.0f, 1.25f, 1.0f, 1.0f},
          {"Sniff", {"Sniff1"}, 1.0f, 1.25f, 0.5f, 0.5f},
          {"Chew", {"Chew"}, 1.0f, 1.25f, 0.5f, 0.5f},
          {"Sleep", {"Idleherb"}, 1.0f, 1.25f, 0.25f, 0.25f},
          {"Growl", {"Anky1", "Anky2", "Anky3", "Anky4"}, 1.0f, 1.25f, 1.0f, 1.0f},
      },
      {
          {{"WalkGrowl"}, {}, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
          {{"Walk"}, {}, {{"Step", 6}, {"Step", 13}}},
          {{"Step1", "Step2", "ToIdle2C", "ToEatA"}, {"Step1", "Step2"}, {{"Step", 9}}},
          {{"ToEatC"}, {}, {{"Step", 9}}, 0.9f},
          // A run that goes on (or the run it blends into) steps quietly; a growling run growls.
          {{"Run", "Run_2"}, {"Run"}, {{"Step", 3}, {"Step", 9}}},
          {{"RunGrowl"}, {}, {{"Growl", 2}, {"Step", 3}, {"Step", 9}}},
          {{"EatA"}, {}, {{"Chew", 10}}},
          {{"EatC"}, {}, {{"Chew", 1}, {"Chew", 4}, {"Chew", 8}, {"Chew", 12}}},
          {{"Sleep"}, {}, {{"Sleep", 2}}},
          {{"SitGrowl"}, {}, {{"Growl", 2}, {"Step", 8}}},
          {{"AtkGrowl"}, {}, {{"Growl", 2}, {"Hit", 7}}},
          {{"Atk0"}, {}, {{"Growl", 2}, {"Sniff", 3}}},
          {{"Idle1B", "Idle1C", "Idle2B"}, {}, {{"Growl", 2}}},
          {{"Idle2C"}, {}, {{"Sniff", 1}}},
      },
  };
  return table;
}
