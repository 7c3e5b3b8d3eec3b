/*
 * Gives each object an increasing id and a shared life record, whose pointer the destructor
 * clears.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextInstanceId{1};  // identity only; never reset
}

Object::Object() : life_(std::make_shared<detail::ObjectLife>()), id_(g_nextInstanceId++) { life_->object = this; }

Object::~Object() { life_->object = nullptr; }

}  // namespace engine
