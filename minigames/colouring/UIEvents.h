#pragma once
// Where the colouring book's buttons, lists and dialogs end: routing to the picture
// model and the camera, scene changes, design events and the finished-picture reward.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "minigames/colouring/PaintModel.h"

// A picture entry of the album's list.
class TableShape : public engine::Behaviour {
 public:
  int ID = 0;
};

// A page dot of the album pager and the pager itself.
class Pointer : public engine::Behaviour {
 public:
  int Index = -1;  // the group it stands for; -1: none
};
class ScrollSlider : public engine::Behaviour {
 public:
  int currentGroupIndex = 0;
  std::vector<engine::Ref<engine::Image>> pointers;
  void DisableCurrentPointer();
  void GoToCurrentGroup();
};

// Shows and hides a dialog object (the confirm dialogs of the book).
class Dialog : public engine::Behaviour {
 public:
  void Show() { gameObject()->SetActive(true); }
  void Hide() { gameObject()->SetActive(false); }
};

class UIEvents : public engine::Behaviour {
 public:
  static engine::Ref<UIEvents> instance;
  engine::Ref<engine::GameObject> CompleteEffect;

  void Awake() override;
  void OnDestroy() override;

  void LoadSelectAlbumScene();
  void LoadAlbumScene(int selectedAlbum);
  void LoadAlbumScene();
  void AlbumShapeEvent(TableShape* tableShape);
  void LoadGameScene();
  void PointerButtonEvent(Pointer* pointer);
  void BrushClickEvent(Brush* brush);
  void NextButtonClickEvent();
  void PreviousButtonClickEvent();
  void UndoClickEvent();
  void RedoClickEvent();
  void ResetZoom();
  void ShowTrashConfirmDialog();
  void TrashConfirmDialogEvent(engine::GameObject* value);
  void ShowComplete();
  void HideComplete(engine::GameObject* value);
  void DisableGameManager();
  void EnableGameManager();
  void ChangeCursorToArrow();
  void ChangeCursorToCurrentSprite();
  void LeaveApp();

  static void TrackDesign(const std::string& name);
};

class MusicToggle : public engine::Behaviour {
 public:
  engine::SpritePtr musicOn;
  engine::SpritePtr musicOff;
  engine::Ref<engine::Image> musicButton;
  void Start() override { SetImageStatus(); }
  void ToggleMusic();
  void SetImageStatus();
};

class NativeShare : public engine::Behaviour {
 public:
  std::string ScreenShotPrefix = "Colouring_";
  std::string ScreenShotExtension = ".png";
  engine::Ref<engine::Button> shareButton;
  // The screen capture into a file; the render system's capture unless replaced.
  std::function<void(const std::string& path)> captureScreen;

  void ShareScreenshotWithText(const std::string& text);
  void Share(const std::string& shareText, const std::string& imagePath, const std::string& url,
             const std::string& subject);

 private:
  engine::Coroutine delayedShare(std::string text, std::string path);
};
