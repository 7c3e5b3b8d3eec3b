#pragma once
// Keeps a piece of the talking scene's interface inside the screen's width: the canvas
// is 480 units high, so a narrow screen (a 4:3 tablet is 640 units wide) has less room
// than the 800 the panels are drawn for. The object shrinks about its pivot, never grows.
#include "engine/core/Behaviour.h"

namespace panels {

class FitScreenWidth : public engine::Behaviour {
 public:
  float width = 0;     // the object's width in layout units
  float reserved = 0;  // layout units of the screen's width kept for other things
  float minimumScale = 0.5f;
  void Update() override;
};

// Adds the fit to `object` for an object `width` units wide.
FitScreenWidth* FitToScreenWidth(engine::GameObject* object, float width, float reserved);

}  // namespace panels
