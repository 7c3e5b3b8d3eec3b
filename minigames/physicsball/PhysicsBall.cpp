/*
 * Runs a small physics game in which drawn lines guide balls into targets, from the title and
 * level choice to the result panel. PlayerPrefs carries the mode, current level, unlocks and sound
 * choices between scenes, while the managers reach one another through static instance Refs.
 * GameManager creates the level in Awake and collects its balls in Start; triggers on the level
 * pieces then set the flags and counts that lead to a single win or loss, shown after an optional
 * ad. LineDrawer turns touches into physics bodies, paid for with InkManager's ink.
 */
#include "minigames/physicsball/PhysicsBall.h"

#include <algorithm>
#include <cmath>

#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace physicsball {
// Mode and level are joined without a separator: mode 1, level 12 gives "Level112". The one-digit
// modes 0 and 1 keep the keys distinct. A stored 1 means the level is open.
std::string LevelKey(int mode, int level) { return "Level" + std::to_string(mode) + std::to_string(level); }
}  // namespace physicsball

namespace {

using Analytics = AnalyticsManager;

void Design(const std::string& name) {
  if (Analytics::Instance && Analytics::Instance->isInitialized) Analytics::Instance->TrackEventDesign(name);
}

void AdShown(const std::string& sdk, const std::string& description) {
  if (Analytics::Instance)
    Analytics::Instance->TrackEventAds(Analytics::AdAction::Show, Analytics::AdType::Interstitial, sdk, description);
}

void Click() {
  if (ZederOzozedezoz::AudioManager::instance) ZederOzozedezoz::AudioManager::instance->PlayClickSound();
}

bool IsBall(Collider2D* other) { return other && other->gameObject()->CompareTag("Ball"); }

// Every object tagged "Ball" with its Ball behaviour, in the order the scene holds them.
std::vector<Ball*> Balls(const std::vector<Ref<GameObject>>& list) {
  std::vector<Ball*> out;
  for (const auto& go : list)
    if (go)
      if (auto* b = go->GetComponent<Ball>()) out.push_back(b);
  return out;
}

// Entries whose object is gone are skipped, as are balls without a body, so the list needs no
// pruning during play.
void SetBallGravity(const std::vector<Ref<GameObject>>& list, float scale) {
  for (const auto& go : list)
    if (go)
      if (auto* rb = go->GetComponent<Rigidbody2D>()) rb->SetGravityScale(scale);
}

}  // namespace

// ---------------------------------------------------------------- audio

namespace ZederOzozedezoz {

Ref<AudioManager> AudioManager::instance;
Ref<GameManager> GameManager::_instance;

void AudioManager::Awake() {
  // The first one carries the music across levels; a copy that came with a scene goes.
  ClaimInstance<&instance>(this, SecondInstance::DestroysItself, /*keepAcrossScenes=*/true);
}

void AudioManager::OnDestroy() {
  // A surplus copy destroys itself while the first one lives on, so only the registered instance
  // may clear the slot.
  if (instance.get() == this) instance.Reset();
}

void AudioManager::PlayOnce(const std::shared_ptr<AudioClip>& clip) {
  if (characterSound && clip) characterSound->PlayOneShot(clip, 1.0f);
}

void AudioManager::PlayClickSound() { PlayOnce(clickSound); }
void AudioManager::PlayLevelComplete() { PlayOnce(levelCompleteSfx); }
void AudioManager::PlayStarHit() { PlayOnce(starHitSound); }

// Here 1 unmutes and any other value mutes. The stored preference runs the other way, with 1 for
// off, so callers must convert.
void AudioManager::ToggleMusic(int on) {
  if (mainMusic) mainMusic->mute = on != 1;
}

void AudioManager::ToggleSound(int on) {
  if (characterSound) characterSound->mute = on != 1;
}

// ---------------------------------------------------------------- level rules

void GameManager::Awake() {
  ClaimInstance<&_instance>(this, SecondInstance::Replaces);
  _mode = PlayerPrefs::GetInt(physicsball::kModeKey);
  Log::Info("VizezoRiru mode " + std::to_string(_mode));
  const auto& list = _mode == 1 ? levelNewModeList : levelList;
  const int n = PlayerPrefs::GetInt(physicsball::kCurrentLevelKey);
  if (n < 1 || n > static_cast<int>(list.size())) {
    // A stale or hand-edited key must not crash the level scene; it opens empty.
    Log::Error("VizezoRiru: no level " + std::to_string(n) + " in mode " + std::to_string(_mode));
    return;
  }
  // Level numbers start at 1, so level 3 is list[2]. Creating the level in Awake puts its balls in
  // the scene before Start looks them up by tag.
  level_ = Instantiate(list[n - 1], Vector3{0, 0, 0}, Quaternion::identity());
}

void GameManager::Start() {
  started_ = true;
  isGameOver = false;
  isClear = false;
  _star = 0;
  _ball = 0;
  ballList.clear();
  for (GameObject* go : GameObject::FindGameObjectsWithTag("Ball")) ballList.emplace_back(go);
  Camera* cam = Camera::main();
  if (_mode == 1) {
    SetBallGravity(ballList, 2);
    const float h = cam ? cam->orthographicSize : 5.0f;
    const float a = cam ? cam->aspect() : 16.0f / 9.0f;
    originalX = -h * a;
    for (auto* w : {&wall1, &wall2, &wall3, &wall4})
      if (*w) (*w)->SetActive(true);
    // The side walls stand half a unit beyond a view centred on x = 0. With the fallback camera
    // values, 5 * 16/9 is about 8.89, which puts them at about -9.39 and 9.39.
    if (wall1) wall1->transform()->SetPosition({-h * a - 0.5f, 0, 0});
    if (wall2) wall2->transform()->SetPosition({h * a + 0.5f, 0, 0});
  } else {
    // Outside mode 1 the balls hang still while the player draws; UIManager::ActiveBall later
    // raises their scale to 2.
    SetBallGravity(ballList, 0);
  }
  if (cam && !_color.empty()) {
    // The background is picked from the first five colours at most; a shorter list limits the draw
    // to its own size.
    const int count = std::min<int>(5, static_cast<int>(_color.size()));
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = _color[Random::Range(0, count)];
  }
}

void GameManager::OnDestroy() {
  // A newer manager may have replaced this one in the slot already, and clearing it
  // unconditionally would lose that one.
  if (_instance.get() == this) _instance.Reset();
}

// An object named exactly "Ball3" loses the level by reaching a target. Target sets hitTarget on
// whichever ball enters, and the name decides here what that means.
bool GameManager::AnyBlackBallHit() const {
  for (Ball* b : Balls(ballList))
    if (b->gameObject()->name() == "Ball3" && b->hitTarget) return true;
  return false;
}

// In mode 1 only objects named "Ball2" have to arrive; otherwise every ball does. With no ball
// that counts, the result is false, so an empty level is not won at once.
bool GameManager::GoalMet() const {
  bool any = false;
  for (Ball* b : Balls(ballList)) {
    if (_mode == 1 && b->gameObject()->name() != "Ball2") continue;
    any = true;
    if (!b->hitTarget) return false;
  }
  return any;
}

void GameManager::Update() {
  // A deadly area has already ended this level; a ball that rolls on into a target
  // afterwards must not turn the loss into a win.
  if (!started_ || isGameOver) return;
  // The loss is tested before the win, so a frame in which both hold is a loss. isClear is set for
  // either outcome and means that a decision is under way; without it, each later frame would
  // start another one.
  if (!isClear && AnyBlackBallHit()) {
    isClear = true;
    ShowGameOver();
  }
  if (!isClear && GoalMet()) {
    isClear = true;
    StartCoroutine(DecideAfter(_mode == 1 ? 2.0f : 0.0f));
  }
}

// The black ball is checked again after the wait: in mode 1 a "Ball3" that reaches a target within
// the two seconds turns the win into a loss. In other modes the wait is skipped.
Coroutine GameManager::DecideAfter(float seconds) {
  if (seconds > 0) co_await WaitForSeconds(seconds);
  if (AnyBlackBallHit())
    ShowGameOver();
  else
    ShowClear();
}

void GameManager::ShowGameOver() {
  // One result per level: a second loss (a deadly area during the multi-mode wait, then
  // the decision) would show the panel and its advertisement twice.
  if (decided_) return;
  decided_ = true;
  // The interstitial is preferred, then the fullscreen native ad, then no ad. Each branch ends in
  // GameOverAfter(1), directly or through its close handler, so the panel follows one second after
  // the ad or the loss.
  if (MobileAdsManager::Instance && MobileAdsManager::Instance->IsInterstitialReady()) {
    AdShown(MobileAdsManager::AdNetworkName, "ZederOzozedEzoz GameOver");
    MobileAdsManager::Instance->InterstitialClosed.Add(this, &GameManager::OnGameOverAdClosed);
    MobileAdsManager::Instance->ShowInterstitial();
  } else if (BrelkAdUIManager::Instance && BrelkAdUIManager::Instance->IsFullscreenAdReady()) {
    AdShown("Native", "ZederOzozedEzoz GameOver");
    // The handler tests the Ref before using it, so nothing is called if the manager is gone when
    // the ad closes.
    Ref<GameManager> self(this);
    fullscreenHandler_ = BrelkAdUIManager::Instance->FullscreenAdClosed.Add([self] {
      if (self) self->OnFullscreenAdClosed();
    }, this);
    BrelkAdUIManager::Instance->ShowFullscreenAd();
  } else {
    StartCoroutine(GameOverAfter(1));
  }
}

void GameManager::OnGameOverAdClosed() {
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->InterstitialClosed.Remove(this, &GameManager::OnGameOverAdClosed);
  StartCoroutine(GameOverAfter(1));
}

void GameManager::OnFullscreenAdClosed() {
  // A lambda cannot be removed by object and method, so the id returned by Add is kept for this.
  // Removing it prevents a later fullscreen ad from bringing up the result again.
  if (BrelkAdUIManager::Instance) BrelkAdUIManager::Instance->FullscreenAdClosed.Remove(fullscreenHandler_);
  fullscreenHandler_ = 0;
  StartCoroutine(GameOverAfter(1));
}

// Wins and losses share one panel and one animator flag; the text and the hidden next button are
// what mark this as a loss. Without a UIManager only the event is sent.
Coroutine GameManager::GameOverAfter(float seconds) {
  co_await WaitForSeconds(seconds);
  Design("SmallGame:VizezoRiru:GameOver");
  UIManager* ui = UIManager::_uiManager.get();
  if (!ui) co_return;
  if (ui->resultText) ui->resultText->text = "GAME OVER";
  if (ui->nextButton) ui->nextButton->SetActive(false);
  if (ui->_ballText) ui->_ballText->text = "X" + std::to_string(_ball);
  if (ui->_starText) ui->_starText->text = "X" + std::to_string(_star);
  if (ui->_animator) ui->_animator->SetBool("GameOver", true);
}

// Sharing decided_ with ShowGameOver is what stops a win after a deadly area has ended the level
// during the two-second wait. The draw allows an ad on about half of the wins, and the completion
// sound then waits until the ad has closed.
void GameManager::ShowClear() {
  if (decided_) return;
  decided_ = true;
  if (Random::Range(0, 2) == 1 && MobileAdsManager::Instance && MobileAdsManager::Instance->IsInterstitialReady()) {
    AdShown(MobileAdsManager::AdNetworkName, "ZederOzozedEzoz ShowClear");
    MobileAdsManager::Instance->InterstitialClosed.Add(this, &GameManager::OnClearAdClosed);
    MobileAdsManager::Instance->ShowInterstitial();
    return;
  }
  if (AudioManager::instance) AudioManager::instance->PlayLevelComplete();
  StartCoroutine(ClearAfter(1));
}

void GameManager::OnClearAdClosed() {
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->InterstitialClosed.Remove(this, &GameManager::OnClearAdClosed);
  if (AudioManager::instance) AudioManager::instance->PlayLevelComplete();
  StartCoroutine(ClearAfter(1));
}

Coroutine GameManager::ClearAfter(float seconds) {
  co_await WaitForSeconds(seconds);
  UIManager* ui = UIManager::_uiManager.get();
  if (ui) {
    if (ui->resultText) ui->resultText->text = "LEVEL COMPLETE";
    if (ui->_ballText) ui->_ballText->text = "X" + std::to_string(_ball);
    if (ui->_starText) ui->_starText->text = "X" + std::to_string(_star);
  }
  // Unlocking does not depend on the UI being there. With 20 levels, finishing 19 opens 20 and
  // shows the next button; finishing 20 gives next = 21, which writes no key and hides the button.
  // The current level itself is advanced only by UIManager::Next.
  const int next = PlayerPrefs::GetInt(physicsball::kCurrentLevelKey) + 1;
  const int count = static_cast<int>((_mode == 1 ? levelNewModeList : levelList).size());
  // The last level of a mode opens nothing: there is no level after it to unlock.
  if (next <= count) PlayerPrefs::SetInt(physicsball::LevelKey(_mode, next), 1);
  // After the last level there is nothing to go on to.
  if (ui && ui->nextButton) ui->nextButton->SetActive(next <= count);
  if (ui && ui->_animator) ui->_animator->SetBool("GameOver", true);
  if (Analytics::Instance)
    Analytics::Instance->TrackEventProgression(Analytics::ProgressionStatus::Complete, "ZederOzozedEzoz",
                                               "Level_" + std::to_string(next), "LevelProgress", 0);
}

}  // namespace ZederOzozedezoz

using ZederOzozedezoz::AudioManager;
using ZederOzozedezoz::GameManager;

// ---------------------------------------------------------------- result panel

void ResultAnimator::SetBool(const std::string& name, bool value) {
  // "GameOver" is the only flag known here; other names are logged and change nothing. Setting it
  // restarts the drop-in from the top, even if the panel was already shown.
  if (name != "GameOver") {
    Log::Warning("ResultAnimator has no flag \"" + name + "\"");
    return;
  }
  gameOver_ = value;
  shown_ = 0;
  if (panel) panel->SetActive(value);
}

void ResultAnimator::Update() {
  if (!gameOver_ || !panel) return;
  // A short drop-in from above the screen.
  shown_ = std::min(1.0f, shown_ + Time::deltaTime() * 4);
  if (auto* rt = panel->transform()) {
    Vector3 p = rt->localPosition();
    // shown_ grows by 4 per second, so the drop takes a quarter of a second: at 0.5 the panel is
    // at y = 200, and at 1 it rests at 0.
    p.y = (1 - shown_) * 400;
    rt->SetLocalPosition(p);
  }
}

// ---------------------------------------------------------------- level interface

Ref<UIManager> UIManager::_uiManager;

void UIManager::Awake() { ClaimInstance<&_uiManager>(this, SecondInstance::Replaces); }

void UIManager::OnDestroy() {
  if (_uiManager.get() == this) _uiManager.Reset();
}

void UIManager::Start() {
  if (levelText) levelText->text = "LEVEL " + std::to_string(PlayerPrefs::GetInt(physicsball::kCurrentLevelKey));
  isPlayingBall = false;
  AudioManager* audio = AudioManager::instance.get();
  // In both preferences 1 means off, so the stored value can be used directly as the mute flag.
  const bool musicOffStored = PlayerPrefs::GetInt(physicsball::kMusicKey) == 1;
  const bool soundOffStored = PlayerPrefs::GetInt(physicsball::kSoundKey) == 1;
  if (audio && audio->mainMusic) audio->mainMusic->mute = musicOffStored;
  if (audio && audio->characterSound) audio->characterSound->mute = soundOffStored;
  if (musicSpr) musicSpr->sprite = musicOffStored ? musicOff : musicOn;
  if (SoundSpr) SoundSpr->sprite = soundOffStored ? SoundOff : SoundOn;
  // Mode 1 needs no play button because its balls fall from the start. LineDrawer::Finish also
  // reads the button's active state to decide whether a new line has to wait.
  if (playButton) playButton->SetActive(PlayerPrefs::GetInt(physicsball::kModeKey) != 1);
}

// Works once per level. Setting isPlayingBall also makes LineDrawer release the waiting lines and
// refuse new strokes, so lines and balls start to fall together.
void UIManager::ActiveBall() {
  if (isPlayingBall) return;
  isPlayingBall = true;
  if (playButton)
    if (auto* img = playButton->GetComponent<Image>()) img->sprite = pauseSpr;
  if (GameManager::_instance) SetBallGravity(GameManager::_instance->ballList, 2);
}

void UIManager::Back() {
  Click();
  Engine::Get().scenes().LoadScene(physicsball::kHomeScene);
}

void UIManager::ReloadLevel() {
  Click();
  Engine::Get().scenes().LoadScene(physicsball::kLevelScene);
}

void UIManager::Replay() {
  // Only one of the three possible draws allows an ad; with the others, or with no ad ready, the
  // level reloads at once.
  if (Random::Range(0, 3) == 1 && MobileAdsManager::Instance && MobileAdsManager::Instance->IsInterstitialReady()) {
    AdShown(MobileAdsManager::AdNetworkName, "ZederOzozedEzoz Replay");
    MobileAdsManager::Instance->ShowInterstitial();
    MobileAdsManager::Instance->InterstitialClosed.Add(this, &UIManager::OnReplayAdClosed);
    return;
  }
  ReloadLevel();
}

void UIManager::OnReplayAdClosed() {
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->InterstitialClosed.Remove(this, &UIManager::OnReplayAdClosed);
  ReloadLevel();
}

// The raised level number is read by GameManager::Awake in the newly loaded scene. No upper limit
// is checked here; ClearAfter hides the button after the last level.
void UIManager::Next() {
  Click();
  PlayerPrefs::SetInt(physicsball::kCurrentLevelKey, PlayerPrefs::GetInt(physicsball::kCurrentLevelKey) + 1);
  Engine::Get().scenes().LoadScene(physicsball::kLevelScene);
}

void UIManager::ToggleMusic() {
  Design("SmallGame:VizezoRiru:ToggleMusic");
  // a is the state before the press. If it is 1 (off), the music is unmuted, 0 is stored and the
  // "on" picture is shown; otherwise all three go the other way.
  const int a = PlayerPrefs::GetInt(physicsball::kMusicKey);
  if (AudioManager::instance) AudioManager::instance->ToggleMusic(a == 1 ? 1 : 0);
  PlayerPrefs::SetInt(physicsball::kMusicKey, a == 1 ? 0 : 1);
  if (musicSpr) musicSpr->sprite = a == 1 ? musicOn : musicOff;
}

void UIManager::ToggleSound() {
  Design("SmallGame:VizezoRiru:ToggleSound");
  const int a = PlayerPrefs::GetInt(physicsball::kSoundKey);
  if (AudioManager::instance) AudioManager::instance->ToggleSound(a == 1 ? 1 : 0);
  PlayerPrefs::SetInt(physicsball::kSoundKey, a == 1 ? 0 : 1);
  if (SoundSpr) SoundSpr->sprite = a == 1 ? SoundOn : SoundOff;
}

void UIManager::SetInkProgress(float fill) {
  if (inkImage) inkImage->fillAmount = fill;
}

// ---------------------------------------------------------------- ink

Ref<InkManager> InkManager::_instance;

void InkManager::Awake() { ClaimInstance<&_instance>(this, SecondInstance::Replaces); }

void InkManager::OnDestroy() {
  if (_instance.get() == this) _instance.Reset();
}

void InkManager::Start() {
  // currentVolume goes straight to the ink image as its fill amount. Mode 1 halves the price of
  // ink, so the same volume draws twice as much.
  currentVolume = percent * volumeMax;
  reducePercent = PlayerPrefs::GetInt(physicsball::kModeKey) == 1 ? 0.5f : 1.0f;
}

void InkManager::Update() {
  if (UIManager::_uiManager) UIManager::_uiManager->SetInkProgress(currentVolume);
}

void InkManager::ReduceInk(float amount) {
  if (amount >= 100) {
    currentVolume = 0;
    return;
  }
  // The amount is a number of points. Ten of them cost 0.1 in mode 0 and 0.05 in mode 1, and the
  // volume stops at 0 rather than going negative.
  currentVolume = std::max(currentVolume - reducePercent * amount / 100.0f, 0.0f);
}

// ---------------------------------------------------------------- level selector

void LevelManager::Start() {
  _mode = PlayerPrefs::GetInt(physicsball::kModeKey);
  currentPageIndex = 0;
  // The first level of each mode is opened on every start, since ClearAfter can only unlock a
  // level that follows a finished one. This must come before Refresh, which reads the keys.
  PlayerPrefs::SetInt(physicsball::LevelKey(0, 1), 1);
  PlayerPrefs::SetInt(physicsball::LevelKey(1, 1), 1);
  started_ = true;
  Refresh();
}

void LevelManager::Update() {
  if (pageText) pageText->text = std::to_string(currentPageIndex + 1) + "/" + std::to_string(maxPage);
}

void LevelManager::Refresh() {
  // The mode is read again because the player can switch modes and reopen the same panel;
  // HomeManager::OpenMode relies on this.
  _mode = PlayerPrefs::GetInt(physicsball::kModeKey);
  for (int k = 0; k < static_cast<int>(levelList.size()); ++k) {
    Button* b = levelList[k].get();
    if (!b) continue;
    // A page always advances by ten numbers, however many buttons the list holds. On the second
    // page (index 1), the button at k = 3 shows 14.
    const int number = currentPageIndex * 10 + k + 1;
    if (Transform* t = b->transform()->Find("Text"))
      if (auto* text = t->gameObject()->GetComponent<Text>()) text->text = std::to_string(number);
    const bool open = PlayerPrefs::GetInt(physicsball::LevelKey(_mode, number)) == 1;
    if (auto* img = b->GetComponent<Image>()) img->color = open ? Color{1, 1, 1, 1} : Color{0, 1, 1, 1};
    // A lock on the button, where the selector has one, says why it does nothing yet.
    if (Transform* lock = b->transform()->Find("Lock")) lock->gameObject()->SetActive(!open);
  }
}

void LevelManager::NextPage() {
  Click();
  if (currentPageIndex + 1 < maxPage) ++currentPageIndex;
  Refresh();
}

void LevelManager::PrePage() {
  Click();
  if (currentPageIndex > 0) --currentPageIndex;
  Refresh();
}

void LevelManager::LoadLevel(int index) {
  Design("SmallGame:VizezoRiru:LoadLevel:" + std::to_string(index));
  _mode = PlayerPrefs::GetInt(physicsball::kModeKey);
  Click();
  // index counts from 1 within the page, unlike k in Refresh: 4 on the second page gives level 14.
  // A locked level stops at the next check, after the click sound but before the current level is
  // changed.
  const int level = index + currentPageIndex * 10;
  if (PlayerPrefs::GetInt(physicsball::LevelKey(_mode, level)) != 1) return;
  PlayerPrefs::SetInt(physicsball::kCurrentLevelKey, level);
  Engine::Get().scenes().LoadScene(physicsball::kLevelScene);
}

// ---------------------------------------------------------------- title

void HomeManager::Start() { Design("EnterScene:VizezoRiru"); }

void HomeManager::Update() {
  if (Input::GetKeyDown(KeyCode::Escape)) ExitGame();
}

// Only swaps the first buttons for the two mode buttons; the level panel itself opens in OpenMode,
// once a mode is known.
void HomeManager::OpenLevelSelector() {
  Design("SmallGame:VizezoRiru:OpenLevelSelector");
  if (playBtn) playBtn->SetActive(false);
  if (moreGameBtn) moreGameBtn->SetActive(false);
  if (singleBallBtn) singleBallBtn->SetActive(true);
  if (multiBallBtn) multiBallBtn->SetActive(true);
  Click();
}

void HomeManager::CloseLevelSelector() {
  if (levelPanel) levelPanel->SetActive(false);
  Click();
}

void HomeManager::OpenMode(int mode, const char* eventName) {
  Design(eventName);
  // The mode has to be stored before Refresh, which reads it back to choose which set of unlocks
  // to show.
  PlayerPrefs::SetInt(physicsball::kModeKey, mode);
  if (levelPanel) {
    levelPanel->SetActive(true);
    if (auto* lm = levelPanel->GetComponent<LevelManager>()) lm->Refresh();
  }
  Click();
}

void HomeManager::OpenSingleMode() { OpenMode(0, "SmallGame:VizezoRiru:OpenSingleMode"); }
void HomeManager::OpenMultiMode() { OpenMode(1, "SmallGame:VizezoRiru:OpenMultiMode"); }

void HomeManager::ExitGame() {
  // The audio object is kept across scene loads, so its music would play on in the exit scene
  // unless it is destroyed here.
  if (AudioManager::instance) Destroy(AudioManager::instance->gameObject());
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->ShowInterstitialAds(physicsball::kExitScene);
  else
    Engine::Get().scenes().LoadScene(physicsball::kExitScene);
}

// ---------------------------------------------------------------- level pieces

void Target::OnTriggerEnter2D(Collider2D* other) {
  if (!IsBall(other)) return;
  // hitTarget is what GameManager polls to decide the level; _ball is only the count shown on the
  // result panel.
  if (auto* b = other->gameObject()->GetComponent<Ball>()) b->hitTarget = true;
  if (GameManager::_instance) GameManager::_instance->_ball += 1;
}

void Star::OnTriggerEnter2D(Collider2D* other) {
  // The star may still be in the scene after Destroy is called, so a second ball touching it could
  // count it twice without the request check.
  if (!IsBall(other) || gameObject()->IsDestroyRequested()) return;
  if (GameManager::_instance) GameManager::_instance->_star += 1;
  if (AudioManager::instance) AudioManager::instance->PlayStarHit();
  Destroy(gameObject());
}

void Bomb::OnTriggerEnter2D(Collider2D* other) {
  // Only the first ball sets the bomb off. Its body is remembered and pushed in FixedUpdate, where
  // forces belong, while the hidden bomb stays just long enough to do that.
  if (!IsBall(other) || exploded_) return;
  exploded_ = true;
  pushed_ = other->attachedRigidbody();
  if (_explosion.build)
    Instantiate(_explosion, transform()->position(), transform()->rotation());
  // The push lasts one physics step; the bomb goes right after it.
  if (auto* r = gameObject()->GetComponent<MeshRenderer>()) r->SetEnabled(false);
}

void Bomb::FixedUpdate() {
  if (!exploded_) return;
  // The body may have gone since the trigger, hence the test; the bomb is removed either way.
  if (pushed_) pushed_->AddForce({0, 3000});
  pushed_.Reset();
  Destroy(gameObject());
}

void DieArea::OnTriggerEnter2D(Collider2D* other) {
  if (!IsBall(other)) return;
  GameManager* gm = GameManager::_instance.get();
  // The first deadly contact ends the level and later ones are ignored. isGameOver also stops
  // GameManager::Update from looking for a win.
  if (!gm || gm->isGameOver) return;
  gm->isGameOver = true;
  gm->ShowGameOver();
}

void AutoRotate::Update() {
  if (gameObject()->GetComponent<Rigidbody2D>()) return;  // turned in FixedUpdate
  // Scaling by the frame time makes RotationSpeed a rate per second, whatever the frame rate.
  const Vector3 step = RotationSpeed * Time::deltaTime();
  transform()->Rotate(step, RotationSpace == ::RotationSpace::World ? Space::World : Space::Self);
}

void AutoRotate::FixedUpdate() {
  // A moving part with a body turns through the body, once per physics step, so what
  // it pushes feels it and frames without a step lose no turn.
  if (auto* rb = gameObject()->GetComponent<Rigidbody2D>())
    rb->MoveRotation(rb->rotation() + RotationSpeed.z * Time::fixedDeltaTime());
}

void Shuttle::Start() {
  // The start position is one end of the path, and origin_ + travel is the other.
  const Vector3 p = transform()->position();
  origin_ = {p.x, p.y};
}

void Shuttle::FixedUpdate() {
  time_ += Time::fixedDeltaTime();
  const float phase = period > 0 ? time_ / period : 0;
  // The cosine eases the motion at both ends. With a period of 4 seconds, k is 0 at the start, 0.5
  // after 1 second, 1 after 2 and 0 again after 4. A period of 0 or less keeps the phase at 0, so
  // the object stays at its origin.
  const float k = 0.5f - 0.5f * std::cos(phase * 2 * Mathf::PI);
  const Vector2 to = origin_ + travel * k;
  if (auto* rb = gameObject()->GetComponent<Rigidbody2D>())
    rb->MovePosition(to);
  else
    transform()->SetPosition({to.x, to.y, transform()->position().z});
}

void RotateUI::Update() { transform()->Rotate(Vector3{0, 0, speed * Time::deltaTime()}, Space::Self); }

// ---------------------------------------------------------------- drawing

void LineDrawer::Update() {
  UIManager* ui = UIManager::_uiManager.get();
  InkManager* ink = InkManager::_instance.get();
  // Lines drawn before the release wait with the balls.
  if (ui && ui->isPlayingBall && !waiting_.empty()) {
    for (auto& go : waiting_)
      if (go) Release(go.get());
    waiting_.clear();
  }
  Camera* cam = Camera::main();
  if (!cam) return;
  // Worked out once per frame, before the touches. Running out of ink or starting play makes it
  // false, which blocks new strokes and finishes the current one in the loop below.
  const bool canDraw = ink && ink->currentVolume > 0 && !(ui && ui->isPlayingBall);
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    // The depth is the camera's distance to the plane z = 0: a camera at z = -10 gives 10.
    const Vector3 w3 = cam->ScreenToWorldPoint({t.position.x, t.position.y, -cam->transform()->position().z});
    const Vector2 w{w3.x, w3.y};
    // finger_ is -1 when nobody is drawing, so one finger draws at a time. A touch that begins
    // over the UI is never adopted, and sliding off a button does not start a line.
    if (t.phase == TouchPhase::Began && finger_ < 0) {
      if (!canDraw || Input::IsPointerOverUI(t.fingerId)) continue;
      finger_ = t.fingerId;
      Begin(w);
    } else if (t.fingerId == finger_) {
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        Finish();
      } else if (canDraw) {
        Extend(w);
      } else {
        Finish();  // out of ink: the stroke stops where it is
      }
    }
  }
}

void LineDrawer::Begin(Vector2 world) {
  points_ = {world};
  GameObject* go = GameObject::Create("Line");
  go->SetTag("Line");
  auto* rb = go->AddComponent<Rigidbody2D>();
  // Kinematic keeps the unfinished stroke from falling under the player's finger; Release makes it
  // dynamic.
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  rb->SetMass(1);
  // The collider waits for the stroke's second point: a tap that never moves is not a
  // line and has nothing to collide with.
  go->AddComponent<MeshFilter>(std::make_shared<Mesh>());
  auto mat = Material::Create("Line", lineColor);
  go->AddComponent<MeshRenderer>(mat);
  current_ = go;
}

void LineDrawer::Extend(Vector2 world) {
  if (!current_) return;
  const Vector2 last = points_.back();
  const float d = (world - last).magnitude();
  // Small moves are not lost: last stays the same, so the distance grows over the frames until it
  // reaches the spacing.
  if (d < pointSpacing) return;
  // Long moves in one frame still give evenly spaced points (and cost ink per point).
  const int steps = std::max(1, static_cast<int>(d / pointSpacing));
  int added = 0;
  for (int s = 1; s <= steps; ++s) {
    points_.push_back(last + (world - last) * (static_cast<float>(s) / steps));
    ++added;
  }
  if (InkManager::_instance) InkManager::_instance->ReduceInk(static_cast<float>(added));
  // The collider is created on the first real move. Until Finish, its points are world coordinates
  // on an object that has not been moved from the origin.
  auto* edge = current_->GetComponent<EdgeCollider2D>();
  if (!edge) {
    edge = current_->AddComponent<EdgeCollider2D>();
    edge->SetEdgeRadius(lineRadius);
    edge->SetFriction(1.0f);  // drawn ramps stay where they land
  }
  edge->SetPoints(points_);
  Remesh();
}

void LineDrawer::Finish() {
  // Freed before anything can return, so the next touch can draw even if the line object has gone.
  finger_ = -1;
  if (!current_) return;
  GameObject* go = current_.get();
  current_.Reset();
  if (points_.size() < 2) {
    Destroy(go);  // a tap is not a line
    points_.clear();
    return;
  }
  // A shaky finger leaves little teeth a ball catches on; two gentle passes take them
  // out and keep the stroke's ends where they were drawn.
  for (int pass = 0; pass < 2 && points_.size() > 2; ++pass) {
    std::vector<Vector2> smooth = points_;
    // Weights of 1, 2, 1 pull each inner point towards its neighbours: heights 0, 1, 0 become 0,
    // 0.5, 0. Writing to a copy makes each point use its neighbours' values from before the pass.
    for (size_t i = 1; i + 1 < points_.size(); ++i)
      smooth[i] = (points_[i - 1] + points_[i] * 2 + points_[i + 1]) * 0.25f;
    points_ = smooth;
  }
  // Centre the body on its points so it turns about its middle when it falls.
  Vector2 c;
  for (Vector2 p : points_) c = c + p;
  c = c * (1.0f / points_.size());
  std::vector<Vector2> local;
  for (Vector2 p : points_) local.push_back(p - c);
  // Moving the object to the centre and the points by the opposite amount leaves the stroke where
  // it was drawn.
  go->transform()->SetPosition({c.x, c.y, 0});
  points_ = local;
  // Needs no null test: two or more points mean that Extend has run, and it adds the collider.
  go->GetComponent<EdgeCollider2D>()->SetPoints(points_);
  // Remesh works on current_ and points_, so the line is put back for a moment to rebuild its mesh
  // from the local points.
  current_ = go;
  Remesh();
  current_.Reset();
  // Longer strokes are heavier: 20 points weigh 2, in place of the provisional 1 set in Begin.
  go->GetComponent<Rigidbody2D>()->SetMass(0.1f * points_.size());
  lines_.emplace_back(go);
  UIManager* ui = UIManager::_uiManager.get();
  // A visible play button with play not yet begun means the balls are still hanging, so the line
  // waits with them. In mode 1 the button is hidden and the line falls at once.
  const bool singleWaiting = ui && ui->playButton && ui->playButton->activeSelf() && !ui->isPlayingBall;
  if (singleWaiting)
    waiting_.emplace_back(go);
  else
    Release(go);
  points_.clear();
}

void LineDrawer::Release(GameObject* line) {
  if (auto* rb = line->GetComponent<Rigidbody2D>()) {
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    rb->SetGravityScale(1);
  }
}

// Rebuilds the whole mesh, one separate quad per pair of neighbouring points, so it can be called
// after any change to points_.
void LineDrawer::Remesh() {
  if (!current_) return;
  auto* mf = current_->GetComponent<MeshFilter>();
  if (!mf || !mf->mesh) return;
  Mesh& m = *mf->mesh;
  m.vertices.clear();
  m.indices.clear();
  m.normals.clear();
  // The stroke is drawn a fifth wider than the collider's radius: 0.1 gives a half-width of 0.12.
  const float r = lineRadius * 1.2f;
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    Vector2 a = points_[i], b = points_[i + 1];
    Vector2 dir = b - a;
    const float len = dir.magnitude();
    // Coinciding points have no direction, and normalising would divide by zero.
    if (len <= 0) continue;
    dir = dir * (1.0f / len);
    const Vector2 n{-dir.y * r, dir.x * r};
    // Taken before the four corners are added, so the quad's indices 0 to 3 refer to its own
    // vertices.
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const Vector2 ea = a - dir * r, eb = b + dir * r;  // overlap the joints
    m.vertices.push_back({ea.x + n.x, ea.y + n.y, 0});
    m.vertices.push_back({eb.x + n.x, eb.y + n.y, 0});
    m.vertices.push_back({eb.x - n.x, eb.y - n.y, 0});
    m.vertices.push_back({ea.x - n.x, ea.y - n.y, 0});
    for (int k = 0; k < 4; ++k) m.normals.push_back({0, 0, -1});
    // Both windings, so the stroke shows whichever way it was drawn.
    for (uint32_t idx : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + idx);
  }
  m.MarkModified();
}
