/*
 * Acts as the hub of the talking scene: it opens and closes the panels, answers the back key and
 * starts sharing, rating, feedback and scene changes. Other panels reach it through the static
 * instance, which Awake claims and OnDestroy releases. Start fills in references the scene left
 * empty, and only then sets up the mixer and the banner. Two things are shared by the panels and
 * must be restored on closing: the time scale, which the rate and exit panels set to 0, and the
 * banner, which the fuller panels hide.
 */
#include "talking/UIOutDoor.h"

#include "ads/AdLinkOpener.h"
#include "ads/AdWebRequests.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "app/PlayerPrefsKey.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/web/WebRequestManager.h"
#include "talking/FeedbackData.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"
#include "talking/ScreenShotControl.h"
#include "talking/ShareText.h"
#include "talking/UIMixer.h"
#include "talking/UIWeather.h"

using namespace engine;

Ref<UIOutDoor> UIOutDoor::instance;

namespace {
void Report(const std::string& name) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign(name);
}
void BottomBanner() {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ShowBannerAds(TextAnchor::LowerCenter);
}
void HideBanner() {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->HideBannerAds();
}
}  // namespace

UIOutDoor::UIOutDoor() {
  Expose("ClickPlayerAni", &UIOutDoor::ClickPlayerAni);
  Expose("ShowMoreApp", &UIOutDoor::ShowMoreApp);
  Expose("CloseMoreApp", &UIOutDoor::CloseMoreApp);
  Expose("ShowRatePanel", &UIOutDoor::ShowRatePanel);
  Expose("CloseRatePanel", &UIOutDoor::CloseRatePanel);
  Expose("ShowDressPanel", &UIOutDoor::ShowDressPanel);
  Expose("HideDressPanel", &UIOutDoor::HideDressPanel);
  Expose("Share", &UIOutDoor::Share);
  Expose("Rate", &UIOutDoor::Rate);
  Expose("ShowFeedBackPanel", &UIOutDoor::ShowFeedBackPanel);
  Expose("HideFeedBackPanel", &UIOutDoor::HideFeedBackPanel);
  Expose("SmallGames", &UIOutDoor::SmallGames);
  Expose("GoMoveModel", &UIOutDoor::GoMoveModel);
  Expose("ShowExitPanel", &UIOutDoor::ShowExitPanel);
  Expose("HideExitPanel", &UIOutDoor::HideExitPanel);
  Expose("Exit", &UIOutDoor::Exit);
}

void UIOutDoor::Awake() { ClaimInstance<&instance>(this, SecondInstance::Replaces); }

void UIOutDoor::OnDestroy() {
  // Clears the pointer only while it is still this object's; a newer instance that has taken over
  // must keep it.
  if (instance.get() == this) instance = nullptr;
}

// A panel that is not assigned counts as closed, which lets BackKey pass over it.
bool UIOutDoor::IsOpen(const Ref<GameObject>& panel) { return panel && panel->activeSelf(); }
void UIOutDoor::SetOpen(const Ref<GameObject>& panel, bool open) {
  if (panel) panel->SetActive(open);
}

void UIOutDoor::Start() {
  Application::SetKeepScreenOn(true);
  // A reference set beforehand wins; otherwise the first matching object in the engine's list is
  // taken. The same rule serves the other lookups below.
  if (!playerSet) {
    for (GameObject* go : Engine::Get().objects())
      if (auto* p = go->GetComponent<PlayerAniController>()) {
        playerSet = p;
        break;
      }
  }
  if (!repeatSet) {
    // The machine on the player's own object is preferred, so that voice and animation belong to
    // the same dinosaur; the wider search runs only if there is none. This is why the player is
    // looked up first.
    if (playerSet) repeatSet = playerSet->GetComponent<RepeatStateMachine>();
    if (!repeatSet)
      for (GameObject* go : Engine::Get().objects())
        if (auto* r = go->GetComponent<RepeatStateMachine>()) {
          repeatSet = r;
          break;
        }
  }
  if (!ScreenShot) {
    for (GameObject* go : Engine::Get().objects())
      if (auto* s = go->GetComponent<ScreenShotControl>()) {
        ScreenShot = s;
        break;
      }
  }
  if (!WeatherSet) {
    for (GameObject* go : Engine::Get().objects())
      if (auto* w = go->GetComponent<UIWeather>()) {
        WeatherSet = w;
        break;
      }
  }
  if (MixerSet) MixerSet->Init();
  // The time scale is global and some panels set it to 0, so the scene begins by putting it back
  // to 1.
  Time::SetTimeScale(1);
  BottomBanner();
  Report("EnterScene:TalkingScene");
}

void UIOutDoor::Update() {
  if (Input::GetKeyDown(KeyCode::Escape)) BackKey();
}

// Closes one thing per press, the first open one in this order, through its own close method so
// that time scale and banner are restored too. The exit panel is among them: one press opens it
// and the next closes it. Only when nothing listed is open does the press ask about quitting.
void UIOutDoor::BackKey() {
  if (IsOpen(MoreAppPanel)) return CloseMoreApp();
  if (IsOpen(RatePanel)) return CloseRatePanel();
  if (IsOpen(ExitPanel)) return HideExitPanel();
  if (ScreenShot && ScreenShot->IsPreviewOpen()) return ScreenShot->CloseScreenShot();
  if (MixerSet && MixerSet->MixerPanel && MixerSet->MixerPanel->activeSelf()) return MixerSet->HidePanel();
  if (IsOpen(NoCoinPanel)) return SetOpen(NoCoinPanel, false);
  if (IsOpen(FeedbackPanel)) return HideFeedBackPanel();
  // The weather and time sheets replace the menu while open: back closes them rather
  // than asking to quit from under them.
  if (WeatherSet && (IsOpen(WeatherSet->Panel_Weather) || IsOpen(WeatherSet->Panel_Time))) return WeatherSet->Hide();
  ShowExitPanel();
}

void UIOutDoor::ClickPlayerAni(int actionName) {
  if (playerSet) playerSet->AnimalAniSet(actionName);
}

void UIOutDoor::ShowMoreApp() {
  // Ignored while a screenshot is being taken or previewed, so the list does not open over it.
  if (ScreenShot && (ScreenShot->IsTakeShot || ScreenShot->IsPreviewOpen())) return;
  Report("Click:ShowMoreApp");
  HideBanner();
  SetOpen(MoreAppPanel, true);
}

void UIOutDoor::CloseMoreApp() {
  SetOpen(MoreAppPanel, false);
  BottomBanner();
}

void UIOutDoor::ShowRatePanel() {
  Report("Click:ShowRatePanel");
  // Stops scaled game time behind the panel; CloseRatePanel sets it running again.
  Time::SetTimeScale(0);
  SetOpen(RatePanel, true);
}

void UIOutDoor::CloseRatePanel() {
  Time::SetTimeScale(1);
  SetOpen(RatePanel, false);
}

void UIOutDoor::ShowDressPanel() {
  HideBanner();
  Report("Click:ShowDressPanel");
  SetOpen(MainPanel, false);
  SetOpen(DressPanel, true);
}

// The counterpart of ShowDressPanel, which UIDress calls half a second after its hide animation
// starts: the banner and the main panel come back as the dress panel goes.
void UIOutDoor::HideDressPanel() {
  BottomBanner();
  SetOpen(MainPanel, true);
  SetOpen(DressPanel, false);
}

void UIOutDoor::Share() {
  Report("Click:Share");
  ShareRequest request;
  request.subject = kShareSubject;
  request.text = ShareLinkText();
  request.chooserTitle = kShareChooserTitle;
  Application::Share(request);
}

void UIOutDoor::Rate() {
  Report("Click:Rate");
  // Closing first sets the time scale back to 1 before the player leaves for the store.
  CloseRatePanel();
  // The store link goes through the checked opener the advertisements use: a desktop
  // has no store, so it shows the page's address instead of handing it to a shell.
  Engine::Get().System<AdLinkOpener>().Open(StoreLink());
  // Recorded on the press itself; what Open did is not looked at.
  PlayerPrefsKey::HaveRate(true);
}

void UIOutDoor::ShowFeedBackPanel() {
  Report("Click:ShowFeedBackPanel");
  HideBanner();
  // Hides the rate panel directly instead of through CloseRatePanel, so a time scale of 0 set by
  // that panel stays in force while the form is open. HideFeedBackPanel sets it back to 1.
  SetOpen(RatePanel, false);
  SetOpen(FeedbackPanel, true);
}

void UIOutDoor::HideFeedBackPanel() {
  Time::SetTimeScale(1);
  BottomBanner();
  SetOpen(FeedbackPanel, false);
}

void UIOutDoor::SmallGames() {
  HideBanner();
  // With a manager, the press goes through its interstitial call, which is given the name
  // "SmallGames"; without one, the scene is loaded at once.
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ShowInterstitialAds("SmallGames");
  else Engine::Get().scenes().LoadScene("SmallGames");
}

void UIOutDoor::GoMoveModel() {
  HideBanner();
  Engine::Get().scenes().LoadScene("LoadingScene");
}

void UIOutDoor::ShowExitPanel() {
  Report("Click:ShowExitPanel");
  Time::SetTimeScale(0);
  SetOpen(ExitPanel, true);
}

void UIOutDoor::HideExitPanel() {
  Time::SetTimeScale(1);
  SetOpen(ExitPanel, false);
}

void UIOutDoor::Exit() {
  Report("Click:Exit");
  // Undoes the stop made by ShowExitPanel before the application is asked to quit.
  Time::SetTimeScale(1);
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->DestroyBanner();
  Application::Quit();
}

// Packs the application id, the device model and the player's text as JSON. The routine belongs to
// this object, not to the feedback form, so the form can already be hidden when the sending
// starts.
void UIOutDoor::FeedBack(const std::string& content) {
  FeedbackData data{Application::identifier(), SystemInfo::deviceModel(), content};
  StartCoroutine(PostRequest(data.ToJson()));
}

// Takes the JSON by value because the routine goes on after FeedBack has returned; a reference to
// the caller's temporary would dangle by the time the routine resumed.
Coroutine UIOutDoor::PostRequest(std::string jsonData) {
  WebRequestSettings settings;
  settings.method = WebMethod::Post;
  // The path is appended with its own slash, so feedbackServer should end without one.
  settings.url = feedbackServer + "/feedback";
  settings.body = std::move(jsonData);
  settings.headers = {{"Content-Type", "application/json"}, {"accept", "application/json"}};
  settings.timeoutSeconds = feedbackTimeoutSeconds;
  // Held only by this routine: stopping the routine drops it, which aborts the transfer.
  std::shared_ptr<WebRequest> request = Engine::Get().System<AdWebRequests>().manager().Send(std::move(settings));
  // The wait condition gets a plain pointer so that it does not become a second owner of the
  // request. The pointer stays valid because the routine's own shared_ptr lives across the wait.
  WebRequest* raw = request.get();
  co_await WaitUntil([raw] { return raw->IsDone(); });
  // A failure is only logged: the form was closed before sending, and nothing is retried.
  if (!request->Succeeded()) Log::Error("Error: " + request->Error());
  request.reset();
}
