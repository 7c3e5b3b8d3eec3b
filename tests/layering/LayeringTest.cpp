// The source tree keeps its layers: engine below the game, app services below the scene
// flow, nothing but tests on top of tools/, and the peers that must not know each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "tests/layering/LayerCheck.h"

namespace fs = std::filesystem;

namespace {

// Reads the real table from the source tree, so the tests judge the rules in use. If the file
// can't be opened the text is empty, and parsing fails with "no layers".
layering::Rules TheRules() {
  std::ifstream in(fs::path(DINO_SOURCE_DIR) / "tests/layering/layers.txt");
  std::stringstream text;
  text << in.rdbuf();
  layering::Rules rules;
  std::string error;
  EXPECT_TRUE(layering::ParseRules(text.str(), rules, &error)) << error;
  return rules;
}

TEST(Layering, TheRepositoryIncludesOnlyDownward) {
  auto problems = layering::CheckTree(DINO_SOURCE_DIR, TheRules());
  std::string all;
  // Joins all problems, so that one failing run names every wrong include.
  for (auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

// A small tree with one include per case, checked against the real table.
TEST(Layering, AnUpwardIncludeAddedOnPurposeFails) {
  struct Case {
    const char* file;
    const char* include;
    const char* complaint;  // empty: allowed
  };
  // Each row is a tree of one file with one include. The rows cover upward includes, bans between
  // peers, the free tests/ folder, a folder in no layer, and includes that must pass.
  const Case cases[] = {
      {"engine/core/Object.h", "engine/render/Mesh.h", "layer core may not include layer engine"},
      {"engine/render/Mesh.h", "talking/Dino.h", "layer engine may not include layer game"},
      {"engine/ui/Canvas.cpp", "content/scenes/GameScenes.h", "layer engine may not include layer content"},
      {"app/PlayerPrefsKey.cpp", "app/flow/Logo.h", "layer services may not include layer flow"},
      {"ads/AdData.cpp", "talking/Dino.h", "layer ads may not include layer game"},
      {"talking/Dino.cpp", "app/flow/Logo.h", "layer game may not include layer flow"},
      {"content/talking/Scene.cpp", "tools/dino/GameRunner.h", "layer content may not include layer tools"},
      {"minigames/menu/Menu.cpp", "talking/Dino.h", "minigames/ may not include talking/"},
      {"creature/Shared.cpp", "island/Walk.h", "creature/ may not include island/"},
      {"island/Walk.cpp", "tests/outdoor/Fixture.h", "nothing outside tests/ may include it"},
      {"weather/Sky.cpp", "engine/core/Object.h", "is in no layer"},
      {"engine/render/Mesh.cpp", "engine/core/Object.h", ""},
      {"app/flow/Logo.cpp", "ads/AdData.h", ""},
      {"app/flow/Logo.cpp", "app/PlayerPrefsKey.h", ""},
      {"island/Walk.cpp", "creature/Shared.h", ""},
      {"content/island/Build.cpp", "island/Walk.h", ""},
      {"tools/dino/Main.cpp", "content/talking/Scene.h", ""},
      {"tests/e2e/Run.cpp", "tools/dino/GameRunner.h", ""},
      {"talking/Dino.cpp", "<SDL.h>", ""},
  };
  const layering::Rules rules = TheRules();
  // Its own folder: other checkouts may run this test at the same time.
  const fs::path root = fs::temp_directory_path() / ("dino_layering_" + std::to_string(getpid()));
  for (const Case& c : cases) {
    // Starts each case from an empty tree, so a file left by the case before can't add a problem.
    // The included file is never created: an include is judged by its path alone.
    fs::remove_all(root);
    fs::create_directories((root / c.file).parent_path());
    std::string include = c.include[0] == '<' ? c.include : std::string("\"") + c.include + "\"";
    std::ofstream(root / c.file) << "// why\n#include <vector>\n\n#include " << include << "\n";
    auto problems = layering::CheckTree(root, rules);
    if (*c.complaint == '\0') {
      EXPECT_TRUE(problems.empty()) << c.file << " -> " << c.include << ": " << (problems.empty() ? "" : problems[0]);
      continue;
    }
    // Exactly one problem, so a case also fails when a second rule complains about the same
    // include.
    ASSERT_EQ(problems.size(), 1u) << c.file << " -> " << c.include;
    EXPECT_NE(problems[0].find(c.complaint), std::string::npos) << problems[0];
    // A file without a layer is reported as a whole, so its message has no line number or include
    // to compare.
    if (std::string(c.complaint) != "is in no layer")
      EXPECT_EQ(problems[0].rfind(std::string(c.file) + ":4: includes " + c.include, 0), 0u) << problems[0];
  }
  // An include written beside the file is read from the file's folder.
  fs::remove_all(root);
  fs::create_directories(root / "engine/core");
  fs::create_directories(root / "talking");
  // Here the target must really exist, because an include is read from the file's folder only when
  // it is found there and not under the root.
  std::ofstream(root / "talking/Dino.h") << "\n";
  std::ofstream(root / "engine/core/Object.h") << "#include \"../../talking/Dino.h\"\n";
  auto problems = layering::CheckTree(root, rules);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("includes talking/Dino.h: layer core may not include layer game"), std::string::npos)
      << problems[0];
  fs::remove_all(root);
}

TEST(Layering, ATableThatDoesNotReadIsAnError) {
  // In turn: an empty table, one with only a comment, a layer without a folder, a ban without a
  // target, free without a folder, and an unknown word. The last three start with a valid layer,
  // so they can't fail merely for lack of one.
  const char* bad[] = {
      "", "# nothing\n", "layer engine\n", "layer a a/\nnever x/\n", "layer a a/\nfree\n", "layer a a/\nallow b/ c/\n"};
  for (const char* text : bad) {
    layering::Rules rules;
    std::string error;
    EXPECT_FALSE(layering::ParseRules(text, rules, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
