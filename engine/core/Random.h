#pragma once
// The engine-wide random generator. Tests seed it through the engine.
#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

// A uniform float in [0, 1) from one draw of a 32-bit generator: exactly the numbers
// std::uniform_real_distribution<float>(0, 1) gives from it (so what was made from a
// seed stays as it was), without the long-double logarithm the standard library works
// out again on every call, which made noise and scattering slow to generate.
inline float UnitFloat(std::mt19937& generator) {
  const float c = static_cast<float>(generator()) / 4294967296.0f;
  return c < 1.0f ? c : std::nextafter(1.0f, 0.0f);
}

class RandomGenerator {
 public:
  explicit RandomGenerator(uint32_t seed = 12345) : gen_(seed) {}
  void Seed(uint32_t seed) { gen_.seed(seed); }
  // Uniform integer in [a, b); a when b <= a.
  int Range(int a, int b);
  // Uniform float in [a, b].
  float Range(float a, float b);
  // Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

// Facade over the current engine's generator.
namespace Random {
int Range(int a, int b);
float Range(float a, float b);
float value();
void InitState(uint32_t seed);
}  // namespace Random

}  // namespace engine
