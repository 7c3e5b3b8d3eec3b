#include "tools/dino/HeadlessPlayer.h"

#include "ads/BrelkAdUIManager.h"
#include "engine/core/GameObject.h"
#include "engine/sdk/ads/AdSdkSystem.h"

using namespace engine;

void HeadlessPlayer::OnUpdate() {
  auto* sdk = engine_.FindSystem<AdSdkSystem>();
  bool networkPage = sdk && sdk->IsPageShowing();
  // A fresh house ad that arrives while one is on screen is built hidden and the shown
  // one becomes the previous view, so both are looked at: whichever a player sees.
  bool housePage = false;
  if (BrelkAdUIManager* ui = BrelkAdUIManager::Instance.get()) {
    for (BrelkFullscreenAdsUI* view : {ui->currentFullscreen(), ui->previousFullscreen()})
      if (view && view->gameObject()->activeInHierarchy()) housePage = true;
  }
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
