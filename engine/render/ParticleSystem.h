#pragma once
// Simple billboard particles: an emitter with a rate, bursts, lifetime, start speed,
// size and colour, gravity and a fade-out, drawn as camera-facing quads with the
// renderer's material (its texture and mode, usually Additive or Transparent).
//
// The system steps in the renderer's update with the scaled frame time, so a paused
// game (time scale 0) freezes its particles.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

enum class ParticleShape { Point, Sphere, Cone, Box };
enum class ParticleSimulationSpace { Local, World };

struct ParticleBurst {
  float time = 0;  // seconds after Play
  int count = 10;
};

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;
  Color color;
  float size = 1;
  float age = 0;
  float lifetime = 1;
  float rotation = 0;  // degrees, about the view axis
};

class ParticleSystem final : public Renderer {
 public:
  ParticleSystem();

  // Main settings.
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float startDelay = 0;
  float startLifetime = 5;
  float startLifetimeRandom = 0;  // lifetime drawn in [startLifetime - r, startLifetime + r]
  float startSpeed = 5;
  float startSpeedRandom = 0;
  float startSize = 1;
  float startSizeRandom = 0;
  Color startColor = Color::white();
  float startRotationRandom = 0;  // degrees
  float gravityModifier = 0;
  int maxParticles = 1000;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;

  // Emission. The effective rate is rateOverTime * emissionMultiplier.
  bool emissionEnabled = true;
  float rateOverTime = 10;
  float emissionMultiplier = 1;
  std::vector<ParticleBurst> bursts;

  // Shape: particles start on/in the shape and fly along its normal (cone: within the
  // angle around the object's forward).
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 1;
  float shapeAngle = 25;  // cone half-angle, degrees
  Vector3 shapeBoxSize{1, 1, 1};

  // Over lifetime: colour multiplies from startColor to endColor; size scales to
  // endSizeScale; alpha fades over the last `fadeOut` fraction.
  Color endColor = Color::white();
  float endSizeScale = 1;
  float fadeOut = 0.3f;

  void Play();
  // Stops emitting; particles alive live out their lifetime (or vanish with clear).
  void Stop(bool clear = false);
  void Pause() { paused_ = true; }
  void Clear() { particles_.clear(); }
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  // Advances by `dt` seconds (the renderer calls it each frame; tests may too).
  void Simulate(float dt);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return emitting_; }
  bool isPaused() const { return paused_; }
  // Not playing and no particle left.
  bool isStopped() const { return !playing_ && particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // The particle's position in world space.
  Vector3 WorldPosition(const Particle& p) const;

  void SetSeed(uint32_t seed) { rng_ = seed ? seed : 1; }
  Bounds bounds() const override;

  void Awake() override;

 private:
  float Rand01();
  float RandRange(float centre, float halfRange) { return centre + (Rand01() * 2 - 1) * halfRange; }
  void EmitOne();

  std::vector<Particle> particles_;
  bool playing_ = false, emitting_ = false, paused_ = false;
  float time_ = 0;
  float emitAccumulator_ = 0;
  size_t nextBurst_ = 0;
  uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace engine
