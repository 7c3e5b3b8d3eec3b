/*
 * Forwards the public physics queries and settings to the world of the current engine. The ray and
 * sphere casts first pass through MakeQuery, which turns an origin, direction and distance into
 * two end points and rejects degenerate input, so a bad ray counts as a miss and never reaches the
 * world. The other overloads reduce their arguments to one of these casts.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/World.h"

namespace engine::Physics {

namespace {
// Looked up on each call, so no world pointer is kept that could outlive its engine.
physics_detail::World& TheWorld() { return Engine::Get().System<PhysicsSystem>().world(); }

// A ray as Bullet takes it: two points. False for a direction of zero length, a distance
// that is not positive, or a ray too short for float to tell its ends apart.
bool MakeQuery(const Vector3& origin, const Vector3& direction, float maxDistance, int mask, QueryTriggerInteraction t,
               physics_detail::World::RayQuery& q) {
  const float sq = direction.sqrMagnitude();
  // Writing the distance test as a negation also rejects NaN, which a plain <= 0 would let
  // through.
  if (sq < 1e-20f || !(maxDistance > 0)) return false;
  // The default distance is infinite; the cap keeps the end point finite.
  float len = std::min(maxDistance, physics_detail::kMaxRayLengthForQueries);
  q.from = physics_detail::ToBt(origin);
  // Most directions come in unit length already (down, a camera ray): skip the root.
  const float scale = std::fabs(sq - 1) < 1e-6f ? len : len / std::sqrt(sq);
  // The direction need not be unit length: (0, 0, 2) with distance 10 gives sq 4 and scale 5, so
  // the ray ends 10 units along z.
  q.to = physics_detail::ToBt(origin + direction * scale);
  q.length = len;
  q.layerMask = mask;
  q.triggers = t;
  // Far from the origin a short ray can vanish in rounding: at x = 1e8 neighbouring floats are 8
  // apart, so adding 1 changes nothing.
  return (q.to - q.from).length2() > 0;
}
}  // namespace

Vector3 gravity() { return TheWorld().gravity(); }
void SetGravity(const Vector3& g) { TheWorld().SetGravity(g); }
bool queriesHitTriggers() { return TheWorld().queriesHitTriggers; }
void SetQueriesHitTriggers(bool hit) { TheWorld().queriesHitTriggers = hit; }

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
  physics_detail::World::RayQuery q;
  if (!MakeQuery(origin, direction, maxDistance, layerMask, triggers, q)) {
    hit = RaycastHit{};
    return false;
  }
  return TheWorld().RaycastClosest(q, hit);
}

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                   QueryTriggerInteraction triggers) {
  physics_detail::World::RayQuery q;
  if (!MakeQuery(origin, direction, maxDistance, layerMask, triggers, q)) return {};
  return TheWorld().RaycastAll(q);
}

std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask, QueryTriggerInteraction triggers) {
  Vector3 d = end - start;
  // The offset serves as direction and its length as the distance, so (0, 0, 0) to (3, 0, 4) is a
  // ray of length 5. Equal points give a zero direction, which MakeQuery rejects as a miss.
  return Raycast(start, d, hit, d.magnitude(), layerMask, triggers);
}

bool Linecast(Vector3 start, Vector3 end, int layerMask, QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, triggers);
}

bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                int layerMask, QueryTriggerInteraction triggers) {
  physics_detail::World::RayQuery q;
  // The sweep obeys the same rules as a ray, so a zero distance reports no hit even where the
  // sphere already touches something; OverlapSphere answers that question.
  if (!MakeQuery(origin, direction, maxDistance, layerMask, triggers, q)) {
    hit = RaycastHit{};
    return false;
  }
  return TheWorld().SphereCast(q, radius, hit);
}

std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
  return TheWorld().OverlapSphere(center, radius, layerMask, triggers);
}

void SyncTransforms() { TheWorld().SyncTransforms(); }

void IgnoreLayerCollision(int layer1, int layer2, bool ignore) { TheWorld().IgnoreLayerCollision(layer1, layer2, ignore); }

bool GetIgnoreLayerCollision(int layer1, int layer2) {
  // Layers are 0 to 31; a pair outside that range reads as not ignored.
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !TheWorld().LayersCollide(layer1, layer2);
}

}  // namespace engine::Physics
