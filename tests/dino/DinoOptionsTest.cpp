// The game executable's command line: its options, and the script help it prints.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/script/ScriptRegistry.h"
#include "tools/dino/DinoOptions.h"
#include "tools/dino/GameRunner.h"
#include "tools/dino/GameWiring.h"

// Checks the command line in two stages: arguments go through ParseDinoOptions, and a parsed
// result goes on to RunGame, with string streams taking its output. A good line must give a value
// with its fields filled; a bad one must give none and leave its reason in the error string. The
// script help is held against a registry filled by RegisterGameScriptCommands, so a command added
// there must show up in the printed text too.
TEST(DinoOptionsTest, ParsesTheDocumentedOptionsAndRejectsBadOnes) {
  const char* good[] = {"dino", "--headless", "--seconds", "12", "--frames=30", "--scene", "OutDoor", "--seed", "7",
                        "--clock", "2025-08-20T10:00:00", "--size", "800x480", "--data-dir", "/tmp/d",
                        "--ads", "nofill", "--talking-species", "raptor"};
  std::string error;
  auto o = ParseDinoOptions(static_cast<int>(std::size(good)), good, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->seconds, 12);
  EXPECT_EQ(o->frames, 30);
  EXPECT_EQ(o->scene, "OutDoor");
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->ads, "nofill");
  EXPECT_EQ(o->talkingSpecies, "raptor");

  std::vector<std::vector<const char*>> bad{
      {"dino", "--seconds"}, {"dino", "--seconds", "-1"}, {"dino", "--clock", "noon"},
      {"dino", "--size", "10x10"}, {"dino", "--bogus"}, {"dino", "--seed", "x"}};
  for (auto& argv : bad) {
    EXPECT_FALSE(ParseDinoOptions(static_cast<int>(argv.size()), argv.data(), &error)) << argv[1];
    // The reason has to name the option at fault, which is argv[1] in each bad line.
    EXPECT_NE(error.find(argv[1]), std::string::npos) << error;
  }
}

TEST(DinoOptionsTest, HelpScriptListsEveryRegisteredCommandWithItsUsage) {
  const char* argv[] = {"dino", "--help-script"};
  std::string error;
  auto o = ParseDinoOptions(2, argv, &error);
  ASSERT_TRUE(o) << error;
  std::ostringstream out, err;
  EXPECT_EQ(RunGame(*o, out, err), 0) << err.str();

  engine::ScriptRegistry registry;
  RegisterGameScriptCommands(registry);
  // The commands the game's own scripts and the README rely on, from every folder.
  for (const char* name : {"wait", "tap", "tap-ui", "screenshot", "mic", "expect-event", "expect-pref", "ads",
                           "watch-ad", "tap-object", "wait-voice"})
    EXPECT_TRUE(registry.Find(name)) << name;
  // The newline and two spaces pin the usage to the start of its help line; the space after it
  // stops a match on a mere prefix of a longer usage.
  for (const auto& c : registry.commands())
    EXPECT_NE(out.str().find("\n  " + c.Usage() + " "), std::string::npos) << c.Usage() << "\n" << out.str();
}
