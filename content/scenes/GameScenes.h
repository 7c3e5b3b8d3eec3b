#pragma once
// The game's scenes: every name of the scene graph registered with its builder, and the
// start-up settings the scenes read.
#include <string>

namespace engine {
class Engine;
}

// The start of the chain: start screen, logo, start loading screen, "OutDoor".
inline constexpr const char* kFirstScene = "StartScreen";
inline constexpr const char* kLogoScene = "Logo";
inline constexpr const char* kStartLoadingScene = "LoadingStart";

struct GameSetup {
  std::string microphoneWav;   // headless microphone input
  std::string audioOutWav;     // headless mix output
  std::string adServer;        // house-ad server base address ("" = the settings' default)
  std::string feedbackServer;
  bool denyMicrophone = false;
  bool noMicrophone = false;   // headless: a device without a microphone
};

// Engine-wide settings before the first scene: audio devices, server addresses,
// permissions.
void ConfigureGame(engine::Engine& engine, const GameSetup& setup);
void RegisterGameScenes(engine::Engine& engine);
