#pragma once
// Keeps the talking dinosaur framed wherever it wanders: large, whole, and clear of the
// interface. The camera keeps its angle and slides (and moves in or out) so that a box
// around the dinosaur, with room for its reactions, fills the largest stretch of screen
// the buttons leave free. That stretch is read from the interface itself at run time,
// so a new arrangement of the buttons, or another screen shape, is framed around too.
// A camera move of a performance (a tween on the camera) has the camera to itself.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Engine;
class GameObject;
class Terrain;
}  // namespace engine
class BigActionPropScene;

namespace outdoor {

// The screen box (pixels, origin bottom left) of what `camera` sees of `dinosaur`'s
// body: the world boxes of its mesh renderers, projected. False when nothing of it is
// in front of the camera.
bool DinosaurScreenBox(const engine::Camera& camera, engine::GameObject* dinosaur, engine::Rect& box);

// The screen rectangles (pixels) of the controls a player uses now: active interactable
// controls of the screen canvases, except those behind a full-screen panel; and the
// bottom banner's slot (320 x 50 points at the bottom centre).
struct InterfaceRect {
  std::string name;
  engine::Rect rect;
};
std::vector<InterfaceRect> InterfaceRects(engine::Engine& engine);

// The largest rectangle of the screen that none of `obstacles` (grown by `margin`)
// touches, judged by the size of a box of width/height `aspect` that fits in it.
engine::Rect LargestFreeRect(float width, float height, const std::vector<InterfaceRect>& obstacles, float margin,
                             float aspect);

class FramingCamera : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> dinosaur;
  engine::Ref<engine::Terrain> ground;   // the camera never sinks below it
  // Room to spare above the body as it stands (the head thrown up in a roar), as a share
  // of its height.
  float headroom = 0.1f;
  engine::Quaternion view;               // the angle the dinosaur is seen from
  float fill = 0.86f;                    // share of the free stretch the box may take
  float follow = 2.5f;                   // how quickly the camera catches up, per second

  void Start() override;
  void LateUpdate() override;

  // Takes the body as it stands now as the shape to frame (done when it is added).
  void TakeStandingPose();
  // Where the camera frames the dinosaur now (for a still frame: no catching up).
  engine::Vector3 FramedPosition();
  const engine::Rect& freeRect() const { return free_; }

 private:
  void RefreshFreeRect();
  engine::Camera* camera_ = nullptr;
  engine::Rect free_{};
  int freeWidth_ = 0, freeHeight_ = 0;
  float sinceStart_ = 0;
  bool placed_ = false;
  bool chasing_ = false;
  std::vector<engine::Vector3> standing_;  // the body's corners in its own frame
  engine::Quaternion view_;
  std::vector<engine::Ref<BigActionPropScene>> props_;  // those that may fly the camera  // `view`, turned toward where the dinosaur is framed
  engine::Vector3 lastDinosaurPos_;
  engine::Vector3 restedAt_;  // where the dinosaur stood when the camera came to rest
};

// Puts a framing camera on `camera`, for `dinosaur` standing as built.
FramingCamera* AddFramingCamera(engine::Camera* camera, engine::GameObject* dinosaur);

}  // namespace outdoor
