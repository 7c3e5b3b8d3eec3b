#pragma once
// The painting scene's controller: the open picture, the brush cursor and the keys.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "minigames/colouring/PaintModel.h"

class CameraDrag;

namespace PaintShapes {

class GameManager : public engine::Behaviour {
 public:
  static engine::Ref<GameManager> instance;

  bool interactable = false;
  bool pointerInShapeArea = false;
  engine::Ref<engine::Image> cursor;  // child "Shadow" shows the same picture
  engine::SpritePtr arrowSprite;
  engine::Ref<engine::Text> shapeOrder;
  engine::Ref<Brush> currentBrush;
  engine::Ref<engine::Camera> middleCamera;
  // Phones and tablets hide the brush cursor; tests and the desktop keep it.
  bool handheld = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void LoadCurrentShape();
  // Shows the open picture and lets the picture canvas follow the middle camera.
  void AttachShapeCanvas();
  void SetShapeOrder();
  void SetShapeOrderColor();
  void NextShape();
  void PreviousShape();
  void ChangeCursorToArrow();
  void ChangeCursorToCurrentBrush();
  void SetCursorDefaultSize();
  void SetCursorClickSize();
  void CleanCurrentShape();

 private:
  void ShowShape(bool show);
  void SetCursorPicture(const engine::SpritePtr& sprite, float degrees);
  engine::Vector2 clickPosition_;
  engine::Vector3 cursorDefaultSize_{1, 1, 1};
  engine::Vector3 cursorClickSize_{1, 1, 1};
  engine::Ref<CameraDrag> cameraDrag_;
};

}  // namespace PaintShapes
