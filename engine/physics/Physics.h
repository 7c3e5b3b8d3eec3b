#pragma once
// Scene queries and world settings of the 3D physics of the current engine. Queries
// see colliders where the last fixed step left them (a Transform moved since counts
// from the next step); colliders added, removed or reshaped since are seen at once.
//
// Layer masks are bit sets of layer indices (LayerMask::GetMask); DefaultRaycastLayers
// is every layer but "Ignore Raycast" (2).
//
// The ray queries take their points and directions by value: a Vector3 then travels in
// registers, where a reference makes the query read back floats the caller has just
// stored one by one (a stall that cost more than the rest of the wrapper).
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace Physics {
inline constexpr int DefaultRaycastLayers = ~(1 << 2);
inline constexpr int AllLayers = ~0;

Vector3 gravity();
void SetGravity(const Vector3& g);
// Whether queries with UseGlobal see triggers (default true: the touch colliders of
// the talking dinosaur are triggers hit by the camera's ray).
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);

// The closest hit along the ray within maxDistance. A ray that starts inside a
// collider does not hit that collider.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
             float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
             int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
             int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Every hit along the ray, nearest first, one per collider.
std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                   float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                   int layerMask = DefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// The first collider between two points.
bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Linecast(Vector3 start, Vector3 end, int layerMask = DefaultRaycastLayers,
              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// A sphere swept along the ray; the first collider it touches (not those it starts in).
bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Colliders touching or inside the sphere.
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Brings every collider to where its Transform is now, for a query right after game
// code moved things (the next fixed step does this anyway).
void SyncTransforms();

// The layer collision matrix: colliders on two ignored layers pass through each other
// and report nothing. Symmetric; all pairs collide by default.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
}  // namespace Physics

}  // namespace engine
