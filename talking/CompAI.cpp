#include "talking/CompAI.h"

CompAI::CompAI() { statePrefix_ = "Comp"; }

void CompAI::Update() { SpeciesUpdate(); }

std::vector<DinoAI::Cue> CompAI::SpeciesCues() const {
  return {
      {"Step", {Smallstep}, 0.75f, 1.25f, 0.25f, 0.5f},
      {"Bite", {Bite}, 1.0f, 1.25f, 0.5f, 0.5f},
      {"Call", {Comp4}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"Growl", {Comp1, Comp2, Comp3, Comp4, Comp5}, 1.0f, 1.75f, 1.0f, 1.0f},
  };
}

void CompAI::SpeciesSounds() {
  static const std::vector<SoundRule> rules = {
      {{"ToSleep"}, {}, {}},
      {{"Sleep"}, {}, {{"Sleep", 1}}},
      {{"EatA", "EatB", "EatC"}, {}, {{"Bite", 3}}},
      {{"IdleC2"}, {}, {{"Step", 2}}},
      {{"IdleD2"}, {}, {{"Growl", 1}}},
      {{"IdleE2"}, {}, {{"Call", 1}, {"Call", 4}, {"Call", 8}}},
      {{"Run"}, {"Run"}, {{"Step", 4}, {"Step", 12}}},
      {{"Walk"}, {"Walk"}, {{"Step", 8}, {"Step", 9}}},
  };
  PlayFirstRule(rules);
}
