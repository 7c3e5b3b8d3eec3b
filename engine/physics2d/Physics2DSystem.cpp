/*
 * Ties the World's life to its engine system; World is complete here, as unique_ptr's destructor
 * needs.
 */
#include "engine/physics2d/Physics2DSystem.h"

#include "engine/physics2d/World2D.h"

namespace engine {

Physics2DSystem::Physics2DSystem(Engine& engine) : world_(std::make_unique<physics2d_detail::World>(engine)) {}
Physics2DSystem::~Physics2DSystem() = default;
void Physics2DSystem::OnFixedStep(float dt) { world_->Step(dt); }

}  // namespace engine
