#pragma once
// The desktop's stand-in for a phone's share sheet: a dialog over the scene with the
// chooser title, the subject, the text and (for a screenshot) the picture, a "Copy"
// button that puts the text on the clipboard, and a close button. Every request is
// also kept, so tests and scripts can read what was shared after the dialog closed.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/platform/ShareSheet.h"
#include "engine/render/Texture.h"

namespace engine {
class GameObject;
class Transform;
class RawImage;
class RectTransform;
class Text;
}  // namespace engine

namespace panels {

class ShareDialog : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> SharePanel;
  engine::Ref<engine::RectTransform> Card;  // shorter when there is no picture to show
  engine::Ref<engine::Text> TitleText;
  engine::Ref<engine::Text> SubjectText;
  engine::Ref<engine::Text> BodyText;
  engine::Ref<engine::RawImage> SharePicture;
  engine::Ref<engine::Text> CopyLabel;

  ShareDialog();
  void Show(const engine::ShareRequest& request);
  // Puts the shared text on the clipboard.
  void Copy();
  void CloseShareDialog();
  bool isOpen() const;
  void OnDestroy() override;
  int backHandler_ = 0;  // the back key's handler while the dialog exists
  const engine::ShareRequest& current() const { return current_; }

 private:
  engine::ShareRequest current_;
  engine::TexturePtr picture_;
};

// Shows each request in the scene's dialog while there is one, and keeps them all.
class ShareDialogSheet final : public engine::ShareSheet {
 public:
  explicit ShareDialogSheet(ShareDialog* dialog) : dialog_(dialog) {}
  void Share(const engine::ShareRequest& request) override;
  std::vector<engine::ShareRequest> shared;

 private:
  engine::Ref<ShareDialog> dialog_;
};

// Builds the dialog (hidden) on `canvas` and makes it the engine's share sheet.
ShareDialog* BuildShareDialog(engine::Transform* canvas);

}  // namespace panels
