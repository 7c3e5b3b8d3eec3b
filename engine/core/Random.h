#pragma once
// The engine-wide random generator. Tests seed it through the engine.
#include <cstdint>
#include <random>

namespace engine {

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
