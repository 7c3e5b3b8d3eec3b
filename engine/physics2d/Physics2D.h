#pragma once
// Scene queries and world settings of the 2D physics of the current engine.
// Layer masks are bit sets of layer indices; DefaultRaycastLayers is every layer but
// "Ignore Raycast" (2).
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics2d/Physics2DTypes.h"

namespace engine {

namespace Physics2D {
inline constexpr int DefaultRaycastLayers = ~(1 << 2);
inline constexpr int AllLayers = ~0;

Vector2 gravity();
// Wakes every body, so a change of gravity moves bodies that were resting.
void SetGravity(Vector2 g);
// Queries see triggers (default true).
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
// A ray that starts inside a collider hits it at its origin (default true).
bool queriesStartInColliders();
void SetQueriesStartInColliders(bool start);

// The first collider along the ray; a zero direction tests the origin point only (a
// tap on the world).
RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                     int layerMask = DefaultRaycastLayers);
// Every collider along the ray, nearest first.
std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                     int layerMask = DefaultRaycastLayers);
RaycastHit2D Linecast(Vector2 start, Vector2 end, int layerMask = DefaultRaycastLayers);
// A collider containing the point, or null.
Collider2D* OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers);
std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = DefaultRaycastLayers);
// A collider touching the circle, or null.
Collider2D* OverlapCircle(Vector2 point, float radius, int layerMask = DefaultRaycastLayers);

void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
}  // namespace Physics2D

}  // namespace engine
