/*
 * Builds a modal share dialog and installs it as the engine's share sheet. BuildShareDialog lays
 * out the card, wires the buttons and the back key, and hands the engine a ShareDialogSheet that
 * points at the dialog. A request then reaches the sheet's Share, which records it and passes it
 * to Show; Show fills the labels, converts the picture and activates the panel. Copy reads the
 * request Show stored, and closing only hides the panel, so that request stays until the next
 * Show.
 */
#include "content/talking_panels/ShareDialog.h"

#include "content/talking_panels/PanelStyle.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;

namespace panels {

namespace {
// The card with a screenshot's picture, and the band the picture takes of it.
constexpr float kCardHeight = 400, kPictureBand = 130;
}  // namespace

ShareDialog::ShareDialog() {
  Expose("Copy", &ShareDialog::Copy);
  Expose("CloseShareDialog", &ShareDialog::CloseShareDialog);
}

void ShareDialog::OnDestroy() {
  // Zero means no handler was registered. The input system is looked up with a null check, so the
  // dialog can also be destroyed when there is none.
  if (backHandler_ != 0)
    if (auto* input = Engine::Get().FindSystem<InputState>()) input->RemoveBackHandler(backHandler_);
}

bool ShareDialog::isOpen() const { return SharePanel && SharePanel->activeSelf(); }

void ShareDialog::Show(const ShareRequest& request) {
  // Copy takes its text from here, not from the label.
  current_ = request;
  if (TitleText) TitleText->text = request.chooserTitle;
  if (SubjectText) SubjectText->text = request.subject;
  if (BodyText) BodyText->text = request.text;
  // Undoes the "Copied" that an earlier request may have left on the button.
  if (CopyLabel) CopyLabel->text = "Copy";
  // Dropped first, so a request without a valid picture can't show the previous one.
  picture_.reset();
  if (request.picture && request.picture->IsValid()) {
    const PixelImage& img = *request.picture;
    picture_ = std::make_shared<Texture2D>(img.width, img.height);
    // The picture's rows run from the top; textures keep the bottom row first.
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        // Four bytes per pixel, row by row: in a picture 240 wide, x 5 of row 2 starts at byte (2
        // * 240 + 5) * 4 = 1940. The cast comes before the multiplication, so the offset is
        // computed in size_t.
        const uint8_t* p = img.rgba.data() + (static_cast<size_t>(y) * img.width + x) * 4;
        picture_->SetPixel(x, img.height - 1 - y, Color32{p[0], p[1], p[2], p[3]});
      }
    picture_->Apply();
  }
  if (SharePicture) {
    SharePicture->texture = picture_;
    SharePicture->gameObject()->SetActive(picture_ != nullptr);
  }
  // Text alone closes up under the subject instead of leaving the picture's place empty.
  const float height = picture_ ? kCardHeight : kCardHeight - kPictureBand;
  // The height is 400 with a picture and 270 without; the card is styled again for its new size
  // only when that changes.
  if (Card && Card->sizeDelta.y != height) {
    Card->sizeDelta.y = height;
    theme::Style(Card->gameObject()->GetComponent<Image>(), Card->sizeDelta);
  }
  if (SharePanel) SharePanel->SetActive(true);
}

void ShareDialog::Copy() {
  if (Application::SetClipboardText(current_.text)) {
    if (CopyLabel) CopyLabel->text = "Copied";
  } else {
    Log::Warning("Share: the text could not be put on the clipboard");
  }
}

void ShareDialog::CloseShareDialog() {
  if (SharePanel) SharePanel->SetActive(false);
}

void ShareDialogSheet::Share(const ShareRequest& request) {
  // Recorded before the dialog is checked, so a request is kept even when it can only be logged.
  shared.push_back(request);
  if (dialog_) dialog_->Show(request);
  else Log::Info("Share: " + request.chooserTitle + " / " + request.subject + " / " + request.text);
}

ShareDialog* BuildShareDialog(Transform* canvas) {
  Transform* root = canvas;
  GameObject* panel = MakeModal("ShareDialog", root);
  Transform* card = MakeCard(panel->transform(), {620, kCardHeight});
  auto* dialog = panel->AddComponent<ShareDialog>();
  dialog->SharePanel = panel;
  dialog->Card = RectTransform::Of(card->gameObject());
  dialog->TitleText = theme::MakeTitle("TitleText", card, Box({0.5f, 1}, {0, -30}, {560, 40}), "", 28, kInk);
  dialog->SubjectText = ui::MakeText("SubjectText", card, Box({0.5f, 1}, {0, -70}, {560, 30}), "", 22, kMuted);
  dialog->SharePicture = ui::MakeRawImage("SharePicture", card, Box({0.5f, 1}, {0, -160}, {240, 144}), nullptr);
  dialog->BodyText = ui::MakeText("BodyText", card, Box({0.5f, 0}, {0, 130}, {560, 84}), "", 19, kInk,
                                  TextAnchor::MiddleCenter);
  Button* copy = MakeLabelButton("Copy", card, Box({0.5f, 0}, {-110, 46}, {180, 52}), kBlue, "Copy", 22,
                                 theme::Icon::Copy);
  dialog->CopyLabel = copy->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<Text>();
  Button* close = MakeLabelButton("CloseShareDialog", card, Box({0.5f, 0}, {110, 46}, {180, 52}), kGrey, "Close", 22,
                                  theme::Icon::Close);
  // The handlers below hold this Ref and test it before each use, as they may be called after the
  // dialog is gone.
  Ref<ShareDialog> d = dialog;
  copy->onClick.Add([d] {
    if (d) d->Copy();
  });
  close->onClick.Add([d] {
    if (d) d->CloseShareDialog();
  });
  panel->SetActive(false);
  Engine::Get().System<PlatformServices>().SetShareSheet(std::make_unique<ShareDialogSheet>(dialog));
  // A phone's share sheet is the system's and takes the back key before the game does;
  // the stand-in does the same.
  dialog->backHandler_ = Engine::Get().System<InputState>().AddBackHandler(800, [d] {
    // Returning false reports the key as not handled, so a closed dialog doesn't swallow it.
    if (!d || !d->isOpen()) return false;
    d->CloseShareDialog();
    return true;
  });
  return dialog;
}

}  // namespace panels
