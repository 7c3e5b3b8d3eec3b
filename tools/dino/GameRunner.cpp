/*
 * Runs the game once from parsed options to an exit code. It prepares the data folder, picks a
 * window or headless backend, builds the engine around it, passes the options to the engine's
 * systems, registers the scenes and loads the first. Then a script, a time or frame limit, or the
 * player decides how long the engine steps, and a screenshot, saved preferences and a summary line
 * close the run. Exit code 2 means a refused option value or an unreadable script, 1 an unknown
 * scene, a failed script or a failed screenshot.
 */
#include "tools/dino/GameRunner.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "ads/AdScriptCommands.h"
#include "content/scenes/GameScenes.h"
#include "content/talking/OutDoorScene.h"
#include "island/IslandConfig.h"
#include "talking/RandomBehaviour.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/backend/sdl/SdlClipboard.h"
#include "engine/platform/Permission.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/RenderScript.h"
#include "engine/script/ScriptRunner.h"
#include "engine/sdk/analytics/AnalyticsService.h"
#include "tools/dino/GameWiring.h"
#include "tools/dino/HeadlessPlayer.h"

using namespace engine;

namespace {

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "info";
  }
}

}  // namespace

int RunGame(const DinoOptions& options, std::ostream& out, std::ostream& err) {
  // Both help options are answered before the data folder and the engine are touched.
  if (options.help) {
    out << DinoUsage();
    return 0;
  }
  if (options.helpScript) {
    ScriptRegistry registry;
    RegisterGameScriptCommands(registry);
    out << "A script is one command a line; '#' starts a comment, double quotes group words.\n"
           "Screen points are pixels from the bottom left. The commands:\n"
        << registry.Help();
    return 0;
  }

  // A data folder that cannot be written (read-only, full) or made at all must not keep
  // the player from playing: the run keeps its preferences in memory and says so.
  std::string pathError;
  // Three outcomes follow: no folder at all, one that can only be read, and one that can be
  // written. An empty dataRoot stands for the first in the rest of the run.
  auto paths = DataPaths::Prepare(options.dataDir.empty() ? DataPaths::DefaultDataDir() : options.dataDir, &pathError);
  std::string dataWarning;
  if (!paths) {
    dataWarning = pathError + "; nothing is saved this run";
  } else if (!paths->Writable()) {
    dataWarning = pathError + "; the saved game is read but nothing is saved this run";
  }
  if (!dataWarning.empty()) err << "dino: warning: " << dataWarning << "\n";
  const std::string dataRoot = paths ? paths->Root() : std::string();

  bool headless = options.headless;
  std::unique_ptr<Backend> backend;
  std::string whyHeadless;
  // From here on the local flag decides, not options.headless, because a window that cannot be
  // made turns the flag on. Code added below should test the local one.
  if (!headless) {
    if (!MakeWindowBackend(options, backend, whyHeadless)) {
      err << "dino: " << whyHeadless << "; running headless instead\n";
      headless = true;
    }
  }
  if (headless) {
    HeadlessSettings hs;
    hs.screenWidth = options.width;
    hs.screenHeight = options.height;
    backend = std::make_unique<HeadlessBackend>(hs);
  }

  EngineSettings settings;
  if (options.seed) settings.seed = *options.seed;
  // The sink added below writes to stderr itself, and leaves out plain information.
  settings.echoLogToStderr = false;
  Engine engine(std::move(backend), settings);
  engine.application().dataPath = dataRoot;
  engine.application().dataWritable = paths && paths->Writable();
  if (!headless) engine.System<PlatformServices>().SetClipboard(MakeSdlClipboard());

  // Everything the engine logs also goes to <data-dir>/dino.log, and to stderr from
  // warnings up so a player sees trouble without the noise.
  auto logFile = std::make_shared<std::ofstream>();
  if (engine.application().dataWritable) {
    logFile->open(std::filesystem::path(dataRoot) / "dino.log", std::ios::app);
    if (!*logFile) err << "dino: cannot write " << dataRoot << "/dino.log; logging to the terminal only\n";
  }
  // The sink shares ownership of the file, so the stream lives as long as the sink does, but err
  // is held by reference and must outlive the engine. Each line is flushed so that it is in the
  // file even if the run ends abruptly.
  engine.log().AddSink([logFile, &err](const LogEntry& e) {
    if (*logFile) *logFile << "[" << e.frame << "] " << LevelName(e.level) << ": " << e.text << "\n" << std::flush;
    if (e.level != LogLevel::Info) err << LevelName(e.level) << ": " << e.text << "\n";
  });
  engine.log().Write(LogLevel::Info, std::string("dino starts ") + (headless ? "headless" : "in a window") +
                                         ", data in " + (dataRoot.empty() ? std::string("memory") : dataRoot));
  if (!dataWarning.empty()) engine.log().Write(LogLevel::Warning, "Data folder: " + dataWarning);

  // The result is used without a test because ParseDinoOptions has already refused a text that
  // does not parse. Options filled in by other means must keep that rule.
  if (!options.clock.empty()) Clock::Set(*DateTime::Parse(options.clock));
  engine.System<AnalyticsService>().settings.initializeSucceeds = !options.analyticsFails;

  // A failure ends the run only if the player asked for an ad mode; without --ads the game goes on
  // after the message.
  if (!AdScript::ConfigureStandIns(engine, dataRoot, options.ads)) {
    err << "dino: advertisement settings not used (see dino.log)\n";
    if (!options.ads.empty()) return 2;
  }

  GameSetup setup;
  setup.microphoneWav = options.mic;
  setup.audioOutWav = options.audioOut;
  setup.adServer = options.adServer;
  setup.feedbackServer = options.feedbackServer;
  setup.denyMicrophone = options.denyMicrophone;
  setup.noMicrophone = options.noMicrophone;
  ConfigureGame(engine, setup);
  if (headless) PrepareHeadlessRendering(engine, options);
  // With no name given the parser is not called and the configured species stays. This and the
  // island choice are settled before the first scene loads.
  if (!options.talkingSpecies.empty() &&
      !outdoor::ParseTalkingSpecies(options.talkingSpecies, engine.System<outdoor::OutDoorConfig>().species)) {
    err << "dino: --talking-species takes tyrannosaurus or raptor, not '" << options.talkingSpecies << "'\n";
    return 2;
  }
  if (!options.islandSpecies.empty() &&
      !island::ParseIslandSpecies(options.islandSpecies, engine.System<island::IslandConfig>().playerClass)) {
    err << "dino: --island-species takes one of " << island::PlayableNames() << ", not '" << options.islandSpecies
        << "'\n";
    return 2;
  }
  RegisterTalkingStateBehaviours(engine);
  RegisterAllScenes(engine);

  std::vector<std::string> entered;
  // Added before the first scene is loaded, so that scene is reported and listed in the summary
  // too.
  engine.scenes().sceneLoaded.Add([&](const Scene& s) {
    entered.push_back(s.name);
    engine.log().Write(LogLevel::Info, "Entered scene " + s.name);
    out << "dino: entered scene " << s.name << " at " << engine.time().unscaledTime << " s\n" << std::flush;
  });

  std::string first = options.scene.empty() ? std::string(kFirstScene) : options.scene;
  if (!engine.scenes().Exists(first)) {
    err << "dino: no scene named '" << first << "'; the scenes are:";
    for (auto& n : engine.scenes().SceneNames()) err << " " << n;
    err << "\n";
    return 1;
  }
  // The microphone question belongs to the start screen; a run that starts elsewhere
  // takes the player's answer as given (--deny-microphone says no).
  if (first != kFirstScene) engine.System<PermissionSystem>().Grant(Permission::Microphone);
  engine.scenes().LoadSceneImmediate(first);

  int code = 0;
  // Whichever limit is reached first ends the run, and a negative value means no limit. Zero is a
  // real limit: --frames 0 is already reached before the loop takes a step.
  auto limitReached = [&] {
    if (options.frames >= 0 && engine.time().frameCount >= options.frames) return true;
    if (options.seconds >= 0 && engine.time().unscaledTime >= options.seconds) return true;
    return false;
  };
  bool quit = false;
  if (!options.script.empty()) {
    ScriptRegistry registry;
    RegisterGameScriptCommands(registry);
    ScriptRunner runner(engine, registry);
    auto outcome = runner.RunFile(options.script);
    if (!outcome.ok) {
      err << "dino: " << outcome.message << "\n";
      // A script that does not read (a usage error) differs from one whose check failed.
      bool unreadable = outcome.failure == ScriptFailure::UnknownCommand || outcome.failure == ScriptFailure::BadLine;
      code = unreadable ? 2 : 1;
      quit = true;
    } else {
      // After a script that passed, the game plays on only if a limit was given and the script did
      // not ask to quit. With --seconds 30 it continues until the engine's time reaches 30 s.
      quit = outcome.quit || (options.seconds < 0 && options.frames < 0);
    }
  } else if (headless) {
    // Asked for only so that the system exists. A scripted run goes without it here, which leaves
    // the input to the script.
    engine.System<HeadlessPlayer>();
  }
  if (options.script.empty() && headless && options.seconds < 0 && options.frames < 0) {
    // A headless run needs an end; fifteen seconds reach the talking scene.
    DinoOptions withEnd = options;
    // This also covers a run that fell back to headless because no window could be made. Setting
    // quit afterwards skips the general loop below.
    withEnd.seconds = 15;
    while (!engine.application().quitRequested && engine.time().unscaledTime < withEnd.seconds) engine.Step();
    quit = true;
  }
  while (!quit && !engine.application().quitRequested && !engine.backend().QuitRequested() && !limitReached())
    engine.Step();

  if (!options.screenshot.empty()) {
    std::string shotError;
    if (!WriteScreenshot(engine, options.screenshot, &shotError)) {
      err << "dino: screenshot not written: " << shotError << "\n";
      // A script's own failure code is kept; only a run that was good so far turns into 1.
      if (code == 0) code = 1;
    } else {
      out << "dino: wrote " << options.screenshot << "\n";
    }
  }

  // A failed script comes through here as well, so its run still saves preferences and prints the
  // summary.
  PlayerPrefs::Save();
  out << "dino: " << engine.time().frameCount << " frames, " << engine.time().unscaledTime << " s"
      << (headless ? " simulated" : "") << "; scenes:";
  for (auto& s : entered) out << " " << s;
  // FindSystem gives null when the run had no HeadlessPlayer, and the advertisement part is then
  // left out.
  if (auto* stand = engine.FindSystem<HeadlessPlayer>(); stand && stand->closedAds() > 0)
    out << "; closed " << stand->closedAds() << " advertisement" << (stand->closedAds() == 1 ? "" : "s")
        << " as a player would";
  out << "; now in " << engine.scenes().GetActiveScene().name << "; data in " << (dataRoot.empty() ? std::string("memory only") : dataRoot)
      << (engine.application().dataWritable ? "" : " (not written)") << "\n";
  return code;
}
