#include "talking/AnkyAI.h"

AnkyAI::AnkyAI() { statePrefix_ = "Anky"; }

void AnkyAI::Update() { SpeciesUpdate(); }

std::vector<DinoAI::Cue> AnkyAI::SpeciesCues() const {
  return {
      {"Step", {Medstep}, 0.75f, 1.25f, 0.25f, 0.5f},
      {"Hit", {Largestep}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"Sniff", {Sniff1}, 1.0f, 1.25f, 0.5f, 0.5f},
      {"Chew", {Chew}, 1.0f, 1.25f, 0.5f, 0.5f},
      {"Sleep", {Idleherb}, 1.0f, 1.25f, 0.25f, 0.25f},
      {"Growl", {Anky1, Anky2, Anky3, Anky4}, 1.0f, 1.25f, 1.0f, 1.0f},
  };
}

void AnkyAI::SpeciesSounds() {
  if (IsState("Walk") || IsState("WalkGrowl") || IsState("Step1") || IsState("Step2") || IsState("ToIdle2C") ||
      IsState("ToEatA") || (IsState("ToEatC") && CurrentNormalizedTime() < 0.9f) || IsState("Step1", true) ||
      IsState("Step2", true)) {
    if (IsState("WalkGrowl")) {
      PlaySound("Growl", 1);
      PlaySound("Step", 6);
      PlaySound("Step", 13);
    } else if (IsState("Walk")) {
      PlaySound("Step", 6);
      PlaySound("Step", 13);
    } else {
      PlaySound("Step", 9);
    }
  } else if (IsState("Run") || IsState("Run_2") || IsState("RunGrowl") || IsState("Run", true)) {
    if (!(IsState("Run") || IsState("Run_2") || IsState("Run", true))) PlaySound("Growl", 2);
    PlaySound("Step", 3);
    PlaySound("Step", 9);
  } else {
    static const std::vector<SoundRule> rules = {
        {{"EatA"}, {}, {{"Chew", 10}}},
        {{"EatC"}, {}, {{"Chew", 1}, {"Chew", 4}, {"Chew", 8}, {"Chew", 12}}},
        {{"Sleep"}, {}, {{"Sleep", 2}}},
        {{"SitGrowl"}, {}, {{"Growl", 2}, {"Step", 8}}},
        {{"AtkGrowl"}, {}, {{"Growl", 2}, {"Hit", 7}}},
        {{"Atk0"}, {}, {{"Growl", 2}, {"Sniff", 3}}},
        {{"Idle1B", "Idle1C", "Idle2B"}, {}, {{"Growl", 2}}},
        {{"Idle2C"}, {}, {{"Sniff", 1}}},
    };
    PlayFirstRule(rules);
  }
}
