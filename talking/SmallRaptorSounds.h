#pragma once
// The Microraptor and the Raptor share one voice: the same cues over the same states,
// each from its own clip family ("Troo1".."Troo6" or "Rap1".."Rap6", with the shared
// "Bite", "Idlecarn", "Smallstep" and "Swallow").
#include <string>
#include <vector>

#include "talking/SpeciesAI.h"

std::vector<SpeciesCue> SmallRaptorCues(const std::string& family);
const std::vector<DinoAI::SoundRule>& SmallRaptorRules();
