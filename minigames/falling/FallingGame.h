#pragma once
// The falling-objects game: little dinosaurs drop, a tap wraps one in a bubble, and a
// bubbled dinosaur that lands is saved. Bombs must not be tapped; misses wake the
// volcano, whose rocks crack the floor until the game ends.
//
// Pictures are textures shown on quads ("sprite displays" are MeshRenderers), sounds
// are AudioSources, and object templates are factories the scene builder provides.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace falling {

inline constexpr const char* kGameName = "ZarozOrov";
inline constexpr const char* kBestScoreKey = "bstscr";
inline constexpr const char* kMenuScene = "SmallGames";
inline constexpr float kGravity = -9.81f;

using Template = std::function<engine::GameObject*()>;

// Shows `picture` on a quad renderer (null renderer: nothing to show).
void ShowPicture(engine::MeshRenderer* display, const engine::TexturePtr& picture);
// Plays `source` when sound effects are on.
void PlayFx(engine::AudioSource* source);

class _volcano_face;
class _UI_Control;

class _Game_control : public engine::Behaviour {
 public:
  // The scene's one controller, looked up by object name the first time it is asked for.
  static _Game_control* instance();

  Template _object_to_fall_prefab;
  Template _object_bomb;
  Template _rocks;
  Template _happy_particles;  // the "_Happy_particles" effect of a save
  engine::MeshRenderer* _floor_obj = nullptr;
  std::vector<engine::TexturePtr> _floor_damage_levels;
  int _points_on_save = 250;
  bool _combo_system = true;
  std::vector<engine::Color> _combo_colors;
  std::vector<engine::Color> _random_level_colors;
  float _minimum_time_to_generate = 1;
  float _maximum_time_to_generate = 5;
  int _limit_to_awake = 50;
  int _increase_level_with_X_score = 3500;
  int _probability_bomb = 15;
  engine::AudioSource* _theme_music = nullptr;
  engine::AudioSource* _collision_floor = nullptr;
  engine::AudioSource* _volcano_sound = nullptr;
  _volcano_face* _volcano = nullptr;
  bool _fx = true;
  bool _music = true;

  // State of the running game.
  int _score = 0;
  int _bad = 0;
  int _level = 0;
  int _score_to_new_level = 0;
  int _combo_X = 0;
  int _angry_level = 1;
  int _limits[4] = {0, 0, 0, 0};
  int _floor_damage = 0;
  float _tg[2] = {1, 5};
  engine::Ref<engine::GameObject> _parent_rocks;
  engine::CoroutineHandle _generate;
  engine::CoroutineHandle _IE_Rock;

  void Start() override;
  void OnDestroy() override;

  void _retrygame();
  void _start_game();
  void _saved_obj();
  void _dead_obj(int n);
  void _damage_floor();
  void _check_best_score();
  void _game_over();
  void _change_fx();
  void _change_music();
  void ExitGame();

  bool playing() const { return playing_; }
  bool rocksRunning() const { return rocksRunning_; }
  // The spawn decision: a bomb when `_probability_bomb` is at least the draw (0-99).
  bool IsBombDraw(int draw) const { return _probability_bomb >= draw; }
  void SpawnOne();
  void SpawnRock();

 private:
  engine::Coroutine SpawnRoutine();
  engine::Coroutine RockRoutine();
  engine::Coroutine LevelBannerRoutine();
  void LevelUp();
  void Shake(float seconds);
  _UI_Control* ui() const;
  bool playing_ = false;
  bool rocksRunning_ = false;
  bool resumeSpawnAtOnce_ = false;
};

class _UI_Control : public engine::Behaviour {
 public:
  static _UI_Control* instance();

  std::vector<engine::Text*> _score;
  std::vector<engine::Text*> _best_score;
  std::vector<engine::Text*> _next_level;
  engine::Text* _combo = nullptr;
  engine::GameObject* _UI_GameOver = nullptr;
  engine::GameObject* _UI_Pause = nullptr;
  engine::GameObject* _UI_New_record = nullptr;
  engine::GameObject* _UI_New_Level = nullptr;
  engine::GameObject* _UI_Start = nullptr;
  engine::GameObject* _UI_InGame = nullptr;
  engine::GameObject* _UI_How_to_Play = nullptr;
  std::vector<engine::Image*> _fx_music;  // 0, 1: effects; 2, 3: music
  std::vector<engine::SpritePtr> _fx;      // 0 on, 1 off
  std::vector<engine::SpritePtr> _music;   // 0 on, 1 off

  void OnDestroy() override;
  void Update() override;

  // The back key closes what is on top: the rules, the pause panel (resuming), else it
  // pauses a game in play, and from the title or the game-over panel it leaves.
  void BackKey();
  void _retry();
  void _pause();
  void _resume();
  void _quit_game();
  void _open_close_howtoplay(bool show);

  void ShowScore(int score);
  void ShowBest(int best);
  void ShowCombo(int multiplier, engine::Color color);
  void HideCombo();
  void ShowNewLevel(int level, engine::Color color);
  void HideNewLevel();
  void ShowNewRecord(bool show);
  void ShowFxState(bool on);
  void ShowMusicState(bool on);

 private:
  void OnPauseAdClosed();
  void EnterPause();
};

class _Player_control : public engine::Behaviour {
 public:
  void Update() override;
  // A tap on the world point `p`.
  void TapAt(engine::Vector2 p);
};

class _obj_falling : public engine::Behaviour {
 public:
  // One look of a dinosaur: the eight body pictures.
  struct _char_design {
    engine::TexturePtr _arm_1, _arm_2, _foot_1, _foot_2, _head, _jaw, _happy_eye, _body;
  };
  std::vector<_char_design> _character_sprites;
  // How each kind of dinosaur falls, one entry per design in the same order (a design
  // without one falls plainly). Gliders drift slowly from side to side, heavy ones
  // drop fast, babies zigzag; two kinds carry a power for the tap that bubbles them.
  struct FallPattern {
    enum class Power { None, BubbleAll, SlowAll };
    float gravityScale = 1;  // at the first level; every level adds a little
    float drag = 1;
    float swayWidth = 0;     // world units to either side of the drop point
    float swayPeriod = 2;    // seconds for one swing there and back
    float size = 1;
    Power power = Power::None;
    float armSize = 1;       // the arm pictures' size against the template's (wings are wide)
  };
  std::vector<FallPattern> _fall_patterns;
  // Each level makes every kind fall this much faster, up to kMostFallBoost times.
  static constexpr float kFallBoostPerLevel = 0.06f;
  static constexpr float kMostFallBoost = 1.6f;
  // What the slowing power leaves on everything falling: they float down.
  static constexpr float kSlowDrag = 4;
  static float FallBoost(int level);
  std::vector<engine::MeshRenderer*> _character_body;  // the eight displays, same order
  engine::GameObject* _bubble = nullptr;
  engine::AudioSource* _sound = nullptr;
  bool _unable = true;
  bool _falling = true;  // the falling animation is playing
  int design = -1;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const engine::Collision2D& c) override;

  void _make_bubble();
  void _pop();
  bool bubbled() const;
  // The pattern of the chosen design (null before the choice or without one).
  const FallPattern* pattern() const;

 private:
  float swayTime_ = 0;
  float swayCentre_ = 0;
};

class _bubble : public engine::Behaviour {
 public:
  engine::AudioSource* _sound = nullptr;
  void OnEnable() override;
  void OnCollisionEnter2D(const engine::Collision2D& c) override;
};

class _Bubble_animation : public engine::Behaviour {
 public:
  float _distance = 1;
  float _animation_time = 2;
  engine::Vector3 originalPos;
  void OnEnable() override;
  void FixedUpdate() override;
  static float Tri(float t, float a);
};

class _rotation_bubble : public engine::Behaviour {
 public:
  void FixedUpdate() override;
};

class _destroyme : public engine::Behaviour {
 public:
  float _time_to_destroy = 3;
  bool _destroy_on_load = false;
  engine::AudioSource* _audio = nullptr;
  void Start() override;
  void _destroy();

 private:
  bool destroying_ = false;
};

class _bomb : public engine::Behaviour {
 public:
  engine::GameObject* _particles_mini_bomb = nullptr;
  engine::GameObject* _particles_big_bomb = nullptr;
  engine::AudioSource* _sound = nullptr;
  void Start() override;
  void OnCollisionEnter2D(const engine::Collision2D& c) override;
  void _explode_big();

 private:
  void Burst(engine::GameObject* effect);
  bool gone_ = false;
};

class _rock_damage : public engine::Behaviour {
 public:
  engine::GameObject* _particles = nullptr;
  std::vector<engine::TexturePtr> _sprites_life;  // most broken ... intact
  std::vector<std::shared_ptr<engine::AudioClip>> _audio_files;
  engine::AudioSource* _source = nullptr;
  engine::MeshRenderer* _renderer = nullptr;
  int _levels = 0;
  void Start() override;
  void OnCollisionEnter2D(const engine::Collision2D& c) override;
  void _tap();
  bool broken() const { return broken_; }

 private:
  void Break();
  void PlayClip(size_t index);
  bool broken_ = false;
};

class _volcano_face : public engine::Behaviour {
 public:
  std::vector<engine::TexturePtr> _faces;  // asleep ... furious
  engine::MeshRenderer* _face_renderer = nullptr;
  engine::GameObject* _zzz = nullptr;
  engine::GameObject* _lava = nullptr;
  int face = 0;
  void SetFace(int index);
};

class _camera_shake : public engine::Behaviour {
 public:
  float shakeDuration = 0;
  void Start() override;
  void FixedUpdate() override;

 private:
  engine::Vector3 rest_;
  bool resting_ = true;
};

class _clouds_scroll : public engine::Behaviour {
 public:
  float scrollSpeed = 1;
  void Update() override;
};

class _button_click : public engine::Behaviour {
 public:
  engine::AudioSource* _sound = nullptr;
  void _click();
};

}  // namespace falling
