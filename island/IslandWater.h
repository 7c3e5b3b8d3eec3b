#pragma once
// The island's water as the creatures know it: every creature whose collider touches
// the volume's trigger learns the surface height (its record's `waterY`), and forgets
// it when it leaves. The record decides from that whether it floats or swims.
#include "engine/core/Behaviour.h"

namespace island {

class IslandWater : public engine::Behaviour {
 public:
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace island
