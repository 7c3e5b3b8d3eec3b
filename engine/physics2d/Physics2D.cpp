/*
 * Forwards the namespace's functions to the World of the current engine's Physics2DSystem.
 * TheWorld() looks it up again on each call, so nothing is cached here and the settings live in
 * that World. The ray, overlap and layer rules are the World's own; this layer only reshapes some
 * arguments and results.
 */
#include "engine/physics2d/Physics2D.h"

#include "engine/physics2d/Physics2DSystem.h"
#include "engine/physics2d/World2D.h"

namespace engine::Physics2D {

namespace {
physics2d_detail::World& TheWorld() { return Engine::Get().System<Physics2DSystem>().world(); }
}  // namespace

Vector2 gravity() { return TheWorld().gravity(); }
void SetGravity(Vector2 g) { TheWorld().SetGravity(g); }
bool queriesHitTriggers() { return TheWorld().queriesHitTriggers; }
void SetQueriesHitTriggers(bool hit) { TheWorld().queriesHitTriggers = hit; }
bool queriesStartInColliders() { return TheWorld().queriesStartInColliders; }
void SetQueriesStartInColliders(bool start) { TheWorld().queriesStartInColliders = start; }

RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  return TheWorld().Raycast(origin, direction, distance, layerMask);
}
std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  return TheWorld().RaycastAll(origin, direction, distance, layerMask);
}
RaycastHit2D Linecast(Vector2 start, Vector2 end, int layerMask) {
  Vector2 d = end - start;
  // The direction is the whole line and the distance its length, so a hit's fraction runs from
  // start to end. If both points coincide, the World tests that single point.
  return TheWorld().Raycast(start, d, d.magnitude(), layerMask);
}
Collider2D* OverlapPoint(Vector2 point, int layerMask) {
  auto hits = TheWorld().OverlapPoint(point, layerMask, true);
  return hits.empty() ? nullptr : hits[0];
}
std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask) {
  return TheWorld().OverlapPoint(point, layerMask, false);
}
Collider2D* OverlapCircle(Vector2 point, float radius, int layerMask) {
  return TheWorld().OverlapCircle(point, radius, layerMask);
}
void IgnoreLayerCollision(int layer1, int layer2, bool ignore) { TheWorld().IgnoreLayerCollision(layer1, layer2, ignore); }
bool GetIgnoreLayerCollision(int layer1, int layer2) {
  // Layers outside 0 to 31 count as not ignored and never reach the World's table.
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !TheWorld().LayersCollide(layer1, layer2);
}

}  // namespace engine::Physics2D
