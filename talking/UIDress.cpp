/*
 * Runs the skin shop panel on top of stored preferences: the worn skin, the bought skins and the
 * coin balance are read from there and written back. OnEnable loads that state, draws it and holds
 * the dinosaur still; OnDisable undoes the hold. SelectSkin settles ownership or payment first,
 * then stores the choice and redraws skin and buttons from CurrentSkin. Closing runs from Back,
 * through an interstitial when one is allowed and ready, to DelayHide and finally BackDelay, which
 * hands over to UIOutDoor.
 */
#include "talking/UIDress.h"

#include "ads/AdReports.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "app/PlayerPrefsKey.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "engine/ui/Text.h"
#include "talking/PlayerAniController.h"
#include "talking/RepeatStateMachine.h"
#include "talking/UIOutDoor.h"

using namespace engine;

std::string SkinResourcePath(int index) { return "Skin/Skin_" + std::to_string(index); }

// The material is loaded before anything is touched, so an unknown index leaves body and parts as
// they were. A null body is allowed: the parts are still tinted and the result is true.
bool WearSkin(SkinnedMeshRenderer* body, const SkinTints& tints, int index) {
  auto material = Resources::Load<Material>(SkinResourcePath(index));
  if (!material) return false;  // the registry logged the unknown path
  if (body) body->SetSharedMaterial(material);
  // Part materials keep their own textures and change only in colour, in place. A skin without the
  // property leaves them with the colour they had, which may come from the skin worn before.
  auto tint = [&material](const std::vector<MaterialPtr>& parts, const char* property) {
    if (!material->HasColor(property)) return;
    for (const auto& m : parts)
      if (m) m->SetColor(material->GetColor(property));
  };
  tint(tints.skin, "_SkinColor");
  tint(tints.belly, "_BellyColor");
  return true;
}

namespace {
void Report(const std::string& name) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign(name);
}
// Gives null for a missing button or child, which SetActive accepts, so a button without a "Buy"
// or "Toggle" mark is simply passed over.
GameObject* Child(const Ref<GameObject>& button, const char* name) {
  if (!button) return nullptr;
  Transform* t = button->transform()->Find(name);
  return t ? t->gameObject() : nullptr;
}
void SetActive(GameObject* go, bool active) {
  if (go) go->SetActive(active);
}
}  // namespace

UIDress::UIDress() {
  Expose("SelectSkin", &UIDress::SelectSkin);
  Expose("Back", &UIDress::Back);
  Expose("AdsCall", &UIDress::AdsCall);
  Expose("DelayHide", &UIDress::DelayHide);
  Expose("BackDelay", &UIDress::BackDelay);
}

// Skin 0 is owned without any stored entry; the others need a nonzero "HaveBuy" entry, for example
// "HaveBuy3" for skin 3.
bool UIDress::IsOwned(int index) { return index == 0 || PlayerPrefs::GetInt("HaveBuy" + std::to_string(index), 0) != 0; }

// Prefers the machine the controller already refers to and falls back to one on the controller's
// own object; callers must handle null.
RepeatStateMachine* UIDress::VoiceMachine() const {
  if (!PlayerControl) return nullptr;
  if (PlayerControl->repeatSet) return PlayerControl->repeatSet.get();
  return PlayerControl->GetComponent<RepeatStateMachine>();
}

void UIDress::OnEnable() {
  Report("Dress:Show");
  // Must come before the two resets, which both work from CurrentSkin.
  CurrentSkin = PlayerPrefs::GetInt("CurrentSkin", 0);
  ResetSkinState();
  ResetButtonState();
  updateCoin(PlayerPrefsKey::GetGameCoins());
  if (SkinRender) PlayerAni = SkinRender->GetComponentInParent<Animator>();
  if (PlayerControl) PlayerControl->isMove = true;
  if (RepeatStateMachine* voice = VoiceMachine()) voice->currentState(RepeatStates::Stop);
  PlayerPrefsKey::CoinChange.Add(this, &UIDress::updateCoin);
}

void UIDress::OnDisable() {
  // Comes before the early return so the subscription made in OnEnable is dropped even when there
  // is no PlayerControl.
  PlayerPrefsKey::CoinChange.Remove(this, &UIDress::updateCoin);
  if (!PlayerControl) return;
  PlayerControl->isMove = false;
  // An empty function counts as idle. When the AI is set and is not idle, the voice machine is
  // left in the state it has.
  if (!IsCreatureAIIdle || IsCreatureAIIdle())
    if (RepeatStateMachine* voice = VoiceMachine()) voice->currentState(RepeatStates::Idle);
}

void UIDress::updateCoin(int coin) {
  if (CoinText) CoinText->text = std::to_string(coin);
}

void UIDress::ResetSkinState() {
  if (SkinRender) WearSkin(SkinRender.get(), Tints, CurrentSkin);
}

// The worn skin shows "Toggle"; of the others, only skins not yet owned show "Buy". With skin 2
// worn and skin 1 owned, button 1 shows neither.
void UIDress::ResetButtonState() {
  for (size_t i = 0; i < Buttons.size(); ++i) {
    const int index = static_cast<int>(i);
    if (index == CurrentSkin) {
      SetActive(Child(Buttons[i], "Buy"), false);
      SetActive(Child(Buttons[i], "Toggle"), true);
    } else {
      SetActive(Child(Buttons[i], "Toggle"), false);
      SetActive(Child(Buttons[i], "Buy"), !IsOwned(index));
    }
  }
}

// An owned skin is worn at once, an affordable one is paid for and then worn, and one too dear
// only opens the video offer, leaving CurrentSkin and the preferences unchanged. Exactly 100 coins
// is enough; 99 is not.
void UIDress::SelectSkin(int index) {
  if (index < 0) {
    Log::Warning("Skin index " + std::to_string(index) + " does not exist");
    return;
  }
  if (IsOwned(index)) {
    Report("Dress:SelectSkin:" + std::to_string(index));
    PlayAudio(ClickClip, true);
  } else if (PlayerPrefsKey::GetGameCoins() < kSkinPrice) {
    PlayAudio(ClickClip, true);
    if (WatchVideoPanel) WatchVideoPanel->SetActive(true);
    return;
  } else {
    Report("Dress:SelectSkin:" + std::to_string(index));
    PlayAudio(BuyClip, true);
    PlayerPrefsKey::AddGameCoins(-kSkinPrice);
    updateCoin(PlayerPrefsKey::GetGameCoins());
    PlayerPrefs::SetInt("HaveBuy" + std::to_string(index), 1);
  }
  CurrentSkin = index;
  if (IsHaveDressAni && PlayerAni) PlayerAni->SetTrigger("DressChange");
  PlayerPrefs::SetInt("CurrentSkin", CurrentSkin);
  ResetSkinState();
  ResetButtonState();
}

void UIDress::PlayAudio(const std::shared_ptr<AudioClip>& clip, bool isOneShot) {
  if (!AudioSet || !clip) return;
  if (isOneShot) {
    AudioSet->PlayOneShot(clip);
  } else {
    AudioSet->clip = clip;
    AudioSet->Play();
  }
}

void UIDress::Back() {
  // Read first: every press is a chance of the ad-spacing rule, ad ready or not.
  const bool mayShow = PlayerPrefsKey::CanShowAds();
  if (mayShow && MobileAdsManager::Instance && MobileAdsManager::Instance->IsInterstitialReady()) {
    TrackAdReport(AdAction::Show, AdEventType::Interstitial, MobileAdsManager::AdNetworkName, "HideDress");
    PlayerPrefsKey::AddShowNumber();
    // Subscribed before showing, so the close event finds its handler; the panel then stays up
    // until AdsCall continues the closing.
    MobileAdsManager::Instance->InterstitialClosed.Add(this, &UIDress::AdsCall);
    MobileAdsManager::Instance->ShowInterstitial();
    return;
  }
  DelayHide();
}

void UIDress::AdsCall() {
  // Dropped after one use, otherwise the closing of a later interstitial would start hiding this
  // panel again.
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->InterstitialClosed.Remove(this, &UIDress::AdsCall);
  DelayHide();
}

void UIDress::DelayHide() {
  PlayAudio(ClickClip, true);
  if (PanelAni) PanelAni->SetTrigger("Hide");
  // The half second leaves the "Hide" animation time to be seen before BackDelay switches the
  // panels.
  Invoke("BackDelay", 0.5f);
}

void UIDress::BackDelay() {
  if (UIOutDoor::instance) UIOutDoor::instance->HideDressPanel();
}
