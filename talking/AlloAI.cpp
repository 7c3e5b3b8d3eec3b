#include "talking/AlloAI.h"

AlloAI::AlloAI() { statePrefix_ = "Carn"; }

std::vector<DinoAI::Cue> AlloAI::SpeciesCues() const {
  return {
      {"Growl", {Carn1, Carn2}, 1.0f, 1.25f, 1.0f, 1.0f},
      {"Bite", {Bite}, 0.5f, 0.75f, 2.0f, 2.0f},
      {"Sleep", {Idlecarn}, 0.75f, 1.25f, 0.25f, 0.25f},
      {"Step", {Bigstep}, 0.75f, 1.25f, 0.25f, 0.5f},
      {"Atk", {Carn3, Carn4}, 0.75f, 1.75f, 0.5f, 0.5f},
      {"Sniff", {Sniff1}, 1.0f, 1.25f, 0.5f, 0.5f},
      {"Eat", {Swallow}, 1.0f, 1.25f, 0.5f, 0.5f},
      {"Die", {Largestep}, 1.0f, 1.25f, 1.0f, 1.0f},
  };
}

