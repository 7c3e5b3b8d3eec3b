#pragma once
// The colouring book's small helpers: music and pop sound, the loading panel, the
// scene-entry event, the back key, the system cursor, and the tap on a picture.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

class AudioClips : public engine::Behaviour {
 public:
  static engine::Ref<AudioClips> instance;
  std::shared_ptr<engine::AudioClip> backgroundMusic;
  std::shared_ptr<engine::AudioClip> poppingBubble;
  // The book's music and effects sources (children made on Awake when not set).
  engine::Ref<engine::AudioSource> musicSource;
  engine::Ref<engine::AudioSource> effectsSource;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void PlayBackgroundMusic();
  void PlayPoppingBubbleSFX();

 private:
  bool duplicate_ = false;
};

class LoadingDataCanvas : public engine::Behaviour {
 public:
  static engine::Ref<LoadingDataCanvas> instance;
  engine::Ref<engine::GameObject> loadingPanel;
  engine::Ref<engine::Image> loadingPanelProgress;

  void Awake() override;
  void OnDestroy() override;
  void ShowLoadingPanel();
  void HideLoadingPanel();
  void SetLoadingPanelProgress(float value);

 private:
  bool duplicate_ = false;
};

class SceneStartup : public engine::Behaviour {
 public:
  void Start() override;
};

class EscapeEvent : public engine::Behaviour {
 public:
  std::string sceneName;
  bool leaveTheApplication = false;
  void Update() override;
};

class OSCursorManager : public engine::Behaviour {
 public:
  int status = 0;  // 0 shows the system cursor, 1 hides it
  void Update() override;
  // What the last frame asked of the system cursor; the engine has no cursor switch
  // yet, so a desktop backend that gets one reads it here.
  bool cursorVisible = true;
};

// The tap handler on a picture image: a press released over the picture fills the
// region under it with the current brush.
class Shape : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  // The same test and fill for a release at a screen point (the pointer events call it).
  void ReleaseAt(engine::Vector2 screen, int pointerId);
};

// The picture area tells the book when the pointer enters or leaves it.
class ShapeAreaPointer : public engine::Behaviour, public engine::IPointerEnterHandler,
                         public engine::IPointerExitHandler {
 public:
  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;
};
