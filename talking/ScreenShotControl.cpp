/*
 * Renders the camera to a texture, encodes it and keeps the result in memory until the player
 * decides what to do with it. CaptureRenderTexture starts a coroutine that freezes time, fills
 * tempPath, tempBytes and tempTexture, and opens the panel. Saving writes tempBytes to tempPath,
 * while sharing converts tempTexture afresh, so the two do not depend on each other. Save, share
 * and close each set the time scale back to 1.
 */
#include "talking/ScreenShotControl.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PixelImage.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PngCodec.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureImage.h"
#include "engine/ui/Graphic.h"
#include "talking/ScreenShotPath.h"
#include "talking/ShareText.h"

using namespace engine;

namespace {

void Report(const std::string& name) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign(name);
}

void BottomBanner() {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ShowBannerAds(TextAnchor::LowerCenter);
}

// The largest picture we ask the renderer for; anything beyond is a broken multiplier.
constexpr int kMaxShotSide = 8192;

}  // namespace

ScreenShotControl::ScreenShotControl() {
  Expose("CaptureRenderTexture", &ScreenShotControl::CaptureRenderTexture);
  Expose("SaveScreenShot", &ScreenShotControl::SaveScreenShot);
  Expose("ShareTexture", &ScreenShotControl::ShareTexture);
  Expose("CloseScreenShot", &ScreenShotControl::CloseScreenShot);
}

void ScreenShotControl::Start() {
  if (!TextureShot) Log::Error(" There is no TextureShot");
}

bool ScreenShotControl::IsPreviewOpen() const { return ScreenShotPanel && ScreenShotPanel->activeSelf(); }

void ScreenShotControl::CaptureRenderTexture() {
  if (!CurrentCamera) CurrentCamera = Camera::main();
  IsTakeShot = true;
  Report("ScreenShot:Start");
  // The banner stays hidden during the preview; SaveScreenShot and CloseScreenShot bring it back.
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->HideBannerAds();
  StartCoroutine(CaptureRoutine());
}

Coroutine ScreenShotControl::CaptureRoutine() {
  co_await WaitForEndOfFrame();
  Time::SetTimeScale(0);
  // The path is fixed here, so the time in the name is that of the capture and not of the save.
  tempPath = checkSaveDirectory() + "/" + getFileName(0);

  Camera* cam = CurrentCamera.get();
  int width = cam ? static_cast<int>(renderSizeMultiplier * cam->pixelWidth()) : 0;
  int height = cam ? static_cast<int>(renderSizeMultiplier * cam->pixelHeight()) : 0;
  // Without a camera both sides are 0, and a multiplier of 5 on a width of 1920 gives 9600, over
  // the limit. Both cases take the fallback size.
  if (width <= 0 || height <= 0 || width > kMaxShotSide || height > kMaxShotSide) {
    Log::Warning("Screenshot size " + std::to_string(width) + "x" + std::to_string(height) +
                 " cannot be made; using 400x240");
    width = 400;
    height = 240;
  }
  TexturePtr shot;
  if (cam) shot = Engine::Get().System<RenderSystem>().RenderCameraToTexture(*cam, width, height);
  if (!shot) {
    // No renderer to photograph with (headless without an offscreen context) or no
    // camera: the preview still opens, with an empty picture, so the flow goes on.
    Log::Warning("Screenshot: the camera could not be rendered; the picture is empty");
    shot = std::make_shared<Texture2D>(width, height, Color32{0, 0, 0, 255});
  }
  co_await NextFrame();
  shot->name = "ScreenShot";
  shot->Apply();

  PngCodec codec;
  std::string error;
  auto bytes = codec.Encode(ToPixelImage(*shot, /*opaque=*/true), &error);
  if (!bytes) {
    Log::Error("Screenshot could not be encoded: " + error);
    // Drops the bytes of an earlier capture, so SaveScreenShot logs a warning instead of writing
    // the old picture under the new name. The preview still opens, because it shows the texture.
    tempBytes.clear();
  } else {
    tempBytes = std::move(*bytes);
  }
  tempTexture = shot;
  if (TextureShot) TextureShot->texture = tempTexture;
  if (ScreenShotPanel) ScreenShotPanel->SetActive(true);
  IsTakeShot = false;
}

void ScreenShotControl::SaveScreenShot() {
  Time::SetTimeScale(1);
  // The bytes are empty after a close or a failed encoding. A save keeps them, so saving again
  // rewrites the same file.
  if (tempBytes.empty() || tempPath.empty()) {
    Log::Warning("Screenshot: nothing to save");
  } else {
    std::ofstream out(tempPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(tempBytes.data()), static_cast<std::streamsize>(tempBytes.size()));
    // A file that did not open leaves the stream failed and the write does nothing, so this one
    // test covers that case too.
    if (!out) Log::Error("Screenshot could not be written to " + tempPath);
    else Log::Info("Screenshot saved: " + tempPath);
  }
  if (ScreenShotPanel) ScreenShotPanel->SetActive(false);
  BottomBanner();
  Report("ScreenShot:Save");
}

// Leaves the panel open and the bytes in place, so the picture can still be saved afterwards.
// Before a first capture the request carries only text.
void ScreenShotControl::ShareTexture() {
  Report("ScreenShot:Share");
  Time::SetTimeScale(1);
  ShareRequest request;
  request.subject = kShareSubject;
  request.text = ShareLinkText();
  request.chooserTitle = kShareChooserTitle;
  if (tempTexture) request.picture = ToPixelImage(*tempTexture, /*opaque=*/true);
  Application::Share(request);
}

void ScreenShotControl::CloseScreenShot() {
  Time::SetTimeScale(1);
  // Empty bytes are what tells SaveScreenShot that nothing is left to save; the path and the
  // texture stay.
  tempBytes.clear();
  if (ScreenShotPanel) ScreenShotPanel->SetActive(false);
  BottomBanner();
}

// Joins the base name and the enabled parts with underscores, then adds the extension. The base is
// customName or, when that is empty, a folder name taken from the data path.
std::string ScreenShotControl::getFileName(int camID) {
  (void)camID;
  std::string name = customName;
  if (name.empty()) {
    // The folder above the data folder's last component: on a phone the app's id.
    const std::string& data = Application::persistentDataPath();
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at each slash, keeping empty pieces: "/a/b/files" gives "", "a", "b" and "files", and
    // the last but one is "b". For "/files" that piece is empty, so the name becomes "Screenshot".
    for (;;) {
      size_t slash = data.find('/', start);
      parts.push_back(data.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    name = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
    if (name.empty()) name = "Screenshot";
  }
  if (includeCamName) name += "_" + (CurrentCamera ? CurrentCamera->gameObject()->name() : std::string("CameraName"));
  if (includeDate) {
    DateTime t = Clock::Now();
    // The text takes 19 characters plus the terminator. Zero padding makes names that differ only
    // in time sort in time order.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    name += "_" + std::string(buf);
  }
  if (includeResolution) name += "_" + getResolution();
  name += fileType == FileType::JPG ? ".jpg" : ".png";
  return name;
}

std::string ScreenShotControl::getResolution() {
  if (!CurrentCamera) return "-x-";
  int w = CurrentCamera->pixelWidth(), h = CurrentCamera->pixelHeight();
  // This method scales by the fractional multiplier and cuts off the fraction; the others use the
  // whole-number one. At 1.5, 1920 by 1080 becomes "2880x1620".
  if (captureMethod == CaptureMethod::RenderTexture) {
    w = static_cast<int>(w * renderSizeMultiplier);
    h = static_cast<int>(h * renderSizeMultiplier);
  } else {
    w *= captureSizeMultiplier;
    h *= captureSizeMultiplier;
  }
  return std::to_string(w) + "x" + std::to_string(h);
}

std::string ScreenShotControl::checkSaveDirectory() {
  auto dir = ScreenShotPath::persistentDataPath();
  if (!dir) {
    Log::Error("Screenshot: no writable folder for screenshots");
    // This folder has not passed the write test, so a later save may still fail, which
    // SaveScreenShot logs.
    return Application::persistentDataPath();
  }
  return *dir;
}
