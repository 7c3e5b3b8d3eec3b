#pragma once
// The talking dinosaur's own sounds, synthesised at scene start: the six touch reactions
// and the entry roar (in the controller's order), the delay of each reaction's sound,
// and the sounds of the five big actions. Smaller species sound higher.
#include <memory>
#include <vector>

#include "content/rigs/DinoRig.h"

namespace engine {
class AudioClip;
}

namespace outdoor {

struct TalkingSounds {
  // Head, belly, left foot, right foot, turn left, turn right, then the entry sound.
  std::vector<std::shared_ptr<engine::AudioClip>> touch;
  // Seconds from the start of a reaction to its sound, per touch type.
  std::vector<float> touchDelay;
  // Roar, stomp, sleep, charge, eat (the raptor hunts instead of eating).
  std::vector<std::shared_ptr<engine::AudioClip>> bigActions;
};

TalkingSounds MakeTalkingSounds(content::DinoSpecies species);

}  // namespace outdoor
