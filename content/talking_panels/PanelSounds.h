#pragma once
// The panels' own sounds, synthesised at start-up: a short click for buttons and a
// bright two-note coin chime for a purchase.
#include <memory>

namespace engine {
class AudioClip;
}

namespace panels {

std::shared_ptr<engine::AudioClip> MakeClickClip();
std::shared_ptr<engine::AudioClip> MakeBuyClip();

}  // namespace panels
