#pragma once
// The drawing puzzle: balls, targets and hazards in a small 2D scene; the player draws
// lines that turn into bodies and must steer the right balls into a target. Two modes,
// each with its own levels and unlock keys ("Level" + mode + n).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {
class Image;
class Text;
class Button;
class Rigidbody2D;
class EdgeCollider2D;
class Mesh;
}  // namespace engine

// Preference keys of the puzzle.
namespace physicsball {
inline constexpr const char* kModeKey = "Mode";
inline constexpr const char* kCurrentLevelKey = "CurrentLevel";
inline constexpr const char* kMusicKey = "Music";
inline constexpr const char* kSoundKey = "Sound";
inline constexpr const char* kHomeScene = "VizezoRiruHome";
inline constexpr const char* kLevelScene = "VizezoRiruLevel";
inline constexpr const char* kExitScene = "SmallGames";
// "Level" + mode + level, both in decimal: "Level01", "Level112".
std::string LevelKey(int mode, int level);
}  // namespace physicsball

namespace ZederOzozedezoz {

class AudioManager : public engine::Behaviour {
 public:
  static engine::Ref<AudioManager> instance;
  engine::Ref<engine::AudioSource> characterSound;
  engine::Ref<engine::AudioSource> mainMusic;
  std::shared_ptr<engine::AudioClip> starHitSound;
  std::shared_ptr<engine::AudioClip> levelCompleteSfx;
  std::shared_ptr<engine::AudioClip> clickSound;

  void Awake() override;
  void OnDestroy() override;
  void PlayClickSound();
  void PlayLevelComplete();
  void PlayStarHit();
  void ToggleMusic(int on);
  void ToggleSound(int on);

 private:
  void PlayOnce(const std::shared_ptr<engine::AudioClip>& clip);
};

class GameManager : public engine::Behaviour {
 public:
  static engine::Ref<GameManager> _instance;
  std::vector<engine::Prefab> levelList;
  std::vector<engine::Prefab> levelNewModeList;
  std::vector<engine::Color> _color;
  engine::Ref<engine::GameObject> wall1, wall2, wall3, wall4;

  std::vector<engine::Ref<engine::GameObject>> ballList;
  int _star = 0;
  int _ball = 0;
  bool isGameOver = false;
  bool isClear = false;
  int _mode = 0;
  float originalX = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void ShowGameOver();
  void ShowClear();
  // The level object placed at start (null when "CurrentLevel" names no level).
  engine::GameObject* level() const { return level_.get(); }

 private:
  bool AnyBlackBallHit() const;
  bool GoalMet() const;
  void OnGameOverAdClosed();
  void OnFullscreenAdClosed();
  void OnClearAdClosed();
  engine::Coroutine DecideAfter(float seconds);
  engine::Coroutine GameOverAfter(float seconds);
  engine::Coroutine ClearAfter(float seconds);
  engine::Ref<engine::GameObject> level_;
  int fullscreenHandler_ = 0;
  bool started_ = false;
  bool decided_ = false;  // the result panel is on its way
};

}  // namespace ZederOzozedezoz

// The result panel's animation: the one flag it has ("GameOver") slides the panel in.
class ResultAnimator : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> panel;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const { return name == "GameOver" && gameOver_; }
  void Update() override;

 private:
  bool gameOver_ = false;
  float shown_ = 0;
};

class UIManager : public engine::Behaviour {
 public:
  static engine::Ref<UIManager> _uiManager;
  engine::Ref<engine::Image> inkImage;
  engine::Ref<ResultAnimator> _animator;
  engine::Ref<engine::Text> resultText, levelText, _ballText, _starText;
  engine::SpritePtr pauseSpr, musicOn, musicOff, SoundOn, SoundOff;
  engine::Ref<engine::Image> musicSpr, SoundSpr;
  engine::Ref<engine::GameObject> nextButton, playButton;
  bool isPlayingBall = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void ActiveBall();
  void Back();
  void Replay();
  void Next();
  void ToggleMusic();
  void ToggleSound();
  void SetInkProgress(float fill);

 private:
  void OnReplayAdClosed();
  void ReloadLevel();
};

class InkManager : public engine::Behaviour {
 public:
  static engine::Ref<InkManager> _instance;
  float volumeMax = 1;
  float percent = 1;
  float currentVolume = 0;
  float reducePercent = 1;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void ReduceInk(float amount);
};

class LevelManager : public engine::Behaviour {
 public:
  int currentPageIndex = 0;
  std::vector<engine::Ref<engine::Button>> levelList;
  int maxPage = 1;
  engine::Ref<engine::Text> pageText;
  int _mode = 0;
  void Start() override;
  void Update() override;
  void Refresh();
  void NextPage();
  void PrePage();
  void LoadLevel(int index);

 private:
  bool started_ = false;
};

class HomeManager : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> levelPanel, playBtn, moreGameBtn, singleBallBtn, multiBallBtn;
  void Start() override;
  void Update() override;
  void OpenLevelSelector();
  void CloseLevelSelector();
  void OpenSingleMode();
  void OpenMultiMode();
  void ExitGame();
  void ShowMoreGame() {}

 private:
  void OpenMode(int mode, const char* eventName);
};

class Ball : public engine::Behaviour {
 public:
  bool hitTarget = false;
  void Start() override { hitTarget = false; }
};

class Target : public engine::Behaviour {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

class Star : public engine::Behaviour {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

class Bomb : public engine::Behaviour {
 public:
  engine::Prefab _explosion;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void FixedUpdate() override;

 private:
  engine::Ref<engine::Rigidbody2D> pushed_;
  bool exploded_ = false;
};

class DieArea : public engine::Behaviour {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

enum class RotationSpace { Self, World };

class AutoRotate : public engine::Behaviour {
 public:
  ::RotationSpace RotationSpace = ::RotationSpace::Self;
  engine::Vector3 RotationSpeed{100, 0, 0};
  void Update() override;
  void FixedUpdate() override;
};

// A moving level piece: travels from where it starts to start + travel and back, easing
// at both ends, once every `period` seconds. It drives its kinematic body each physics
// step, so balls on it ride along.
class Shuttle : public engine::Behaviour {
 public:
  engine::Vector2 travel;
  float period = 4;
  void Start() override;
  void FixedUpdate() override;

 private:
  engine::Vector2 origin_;
  float time_ = 0;
};

class RotateUI : public engine::Behaviour {
 public:
  float speed = 10;
  void Update() override;
};

// Turns finger strokes into solid lines: kinematic while drawn, falling bodies once the
// finger lifts (in single mode only when the balls are released, so the player can
// build first).
class LineDrawer : public engine::Behaviour {
 public:
  float pointSpacing = 0.15f;
  float lineRadius = 0.05f;
  engine::Color lineColor{0.15f, 0.15f, 0.2f, 1};
  void Update() override;
  int strokeCount() const { return static_cast<int>(lines_.size()); }
  const std::vector<engine::Ref<engine::GameObject>>& lines() const { return lines_; }

 private:
  void Begin(engine::Vector2 world);
  void Extend(engine::Vector2 world);
  void Finish();
  void Release(engine::GameObject* line);
  void Remesh();
  std::vector<engine::Ref<engine::GameObject>> lines_;
  std::vector<engine::Ref<engine::GameObject>> waiting_;  // drawn before the balls play
  engine::Ref<engine::GameObject> current_;
  std::vector<engine::Vector2> points_;  // world points of the current stroke
  int finger_ = -1;
};
