/*
 * Draws ranged numbers from a seeded generator; the free functions forward to the current engine's
 * one.
 */
#include "engine/core/Random.h"

#include "engine/core/Engine.h"

namespace engine {

int RandomGenerator::Range(int a, int b) {
  if (b <= a) return a;
  // The distribution includes both ends, hence b - 1: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(gen_);
}

float RandomGenerator::Range(float a, float b) {
  if (b < a) std::swap(a, b);
  if (a == b) return a;
  // Closed range: draw on [0, 2^24] so both ends can come up.
  constexpr uint32_t kSteps = 1u << 24;
  std::uniform_int_distribution<uint32_t> d(0, kSteps);
  // Floats hold integers up to 2^24 exactly; in Range(2, 6) a draw of 2^23 returns 4.
  float t = static_cast<float>(d(gen_)) / static_cast<float>(kSteps);
  return a + (b - a) * t;
}

namespace Random {
int Range(int a, int b) { return Engine::Get().random().Range(a, b); }
float Range(float a, float b) { return Engine::Get().random().Range(a, b); }
float value() { return Engine::Get().random().Value(); }
void InitState(uint32_t seed) { Engine::Get().random().Seed(seed); }
}  // namespace Random

}  // namespace engine
