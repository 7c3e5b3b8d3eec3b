#pragma once
// The island dinosaurs' sounds, synthesised once per engine and shared by every
// creature: steps and splashes by size, bites, chews, sniffs, sleepy breathing, and each
// species' voice clips ("Rap1" ... "Rap6"), lower for the big ones.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace engine {
class AudioClip;
}

namespace walkscene {

class IslandSounds final : public engine::EngineSystem {
 public:
  explicit IslandSounds(engine::Engine&) {}
  // The clip for a controller's clip field ("Waterflush", "Medstep", "Carn3" ...); null
  // (logged once) for a name no sound is made for.
  std::shared_ptr<engine::AudioClip> Clip(const std::string& field);

 private:
  std::shared_ptr<engine::AudioClip> Make(const std::string& field);
  std::map<std::string, std::shared_ptr<engine::AudioClip>> clips_;
};

}  // namespace walkscene
