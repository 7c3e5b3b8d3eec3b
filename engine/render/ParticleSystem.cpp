/*
 * Emits, moves and retires particles on the CPU and reports the world box that holds them. Play
 * starts the clock, and Simulate then ages the living particles, removes the expired ones and
 * emits new ones from the rate and the bursts through EmitOne. Playing, emitting and paused are
 * separate flags: a system that has stopped emitting keeps playing until its last particle dies.
 * Random values come from the system's own generator, so the order of the draws decides what a
 * given seed produces.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

ParticleSystem::ParticleSystem() {
  auto m = Material::Create("Default-Particle");
  m->renderMode = RenderMode::Transparent;
  m->lit = false;
  // A soft round dot, so an effect without its own picture still reads as sparks and
  // puffs rather than squares.
  constexpr int kDot = 32;
  auto dot = std::make_shared<Texture2D>(kDot, kDot, Color32{255, 255, 255, 0});
  for (int y = 0; y < kDot; ++y)
    for (int x = 0; x < kDot; ++x) {
      // Pixel centres are mapped to -1..1, so column 0 gives (0.5 / 32) * 2 - 1 = -0.96875. Alpha
      // is the root of one minus the distance from the centre: at distance 0.75 it is 0.5, stored
      // as 128, and the corners beyond distance 1 are clear.
      float dx = (x + 0.5f) / kDot * 2 - 1, dy = (y + 0.5f) / kDot * 2 - 1;
      float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      dot->SetPixel(x, y, Color32{255, 255, 255, static_cast<uint8_t>(std::lround(255 * std::sqrt(a)))});
    }
  dot->name = "Default-Particle-Dot";
  dot->Apply();
  m->SetMainTexture(dot);
  SetSharedMaterial(m);
  shadowCastingMode = ShadowCastingMode::Off;
  receiveShadows = false;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

// Resuming from a pause keeps the clock, the emission remainder and the burst position; a start
// that is not a resume sets them to zero.
void ParticleSystem::Play() {
  if (playing_ && !paused_) return;
  if (!paused_) {
    time_ = 0;
    emitAccumulator_ = 0;
    nextBurst_ = 0;
  }
  playing_ = true;
  emitting_ = true;
  paused_ = false;
}

// Living particles keep playing_ set, so Simulate goes on moving them and clears the flag once the
// last has died.
void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  paused_ = false;
  if (clear) particles_.clear();
  if (particles_.empty()) playing_ = false;
}

float ParticleSystem::Rand01() {
  // xorshift32: the particles keep their own sequence so effects do not shift the
  // game's random numbers.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  // At the limit the request is dropped before any random number is drawn.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Vector3 pos, dir{0, 0, 1};
  switch (shape) {
    case ParticleShape::Point:
    case ParticleShape::Sphere: {
      // A uniform direction, and for the sphere a uniform point inside it.
      float z = Rand01() * 2 - 1, a = Rand01() * 2 * Mathf::PI, r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      // The cube root spreads points evenly by volume: a draw of 0.125 gives half the radius, and
      // the inner half holds an eighth of the sphere.
      if (shape == ParticleShape::Sphere) pos = dir * (shapeRadius * std::cbrt(Rand01()));
      break;
    }
    case ParticleShape::Cone: {
      // The square root spreads points evenly over the disc. The tilt grows with the same
      // fraction: a draw of 0.25 gives half the radius, and with a 25 degree angle a tilt of 12.5
      // degrees.
      float a = Rand01() * 2 * Mathf::PI, rr = std::sqrt(Rand01());
      Vector3 radial{std::cos(a), std::sin(a), 0};
      pos = radial * (rr * shapeRadius);
      float tilt = shapeAngle * Mathf::Deg2Rad * rr;
      dir = radial * std::sin(tilt) + Vector3{0, 0, std::cos(tilt)};
      break;
    }
    case ParticleShape::Box:
      pos = {(Rand01() - 0.5f) * shapeBoxSize.x, (Rand01() - 0.5f) * shapeBoxSize.y, (Rand01() - 0.5f) * shapeBoxSize.z};
      break;
  }
  Particle p;
  // RandRange draws a number even when its range is zero, so turning on one kind of randomness
  // does not shift the draws of the others.
  float speed = RandRange(startSpeed, startSpeedRandom);
  p.lifetime = std::max(0.01f, RandRange(startLifetime, startLifetimeRandom));
  p.size = std::max(0.0f, RandRange(startSize, startSizeRandom));
  p.color = startColor;
  p.rotation = RandRange(0, startRotationRandom);
  if (simulationSpace == ParticleSimulationSpace::World && transform()) {
    p.position = transform()->TransformPoint(pos);
    p.velocity = transform()->TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0) return;
  // Age and move what exists first, so particles born this step start at age 0.
  // Gravity pulls down the world's Y; in local space that is the object's down.
  Vector3 g{0, -9.81f * gravityModifier, 0};
  if (simulationSpace == ParticleSimulationSpace::Local && transform()) g = transform()->InverseTransformDirection(g);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (playing_) {
    time_ += dt;
    float t = time_ - startDelay;
    if (emitting_ && t >= 0) {
      // Fractions of a particle carry over between steps: at rate 10 and dt 0.25, the first step
      // adds 2.5, emits 2 and keeps 0.5, and the next emits 3.
      emitAccumulator_ += std::max(0.0f, rateOverTime * emissionMultiplier) * dt;
      int n = static_cast<int>(emitAccumulator_);
      emitAccumulator_ -= static_cast<float>(n);
      Emit(n);
      while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= t) Emit(bursts[nextBurst_++].count);
      if (t >= duration) {
        if (loop) {
          // Subtracting the duration keeps the overshoot. With a start delay of 1 and a duration
          // of 5, a clock of 6.2 becomes 1.2, so the delay is not waited for again.
          time_ -= duration;
          nextBurst_ = 0;
        } else {
          emitting_ = false;
        }
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (simulationSpace == ParticleSimulationSpace::World || !transform()) return p.position;
  return transform()->TransformPoint(p.position);
}

Bounds ParticleSystem::bounds() const {
  Bounds b;
  b.center = transform() ? transform()->position() : Vector3::zero();
  if (particles_.empty()) return b;
  float maxSize = 0;
  // Starts from a particle, not the emitter, so the box does not stretch back to an object its
  // particles have left.
  b.center = WorldPosition(particles_[0]);
  for (const Particle& p : particles_) {
    b.Encapsulate(WorldPosition(p));
    // Takes the larger of the start and end size: size 2 with an end scale of 3 counts as 6, and
    // an end scale below 1 leaves it at 2.
    maxSize = std::max(maxSize, p.size * std::max(1.0f, endSizeScale));
  }
  b.Expand(maxSize);
  return b;
}

}  // namespace engine
