/*
 * Runs the painting scene: it shows the selected picture, steps through the album, and keeps the
 * brush cursor on the pointer. The album, its selected index and each picture's history live in
 * ShapesManager, so the methods here look them up afresh and check the index before use. Start
 * prepares the cursor and brush, then attaches the picture canvas to the middle camera through
 * CanvasCameraView. Changing pictures means hiding the old one, moving the index and loading
 * again, in that order.
 */
#include "minigames/colouring/PaintGameManager.h"

#include <exception>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "minigames/colouring/CameraControls.h"
#include "minigames/colouring/PaintFind.h"

using namespace engine;

namespace PaintShapes {

Ref<GameManager> GameManager::instance;


void GameManager::Awake() { ClaimInstance<&instance>(this, SecondInstance::IsIgnored); }

void GameManager::Start() {
  interactable = true;
  if (cursor) {
    cursorDefaultSize_ = cursor->transform()->localScale();
    // The pressed cursor is the normal one divided by 1.2, so a scale of 1 becomes about 0.83.
    cursorClickSize_ = cursorDefaultSize_ * (1.0f / 1.2f);
  }
  if (currentBrush) currentBrush->EnableSelection();
  AttachShapeCanvas();
  if (FloodFill::instance)
    for (GameObject* go : Engine::Get().objects())
      if (auto* b = go->GetComponent<Brush>()) FloodFill::instance->AddAllowedColor(b->value);
  if (handheld && cursor) cursor->gameObject()->SetActive(false);
  for (GameObject* go : Engine::Get().objects())
    if (auto* d = go->GetComponent<CameraDrag>()) {
      cameraDrag_ = d;
      break;
    }
}

void GameManager::AttachShapeCanvas() {
  // Done before the checks below, so the picture is shown even when there is no canvas or camera
  // to attach.
  LoadCurrentShape();
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm || !sm->shapesCanvas || !middleCamera) return;
  if (auto* c = sm->shapesCanvas->GetComponent<Canvas>()) c->worldCamera = middleCamera;
  // The overlay canvas does not move with a camera, so the picture area follows it.
  if (Transform* area = sm->shapesCanvas->transform()->Find("ShapeArea")) {
    auto* view = area->gameObject()->GetComponent<CanvasCameraView>();
    // An existing view is reused, so calling this again does not stack a second one on the same
    // area.
    if (!view) view = area->gameObject()->AddComponent<CanvasCameraView>();
    view->viewCamera = middleCamera;
    // The zoom's initial size is the one at which the canvas has scale 1; 5 stands in when that
    // size is not positive.
    view->referenceSize = CameraZoom::initialOrthographicSize > 0 ? CameraZoom::initialOrthographicSize : 5;
  }
}

void GameManager::ShowShape(bool show) {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm) return;
  if (ShapesManager::Shape* s = sm->CurrentShape())
    if (s->history.imageReference) s->history.imageReference->gameObject()->SetActive(show);
}

void GameManager::LoadCurrentShape() {
  // The throws below serve as early exits: they end in the catch, which logs a warning and leaves
  // the scene running with no picture loaded.
  try {
    ShapesManager* sm = ShapesManager::instance.get();
    if (!sm) throw std::runtime_error("the picture store does not exist");
    if (sm->selectedAlbum < 0 || sm->selectedAlbum >= static_cast<int>(sm->albums.size()))
      throw std::runtime_error("no album is open");
    ShapesManager::Album& album = sm->albums[static_cast<size_t>(sm->selectedAlbum)];
    // An empty album only warns here; the range check on the next line then returns, since no
    // index can fit.
    if (album.shapes.empty()) Log::Warning("No Shapes Found in the selected album");
    if (album.lastSelectedShape < 0 || album.lastSelectedShape >= static_cast<int>(album.shapes.size())) return;
    SetShapeOrder();
    ShowShape(true);
    // Undo and redo depend on the history of the picture just opened, so the buttons are refreshed
    // on every load.
    ShapesManager::CheckUnDoRedoButtonsStatus(album.shapes[static_cast<size_t>(album.lastSelectedShape)].history);
  } catch (const std::exception& e) {
    Log::Warning(std::string("You need to start from the SelectAlbum scene ") + e.what());
  }
}

void GameManager::SetShapeOrder() {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm || !shapeOrder || sm->selectedAlbum < 0 || sm->selectedAlbum >= static_cast<int>(sm->albums.size())) return;
  const auto& album = sm->albums[static_cast<size_t>(sm->selectedAlbum)];
  // The index counts from 0 but the label from 1: index 0 of 12 pictures reads "1/12".
  shapeOrder->text = std::to_string(album.lastSelectedShape + 1) + "/" + std::to_string(album.shapes.size());
}

void GameManager::SetShapeOrderColor() {
  if (shapeOrder && currentBrush) {
    Color32 c = currentBrush->value;
    // Bytes become fractions, so 51 turns into 0.2. Alpha is fixed at 1, which keeps the label
    // opaque whatever the brush's own alpha.
    shapeOrder->color = Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
  }
}

void GameManager::NextShape() {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm || sm->selectedAlbum < 0 || sm->selectedAlbum >= static_cast<int>(sm->albums.size())) return;
  auto& album = sm->albums[static_cast<size_t>(sm->selectedAlbum)];
  int n = static_cast<int>(album.shapes.size());
  if (n == 0) return;
  // Must come before the index changes, because ShowShape acts on the currently selected picture;
  // afterwards it would hide the new one and leave the old one showing.
  ShowShape(false);
  album.lastSelectedShape = (album.lastSelectedShape + 1) % n;
  LoadCurrentShape();
}

void GameManager::PreviousShape() {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm || sm->selectedAlbum < 0 || sm->selectedAlbum >= static_cast<int>(sm->albums.size())) return;
  auto& album = sm->albums[static_cast<size_t>(sm->selectedAlbum)];
  int n = static_cast<int>(album.shapes.size());
  if (n == 0) return;
  ShowShape(false);
  // Adding n keeps the remainder from going negative: from index 0 of 5, (0 - 1 + 5) % 5 gives 4,
  // the last picture, where -1 % 5 would give -1.
  album.lastSelectedShape = (album.lastSelectedShape - 1 + n) % n;
  LoadCurrentShape();
}

void GameManager::Update() {
  if (cursor) {
    // The cursor is an interface picture: it follows the pointer in its canvas.
    Vector3 m = Input::mousePosition();
    auto* rt = RectTransform::Of(cursor->gameObject());
    // The pointer is converted into the parent's space, where the anchored position is measured; a
    // cursor without a parent rect stays put.
    if (RectTransform* parent = rt->parentRect()) rt->anchoredPosition = parent->ScreenToLocal({m.x, m.y});
  }
  if (interactable && currentBrush) {
    if (Input::GetMouseButtonDown(0)) SetCursorClickSize();
    else if (Input::GetMouseButtonUp(0)) SetCursorDefaultSize();
    if (Input::GetKeyDown(KeyCode::RightArrow)) NextShape();
    else if (Input::GetKeyDown(KeyCode::LeftArrow)) PreviousShape();
  }
}

void GameManager::SetCursorPicture(const SpritePtr& sprite, float degrees) {
  if (!cursor) return;
  cursor->sprite = sprite;
  cursor->transform()->SetLocalEulerAngles({0, 0, degrees});
  // The shadow is optional, but when present it must change along with the cursor or it would keep
  // the previous outline.
  if (Transform* shadow = cursor->transform()->Find("Shadow"))
    if (auto* img = shadow->gameObject()->GetComponent<Image>()) img->sprite = sprite;
}

void GameManager::ChangeCursorToArrow() {
  SetCursorPicture(arrowSprite, -50);
  // CameraDrag ignores input while the pointer is off the picture area, so a drag in progress is
  // ended from here.
  if (cameraDrag_) cameraDrag_->TouchRelease();
}

void GameManager::ChangeCursorToCurrentBrush() {
  if (currentBrush) SetCursorPicture(currentBrush->picture, 52);
}

void GameManager::SetCursorDefaultSize() {
  if (cursor) cursor->transform()->SetLocalScale(cursorDefaultSize_);
}
void GameManager::SetCursorClickSize() {
  if (cursor) cursor->transform()->SetLocalScale(cursorClickSize_);
}

void GameManager::CleanCurrentShape() {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm) return;
  ShapesManager::Shape* s = sm->CurrentShape();
  if (!s) return;
  size_t n = s->history.elements.size();
  // Takes the painting back step by step before Reset clears the history. The count is read once
  // beforehand, so the number of calls does not depend on what Undo does to the list.
  for (size_t i = 0; i < n; ++i) s->history.Undo(false);
  s->history.Reset();
  ShapesManager::CheckUnDoRedoButtonsStatus(s->history);
}

void GameManager::OnDestroy() {
  if (shapeOrder) shapeOrder->gameObject()->SetActive(false);
  // Hides every picture image in the selected album, not just the open one.
  if (ShapesManager* sm = ShapesManager::instance.get())
    if (sm->selectedAlbum >= 0 && sm->selectedAlbum < static_cast<int>(sm->albums.size()))
      for (auto& s : sm->albums[static_cast<size_t>(sm->selectedAlbum)].shapes)
        if (s.history.imageReference) s.history.imageReference->gameObject()->SetActive(false);
  // Only the instance that holds the slot empties it, so destroying a second manager leaves the
  // active one reachable.
  if (instance.get() == this) instance.Reset();
}

}  // namespace PaintShapes
