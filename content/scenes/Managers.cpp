/*
 * Creates whichever cross-scene managers do not exist yet and gives each new one its settings. A
 * manager whose Instance is set is left untouched, so a repeated call changes nothing for it. The
 * server address comes from GameConfig, so ConfigureGame has to run before the first call.
 */
#include "content/scenes/Managers.h"

#include "ads/BrelkAdManager.h"
#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "content/scenes/HouseAdDefaults.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;

void EnsureManagers() {
  const GameSetup& setup = Engine::Get().System<GameConfig>().setup;
  if (!AnalyticsManager::Instance) GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
  if (!MobileAdsManager::Instance) {
    auto* ads = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
    // Test ad units of the stand-in network's account.
    ads->BannerId = "test-banner";
    ads->InterstitalId = "test-interstitial";
    ads->RewardAdId = "test-rewarded";
    ads->NativeAdId = "test-native";
    ads->OpenAdId = "test-app-open";
  }
  if (!BrelkAdManager::Instance) {
    auto* client = GameObject::Create("BrelkAdManager")->AddComponent<BrelkAdManager>();
    if (!setup.adServer.empty()) client->serverBaseUrl = setup.adServer;
    client->defaultFullscreenAd = MakeDefaultFullscreenAd();
    client->defaultBannerAd = MakeDefaultBannerAd();
  }
  if (!BrelkAdUIManager::Instance) {
    // Its canvas travels with it across scene loads and draws above each scene's own.
    Canvas* canvas = ui::MakeCanvas("BrelkAdCanvas", {800, 480}, 1, 500);
    // The manager sits on the canvas object itself, so the two live and die together.
    auto* views = canvas->gameObject()->AddComponent<BrelkAdUIManager>();
    views->parentCanvas = canvas->gameObject();
  }
}
