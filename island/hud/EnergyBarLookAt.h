#pragma once
// For a bar on a world-space canvas: turns the canvas level, away from the camera, so
// its face reads from where the player looks.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "island/hud/EnergyBarFollow.h"

class EnergyBarLookAt : public engine::Behaviour {
 public:
  engine::Vector3 rotation;  // Euler degrees when not facing the camera
  CameraLookup worldCamera;
  bool lookAtCamera = true;
  bool updateLookupReference = false;

  void LateUpdate() override;

 private:
  engine::Ref<engine::Camera> renderCamera;
  engine::Ref<engine::Canvas> canvas;
  engine::Vector3 lookPosition;
  bool canvasErrorLogged_ = false;
};

// Marks an object for despawning by its pool; it does nothing by itself.
class DelayDespawn : public engine::Behaviour {};
