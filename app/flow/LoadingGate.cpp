#include "app/flow/LoadingGate.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/sdk/ads/AdSdkSystem.h"

namespace loading {

bool AdvertisementDue(const std::string& lastLoadingAdsTime) {
  if (lastLoadingAdsTime.empty()) return true;
  constexpr int64_t kDay = 24 * 60 * 60;
  int64_t now = engine::Clock::Now().ToSeconds();
  auto parsed = engine::DateTime::Parse(lastLoadingAdsTime);
  int64_t then = parsed ? parsed->ToSeconds() : now - kDay;
  return now - then >= kDay;
}

engine::Coroutine WaitForFullscreenAdToEnd() {
  auto showing = [] {
    auto* sdk = engine::Engine::Get().FindSystem<engine::AdSdkSystem>();
    return sdk && sdk->IsPageShowing();
  };
  // The show and its failure callback arrive on later frames.
  for (int i = 0; i < 3; ++i) co_await engine::NextFrame();
  while (showing()) co_await engine::NextFrame();
  for (int i = 0; i < 3; ++i) co_await engine::NextFrame();
}

}  // namespace loading
