#pragma once
// The camera button: photographs the scene camera into a picture, previews it with the
// game paused, and saves it as a PNG into the screenshot folder or shares it with the
// store-link text. Idle -> capturing (IsTakeShot) -> preview (time scale 0) -> idle.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {
class Camera;
class GameObject;
class RawImage;
struct PixelImage;
}  // namespace engine

enum class FileType { PNG = 0, JPG = 1 };
enum class CaptureMethod { CaptureScreenshot = 0, RenderTexture = 1, Cutout = 2 };

class ScreenShotControl : public engine::Behaviour {
 public:
  float renderSizeMultiplier = 1;
  int captureSizeMultiplier = 1;
  std::string customName;
  std::string customDirectory;
  bool applicationPath = true;
  bool includeCamName = true;
  bool includeDate = true;
  bool includeResolution = true;
  FileType fileType = FileType::PNG;
  CaptureMethod captureMethod = CaptureMethod::CaptureScreenshot;
  engine::Ref<engine::Camera> CurrentCamera;
  std::vector<std::uint8_t> tempBytes;
  std::string tempPath;
  engine::TexturePtr tempTexture;
  engine::Ref<engine::GameObject> ScreenShotPanel;
  engine::Ref<engine::RawImage> TextureShot;
  bool IsTakeShot = false;

  ScreenShotControl();
  void Start() override;

  void CaptureRenderTexture();
  // Writes the previewed picture; with nothing previewed (closed already) only logs.
  void SaveScreenShot();
  void ShareTexture();
  void CloseScreenShot();
  std::string getFileName(int camID);
  std::string getResolution();
  std::string checkSaveDirectory();

  // The preview panel is showing.
  bool IsPreviewOpen() const;

 private:
  engine::Coroutine CaptureRoutine();
};
