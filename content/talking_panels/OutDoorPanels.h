#pragma once
// The talking scene's menu and panels on the scene's canvas: the menu buttons, more
// games, rate, feedback, exit, skins, no coins, weather, time, the screenshot preview,
// the share dialog, and the sky system the weather panel drives. Objects are named after
// the fields that hold them ("ExitPanel"), buttons after the method they call
// ("ShowDressPanel").
#include <string>

#include "content/rigs/DinoRig.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
class Light;
class Transform;
}  // namespace engine
class DressControl;
class PlayerAniController;
class RepeatStateMachine;
class ScreenShotControl;
class UIDress;
class UIFeedback;
class UIMixer;
class UIMoreGames;
class UINoCoins;
class UIOutDoor;
class UIPosition;
class UIWeather;
namespace content {
class WeatherSystem;
}

namespace panels {

class ShareDialog;

struct OutDoorPanelInputs {
  engine::Canvas* canvas = nullptr;
  PlayerAniController* player = nullptr;  // its object is the dinosaur that wears the skins
  RepeatStateMachine* voice = nullptr;
  UIMixer* mixer = nullptr;               // optional
  engine::Camera* camera = nullptr;       // photographed; the weather follows it (main camera when null)
  engine::Light* sun = nullptr;           // the first directional light when null
  content::DinoSpecies species = content::DinoSpecies::Tyrannosaurus;
  std::string feedbackServer;             // empty: the game's setting (GameConfig), else the default
};

struct OutDoorPanels {
  UIOutDoor* menu = nullptr;
  UIFeedback* feedback = nullptr;
  UIMoreGames* moreGames = nullptr;
  UIDress* dress = nullptr;
  UINoCoins* noCoins = nullptr;
  DressControl* dressControl = nullptr;
  UIWeather* weather = nullptr;
  ScreenShotControl* screenShot = nullptr;
  ShareDialog* share = nullptr;
  content::WeatherSystem* sky = nullptr;
  UIPosition* topLeft = nullptr;
  UIPosition* topRight = nullptr;
};

// Builds everything onto `inputs.canvas` (inside the scene's construction). Registers
// the skin resources for the species and makes the share dialog the share sheet. The
// canvas's "ActionButtons" and "ShowMixerPanel", when present, move into "MainPanel"
// so the skin panel can hide them with the rest of the menu.
OutDoorPanels BuildOutDoorPanels(const OutDoorPanelInputs& inputs);

// The weather and time panels alone, for another scene's `weather` (the walk scene's).
void BuildWeatherPanelsOn(engine::Transform* canvas, UIWeather* weather);

}  // namespace panels
