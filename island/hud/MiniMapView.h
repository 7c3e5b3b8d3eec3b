#pragma once
// The walk scene's minimap: a top-down orthographic camera drawn into a corner of the
// screen over the game, kept above the player by a CameraFollow. The map points'
// navigation markers sit on the "MiniMap" layer, which only this camera draws, so they
// read as indicators on the map and never clutter the world view.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class GameObject;
class RectTransform;
}  // namespace engine

class MiniMapView : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> mapCamera;
  engine::Ref<engine::GameObject> frame;  // the interface frame around the map, shown with it
  // The frame's inside: the camera draws exactly there, whatever the screen's size.
  engine::Ref<engine::RectTransform> window;
  float nearSize = 30;                    // orthographic half-height at map scale 0
  float farSize = 120;                    // and at map scale 1

  void Awake() override;
  void LateUpdate() override;
  void SetShown(bool shown);
  // Also false while something else (the weather panel) has put the frame away.
  bool shown() const;
  // 0 (close) .. 1 (the whole island).
  void SetMapScale(float value);
  float mapScale() const { return scale_; }

 private:
  bool shown_ = true;
  float scale_ = 0.3f;
};
