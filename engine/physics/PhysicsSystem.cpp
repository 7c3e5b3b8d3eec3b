/*
 * Owns the physics world, steps it once per fixed step and copies its counters on request.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/physics/World.h"

namespace engine {

PhysicsSystem::PhysicsSystem(Engine& engine) : world_(std::make_unique<physics_detail::World>(engine)) {}

// Defined here because unique_ptr needs the complete World type to delete it.
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::OnFixedStep(float dt) { world_->Step(dt); }

PhysicsSystem::Stats PhysicsSystem::stats() const {
  Stats s;
  s.bodies = world_->bodyCount();
  s.colliders = world_->colliderCount();
  s.activeBodies = world_->activeBodyCount();
  s.contactPairs = world_->contactPairCount();
  return s;
}

}  // namespace engine
