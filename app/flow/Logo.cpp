#include "app/flow/Logo.h"

#include "engine/core/Engine.h"

void Logo::Awake() { Expose("LoadScene", &Logo::LoadScene); }

void Logo::Start() { Invoke("LoadScene", sleepTime); }

void Logo::LoadScene() {
  if (nextSceneName.empty()) return;  // an unset chain stays on the logo
  engine::Engine::Get().scenes().LoadScene(nextSceneName);
}
