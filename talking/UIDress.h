#pragma once
// The skin panel: shows the coins, marks each skin as worn, owned or for sale, buys a
// skin for 100 coins (or offers the no-coins panel), puts it on the dinosaur, and on
// closing may show an interstitial under the ad-spacing rule. While it is open the
// dinosaur ignores touches and the voice machine stands in Stop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class SkinnedMeshRenderer;
class Text;
}  // namespace engine
namespace engine {
class Material;
}
class PlayerAniController;
class RepeatStateMachine;

// The parts of a dinosaur that take a skin's colours besides its body (head, legs,
// tail): their materials are tinted with the skin material's "_SkinColor" and
// "_BellyColor" when it carries them.
struct SkinTints {
  std::vector<std::shared_ptr<engine::Material>> skin;
  std::vector<std::shared_ptr<engine::Material>> belly;
};

// Puts skin `index` on `body` and tints the parts; false when the skin does not exist.
bool WearSkin(engine::SkinnedMeshRenderer* body, const SkinTints& tints, int index);

inline constexpr int kSkinPrice = 100;
// "Skin/Skin_" + index: where the skin materials (and their textures) are registered.
std::string SkinResourcePath(int index);

class UIDress : public engine::Behaviour {
 public:
  engine::Ref<engine::SkinnedMeshRenderer> SkinRender;
  SkinTints Tints;
  engine::Ref<engine::Animator> PanelAni;
  std::vector<engine::Ref<engine::GameObject>> Buttons;
  engine::Ref<engine::GameObject> WatchVideoPanel;
  engine::Ref<engine::Text> CoinText;
  engine::Ref<engine::AudioSource> AudioSet;
  std::shared_ptr<engine::AudioClip> ClickClip;
  std::shared_ptr<engine::AudioClip> BuyClip;
  int CurrentSkin = 0;
  bool IsHaveDressAni = true;
  engine::Ref<engine::Animator> PlayerAni;
  engine::Ref<PlayerAniController> PlayerControl;
  // Set by the wander AI when the dinosaur has one: true while the AI stands idle.
  // Empty means the dinosaur has no AI, so closing the panel always frees the voice.
  std::function<bool()> IsCreatureAIIdle;

  UIDress();
  void OnEnable() override;
  void OnDisable() override;

  void updateCoin(int coin);
  void ResetSkinState();
  void ResetButtonState();
  void SelectSkin(int index);
  void PlayAudio(const std::shared_ptr<engine::AudioClip>& clip, bool isOneShot);
  void Back();
  void AdsCall();
  void DelayHide();
  void BackDelay();

  static bool IsOwned(int index);

 private:
  RepeatStateMachine* VoiceMachine() const;
};
