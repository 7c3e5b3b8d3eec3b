// Scenes of the graph whose own content comes with their subsystems. Until a subsystem
// registers its builder, the scene is a plain stage that names itself and offers the
// way back, so every link of the scene graph can be walked.
#include "content/scenes/PlaceholderScenes.h"

#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;

namespace {

// The back key leads to `backScene`, as the finished scenes do.
class PlaceholderStage : public Behaviour {
 public:
  std::string backScene;
  void Update() override {
    if (!backScene.empty() && Input::GetKeyDown(KeyCode::Escape)) Engine::Get().scenes().LoadScene(backScene);
  }
};

void BuildPlaceholder(const std::string& name, const std::string& title, const std::string& backScene) {
  EnsureManagers();
  scenekit::MakeMainCamera({0, 3, -8}, {0, 1, 0});
  scenekit::MakeSun();
  scenekit::MakeBox("Ground", nullptr, {0, -0.05f, 0}, {30, 0.1f, 30}, Color{0.42f, 0.66f, 0.30f, 1});
  scenekit::MakeToyDinosaur("Dino", {0, 0, 0}, 1, Color{0.35f, 0.60f, 0.85f, 1});
  Canvas* canvas = ui::MakeCanvas("Canvas");
  ui::MakeText("Title", canvas->transform(), UiRect::At({0.5f, 1}, {0, -50}, {760, 60}), title, 36,
               Color{0.1f, 0.1f, 0.1f, 1});
  auto* stage = GameObject::Create(name + "Stage")->AddComponent<PlaceholderStage>();
  stage->backScene = backScene;
  if (!backScene.empty()) {
    Button* back = ui::MakeButton("Back", canvas->transform(), UiRect::At({0, 1}, {70, -50}, {120, 50}),
                                  Color{1, 1, 1, 0.9f}, "Back", 24);
    back->onClick.Add([backScene] { Engine::Get().scenes().LoadScene(backScene); });
  }
}

}  // namespace

void RegisterPlaceholderScenes(Engine& engine) {
  struct Stage {
    const char* name;
    const char* title;
    const char* back;
  };
  static const Stage stages[] = {
      {"OutDoor", "The talking dinosaur", ""},
      {"WalkSceneIsland", "The island", "LoadingSceneBack"},
      {"SmallGames", "Mini games", "OutDoor"},
      {"Games", "Mini games", "OutDoor"},
      {"VizezoRiruHome", "Physics ball puzzle", "SmallGames"},
      {"VizezoRiruLevel", "Physics ball puzzle: level", "VizezoRiruHome"},
  };
  for (const Stage& s : stages) {
    if (engine.scenes().Exists(s.name)) continue;  // the subsystem brought its own
    std::string name = s.name, title = s.title, back = s.back;
    engine.scenes().Register(s.name, [name, title, back](Engine&) { BuildPlaceholder(name, title, back); });
  }
}
