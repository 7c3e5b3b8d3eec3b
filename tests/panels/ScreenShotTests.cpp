// Screenshots: the file names, the folder's write test, and the capture flow (preview
// with the game paused, saved as a PNG into the data folder, shared with its picture,
// discarded on close).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/PngCodec.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Graphic.h"
#include <set>
#include "talking/ScreenShotControl.h"
#include "talking/ScreenShotPath.h"
#include "tests/panels/PanelsFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace ptest {
namespace {

// Every test reaches the game through the two accessors, which look their objects up on each call
// and so still point at the right scene if a test builds it again.
class ScreenShotTest : public PanelsTest {
 protected:
  ScreenShotControl& shot() { return *panels.screenShot; }
  panels::ShareDialogSheet& sheet() {
    // The cast is to a reference, so a share sheet of another type throws std::bad_cast here
    // instead of being read as a dialog sheet.
    return dynamic_cast<panels::ShareDialogSheet&>(eng->System<PlatformServices>().shareSheet());
  }
  // A capture spans several frames. IsTakeShot going false marks its end, so the frames are
  // stepped until then, for at most 3 seconds of wall time.
  void Capture() {
    shot().CaptureRenderTexture();
    ASSERT_TRUE(StepUntil([&] { return !shot().IsTakeShot; }, 3));
  }
};

TEST_F(ScreenShotTest, FileNamesFollowTheFlags) {
  // The data folder is <tmp>/dino-panels-.../share/dino: its second-to-last part is "share".
  struct Case {
    const char* name;
    std::function<void(ScreenShotControl&)> set;
    std::string expected;
  };
  // Each setter changes a few fields on top of the defaults, and the expected name shows which
  // parts drop out: without the date, the camera name and size move up.
  const std::vector<Case> cases = {
      {"defaults", [](ScreenShotControl&) {}, "share_Main Camera_2024-05-01-13-45-10_1280x720.png"},
      {"no flags", [](ScreenShotControl& s) { s.includeCamName = s.includeDate = s.includeResolution = false; },
       "share.png"},
      {"custom name, JPG",
       [](ScreenShotControl& s) {
         // The custom name replaces the folder part "share", and the file type decides the
         // extension.
         s.customName = "rex";
         s.includeDate = false;
         s.fileType = FileType::JPG;
       },
       "rex_Main Camera_1280x720.jpg"},
      {"capture multiplier", [](ScreenShotControl& s) { s.includeDate = false, s.captureSizeMultiplier = 2; },
       "share_Main Camera_2560x1440.png"},
      {"render texture at half size",
       [](ScreenShotControl& s) {
         s.includeDate = false;
         s.captureMethod = CaptureMethod::RenderTexture;
         // The 1280x720 screen at 0.5 gives 640x360 in the name; the multiplier used depends on
         // the capture method.
         s.renderSizeMultiplier = 0.5f;
       },
       "share_Main Camera_640x360.png"},
      {"no camera",
       [](ScreenShotControl& s) {
         // With no camera the name still gets built, from the placeholder CameraName and a size
         // with dashes for both numbers.
         s.CurrentCamera = nullptr;
         s.includeDate = false;
       },
       "share_CameraName_-x-.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case keeps the flags set by one case out of the next.
    ScreenShotControl probe;
    probe.CurrentCamera = camera;
    c.set(probe);
    EXPECT_EQ(probe.getFileName(0), c.expected);
  }
}

TEST_F(ScreenShotTest, OnlyWritableFoldersAreCandidates) {
  const fs::path base = fs::path(dataDir).parent_path();
  const fs::path plainFile = base / "not-a-folder";
  // The stream is a temporary that closes at the end of this statement, so the file is on disk
  // before the cases run.
  std::ofstream(plainFile) << "x";
  struct Case {
    const char* name;
    fs::path path;
    bool usable;
  };
  // A missing folder may be created one level deep: "shots" passes because its parent exists,
  // while "missing/shots" fails because "missing" does not.
  const std::vector<Case> cases = {
      {"existing folder", base, true},
      {"new folder under an existing one", base / "shots", true},
      {"missing parent", base / "missing" / "shots", false},
      {"a file where the folder should be", plainFile, false},
      {"under a file", plainFile / "shots", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScreenShotPath::IsUsable(c.path.string()), c.usable);
  }
  // Asking whether a folder is usable has a side effect: the missing folder has been created and
  // logged.
  EXPECT_TRUE(fs::is_directory(base / "shots"));
  EXPECT_TRUE(eng->log().Contains("creating directory: " + (base / "shots").string()));
  EXPECT_TRUE(eng->log().Contains("persistent data path not writable: " + plainFile.string(), LogLevel::Warning));
  // No probe file is left behind.
  for (auto& entry : fs::directory_iterator(base / "shots")) ADD_FAILURE() << entry.path();
  // On the desktop the only candidate is the data folder.
  ASSERT_EQ(ScreenShotPath::persistentDataPaths(), std::vector<std::string>{dataDir});
}

TEST_F(ScreenShotTest, ACaptureIsPreviewedPausedThenSavedAsPng) {
  ASSERT_TRUE(camera->GetComponent<Camera>() != nullptr);
  shot().CurrentCamera = nullptr;  // the main camera stands in
  shot().CaptureRenderTexture();
  // No frame has run yet, so this shows that the flag and the camera are set by the call itself,
  // while the picture arrives in later frames.
  EXPECT_TRUE(shot().IsTakeShot);
  EXPECT_EQ(shot().CurrentCamera.get(), camera);
  ASSERT_TRUE(StepUntil([&] { return !shot().IsTakeShot; }, 3));
  EXPECT_TRUE(shot().IsPreviewOpen());
  // A time scale of 0 is the pause, and both saving and closing must lift it again.
  EXPECT_EQ(Time::timeScale(), 0);
  // A PNG file opens with an eight-byte signature whose second byte is the letter P.
  ASSERT_GE(shot().tempBytes.size(), 8u);
  EXPECT_EQ(shot().tempBytes[1], 'P');
  EXPECT_EQ(shot().tempPath, dataDir + "/share_Main Camera_2024-05-01-13-45-10_1280x720.png");
  EXPECT_EQ(shot().TextureShot->texture, shot().tempTexture);
  EXPECT_TRUE(Sent("ScreenShot:Start"));

  // The more-games list stays shut while the preview is up.
  panels.menu->ShowMoreApp();
  EXPECT_FALSE(Open(panels.menu->MoreAppPanel));

  shot().SaveScreenShot();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(shot().IsPreviewOpen());
  ASSERT_TRUE(fs::exists(shot().tempPath));
  // Decoding the file proves it holds a whole PNG of the screen's size and not just a file of the
  // right name.
  PngCodec codec;
  auto img = codec.DecodeFile(shot().tempPath);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width, 1280);
  EXPECT_EQ(img->height, 720);
  EXPECT_TRUE(Sent("ScreenShot:Save"));
  // Saving the same shot again writes the same file again.
  fs::remove(shot().tempPath);
  // The encoded bytes outlive the first save, so the deleted file can be written again.
  shot().SaveScreenShot();
  EXPECT_TRUE(fs::exists(shot().tempPath));
}

TEST_F(ScreenShotTest, SharingSendsThePictureAndKeepsThePreview) {
  Capture();
  shot().ShareTexture();
  // Sharing lifts the pause although the preview stays open, unlike saving, which ends both.
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(shot().IsPreviewOpen());
  ASSERT_EQ(sheet().shared.size(), 1u);
  const ShareRequest& r = sheet().shared[0];
  ASSERT_TRUE(r.picture.has_value());
  EXPECT_EQ(r.picture->width, shot().tempTexture->width());
  EXPECT_EQ(r.subject, "Share to Friends");
  EXPECT_EQ(r.chooserTitle, "Share via...");
  EXPECT_NE(r.text.find("market://details?id=com.dino.talking"), std::string::npos);
  EXPECT_TRUE(panels.share->isOpen());
  EXPECT_TRUE(Sent("ScreenShot:Share"));
}

TEST_F(ScreenShotTest, ClosingThePreviewDiscardsTheShot) {
  Capture();
  BackKey();
  EXPECT_FALSE(shot().IsPreviewOpen());
  EXPECT_EQ(Time::timeScale(), 1);
  // Closing drops the encoded bytes, so the save that follows has nothing to write and leaves a
  // warning instead of a file.
  EXPECT_TRUE(shot().tempBytes.empty());
  shot().SaveScreenShot();
  EXPECT_FALSE(fs::exists(shot().tempPath));
  EXPECT_TRUE(eng->log().Contains("Screenshot: nothing to save", LogLevel::Warning));
}

TEST_F(ScreenShotTest, WithAnOffscreenRendererThePictureIsTheScene) {
  auto& rs = eng->System<RenderSystem>();
  // The test needs a real renderer, so a machine without offscreen GL skips it and does not fail.
  if (!rs.EnableOffscreen(320, 180)) GTEST_SKIP() << "no offscreen GL here";
  eng->Step();
  Capture();
  ASSERT_TRUE(shot().tempTexture);
  // The picture takes the offscreen size of 320, not the screen's 1280.
  EXPECT_EQ(shot().tempTexture->width(), 320);
  // Not one flat colour: sky above, meadow and dinosaur below.
  std::set<uint32_t> colours;
  // Red, green and blue are packed into one integer, so (1, 2, 3) becomes 66051, and the set
  // counts distinct colours without regard to alpha.
  for (const Color32& c : shot().tempTexture->pixels()) colours.insert(c.r << 16 | c.g << 8 | c.b);
  EXPECT_GT(colours.size(), 50u);
}

}  // namespace
}  // namespace ptest
