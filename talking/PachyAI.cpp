#include "talking/PachyAI.h"

PachyAI::PachyAI() { statePrefix_ = "Pachy"; }

void PachyAI::Update() { SpeciesUpdate(); }

std::vector<DinoAI::Cue> PachyAI::SpeciesCues() const {
  return {
      {"Chew", {Chew}, 1.0f, 1.25f, 0.5f, 0.5f},
      {"Growl", {Pachy1, Pachy3}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"Sleep", {Idleherb}, 1.0f, 1.25f, 0.25f, 0.25f},
      {"Die", {Medstep}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"Step", {Medstep}, 0.75f, 1.25f, 0.25f, 0.5f},
      {"Atk", {Pachy2, Pachy4}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"Sniff", {Sniff2}, 1.25f, 1.5f, 0.5f, 0.5f},
  };
}

void PachyAI::SpeciesSounds() {
  static const std::vector<SoundRule> rules = {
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
  };
  PlayFirstRule(rules);
}
