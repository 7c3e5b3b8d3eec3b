// The rules of the falling-objects game and its interface panels.
#include <algorithm>

#include "ads/AdReports.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "minigames/falling/FallingGame.h"

using namespace engine;

namespace falling {

namespace {
// The scene singletons, found again after the scene that held them is gone.
Ref<_Game_control> gameInstance;
Ref<_UI_Control> uiInstance;
// Registers a reset that empties both caches, so that the next lookup searches by name again.
const bool registered = StaticResets::Add([] {
  gameInstance = {};
  uiInstance = {};
});

// Events are dropped silently while analytics is absent or not yet initialized.
void Design(const std::string& name) {
  if (AnalyticsManager::Instance && AnalyticsManager::Instance->isInitialized)
    AnalyticsManager::Instance->TrackEventDesign(name);
}

template <class T>
T* FindByName(Ref<T>& cache, const char* name) {
  if (cache) return cache.get();
  // A failed search is not remembered, so an object that appears later is still found, at the
  // price of a search on each call until then.
  if (GameObject* go = GameObject::Find(name)) cache = Ref<T>(go->GetComponent<T>());
  return cache.get();
}
}  // namespace

void ShowPicture(MeshRenderer* display, const TexturePtr& picture) {
  // A missing picture leaves the one already shown in place rather than blanking the quad.
  if (!display || !picture) return;
  display->material()->SetMainTexture(picture);
}

void PlayFx(AudioSource* source) {
  _Game_control* game = _Game_control::instance();
  // Without a controller there is no setting to consult, and the sound plays.
  if (source && (!game || game->_fx)) source->Play();
}

// ---- _Game_control --------------------------------------------------------------

_Game_control* _Game_control::instance() {
  (void)registered;
  return FindByName(gameInstance, "_Game_control");
}

_UI_Control* _Game_control::ui() const { return _UI_Control::instance(); }

// Only brings up the title. Nothing falls until _start_game runs.
void _Game_control::Start() {
  Design(std::string("EnterScene:") + kGameName);
  _check_best_score();
  if (ui() && ui()->_UI_Start) ui()->_UI_Start->SetActive(true);
}

void _Game_control::OnDestroy() {
  // The gravity is the engine's, not the scene's: a later scene must not inherit a
  // level-up's weightlessness.
  Physics2D::SetGravity({0, kGravity});
}

void _Game_control::_retrygame() {
  Design(std::string("SmallGame:") + kGameName + ":_retrygame");
  _start_game();
}

void _Game_control::_start_game() {
  if (ui()) {
    if (ui()->_UI_Start) ui()->_UI_Start->SetActive(false);
    if (ui()->_UI_InGame) ui()->_UI_InGame->SetActive(true);
  }
  Log::Info("Start Game");
  // Both routines of the previous round must stop before a new one starts, or two spawners would
  // run side by side.
  StopCoroutine(_generate);
  StopCoroutine(_IE_Rock);
  rocksRunning_ = false;
  // Rocks are gathered under this parent so that a restart can clear them all by destroying one
  // object.
  if (_parent_rocks) engine::Destroy(_parent_rocks.get());
  for (GameObject* go : GameObject::FindGameObjectsWithTag("Player")) engine::Destroy(go);
  _parent_rocks = Ref<GameObject>(GameObject::Create("_parent_rocks"));
  // A retry from the pause panel arrives with time frozen, and the spawner's waits would not
  // elapse.
  Time::SetTimeScale(1);
  _combo_X = 0;
  _angry_level = 1;
  _bad = 0;
  _level = 0;
  _floor_damage = 0;
  _score = 0;
  // Working copies: level-ups shorten these waits, while the configured values stay intact for the
  // next round and for the rocks.
  _tg[0] = _minimum_time_to_generate;
  _tg[1] = _maximum_time_to_generate;
  _score_to_new_level = _increase_level_with_X_score;
  if (_floor_obj) {
    // The end of a game hides the broken floor, so it has to be shown again with its undamaged
    // picture.
    _floor_obj->SetEnabled(true);
    if (!_floor_damage_levels.empty()) ShowPicture(_floor_obj, _floor_damage_levels[0]);
  }
  // A restart may fall within the weightless moment of a level-up.
  Physics2D::SetGravity({0, kGravity});
  if (ui()) {
    ui()->ShowScore(0);
    ui()->HideCombo();
    ui()->HideNewLevel();
  }
  if (_volcano) {
    _volcano->SetFace(0);
    if (_volcano->_zzz) _volcano->_zzz->SetActive(true);
    if (_volcano->_lava) _volcano->_lava->SetActive(false);
  }
  const int L = _limit_to_awake;
  _limits[0] = 0;
  // Integer thirds of the limit: 50 gives 16, 32 and 50 misses for the three angrier faces. Entry
  // 0 is not compared, because _angry_level starts at 1.
  _limits[1] = L / 3;
  _limits[2] = (L / 3) * 2;
  _limits[3] = L;
  playing_ = true;
  // Started last, since the routine draws its first wait from the _tg values set above.
  _generate = StartCoroutine(SpawnRoutine());
}

// The bounds are read anew on every turn, so a level-up shortens the waits that follow without a
// restart of the routine.
Coroutine _Game_control::SpawnRoutine() {
  for (;;) {
    // A game restarted after a game over picks up the wait the old one was cut off in.
    if (resumeSpawnAtOnce_)
      resumeSpawnAtOnce_ = false;
    else
      co_await WaitForSeconds(Random::Range(_tg[0], _tg[1]));
    SpawnOne();
  }
}

void _Game_control::SpawnOne() {
  const bool bomb = IsBombDraw(Random::Range(0, 100));
  const Template& make = bomb ? _object_bomb : _object_to_fall_prefab;
  if (!make) {
    Log::Warning(bomb ? "_Game_control: no bomb template" : "_Game_control: no falling template");
    return;
  }
  // Dropped from height 15, at an x within the same -6 to 6 that limits the dinosaurs' swing.
  if (GameObject* go = make()) go->transform()->SetPosition({Random::Range(-6.0f, 6.0f), 15, 0});
}

Coroutine _Game_control::RockRoutine() {
  // Gives the player ten seconds between the eruption and the first rock.
  co_await WaitForSeconds(10);
  for (;;) {
    SpawnRock();
    // Uses the configured times, not the shortened _tg, so rocks keep their pace at every level: 2
    // to 10 seconds with the defaults.
    co_await WaitForSeconds(Random::Range(2 * _minimum_time_to_generate, 2 * _maximum_time_to_generate));
  }
}

void _Game_control::SpawnRock() {
  if (!_rocks) {
    Log::Warning("_Game_control: no rock template");
    return;
  }
  GameObject* rock = _rocks();
  if (!rock) return;
  rock->SetName("RockDamage");
  if (!_parent_rocks) _parent_rocks = Ref<GameObject>(GameObject::Create("_parent_rocks"));
  rock->transform()->SetParent(_parent_rocks->transform(), false);
  // Placed after parenting, because the parent is attached without keeping the world position.
  rock->transform()->SetPosition({Random::Range(-6.0f, 6.0f), 15, 0});
}

// Each save in a row raises the multiplier by one, up to one less than the number of colours. With
// five colours and 250 points the score runs 250, 750, 1500, 2500, 3500, and then grows by 1000 a
// save.
void _Game_control::_saved_obj() {
  const int steps = static_cast<int>(_combo_colors.size()) - 1;
  if (_combo_system && _combo_X < steps) {
    if (ui()) ui()->ShowCombo(_combo_X + 1, _combo_colors[_combo_X]);
    ++_combo_X;
  }
  _score += _combo_system ? _combo_X * _points_on_save : _points_on_save;
  if (ui()) ui()->ShowScore(_score);
  // Strictly greater: exactly 3500 is not enough. A save that brings 4500 levels up, and the next
  // threshold is counted from there, at 8000.
  if (_score > _score_to_new_level) {
    LevelUp();
    _score_to_new_level = _score + _increase_level_with_X_score;
  }
}

void _Game_control::LevelUp() {
  // Gravity is off while the banner shows; LevelBannerRoutine brings it back after 1.3 seconds.
  Physics2D::SetGravity({0, 0});
  ++_level;
  Color color = _random_level_colors.empty()
                    ? Color::white()
                    : _random_level_colors[Random::Range(0, static_cast<int>(_random_level_colors.size()))];
  if (ui()) ui()->ShowNewLevel(_level, color);
  StartCoroutine(LevelBannerRoutine());
  _tg[0] -= 0.2f;
  // The shortest wait drops from 1 to 0.8 after the first level and bottoms out at 0.1, so it
  // never reaches zero.
  if (_tg[0] < 0.1f) _tg[0] = 0.1f;
  _tg[1] -= 0.2f;
  if (_tg[1] < 0.2f) _tg[1] = 0.1f;
  // Capped at 95, so draws of 96 to 99 still bring dinosaurs at the highest levels.
  _probability_bomb = std::min(95, _probability_bomb + 10);
  if (AnalyticsManager::Instance)
    AnalyticsManager::Instance->TrackEventProgression(AnalyticsManager::ProgressionStatus::Complete, kGameName,
                                                      "Level_" + std::to_string(_level), "LevelProgress", 0);
}

Coroutine _Game_control::LevelBannerRoutine() {
  co_await WaitForSeconds(1.3f);
  if (ui()) ui()->HideNewLevel();
  Physics2D::SetGravity({0, kGravity});
}

void _Game_control::Shake(float seconds) {
  Camera* cam = Camera::main();
  if (!cam) return;
  if (auto* shake = cam->gameObject()->GetComponent<_camera_shake>()) shake->shakeDuration = seconds;
}

// Takes the weight of the mistake: 1 for a missed dinosaur, 3 for a tapped bomb. Either one ends
// the combo.
void _Game_control::_dead_obj(int n) {
  PlayFx(_collision_floor);
  _combo_X = 0;
  if (ui()) ui()->HideCombo();
  Shake(0.1f);
  _bad += n;
  // At most one step per call: 15 misses and a bomb make 18, which passes 16 and shows face 1. The
  // check against 4 keeps the index inside _limits.
  if (_angry_level < 4 && _bad >= _limits[_angry_level]) {
    const int shown = _angry_level;
    if (_volcano) _volcano->SetFace(shown);
    ++_angry_level;
    // The last face is the one that erupts. Without a volcano object 3 stands in, so the rocks
    // still come at the full limit.
    const int last = _volcano ? static_cast<int>(_volcano->_faces.size()) - 1 : 3;
    if (shown == last) {
      if (_volcano && _volcano->_zzz) _volcano->_zzz->SetActive(false);
      if (_volcano && _volcano->_lava) _volcano->_lava->SetActive(true);
      PlayFx(_volcano_sound);
      // Guards against a second rock routine, and against starting one after the game has ended.
      if (playing_ && !rocksRunning_) {
        rocksRunning_ = true;
        _IE_Rock = StartCoroutine(RockRoutine());
      }
    }
  }
}

void _Game_control::_damage_floor() {
  // Rocks still falling after the floor broke land on a finished game.
  if (!playing_) return;
  ++_floor_damage;
  Shake(0.5f);
  Log::Info("Increase damage floor");
  // With four pictures, three rocks show pictures 1 to 3 and the fourth removes the floor and ends
  // the game. This test also keeps the index below within the list.
  if (_floor_damage >= static_cast<int>(_floor_damage_levels.size())) {
    if (_floor_obj) _floor_obj->SetEnabled(false);
    _game_over();
  } else {
    ShowPicture(_floor_obj, _floor_damage_levels[_floor_damage]);
  }
}

void _Game_control::_check_best_score() {
  bool record = false;
  if (!PlayerPrefs::HasKey(kBestScoreKey)) {
    PlayerPrefs::SetInt(kBestScoreKey, _score);
    record = true;
  } else if (PlayerPrefs::GetInt(kBestScoreKey) < _score) {
    // Written only when the stored value is beaten; an equal score leaves it alone.
    PlayerPrefs::SetInt(kBestScoreKey, _score);
    record = true;
  }
  if (ui()) {
    ui()->ShowNewRecord(record);
    ui()->ShowBest(PlayerPrefs::GetInt(kBestScoreKey));
  }
}

void _Game_control::_game_over() {
  Design(std::string("SmallGame:") + kGameName + ":_gameover");
  // Has to happen while _score still holds the result, since the next start sets it to zero.
  _check_best_score();
  if (ui() && ui()->_UI_GameOver) ui()->_UI_GameOver->SetActive(true);
  playing_ = false;
  StopCoroutine(_generate);
  // Makes the next round drop its first object without a wait. A restart from the pause panel does
  // not pass through here and waits as usual.
  resumeSpawnAtOnce_ = true;
  StopCoroutine(_IE_Rock);
  rocksRunning_ = false;
  Log::Info("Game Over");
}

void _Game_control::_change_fx() {
  Design(std::string("SmallGame:") + kGameName + ":_change_music");
  _fx = !_fx;
  if (ui()) ui()->ShowFxState(_fx);
}

void _Game_control::_change_music() {
  Design(std::string("SmallGame:") + kGameName + ":_change_music");
  _music = !_music;
  // Muted rather than stopped, so the theme carries on from its running position when switched
  // back on.
  if (_theme_music) _theme_music->mute = !_music;
  if (ui()) ui()->ShowMusicState(_music);
}

void _Game_control::ExitGame() {
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->ShowInterstitialAds(kMenuScene);
  else
    Engine::Get().scenes().LoadScene(kMenuScene);
}

// ---- _UI_Control ----------------------------------------------------------------

_UI_Control* _UI_Control::instance() {
  (void)registered;
  return FindByName(uiInstance, "_UI_Control");
}

void _UI_Control::OnDestroy() {
  // The scene may be left while the pause ad is open; the event must not keep a handler on a
  // destroyed object.
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->InterstitialClosed.Remove(this, &_UI_Control::OnPauseAdClosed);
}

void _UI_Control::Update() {
  if (Input::GetKeyDown(KeyCode::Escape)) BackKey();
}

// The order matters: the in-game panel stays active beneath the pause and game-over panels, so it
// is tested last, and the rules may lie over any of them.
void _UI_Control::BackKey() {
  auto open = [](const GameObject* panel) { return panel && panel->activeSelf(); };
  if (open(_UI_How_to_Play)) return _open_close_howtoplay(false);
  if (open(_UI_Pause)) return _resume();
  if (open(_UI_GameOver) || open(_UI_Start)) return _quit_game();
  if (open(_UI_InGame)) return _pause();
}

void _UI_Control::_retry() {
  // Retry is offered from either panel, so both are closed before the new round.
  if (_UI_GameOver) _UI_GameOver->SetActive(false);
  if (_UI_Pause) _UI_Pause->SetActive(false);
  if (auto* game = _Game_control::instance()) game->_retrygame();
}

void _UI_Control::_pause() {
  if (MobileAdsManager::Instance && MobileAdsManager::Instance->IsInterstitialReady()) {
    TrackAdReport(AdAction::Show, AdEventType::Interstitial, MobileAdsManager::AdNetworkName, "_UI_Control Pause");
    // Subscribed before the ad is shown, so that its closing cannot be missed. The freeze and the
    // panel wait for that event.
    MobileAdsManager::Instance->InterstitialClosed.Add(this, &_UI_Control::OnPauseAdClosed);
    MobileAdsManager::Instance->ShowInterstitial();
    return;
  }
  EnterPause();
}

void _UI_Control::OnPauseAdClosed() {
  // Good for one closing only; otherwise later interstitials would also pause the game, and
  // repeated pauses would pile up handlers.
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->InterstitialClosed.Remove(this, &_UI_Control::OnPauseAdClosed);
  EnterPause();
}

void _UI_Control::EnterPause() {
  // Stops physics and the timed waits of the spawners. Update still runs, which is how the back
  // key can resume.
  Time::SetTimeScale(0);
  if (_UI_Pause) _UI_Pause->SetActive(true);
}

void _UI_Control::_resume() {
  Time::SetTimeScale(1);
  if (_UI_Pause) _UI_Pause->SetActive(false);
}

void _UI_Control::_quit_game() {
  // The menu runs at normal speed; a quit from the pause panel must not carry the freeze.
  Time::SetTimeScale(1);
  if (auto* game = _Game_control::instance())
    game->ExitGame();
  else
    Engine::Get().scenes().LoadScene(kMenuScene);
}

void _UI_Control::_open_close_howtoplay(bool show) {
  Design(std::string("SmallGame:") + kGameName + ":howtoplay");
  if (_UI_How_to_Play) _UI_How_to_Play->SetActive(show);
}

void _UI_Control::ShowScore(int score) {
  for (Text* t : _score)
    if (t) t->text = std::to_string(score);
}

void _UI_Control::ShowBest(int best) {
  for (Text* t : _best_score)
    if (t) t->text = std::to_string(best);
}

void _UI_Control::ShowCombo(int multiplier, Color color) {
  if (!_combo) return;
  _combo->text = "X" + std::to_string(multiplier);
  _combo->color = color;
  _combo->gameObject()->SetActive(false);  // restarts its pop-in
  _combo->gameObject()->SetActive(true);
}

void _UI_Control::HideCombo() {
  if (_combo) _combo->gameObject()->SetActive(false);
}

void _UI_Control::ShowNewLevel(int level, Color color) {
  for (Text* t : _next_level)
    if (t) t->color = color;
  // Every text takes the colour, but only the second one carries the number.
  if (_next_level.size() > 1 && _next_level[1]) _next_level[1]->text = std::to_string(level);
  if (_UI_New_Level) {
    _UI_New_Level->SetActive(false);
    _UI_New_Level->SetActive(true);
  }
}

void _UI_Control::HideNewLevel() {
  if (_UI_New_Level) _UI_New_Level->SetActive(false);
}

void _UI_Control::ShowNewRecord(bool show) {
  if (!_UI_New_record) return;
  // Switched off first so that a panel already open is activated afresh when shown again.
  _UI_New_record->SetActive(false);
  _UI_New_record->SetActive(show);
}

void _UI_Control::ShowFxState(bool on) {
  const size_t pick = on ? 0 : 1;
  for (size_t i = 0; i < 2 && i < _fx_music.size(); ++i)
    if (_fx_music[i] && pick < _fx.size()) _fx_music[i]->sprite = _fx[pick];
}

void _UI_Control::ShowMusicState(bool on) {
  const size_t pick = on ? 0 : 1;
  // Music images occupy places 2 and 3 of the list shared with the effects images. Short lists and
  // empty entries are skipped.
  for (size_t i = 2; i < 4 && i < _fx_music.size(); ++i)
    if (_fx_music[i] && pick < _music.size()) _fx_music[i]->sprite = _music[pick];
}

}  // namespace falling
