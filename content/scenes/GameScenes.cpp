/*
 * Prepares an engine for its first scene: ConfigureGame stores the start-up settings where the
 * builders look for them and passes overrides to the ad, permission and audio systems, and
 * RegisterGameScenes fills the scene table.
 */
#include "content/scenes/GameScenes.h"

#include "content/scenes/FlowScenes.h"
#include "content/scenes/Managers.h"
#include "content/scenes/PlaceholderScenes.h"
#include "content/rigs/RigGallery.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/platform/Permission.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "engine/ui/Font.h"
#include "content/scenes/TextPictures.h"

using namespace engine;

void ConfigureGame(Engine& engine, const GameSetup& setup) {
  engine.System<GameConfig>().setup = setup;
  // The test-ad pages write their words with the game's font.
  if (auto font = Font::Load(Font::kDefaultBoldPath)) {
    // The lambda holds its own font handle, so it still works after this function returns.
    engine.System<AdSdkSystem>().labelMaker = [font](const std::string& text, int pixelHeight) {
      return MakeTextPicture(*font, text, pixelHeight, Color32{30, 30, 40, 255});
    };
  }
  if (setup.denyMicrophone) engine.System<PermissionSystem>().settings.denied.push_back(Permission::Microphone);
  // With none of these three set, the audio system is left as it was.
  if (!setup.microphoneWav.empty() || !setup.audioOutWav.empty() || setup.noMicrophone) {
    AudioSettings audio;
    audio.microphone = !setup.noMicrophone;
    audio.microphoneWav = setup.microphoneWav;
    audio.outputWav = setup.audioOutWav;
    engine.System<AudioSystem>().Configure(audio);
  }
}

void RegisterGameScenes(Engine& engine) {
  RegisterFlowScenes(engine);
  content::RegisterRigGalleryScene(engine);  // every dinosaur side by side: dino --scene RigGallery
  // Must run last: it skips names already registered, so real scenes win over plain stages.
  RegisterPlaceholderScenes(engine);
}
