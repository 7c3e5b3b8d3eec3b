#include "content/minigames_colouring/ColouringScenes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/minigames_colouring/ColouringPictures.h"
#include "content/scenes/Managers.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "minigames/colouring/CameraControls.h"
#include "minigames/colouring/PaintBehaviours.h"
#include "minigames/colouring/PaintGameManager.h"
#include "minigames/colouring/PaintModel.h"
#include "minigames/colouring/UIEvents.h"

using namespace engine;

namespace {

const Color kPaper{0.97f, 0.94f, 0.86f, 1};
const Color kInk{0.15f, 0.12f, 0.10f, 1};
const Color kButton{1, 1, 1, 0.95f};

// The brush colours: bright, and none of them white or the outline black.
const Color32 kBrushColors[] = {
    {230, 57, 70, 255},  {244, 162, 97, 255}, {255, 214, 10, 255}, {106, 190, 69, 255}, {42, 157, 143, 255},
    {69, 123, 220, 255}, {131, 56, 236, 255}, {255, 112, 166, 255}, {141, 94, 58, 255}, {150, 150, 150, 255},
};

Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }

// A gentle looping tune for the book: a few soft chime notes.
std::shared_ptr<AudioClip> BookMusic() {
  const int rate = Synth::kRate;
  const float notes[] = {523.25f, 659.25f, 783.99f, 659.25f, 587.33f, 698.46f, 880.0f, 698.46f};
  const float noteSeconds = 0.5f;
  int perNote = static_cast<int>(noteSeconds * static_cast<float>(rate));
  std::vector<float> data(static_cast<size_t>(perNote) * std::size(notes));
  for (size_t n = 0; n < std::size(notes); ++n)
    for (int i = 0; i < perNote; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(rate);
      float env = std::exp(-4.0f * t);
      data[n * static_cast<size_t>(perNote) + static_cast<size_t>(i)] =
          0.18f * env * std::sin(2 * 3.14159265f * notes[n] * t);
    }
  auto clip = AudioClip::Create("BookMusic", static_cast<int>(data.size()), 1, rate);
  if (clip) clip->SetData(data, 0);
  return clip;
}

// A plain square sprite of one colour (buttons, the cursor arrow).
SpritePtr SolidSprite(Color32 c, int size = 16) { return Sprite::Create(std::make_shared<Texture2D>(size, size, c)); }

// A small downward arrow for the cursor outside the picture.
SpritePtr ArrowSprite() {
  auto tex = std::make_shared<Texture2D>(32, 32, Color32{0, 0, 0, 0});
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (x <= y / 2 + 16 && x >= 16 - y / 2 && y > 4) tex->SetPixel(x, 31 - y, Color32{30, 30, 30, 255});
  return Sprite::Create(tex);
}

// Holds a zoom button: press and release call the two given actions.
class PressRelay : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  std::function<void()> onPress, onRelease;
  void OnPointerDown(PointerEventData&) override {
    if (onPress) onPress();
  }
  void OnPointerUp(PointerEventData&) override {
    if (onRelease) onRelease();
  }
};

Canvas* BookCanvas(const std::string& title) {
  Canvas* canvas = ui::MakeCanvas("Canvas");
  ui::MakePanel("Background", canvas->transform(), UiRect::Fill(), kPaper)->raycastTarget = false;
  ui::MakeText("Title", canvas->transform(), UiRect::At({0.5f, 1}, {0, -34}, {600, 50}), title, 32, kInk);
  return canvas;
}

UIEvents* BookEvents(const std::string& escapeScene, bool leave) {
  GameObject* go = GameObject::Create("UIEvents");
  auto* events = go->AddComponent<UIEvents>();
  go->AddComponent<SceneStartup>();
  go->AddComponent<OSCursorManager>();
  auto* esc = go->AddComponent<EscapeEvent>();
  esc->sceneName = escapeScene;
  esc->leaveTheApplication = leave;
  return events;
}

Camera* OrthoMainCamera() {
  GameObject* go = GameObject::Create("Main Camera");
  go->SetTag("MainCamera");
  go->transform()->SetPosition({0, 0, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = kPaper;
  return cam;
}

// A confirm dialog: a dimmed full-screen blocker with a box, a question and two buttons.
GameObject* ConfirmDialog(Transform* parent, const std::string& name, const std::string& question,
                          const std::string& yesLabel, const std::string& noLabel) {
  Image* blocker = ui::MakePanel(name, parent, UiRect::Fill(), Color{0, 0, 0, 0.45f});
  blocker->gameObject()->AddComponent<Dialog>();
  ui::MakePanel("Box", blocker->transform(), UiRect::Centered({0, 0}, {420, 220}), kPaper);
  ui::MakeText("Question", blocker->transform(), UiRect::Centered({0, 40}, {400, 80}), question, 26, kInk);
  ui::MakeButton("YesButton", blocker->transform(), UiRect::Centered({-90, -50}, {150, 56}), Color{0.55f, 0.85f, 0.45f, 1},
                 yesLabel, 24);
  if (!noLabel.empty())
    ui::MakeButton("NoButton", blocker->transform(), UiRect::Centered({90, -50}, {150, 56}), Color{0.95f, 0.6f, 0.55f, 1},
                   noLabel, 24);
  blocker->gameObject()->SetActive(false);
  return blocker->gameObject();
}

void BuildSelectAlbum(Engine&) {
  EnsureManagers();
  colouring::EnsureBookSingletons();
  OrthoMainCamera();
  BookEvents("", true);
  Canvas* canvas = BookCanvas("Colouring book");
  ShapesManager* sm = ShapesManager::instance.get();
  size_t albums = sm ? sm->albums.size() : 0;
  ScrollRect* pager = ui::MakeScrollView("AlbumPager", canvas->transform(), UiRect::Centered({0, 10}, {640, 300}),
                                         {640.0f * static_cast<float>(albums ? albums : 1), 300}, false, true,
                                         Color{1, 1, 1, 0});
  auto* slider = pager->gameObject()->AddComponent<ScrollSlider>();
  Transform* content = pager->transform()->Find("Viewport/Content");
  for (size_t k = 0; k < albums; ++k) {
    float x = 640.0f * static_cast<float>(k) + 190.0f;  // the left edge of a centred card
    Button* b = ui::MakeButton("Album" + std::to_string(k + 1), content,
                               UiRect::At({0, 0.5f}, {x, 0}, {260, 260}), Color::white(), "", 24);
    const auto& first = sm->albums[k].shapes.front();
    SpritePtr cover = first.history.imageReference && first.history.imageReference->sprite
                          ? first.history.imageReference->sprite
                          : first.sprite;
    Image* coverImage = ui::MakeImage("Cover", b->transform(), UiRect::Centered({0, 10}, {220, 220}), Color::white(), cover);
    coverImage->raycastTarget = false;
    if (first.sprite2 && first.sprite2 != first.sprite)
      ui::MakeImage("Lines", coverImage->transform(), UiRect::Fill(), Color::white(), first.sprite2)->raycastTarget = false;
    ui::MakeText("Label", b->transform(), UiRect::At({0.5f, 0}, {0, -22}, {260, 40}), colouring::AlbumTitle(k), 24, kInk);
    int number = static_cast<int>(k) + 1;
    b->onClick.Add([number] {
      if (UIEvents::instance) UIEvents::instance->LoadAlbumScene(number);
    });
    Image* dot = ui::MakeImage("Dot" + std::to_string(k), canvas->transform(),
                               UiRect::At({0.5f, 0}, {(static_cast<float>(k) - (static_cast<float>(albums) - 1) / 2) * 36, 60}, {22, 22}),
                               k == 0 ? Color::white() : Color{1, 1, 1, 0.4f}, SolidSprite({60, 60, 60, 255}));
    auto* dotButton = dot->gameObject()->AddComponent<Button>();
    auto* pointer = dot->gameObject()->AddComponent<Pointer>();
    pointer->Index = static_cast<int>(k);
    slider->pointers.push_back(dot);
    dotButton->onClick.Add([pointer] {
      if (UIEvents::instance) UIEvents::instance->PointerButtonEvent(pointer);
    });
  }
  Button* back = ui::MakeButton("BackButton", canvas->transform(), UiRect::At({0, 1}, {70, -34}, {120, 50}), kButton, "Back", 24);
  back->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->LeaveApp();
  });
  GameObject* exit = ConfirmDialog(canvas->transform(), "ExitConfirmDialog", "Leave the colouring book?", "Yes", "No");
  exit->transform()->Find("YesButton")->gameObject()->GetComponent<Button>()->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->LeaveApp();
  });
  GameObject* no = exit->transform()->Find("NoButton")->gameObject();
  no->GetComponent<Button>()->onClick.Add([exit] { exit->GetComponent<Dialog>()->Hide(); });
}

void BuildAlbum(Engine&) {
  EnsureManagers();
  colouring::EnsureBookSingletons();
  OrthoMainCamera();
  BookEvents("PaintSelectAlbum", false);
  ShapesManager* sm = ShapesManager::instance.get();
  int albumIndex = sm ? sm->selectedAlbum : 0;
  std::string title = colouring::AlbumTitle(static_cast<size_t>(std::max(0, albumIndex)));
  Canvas* canvas = BookCanvas(title.empty() ? "Album " + std::to_string(albumIndex + 1) : title);
  if (sm && albumIndex >= 0 && albumIndex < static_cast<int>(sm->albums.size())) {
    auto& album = sm->albums[static_cast<size_t>(albumIndex)];
    int n = static_cast<int>(album.shapes.size());
    // Three a row, as many rows as the album needs, all within the canvas.
    const int columns = std::min(n, 3), rows = (n + 2) / 3;
    const float cell = std::min(230.0f, 360.0f / static_cast<float>(std::max(1, rows)));
    for (int i = 0; i < n; ++i) {
      const int col = i % 3, row = i / 3;
      float x = (static_cast<float>(col) - (static_cast<float>(columns) - 1) / 2) * (cell + 20);
      float y = ((static_cast<float>(rows) - 1) / 2 - static_cast<float>(row)) * cell - 38;
      Button* b = ui::MakeButton("Shape" + std::to_string(i + 1), canvas->transform(), UiRect::Centered({x, y}, {cell - 10, cell - 10}),
                                 Color::white(), "", 24);
      const auto& shape = album.shapes[static_cast<size_t>(i)];
      // The list shows each picture as it is painted so far.
      SpritePtr thumb = shape.history.imageReference && shape.history.imageReference->sprite
                            ? shape.history.imageReference->sprite
                            : shape.sprite;
      Image* picture = ui::MakeImage("Picture", b->transform(), UiRect::Centered({0, 0}, {cell - 24, cell - 24}), Color::white(), thumb);
      picture->raycastTarget = false;
      if (shape.sprite2 && shape.sprite2 != shape.sprite)
        ui::MakeImage("Lines", picture->transform(), UiRect::Fill(), Color::white(), shape.sprite2)->raycastTarget = false;
      auto* entry = b->gameObject()->AddComponent<TableShape>();
      entry->ID = i;
      b->onClick.Add([entry, i] {
        if (ShapesManager* m = ShapesManager::instance.get())
          if (m->selectedAlbum >= 0 && m->selectedAlbum < static_cast<int>(m->albums.size()))
            m->albums[static_cast<size_t>(m->selectedAlbum)].lastSelectedShape = i;
        if (UIEvents::instance) UIEvents::instance->AlbumShapeEvent(entry);
      });
    }
  }
  Button* back = ui::MakeButton("BackButton", canvas->transform(), UiRect::At({0, 1}, {70, -34}, {120, 50}), kButton, "Back", 24);
  back->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->LoadSelectAlbumScene();
  });
}

void BuildGame(Engine&) {
  EnsureManagers();
  colouring::EnsureBookSingletons();
  OrthoMainCamera();
  BookEvents("PaintAlbum", false);

  // The camera the player pans and zooms; it draws nothing itself, the picture area
  // follows it.
  GameObject* camGo = GameObject::Create("MiddleCamera");
  camGo->transform()->SetPosition({0, 0, -10});
  auto* middle = camGo->AddComponent<Camera>();
  middle->orthographic = true;
  middle->orthographicSize = 5;
  middle->SetEnabled(false);
  auto* zoom = camGo->AddComponent<CameraZoom>();
  zoom->targetCamera = middle;
  auto* drag = camGo->AddComponent<CameraDrag>();
  drag->targetCamera = middle;

  Canvas* canvas = ui::MakeCanvas("Canvas", {800, 480}, 1, 1);
  Transform* root = canvas->transform();
  // Side bars only: the middle of the screen stays open for the picture canvas below.
  ui::MakePanel("LeftBar", root, UiRect::Stretch({0, 0}, {0, 1}, {0, 0}, {190, 0}), kPaper);
  ui::MakePanel("RightBar", root, UiRect::Stretch({1, 0}, {1, 1}, {-190, 0}, {0, 0}), kPaper);
  ui::MakePanel("TopBar", root, UiRect::Stretch({0, 1}, {1, 1}, {190, -40}, {-190, 0}), kPaper);
  ui::MakePanel("BottomBar", root, UiRect::Stretch({0, 0}, {1, 0}, {190, 0}, {-190, 40}), kPaper);

  auto* gm = GameObject::Create("GameManager")->AddComponent<PaintShapes::GameManager>();
  gm->middleCamera = middle;
  gm->arrowSprite = ArrowSprite();
  gm->shapeOrder = ui::MakeText("ShapeOrder", root, UiRect::At({0.5f, 1}, {0, -8}, {200, 36}), "1/1", 28, kInk);

  // Brushes: two columns on the left.
  std::vector<Brush*> brushes;
  for (size_t i = 0; i < std::size(kBrushColors); ++i) {
    float x = 50 + 85 * static_cast<float>(i % 2), y = -60 - 72 * static_cast<float>(i / 2);
    Button* b = ui::MakeButton("Brush" + std::to_string(i + 1), root, UiRect::At({0, 1}, {x, y}, {60, 60}),
                               ToColor(kBrushColors[i]));
    auto* brush = b->gameObject()->AddComponent<Brush>();
    brush->value = kBrushColors[i];
    brush->picture = SolidSprite(kBrushColors[i]);
    brushes.push_back(brush);
    b->onClick.Add([brush] {
      if (UIEvents::instance) UIEvents::instance->BrushClickEvent(brush);
    });
  }
  gm->currentBrush = brushes.front();

  auto button = [&](const std::string& name, const std::string& label, float y) {
    return ui::MakeButton(name, root, UiRect::At({1, 1}, {-15, y}, {160, 44}), kButton, label, 22);
  };
  button("UndoButton", "Undo", -70)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->UndoClickEvent();
  });
  button("RedoButton", "Redo", -120)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->RedoClickEvent();
  });
  button("TrashButton", "Clear", -170)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->ShowTrashConfirmDialog();
  });
  button("ResetZoomButton", "Fit", -220)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->ResetZoom();
  });
  Button* zin = button("ZoomInButton", "Zoom +", -270);
  auto* zinRelay = zin->gameObject()->AddComponent<PressRelay>();
  zinRelay->onPress = [zoom] { zoom->OnZoomInPress(); };
  zinRelay->onRelease = [zoom] { zoom->OnZoomInPressRelease(); };
  Button* zout = button("ZoomOutButton", "Zoom -", -320);
  auto* zoutRelay = zout->gameObject()->AddComponent<PressRelay>();
  zoutRelay->onPress = [zoom] { zoom->OnZoomOutPress(); };
  zoutRelay->onRelease = [zoom] { zoom->OnZoomOutPressRelease(); };
  Button* music = button("MusicButton", "Music", -370);
  auto* toggle = music->gameObject()->AddComponent<MusicToggle>();
  toggle->musicOn = SolidSprite({255, 255, 255, 255});
  toggle->musicOff = SolidSprite({170, 170, 170, 255});
  toggle->musicButton = music->GetComponent<Image>();
  music->onClick.Add([toggle] { toggle->ToggleMusic(); });
  Button* share = button("ShareButton", "Share", -420);
  auto* sharer = share->gameObject()->AddComponent<NativeShare>();
  sharer->shareButton = share;
  share->onClick.Add([sharer] { sharer->ShareScreenshotWithText("My colouring picture"); });

  ui::MakeButton("PreviousButton", root, UiRect::At({0.5f, 1}, {-150, -8}, {80, 34}), kButton, "Prev", 20)
      ->onClick.Add([] {
        if (UIEvents::instance) UIEvents::instance->PreviousButtonClickEvent();
      });
  ui::MakeButton("NextButton", root, UiRect::At({0.5f, 1}, {150, -8}, {80, 34}), kButton, "Next", 20)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->NextButtonClickEvent();
  });
  ui::MakeButton("BackButton", root, UiRect::At({0, 0}, {15, 12}, {120, 40}), kButton, "Back", 22)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->LoadAlbumScene();
  });

  // The brush cursor, with its shadow under it.
  Canvas* cursorCanvas = ui::MakeCanvas("CursorCanvas", {800, 480}, 1, 5);
  Image* cursor = ui::MakeImage("Cursor", cursorCanvas->transform(), UiRect::Centered({0, 0}, {28, 28}), Color::white(),
                                brushes.front()->picture);
  cursor->raycastTarget = false;
  Image* shadow = ui::MakeImage("Shadow", cursor->transform(), UiRect::Centered({3, -3}, {28, 28}), Color{0, 0, 0, 0.3f},
                                brushes.front()->picture);
  shadow->raycastTarget = false;
  gm->cursor = cursor;
  // The brush cursor stands in for the system one over the book.
  GameObject::Find("UIEvents")->GetComponent<OSCursorManager>()->status = 1;

  GameObject* trash = ConfirmDialog(root, "TrashConfirmDialog", "Clear this picture?", "Yes", "No");
  for (const char* name : {"YesButton", "NoButton"}) {
    GameObject* b = trash->transform()->Find(name)->gameObject();
    b->GetComponent<Button>()->onClick.Add([b] {
      if (UIEvents::instance) UIEvents::instance->TrashConfirmDialogEvent(b);
    });
  }
  GameObject* complete = ConfirmDialog(root, "Panel_Complete", "Well done! +10 coins", "OK", "");
  GameObject* ok = complete->transform()->Find("YesButton")->gameObject();
  ok->GetComponent<Button>()->onClick.Add([complete] {
    if (UIEvents::instance) UIEvents::instance->HideComplete(complete);
  });

  // The celebration: confetti squares over everything, off until a picture is done.
  Canvas* fxCanvas = ui::MakeCanvas("CameraEffect", {800, 480}, 1, 4);
  RectTransform* confetti = ui::MakeRect("Confetti", fxCanvas->transform(), UiRect::Fill());
  for (int i = 0; i < 40; ++i) {
    float x = static_cast<float>((i * 97) % 760) - 380, y = static_cast<float>((i * 53) % 440) - 220;
    ui::MakeImage("Bit" + std::to_string(i), confetti->transform(), UiRect::Centered({x, y}, {12, 12}),
                  ToColor(kBrushColors[static_cast<size_t>(i) % std::size(kBrushColors)]))
        ->raycastTarget = false;
  }
  confetti->gameObject()->SetActive(false);

}

}  // namespace

namespace colouring {

void EnsureBookSingletons() {
  if (!LoadingDataCanvas::instance) {
    Canvas* canvas = ui::MakeCanvas("LoadingDataCanvas", {800, 480}, 1, 10);
    auto* ldc = canvas->gameObject()->AddComponent<LoadingDataCanvas>();
    Image* panel = ui::MakePanel("LoadingPanel", canvas->transform(), UiRect::Fill(), kPaper);
    ui::MakeText("Label", panel->transform(), UiRect::Centered({0, 40}, {400, 50}), "Loading...", 30, kInk);
    ldc->loadingPanel = panel->gameObject();
    ldc->loadingPanelProgress = ui::MakeProgressBar("Progress", panel->transform(), UiRect::Centered({0, -20}, {400, 24}),
                                                    Color{0.8f, 0.8f, 0.8f, 1}, Color{0.4f, 0.75f, 0.35f, 1}, 0);
    panel->gameObject()->SetActive(false);
  }
  if (!FloodFill::instance) GameObject::Create("FloodFill")->AddComponent<FloodFill>();
  if (!AudioClips::instance) {
    GameObject* go = GameObject::Create("AudioClips");
    // Start, next frame, plays the music.
    auto* clips = go->AddComponent<AudioClips>();
    clips->backgroundMusic = BookMusic();
    clips->poppingBubble = Synth::Bubble("PoppingBubble", 7);
  }
  if (!ShapesManager::instance) {
    GameObject* go = GameObject::Create("ShapesManager");
    auto* sm = go->AddComponent<ShapesManager>();
    for (auto& pictures : MakeAlbums()) {
      ShapesManager::Album album;
      for (auto& art : pictures.pictures) {
        ShapesManager::Shape shape;
        shape.sprite = Sprite::Create(art.texture);
        shape.sprite->name = art.name;
        // The smooth outline, laid over the painted picture.
        shape.sprite2 = Sprite::Create(art.lines);
        shape.sprite2->name = art.name + "Lines";
        album.shapes.push_back(std::move(shape));
      }
      sm->albums.push_back(std::move(album));
    }
  }
}

}  // namespace colouring

void RegisterColouringScenes(Engine& engine) {
  engine.scenes().Register("PaintSelectAlbum", BuildSelectAlbum);
  engine.scenes().Register("PaintAlbum", BuildAlbum);
  engine.scenes().Register("PaintGame", BuildGame);
}
