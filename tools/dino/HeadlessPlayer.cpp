#include "tools/dino/HeadlessPlayer.h"

#include "ads/BrelkAdUIManager.h"
#include "engine/core/GameObject.h"
#include "engine/sdk/ads/AdSdkSystem.h"

using namespace engine;

void HeadlessPlayer::OnUpdate() {
  auto* sdk = engine_.FindSystem<AdSdkSystem>();
  bool networkPage = sdk && sdk->IsPageShowing();
  BrelkFullscreenAdsUI* house = BrelkAdUIManager::Instance ? BrelkAdUIManager::Instance->currentFullscreen() : nullptr;
  bool housePage = house && house->gameObject()->activeInHierarchy();
  if (!networkPage && !housePage) {
    shownSince_ = -1;
    return;
  }
  double now = engine_.time().realtimeSinceStartup;
  if (shownSince_ < 0) shownSince_ = now;
  if (now - shownSince_ < patienceSeconds) return;
  if (networkPage) {
    if (!sdk->PressClose() && !sdk->PressSkip()) sdk->Dismiss();
  } else {
    BrelkAdUIManager::Instance->HideFullscreenAd();
  }
  ++closed_;
  shownSince_ = -1;
  engine_.log().Write(LogLevel::Info, "headless: closed the advertisement as a player would");
}
