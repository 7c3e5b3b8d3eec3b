/*
 * Watches for a new press or touch and places a cube using the view rectangle that ViewCorners
 * works out from the camera's field of view and aspect.
 */
#include "creature/TestSpawn.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

void TestSpawn::ViewCorners(const Camera& camera, float d, Vector3 out[4]) {
  // Half the view's height at depth `d`: 60 degrees at depth 50 gives about 28.9, and an aspect of
  // 2 makes the half width about 57.7.
  float h = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad) * d;
  float w = h * camera.aspect();
  const Transform* t = camera.transform();
  Vector3 p = t->position(), r = t->right(), u = t->up(), v = t->forward();
  out[0] = p - r * w + u * h + v * d;
  out[1] = p + r * w + u * h + v * d;
  out[2] = p + r * w - u * h + v * d;
  out[3] = p - r * w - u * h + v * d;
}

void TestSpawn::Update() {
  bool tapped = Input::GetMouseButtonDown(0);
  // Only a touch that has just begun counts, so a held finger does not add cubes.
  for (int i = 0; !tapped && i < Input::touchCount(); ++i) tapped = Input::GetTouch(i).phase == TouchPhase::Began;
  if (!tapped || !_Camera) return;
  Vector3 c[4];
  ViewCorners(*_Camera, SpwanDistance, c);
  GameObject* cube = CreatePrimitive(PrimitiveType::Cube, "Cube");
  cube->transform()->SetPosition({(c[0].x + c[1].x) / 2, c[1].y, (c[0].z + c[1].z) / 2});
}
