/*
 * Handles the colouring book's button and pointer events: moving between scenes, choosing a brush,
 * undo and redo, dialogs, paging, music and sharing. The handlers keep little state of their own
 * and act on shared instances such as the game manager, ShapesManager and AudioClips, mostly doing
 * nothing when one is absent. Opening the trash dialog blocks painting until its answer is
 * handled. Sharing runs over several frames: a capture is requested, then a coroutine waits for
 * the file before handing the picture to the platform.
 */
#include "minigames/colouring/UIEvents.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "app/PlayerPrefsKey.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PngCodec.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/ScrollRect.h"
#include "minigames/colouring/CameraControls.h"
#include "minigames/colouring/PaintBehaviours.h"
#include "minigames/colouring/PaintFind.h"
#include "minigames/colouring/PaintGameManager.h"

using namespace engine;

Ref<UIEvents> UIEvents::instance;

namespace {
void LoadScene(const std::string& name) { Engine::Get().scenes().LoadScene(name); }

// Objects without a Dialog component are simply activated, so plain panels work here too.
void ShowDialog(GameObject* go) {
  if (!go) return;
  if (auto* d = go->GetComponent<Dialog>()) d->Show();
  else go->SetActive(true);
}

// Climbs from the given object through its parents and hides the nearest Dialog, so a button can
// be passed in without knowing its dialog. A null object, or one outside a dialog, hides nothing.
void HideDialogHolding(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (auto* d = t->gameObject()->GetComponent<Dialog>()) {
      d->Hide();
      return;
    }
}

// Only the first child is switched; the CameraEffect object itself keeps its state.
void SetEffect(bool on) {
  GameObject* fx = paintfind::FindAny("CameraEffect");
  if (fx && fx->transform()->childCount() > 0) fx->transform()->GetChild(0)->gameObject()->SetActive(on);
}
}  // namespace

void UIEvents::TrackDesign(const std::string& name) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign(name, -1);
}

void UIEvents::Awake() { ClaimInstance<&instance>(this, SecondInstance::IsIgnored); }
// The check keeps an instance that did not claim the slot from clearing the one that did.
void UIEvents::OnDestroy() {
  if (instance.get() == this) instance.Reset();
}

void UIEvents::LoadSelectAlbumScene() { LoadScene("PaintSelectAlbum"); }

void UIEvents::LoadAlbumScene(int selectedAlbum) {
  TrackDesign("GamePaint:SelectedAlbum:" + std::to_string(selectedAlbum));
  // Albums are numbered from 1 by the caller and from 0 in the store, so 1 selects albums[0]. A
  // value of 0 gives -1, for which CurrentShape returns null.
  if (ShapesManager::instance) ShapesManager::instance->selectedAlbum = selectedAlbum - 1;
  LoadScene("PaintAlbum");
}

void UIEvents::LoadAlbumScene() {
  // On this branch the scene name goes to the ad manager and nothing is loaded here.
  if (Random::Range(0, 3) == 1 && MobileAdsManager::Instance) {
    MobileAdsManager::Instance->ShowInterstitialAds("PaintAlbum");
    return;
  }
  LoadScene("PaintAlbum");
}

void UIEvents::AlbumShapeEvent(TableShape* tableShape) {
  if (!tableShape) return;
  TrackDesign("GamePaint:SelectShape:" + std::to_string(tableShape->ID));
  LoadGameScene();
}

void UIEvents::LoadGameScene() { LoadScene("PaintGame"); }

void UIEvents::PointerButtonEvent(Pointer* pointer) {
  if (!pointer || pointer->Index < 0) return;
  for (GameObject* go : Engine::Get().objects())
    if (auto* pager = go->GetComponent<ScrollSlider>()) {
      // This reads currentGroupIndex, so it must run before the index changes; otherwise the old
      // dot would stay bright. GoToCurrentGroup then works from the new index.
      pager->DisableCurrentPointer();
      pager->currentGroupIndex = pointer->Index;
      pager->GoToCurrentGroup();
      return;
    }
}

void UIEvents::BrushClickEvent(Brush* brush) {
  if (!brush) return;
  auto* gm = PaintShapes::GameManager::instance.get();
  if (!gm) return;
  // The old brush is switched off before the new one is switched on. When the selected brush is
  // clicked again both are the same object, and the reverse order would leave it without its
  // pulse.
  if (gm->currentBrush) gm->currentBrush->DisableSelection();
  gm->currentBrush = brush;
  gm->SetShapeOrderColor();
  brush->EnableSelection();
}

void UIEvents::NextButtonClickEvent() {
  if (auto* gm = PaintShapes::GameManager::instance.get()) gm->NextShape();
}
void UIEvents::PreviousButtonClickEvent() {
  if (auto* gm = PaintShapes::GameManager::instance.get()) gm->PreviousShape();
}

void UIEvents::UndoClickEvent() {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm || sm->albums.empty()) return;
  // The history pointer moves at once, but the fill that restores the old colour is painted by a
  // coroutine a frame later. Passing false keeps the popping sound silent.
  if (ShapesManager::Shape* s = sm->CurrentShape()) s->history.Undo(false);
}
void UIEvents::RedoClickEvent() {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm || sm->albums.empty()) return;
  if (ShapesManager::Shape* s = sm->CurrentShape()) s->history.Redo(false);
}

void UIEvents::ResetZoom() {
  TrackDesign("GamePaint:ResetZoom");
  CameraZoom::ResetZoom();
}

void UIEvents::ShowTrashConfirmDialog() {
  TrackDesign("GamePaint:ShowTrashConfirmDialog");
  // Stays off while the question is open; TrashConfirmDialogEvent turns it on again after either
  // answer.
  DisableGameManager();
  ShowDialog(paintfind::FindAny("TrashConfirmDialog"));
}

void UIEvents::TrashConfirmDialogEvent(GameObject* value) {
  if (!value) return;
  TrackDesign("GamePaint:TrashConfirmDialogEvent");
  if (value->name() == "YesButton") {
    Log::Info("Trash Confirm Dialog : Yes button clicked");
    if (auto* gm = PaintShapes::GameManager::instance.get()) gm->CleanCurrentShape();
  } else if (value->name() == "NoButton") {
    Log::Info("Trash Confirm Dialog : No button clicked");
  }
  // The dialog is found by climbing from the clicked button, so that button must sit inside it.
  HideDialogHolding(value);
  EnableGameManager();
}

// Adds coins on every call and has no guard itself. The fill routine calls it once a picture is
// nearly free of white, and its saved PaintState key prevents a second reward for the same
// picture.
void UIEvents::ShowComplete() {
  PlayerPrefsKey::AddGameCoins(10);
  ShowDialog(paintfind::FindAny("Panel_Complete"));
  SetEffect(true);
}

void UIEvents::HideComplete(GameObject* value) {
  HideDialogHolding(value);
  SetEffect(false);
}

void UIEvents::DisableGameManager() {
  if (auto* gm = PaintShapes::GameManager::instance.get()) gm->interactable = false;
}
void UIEvents::EnableGameManager() {
  if (auto* gm = PaintShapes::GameManager::instance.get()) gm->interactable = true;
}

void UIEvents::ChangeCursorToArrow() {
  if (auto* gm = PaintShapes::GameManager::instance.get()) {
    gm->pointerInShapeArea = false;
    gm->ChangeCursorToArrow();
  }
}
void UIEvents::ChangeCursorToCurrentSprite() {
  if (auto* gm = PaintShapes::GameManager::instance.get()) {
    gm->pointerInShapeArea = true;
    gm->ChangeCursorToCurrentBrush();
  }
}

void UIEvents::LeaveApp() {
  if (AudioClips* a = AudioClips::instance.get()) {
    // The sources are reached through AudioClips, so they go before its own object does.
    if (a->musicSource) Destroy(a->musicSource->gameObject());
    if (a->effectsSource) Destroy(a->effectsSource->gameObject());
  }
  if (LoadingDataCanvas::instance) Destroy(LoadingDataCanvas::instance->gameObject());
  if (AudioClips::instance) Destroy(AudioClips::instance->gameObject());
  if (FloodFill::instance) Destroy(FloodFill::instance->gameObject());
  // The canvas, the fill and the store are kept across scenes, so loading another scene would not
  // remove them. The canvas is reached through the store and must be destroyed first; the store's
  // OnDestroy then saves the history.
  if (ShapesManager::instance && ShapesManager::instance->shapesCanvas)
    Destroy(ShapesManager::instance->shapesCanvas.get());
  if (ShapesManager::instance) Destroy(ShapesManager::instance->gameObject());
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ShowInterstitialAds("SmallGames");
  else LoadScene("SmallGames");
}

// ---- ScrollSlider ---------------------------------------------------------------

void ScrollSlider::DisableCurrentPointer() {
  if (currentGroupIndex >= 0 && currentGroupIndex < static_cast<int>(pointers.size()) &&
      pointers[static_cast<size_t>(currentGroupIndex)])
    pointers[static_cast<size_t>(currentGroupIndex)]->color = Color{1, 1, 1, 0.4f};
}

void ScrollSlider::GoToCurrentGroup() {
  if (currentGroupIndex >= 0 && currentGroupIndex < static_cast<int>(pointers.size()) &&
      pointers[static_cast<size_t>(currentGroupIndex)])
    pointers[static_cast<size_t>(currentGroupIndex)]->color = Color::white();
  if (auto* scroll = GetComponent<ScrollRect>()) {
    // The last group lies at position 1, so the index is divided by the count less one: with 5
    // pointers, index 2 gives 2 / 4 = 0.5. With one pointer or none the divisor is 1, which avoids
    // dividing by zero.
    float n = static_cast<float>(pointers.size() > 1 ? pointers.size() - 1 : 1);
    scroll->SetHorizontalNormalizedPosition(static_cast<float>(currentGroupIndex) / n);
  }
}

// ---- MusicToggle ----------------------------------------------------------------

void MusicToggle::ToggleMusic() {
  UIEvents::TrackDesign("GamePaint:ToggleMusic");
  if (AudioClips* a = AudioClips::instance.get())
    if (a->musicSource) a->musicSource->mute = !a->musicSource->mute;
  SetImageStatus();
}

void MusicToggle::SetImageStatus() {
  if (!musicButton) return;
  AudioClips* a = AudioClips::instance.get();
  // Without a music source this is false, so the musicOn picture is shown.
  bool muted = a && a->musicSource && a->musicSource->mute;
  musicButton->sprite = muted ? musicOff : musicOn;
}

// ---- NativeShare ----------------------------------------------------------------

void NativeShare::ShareScreenshotWithText(const std::string& text) {
  if (shareButton) shareButton->SetInteractable(false);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string file = ScreenShotPrefix + stamp + ScreenShotExtension;
  std::string path = engine::Application::persistentDataPath() + "/" + file;
  std::error_code ec;
  // delayedShare takes the file's existence as the sign that the capture is done, so a leftover of
  // the same name would be shared instead. The stamp only resolves to seconds, so names can
  // repeat.
  std::filesystem::remove(path, ec);
  if (captureScreen) captureScreen(path);
  else Engine::Get().System<RenderSystem>().CaptureScreenshot(path);
  StartCoroutine(delayedShare(text, path));
}

// Both strings are taken by value because the coroutine outlives the caller's locals; references
// would dangle after the first wait.
Coroutine NativeShare::delayedShare(std::string text, std::string path) {
  while (!std::filesystem::exists(path)) co_await WaitForSeconds(0.05f);
  Share(text, path, "", "");
  // Share returns normally even when the picture cannot be decoded, so the button comes back in
  // that case too.
  if (shareButton) shareButton->SetInteractable(true);
}

void NativeShare::Share(const std::string& shareText, const std::string& imagePath, const std::string&,
                        const std::string& subject) {
  UIEvents::TrackDesign("GamePaint:Share");
  if (!std::filesystem::exists(imagePath)) return;
  std::string error;
  auto picture = PngCodec().DecodeFile(imagePath, &error);
  if (!picture) {
    Log::Warning("Screenshot could not be read for sharing: " + error);
    return;
  }
  ShareRequest request;
  request.subject = subject;
  request.text = shareText;
  request.chooserTitle = "Share via...";
  // The request carries the decoded picture, not the file path.
  request.picture = std::move(*picture);
  Engine::Get().System<PlatformServices>().Share(request);
}
