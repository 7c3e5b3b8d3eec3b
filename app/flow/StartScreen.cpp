/*
 * Stores the safe area, asks for the microphone if needed, then loads FirstLevel. The permission
 * answer just sets a flag, and Update does the loading on a later pass.
 */
#include "app/flow/StartScreen.h"

#include "app/PlayerPrefsKey.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Permission.h"

using namespace engine;

void StartScreen::Awake() { PlayerPrefsKey::SafeArea = Screen::safeArea(); }

void StartScreen::Start() {
  if (Permission::HasUserAuthorizedPermission(Permission::Microphone)) {
    canRequestMicrophone = true;
    return;
  }
  // The answer may come after this object is gone, so the callback holds a Ref and tests it before
  // use.
  Ref<StartScreen> self(this);
  Permission::RequestUserPermission(Permission::Microphone, [self](const std::string&, bool granted) {
    if (granted)
      Log::Info("RECORD_AUDIO permission granted!");
    else
      Log::Warning("RECORD_AUDIO permission not granted.");
    if (self) self->canRequestMicrophone = true;  // the question is settled either way
  });
}

void StartScreen::Update() {
  if (!canRequestMicrophone) return;
  // Cleared before loading, so the load is requested once rather than every frame.
  canRequestMicrophone = false;
  DelayLoad();
}

void StartScreen::DelayLoad() {
  if (FirstLevel.empty()) {
    Log::Error("StartScreen: no first level is set");
    return;
  }
  Engine::Get().scenes().LoadScene(FirstLevel);
}
