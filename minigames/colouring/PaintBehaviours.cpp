#include "minigames/colouring/PaintBehaviours.h"

#include "app/AnalyticsManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SingleInstance.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "minigames/colouring/CameraControls.h"
#include "minigames/colouring/PaintFind.h"
#include "minigames/colouring/PaintGameManager.h"
#include "minigames/colouring/PaintModel.h"
#include "minigames/colouring/UIEvents.h"

using namespace engine;

Ref<AudioClips> AudioClips::instance;
Ref<LoadingDataCanvas> LoadingDataCanvas::instance;


GameObject* paintfind::FindAny(const std::string& name) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (GameObject* go : e->objects())
    if (!go->IsDestroyRequested() && go->name() == name) return go;
  return nullptr;
}

// ---- AudioClips -----------------------------------------------------------------

void AudioClips::Awake() {
  if (!ClaimInstance<&instance>(this, SecondInstance::DestroysItself, /*keepAcrossScenes=*/true)) {
    duplicate_ = true;
    return;
  }
  if (!musicSource) {
    GameObject* go = GameObject::Create("BookMusic", transform());
    musicSource = go->AddComponent<AudioSource>();
    musicSource->loop = true;
  }
  if (!effectsSource) effectsSource = GameObject::Create("BookEffects", transform())->AddComponent<AudioSource>();
}

void AudioClips::Start() {
  if (!duplicate_) PlayBackgroundMusic();
}

void AudioClips::OnDestroy() {
  if (!duplicate_ && instance.get() == this) instance.Reset();
}

void AudioClips::PlayBackgroundMusic() {
  if (!musicSource || !backgroundMusic) return;
  musicSource->clip = backgroundMusic;
  musicSource->loop = true;
  musicSource->Play();
}

void AudioClips::PlayPoppingBubbleSFX() {
  if (effectsSource && poppingBubble) effectsSource->PlayOneShot(poppingBubble);
}

// ---- LoadingDataCanvas ----------------------------------------------------------

void LoadingDataCanvas::Awake() {
  if (!ClaimInstance<&instance>(this, SecondInstance::DestroysItself, /*keepAcrossScenes=*/true)) {
    duplicate_ = true;
    return;
  }
}

void LoadingDataCanvas::OnDestroy() {
  if (!duplicate_ && instance.get() == this) instance.Reset();
}

void LoadingDataCanvas::ShowLoadingPanel() {
  if (loadingPanel) loadingPanel->SetActive(true);
}
void LoadingDataCanvas::HideLoadingPanel() {
  if (loadingPanel) loadingPanel->SetActive(false);
}
void LoadingDataCanvas::SetLoadingPanelProgress(float value) {
  if (loadingPanelProgress) loadingPanelProgress->fillAmount = value;
}

// ---- SceneStartup / EscapeEvent / OSCursorManager -------------------------------

void SceneStartup::Start() {
  UIEvents::TrackDesign("EnterScene:" + Engine::Get().scenes().GetActiveScene().name);
}

namespace {
// What back closes before it leaves a scene, topmost first, and the control of each
// that a tap would close it with: back answers as the child's own tap does, so the
// painting's state (its brush, whether it may be painted) comes out the same.
struct BackCloses {
  const char* panel;
  const char* button;
};
constexpr BackCloses kBackCloses[] = {
    {"ColourPicker", "PickerClose"},
    {"TrashConfirmDialog", "NoButton"},
    {"Panel_Complete", "YesButton"},
};

bool CloseTopmostPanel() {
  for (const BackCloses& entry : kBackCloses) {
    GameObject* panel = paintfind::FindAny(entry.panel);
    if (!panel || !panel->activeInHierarchy()) continue;
    Transform* control = panel->transform()->FindDeep(entry.button);
    Button* button = control ? control->gameObject()->GetComponent<Button>() : nullptr;
    if (button) button->Press();
    else panel->SetActive(false);
    return true;
  }
  return false;
}
}  // namespace

void EscapeEvent::Update() {
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  if (CloseTopmostPanel()) return;
  if (!leaveTheApplication) {
    if (!sceneName.empty()) Engine::Get().scenes().LoadSceneAsync(sceneName);
  } else if (GameObject* dialog = paintfind::FindAny("ExitConfirmDialog")) {
    // Back answers the question that is up with "No", as a phone's back key closes the
    // dialog on top; a child is never left pressing back at a question that stays.
    const bool open = dialog->activeInHierarchy();
    if (auto* d = dialog->GetComponent<Dialog>()) open ? d->Hide() : d->Show();
    else dialog->SetActive(!open);
  }
}

void OSCursorManager::Update() { cursorVisible = status == 0; }

// ---- Shape (the tap on a picture) -----------------------------------------------

void Shape::OnPointerDown(PointerEventData&) {}

void Shape::OnPointerUp(PointerEventData& e) { ReleaseAt(e.position, e.pointerId); }

void Shape::ReleaseAt(Vector2 screen, int pointerId) {
  if (CameraDrag::isCameraMoved || CameraZoom::isCameraZooming) return;
  // Only the left mouse button reaches here as a pointer (it plays finger 0); the
  // right one drags the canvas without pressing the picture.
  (void)pointerId;
  RectTransform* rt = RectTransform::Of(gameObject());
  Vector2 local = rt->ScreenToLocal(screen);
  Rect r = rt->rect();
  if (!r.Contains(local)) return;
  Image* image = GetComponent<Image>();
  if (!image) {
    Log::Error("Image is undefined");
    return;
  }
  if (!image->sprite) {
    Log::Error("Sprite is undefined");
    return;
  }
  TexturePtr tex = image->sprite->texture;
  if (!tex) {
    Log::Error("Texture is undefined");
    return;
  }
  auto* gm = PaintShapes::GameManager::instance.get();
  if (!gm || !gm->interactable || !gm->currentBrush || !FloodFill::instance) return;
  float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
  Vector2 p{local.x / r.width * w + w / 2, local.y / r.height * h + h / 2};
  int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
  if (px < 0 || py < 0 || px >= tex->width() || py >= tex->height()) return;
  Color32 old = tex->GetPixel(px, py);
  FloodFill::instance->Fill(tex, p, gm->currentBrush->value, old, true, true, true);
}

void ShapeAreaPointer::OnPointerEnter(PointerEventData&) {
  if (UIEvents::instance) UIEvents::instance->ChangeCursorToCurrentSprite();
}
void ShapeAreaPointer::OnPointerExit(PointerEventData&) {
  if (UIEvents::instance) UIEvents::instance->ChangeCursorToArrow();
}
