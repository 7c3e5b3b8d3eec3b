/*
 * Shows a list of apps and a download prompt for the one tapped. ClickMoreAppNumber remembers the
 * entry in CurrentIndex, ShowDownLoad fills the prompt from it, and DownLoad uses it again to open
 * the link. Icons, titles and links are separate lists joined only by position, so they must be
 * kept in the same order.
 */
#include "talking/UIMoreGames.h"

#include "ads/AdLinkOpener.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

using namespace engine;

UIMoreGames::UIMoreGames() {
  Expose("ShowMoreApp", &UIMoreGames::ShowMoreApp);
  Expose("CloseMoreApp", &UIMoreGames::CloseMoreApp);
  Expose("ClickMoreAppNumber", &UIMoreGames::ClickMoreAppNumber);
  Expose("ShowDownLoad", &UIMoreGames::ShowDownLoad);
  Expose("DownLoad", &UIMoreGames::DownLoad);
  Expose("CanCelDown", &UIMoreGames::CanCelDown);
}

void UIMoreGames::ClickSound() {
  if (ClickAudio && ClickClip) ClickAudio->PlayOneShot(ClickClip);
}

void UIMoreGames::ShowMoreApp() {
  ClickSound();
  if (MoreAppPanel) MoreAppPanel->SetActive(true);
}

void UIMoreGames::CloseMoreApp() {
  ClickSound();
  if (MoreAppPanel) MoreAppPanel->SetActive(false);
  // The banner returns only where IsShowAds asks for it; the panel closes either way.
  if (IsShowAds && MobileAdsManager::Instance) MobileAdsManager::Instance->ShowBannerAds(TextAnchor::LowerCenter);
}

void UIMoreGames::ClickMoreAppNumber(int ButtonName) {
  if (AnalyticsManager::Instance)
    AnalyticsManager::Instance->TrackEventDesign("Click:MoreAppNumber:" + std::to_string(ButtonName));
  ClickSound();
  // Must be set before ShowDownLoad, which takes no argument and reads the entry from here.
  CurrentIndex = ButtonName;
  ShowDownLoad();
}

void UIMoreGames::ShowDownLoad() {
  // A negative index would become a huge size_t, so it is ruled out separately. Each list is then
  // checked against its own length: with three titles but two icons, entry 2 shows its title and
  // no icon.
  const bool known = CurrentIndex >= 0;
  const size_t i = static_cast<size_t>(CurrentIndex);
  if (DownIcon) DownIcon->sprite = known && i < moreAppIconUGUI.size() ? moreAppIconUGUI[i] : nullptr;
  if (DownName) DownName->text = known && i < moreAppName.size() ? moreAppName[i] : std::string();
  if (DownLoadPane) DownLoadPane->SetActive(true);
}

void UIMoreGames::DownLoad() {
  const bool known = CurrentIndex >= 0;
  const size_t i = static_cast<size_t>(CurrentIndex);
  if (known && i < moreAppName.size() && AnalyticsManager::Instance)
    AnalyticsManager::Instance->TrackEventDesign("Click:DownLoad:" + moreAppName[i]);
  if (DownLoadPane) DownLoadPane->SetActive(false);
  // The link has its own bounds check, so an entry can have a title and still end in the warning.
  if (known && i < moreApp.size()) Engine::Get().System<AdLinkOpener>().Open(moreApp[i]);
  else Log::Warning("More games: no store link for entry " + std::to_string(CurrentIndex));
}

void UIMoreGames::CanCelDown() {
  if (DownLoadPane) DownLoadPane->SetActive(false);
}
