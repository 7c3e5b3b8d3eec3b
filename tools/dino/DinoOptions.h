#pragma once
// The command line of the game executable.
#include <optional>
#include <string>

struct DinoOptions {
  bool headless = false;
  bool help = false;
  bool helpScript = false;  // print the script commands and stop
  double seconds = -1;  // < 0: no limit (headless without a script defaults to 15 s)
  long frames = -1;
  std::string scene;    // start here instead of the start screen
  std::string dataDir;
  std::optional<unsigned> seed;
  std::string clock;    // local time to start from, "2025-08-20T10:00:00"
  std::string script;
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  std::string screenshot;  // written when the run ends
  std::string mic;         // headless microphone fed from this WAV
  std::string audioOut;    // headless mix written to this WAV
  std::string adServer;
  std::string feedbackServer;
  bool denyMicrophone = false;
  bool noMicrophone = false;
  bool analyticsFails = false;
  std::string ads;  // stand-in fill mode: fill, nofill, fail-show, slow
  std::string talkingSpecies;  // the talking dinosaur: tyrannosaurus (default) or raptor
  std::string islandSpecies;   // the dinosaur the player steers on the island
};

// Parses argv; on error returns nullopt and sets `error` to a message naming the option.
std::optional<DinoOptions> ParseDinoOptions(int argc, const char* const* argv, std::string* error);
const char* DinoUsage();
