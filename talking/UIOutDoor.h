#pragma once
// The talking scene's menu: starts the scene's services (banner, voice effect, scene
// event), opens and closes its panels, forwards the action buttons to the dinosaur,
// shares the store link, rates, posts feedback, leads to the other scenes and handles
// the back key (Escape on the desktop). Published as UIOutDoor::instance while alive.
//
// The rate, exit and feedback panels pause the game (time scale 0) while open.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/platform/web/ServerSettings.h"

namespace engine {
class GameObject;
class WebRequest;
}  // namespace engine
class PlayerAniController;
class RepeatStateMachine;
class ScreenShotControl;
class UIMixer;
class UIWeather;

class UIOutDoor : public engine::Behaviour {
 public:
  static engine::Ref<UIOutDoor> instance;

  engine::Ref<PlayerAniController> playerSet;
  engine::Ref<ScreenShotControl> ScreenShot;
  engine::Ref<RepeatStateMachine> repeatSet;
  engine::Ref<UIMixer> MixerSet;
  // The weather and time panels (looked up when empty): the back key closes them too.
  engine::Ref<UIWeather> WeatherSet;
  engine::Ref<engine::GameObject> MainPanel;
  engine::Ref<engine::GameObject> MoreAppPanel;
  engine::Ref<engine::GameObject> RatePanel;
  engine::Ref<engine::GameObject> ExitPanel;
  engine::Ref<engine::GameObject> NoCoinPanel;
  engine::Ref<engine::GameObject> DressPanel;
  engine::Ref<engine::GameObject> FeedbackPanel;

  // Base address (scheme, host, port) of the feedback server; "/feedback" is appended.
  std::string feedbackServer = engine::ServerSettings{}.feedbackServer;
  // Seconds a feedback post may take before it is given up (and only logged).
  float feedbackTimeoutSeconds = 10;

  UIOutDoor();
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void ClickPlayerAni(int actionName);
  void ShowMoreApp();
  void CloseMoreApp();
  void ShowRatePanel();
  void CloseRatePanel();
  void ShowDressPanel();
  void HideDressPanel();
  void Share();
  void Rate();
  void ShowFeedBackPanel();
  void HideFeedBackPanel();
  void SmallGames();
  void GoMoveModel();
  void ShowExitPanel();
  void HideExitPanel();
  void Exit();
  void FeedBack(const std::string& content);
  engine::Coroutine PostRequest(std::string jsonData);

  // The back key's step: closes the first open panel of the chain, or opens the exit
  // panel. Update calls it when Escape goes down.
  void BackKey();

 private:
  static bool IsOpen(const engine::Ref<engine::GameObject>& panel);
  static void SetOpen(const engine::Ref<engine::GameObject>& panel, bool open);
};
