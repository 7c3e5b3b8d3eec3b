/*
 * Builds the colouring book's three screens from code: the album pager, the picture grid of one
 * album and the painting screen. Each builder first calls EnsureBookSingletons, which draws the
 * album art if there is no store yet, and then lays out its own camera, events object, canvases
 * and buttons. The screens share state through the ShapesManager store, such as the selected album
 * and each picture's painted image. Handlers that go through UIEvents look up its instance when
 * clicked and do nothing without one. RegisterColouringScenes ties the builders to their scene
 * names.
 */
#include "content/minigames_colouring/ColouringScenes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/minigames_colouring/ColouringPictures.h"
#include "content/scenes/Managers.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "minigames/colouring/CameraControls.h"
#include "minigames/colouring/PaintBehaviours.h"
#include "minigames/colouring/PaintGameManager.h"
#include "minigames/colouring/PaintModel.h"
#include "minigames/colouring/UIEvents.h"

using namespace engine;

namespace {

const Color kPaper{0.97f, 0.94f, 0.86f, 1};
const Color kInk = theme::kInk;
const Color kButton = theme::kCard;

// The brush colours: bright, and none of them white or the outline black.
const Color32 kBrushColors[] = {
    {230, 57, 70, 255},  {244, 162, 97, 255}, {255, 214, 10, 255}, {106, 190, 69, 255}, {42, 157, 143, 255},
    {69, 123, 220, 255}, {131, 56, 236, 255}, {255, 112, 166, 255}, {141, 94, 58, 255}, {150, 150, 150, 255},
};

// The colour picker's swatches: eight hues from light to deep, and a row of earth and
// grey tones. None is pure white (a painted region must stay paintable) or the outline.
Color Hsv(float h, float s, float v) {
  // h runs from 0 to 1. c is the spread between the strongest and weakest channel, x the middle
  // channel, and m lifts all three to the wanted brightness. Hue 50 with s 0.35 and v 0.98 gives c
  // 0.343, x about 0.286 and m 0.637, so the colour is about (0.98, 0.92, 0.64).
  const float c = v * s, hp = h * 6, x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  if (hp < 1) r = c, g = x;
  else if (hp < 2) r = x, g = c;
  else if (hp < 3) g = c, b = x;
  else if (hp < 4) g = x, b = c;
  else if (hp < 5) r = x, b = c;
  else r = c, b = x;
  return {r + m, g + m, b + m, 1};
}

// Returns 40 colours in rows of eight: four rows of hues, one per level, then the earth and grey
// tones. The picker lays them out eight to a row, so the number of hues has to match that. The
// first colour is also the starting colour of the custom brush.
std::vector<Color32> PickerColors() {
  std::vector<Color32> out;
  const float hues[] = {0, 28, 50, 95, 150, 195, 230, 285};
  const float levels[][2] = {{0.35f, 0.98f}, {0.6f, 0.95f}, {0.85f, 0.85f}, {0.9f, 0.62f}};
  for (const auto& level : levels)
    for (float hue : hues) {
      const Color c = Hsv(hue / 360.0f, level[0], level[1]);
      out.push_back({static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255), 255});
    }
  for (Color32 c : {Color32{250, 235, 215, 255}, Color32{222, 184, 135, 255}, Color32{160, 120, 80, 255},
                    Color32{101, 67, 33, 255}, Color32{220, 220, 220, 255}, Color32{170, 170, 170, 255},
                    Color32{110, 110, 110, 255}, Color32{60, 60, 70, 255}})
    out.push_back(c);
  return out;
}

// A soft ring that grows from where a fill started and fades, so the colour seems to
// splash out of the fingertip.
SpritePtr RingSprite() {
  const int n = 64;
  auto tex = std::make_shared<Texture2D>(n, n, Color32{255, 255, 255, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f) / (n / 2.0f);
      // Opaque at 0.8 of the radius and fading to nothing 0.18 to either side, so the ring lies
      // between 0.62 and 0.98 and is never cut off by the sprite's edge. It is white so that the
      // image colour can tint it.
      const float a = std::clamp(1 - std::fabs(d - 0.8f) / 0.18f, 0.0f, 1.0f);
      tex->SetPixel(x, y, Color32{255, 255, 255, static_cast<uint8_t>(a * 255)});
    }
  return Sprite::Create(tex);
}

// Watches the open picture's history; each new fill sends a ring out from its point.
class FillSplash : public Behaviour {
 public:
  // The area the rings are placed in. Until it is set, Spawn does nothing.
  Ref<RectTransform> layer;
  SpritePtr ring;
  static constexpr float kSeconds = 0.35f;

  void Update() override {
    ShapesManager* sm = ShapesManager::instance.get();
    ShapesManager::Shape* shape = sm ? sm->CurrentShape() : nullptr;
    // -1 stands for no open picture, so it differs from an open picture with an empty history,
    // which counts 0.
    const int count = shape ? static_cast<int>(shape->history.elements.size()) : -1;
    const int pointer = shape ? shape->history.pointer : -1;
    // A fill appends and moves the pointer to the end; undo, redo and a new picture
    // only remember where things are.
    if (shape == shape_ && count > count_ && pointer == count - 1 && shape->history.imageReference)
      Spawn(*shape, shape->history.elements.back());
    // Has to follow the comparison above, which needs the values of the previous frame. They are
    // stored on every frame, so the first look at a newly opened picture only records its count
    // and sends out no rings for old fills.
    shape_ = shape;
    count_ = count;
    // The index moves on only when a ring stays, because erasing shifts the next ring into the
    // current place.
    for (size_t i = 0; i < rings_.size();) {
      Ring& r = rings_[i];
      r.age += Time::deltaTime();
      if (!r.image || r.age >= kSeconds) {
        if (r.image) Destroy(r.image->gameObject());
        // Ends the life of the reference r, which is why the loop continues straight away.
        rings_.erase(rings_.begin() + static_cast<long>(i));
        continue;
      }
      // Over the ring's life the scale goes from 0.3 to 2 and the alpha from 0.85 to 0, so a ring
      // built 90 units wide grows from 27 to 180.
      const float t = r.age / kSeconds;
      r.image->transform()->SetLocalScale(Vector3::one() * (0.3f + 1.7f * t));
      r.image->color.a = 0.85f * (1 - t);
      ++i;
    }
  }

 private:
  struct Ring {
    Ref<Image> image;
    float age = 0;
  };
  // Carries the fill's position through three spaces: texture pixels to the picture's own
  // rectangle, that to the screen, and the screen to the splash layer. Going by way of the screen
  // keeps the ring on the right spot however the picture is zoomed or moved. Update has already
  // checked imageReference.
  void Spawn(ShapesManager::Shape& shape, const ShapesManager::HistoryElement& e) {
    TexturePtr tex = shape.history.Texture();
    auto* rt = RectTransform::Of(shape.history.imageReference->gameObject());
    if (!tex || !rt || !layer) return;
    const Rect r = rt->rect();
    // Pixel position as a share of the texture, spread over the rectangle. For a 512 texture shown
    // in a rectangle with x -200 and width 400, pixel 256 lands at 0.
    const Vector2 local{e.position.x / static_cast<float>(tex->width()) * r.width + r.x,
                        e.position.y / static_cast<float>(tex->height()) * r.height + r.y};
    const Vector2 screen = rt->localToScreen().Apply(local);
    const Rect area = layer->rect();
    // UiRect::Centered counts from the middle of the parent, so the middle of the layer is
    // subtracted.
    const Vector2 at = layer->ScreenToLocal(screen) - Vector2{area.x + area.width / 2, area.y + area.height / 2};
    Image* img = ui::MakeImage("Splash", layer->transform(), UiRect::Centered(at, {90, 90}),
                               Color{e.newColor.r / 255.0f, e.newColor.g / 255.0f, e.newColor.b / 255.0f, 0.85f}, ring);
    // A ring appears right where the finger is and must not catch the next tap.
    img->raycastTarget = false;
    rings_.push_back({img, 0});
  }
  // Only compared with the current picture, never read through, so it does no harm if the picture
  // it pointed to is gone.
  ShapesManager::Shape* shape_ = nullptr;
  int count_ = -1;
  std::vector<Ring> rings_;
};

Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }

// A gentle looping tune for the book: a few soft chime notes.
std::shared_ptr<AudioClip> BookMusic() {
  const int rate = Synth::kRate;
  const float notes[] = {523.25f, 659.25f, 783.99f, 659.25f, 587.33f, 698.46f, 880.0f, 698.46f};
  const float noteSeconds = 0.5f;
  // Samples in one note. Eight notes of half a second make a loop of four seconds.
  int perNote = static_cast<int>(noteSeconds * static_cast<float>(rate));
  std::vector<float> data(static_cast<size_t>(perNote) * std::size(notes));
  for (size_t n = 0; n < std::size(notes); ++n)
    for (int i = 0; i < perNote; ++i) {
      // Time starts again at zero for each note, so each is struck afresh. By its end the envelope
      // has fallen to about 0.14, which keeps the step to the next note small.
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
  // Skips the first five values of y, then widens by one column on each side for every second y:
  // row 26 covers columns 14 to 18 and row 0 covers columns 1 to 31.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (x <= y / 2 + 16 && x >= 16 - y / 2 && y > 4) tex->SetPixel(x, 31 - y, Color32{30, 30, 30, 255});
  return Sprite::Create(tex);
}

// Holds a zoom button: press and release call the two given actions.
class PressRelay : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  // A click only reports a finished tap. Zooming goes on while the button is held, so it needs the
  // press and the release separately. Either action may be left empty.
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
  // The background fills the canvas and must not take taps meant for other things.
  ui::MakePanel("Background", canvas->transform(), UiRect::Fill(), kPaper)->raycastTarget = false;
  // Narrow enough to stay clear of the back button on a 4:3 screen.
  theme::MakeTitle("Title", canvas->transform(), UiRect::At({0.5f, 1}, {0, -10}, {340, 52}), title, 32, kInk);
  return canvas;
}

// The book's buttons: the theme's, with an icon.
Button* BookButton(const std::string& name, Transform* parent, const UiRect& rect, const std::string& label,
                   theme::Icon icon, int fontSize = 22, Color color = kButton) {
  return theme::MakeButton(name, parent, rect, color, label, fontSize, icon);
}

// A copy of a picture a shade darker: the look of a switched-off button.
SpritePtr Darker(const SpritePtr& sprite, float factor) {
  // Needs a sprite with a texture. It works on a new texture because the original is still shown
  // while the button is on, and it leaves alpha alone so the rounded shape stays. Keep the factor
  // between 0 and 1, as the product has to fit in a byte.
  const Texture2D& from = *sprite->texture;
  auto tex = std::make_shared<Texture2D>(from.width(), from.height());
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x) {
      Color32 c = from.GetPixel(x, y);
      auto f = [factor](uint8_t v) { return static_cast<uint8_t>(v * factor); };
      tex->SetPixel(x, y, Color32{f(c.r), f(c.g), f(c.b), c.a});
    }
  tex->Apply();
  return Sprite::Create(tex);
}

UIEvents* BookEvents(const std::string& escapeScene, bool leave) {
  // BuildGame finds this object by its name to reach the cursor manager, so the name has to stay
  // the same in both places.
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
  // Returns the dimmed blocker, which is the whole dialog and starts hidden. The buttons do
  // nothing yet: callers find them as direct children by the names YesButton and NoButton and
  // attach the actions. With an empty noLabel there is no NoButton to look up.
  Image* blocker = ui::MakePanel(name, parent, UiRect::Fill(), theme::kBackdrop);
  blocker->gameObject()->AddComponent<Dialog>();
  theme::MakePanel("Box", blocker->transform(), UiRect::Centered({0, 0}, {420, 220}));
  theme::MakeTitle("Question", blocker->transform(), UiRect::Centered({0, 40}, {380, 80}), question, 26, kInk);
  BookButton("YesButton", blocker->transform(), UiRect::Centered({-90, -50}, {150, 56}), yesLabel, theme::Icon::Check, 24,
             theme::kGreen);
  if (!noLabel.empty())
    BookButton("NoButton", blocker->transform(), UiRect::Centered({90, -50}, {150, 56}), noLabel, theme::Icon::Close, 24,
               theme::kRed);
  blocker->gameObject()->SetActive(false);
  return blocker->gameObject();
}

void BuildSelectAlbum(Engine&) {
  EnsureManagers();
  // The store made just now wakes only when the scene's construction ends, so its
  // instance is not published yet: take the store itself.
  ShapesManager* sm = colouring::EnsureBookSingletons();
  OrthoMainCamera();
  BookEvents("", true);
  Canvas* canvas = BookCanvas("Colouring book");
  // Counts from the returned store, so a missing one leads to a pager with a single empty page.
  size_t albums = sm ? sm->albums.size() : 0;
  // The content is one page of 640 per album, as wide as the visible part, so four albums give
  // 2560. The width never falls below one page.
  ScrollRect* pager = ui::MakeScrollView("AlbumPager", canvas->transform(), UiRect::Centered({0, 10}, {640, 300}),
                                         {640.0f * static_cast<float>(albums ? albums : 1), 300}, false, true,
                                         Color{1, 1, 1, 0});
  auto* slider = pager->gameObject()->AddComponent<ScrollSlider>();
  Transform* content = pager->transform()->Find("Viewport/Content");
  for (size_t k = 0; k < albums; ++k) {
    // Page k starts at 640k, and a card of 260 leaves (640 - 260) / 2 = 190 on each side.
    float x = 640.0f * static_cast<float>(k) + 190.0f;  // the left edge of a centred card
    Button* b = ui::MakeButton("Album" + std::to_string(k + 1), content,
                               UiRect::At({0, 0.5f}, {x, 0}, {260, 260}), Color::white(), "", 24);
    theme::Style(b->GetComponent<Image>(), {260, 260}, theme::kPanelRadius, true);
    // Assumes that each album has at least one picture.
    const auto& first = sm->albums[k].shapes.front();
    // Prefers the painted version when there is one and falls back to the blank art, so the cover
    // shows the child's own work.
    SpritePtr cover = first.history.imageReference && first.history.imageReference->sprite
                          ? first.history.imageReference->sprite
                          : first.sprite;
    Image* coverImage = ui::MakeImage("Cover", b->transform(), UiRect::Centered({0, 10}, {220, 220}), Color::white(), cover);
    coverImage->raycastTarget = false;
    // The outline is a child that fills the cover, so it stays lined up with it. The painted
    // picture beneath has only hard, stepped lines.
    if (first.sprite2 && first.sprite2 != first.sprite)
      ui::MakeImage("Lines", coverImage->transform(), UiRect::Fill(), Color::white(), first.sprite2)->raycastTarget = false;
    ui::MakeText("Label", b->transform(), UiRect::At({0.5f, 0}, {0, -24}, {260, 40}), colouring::AlbumTitle(k), 24, kInk)
        ->fontStyle = FontStyle::Bold;
    // Counts from 1, while the store's index counts from 0. It is copied into the handler, since
    // the loop variable is gone by the time of a click.
    int number = static_cast<int>(k) + 1;
    b->onClick.Add([number] {
      if (UIEvents::instance) UIEvents::instance->LoadAlbumScene(number);
    });
    // The dots are 36 apart and centred as a group: with four albums they stand at -54, -18, 18
    // and 54. The first one starts highlighted because the pager opens on page 0.
    Image* dot = ui::MakeImage("Dot" + std::to_string(k), canvas->transform(),
                               UiRect::At({0.5f, 0}, {(static_cast<float>(k) - (static_cast<float>(albums) - 1) / 2) * 36, 60}, {22, 22}),
                               k == 0 ? theme::kOrange : theme::kLocked,
                               Engine::Get().System<theme::ThemeArt>().Circle(22));
    auto* dotButton = dot->gameObject()->AddComponent<Button>();
    auto* pointer = dot->gameObject()->AddComponent<Pointer>();
    pointer->Index = static_cast<int>(k);
    // Added in page order, so that entry k of the list belongs to the dot with Index k.
    slider->pointers.push_back(dot);
    dotButton->onClick.Add([pointer] {
      if (UIEvents::instance) UIEvents::instance->PointerButtonEvent(pointer);
    });
  }
  Button* back = BookButton("BackButton", canvas->transform(), UiRect::At({0, 1}, {10, -10}, {120, 52}), "Back",
                            theme::Icon::Back);
  back->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->LeaveApp();
  });
  GameObject* exit = ConfirmDialog(canvas->transform(), "ExitConfirmDialog", "Leave the colouring book?", "Yes", "No");
  exit->transform()->Find("YesButton")->gameObject()->GetComponent<Button>()->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->LeaveApp();
  });
  GameObject* no = exit->transform()->Find("NoButton")->gameObject();
  // The button is a child of the dialog it hides, so the captured pointer lives as long as the
  // handler can be clicked.
  no->GetComponent<Button>()->onClick.Add([exit] { exit->GetComponent<Dialog>()->Hide(); });
}

void BuildAlbum(Engine&) {
  EnsureManagers();
  ShapesManager* sm = colouring::EnsureBookSingletons();
  OrthoMainCamera();
  BookEvents("PaintSelectAlbum", false);
  int albumIndex = sm ? sm->selectedAlbum : 0;
  // The clamp keeps a negative index from turning into a huge unsigned one.
  std::string title = colouring::AlbumTitle(static_cast<size_t>(std::max(0, albumIndex)));
  Canvas* canvas = BookCanvas(title.empty() ? "Album " + std::to_string(albumIndex + 1) : title);
  // The index comes from the store, so it is checked before use; an index out of range leaves a
  // page with only its title and back button.
  if (sm && albumIndex >= 0 && albumIndex < static_cast<int>(sm->albums.size())) {
    auto& album = sm->albums[static_cast<size_t>(albumIndex)];
    int n = static_cast<int>(album.shapes.size());
    // Three a row, as many rows as the album needs, all within the canvas.
    const int columns = std::min(n, 3), rows = (n + 2) / 3;
    // The rows fit the screen's width too (a 4:3 tablet is 640 of the canvas's units wide).
    const float units = static_cast<float>(Screen::width()) / (static_cast<float>(Screen::height()) / 480.0f);
    // The smallest of three limits: a fixed maximum, the height shared by the rows, and the width
    // shared by the columns less a gap of 20. Six pictures on a 640 wide canvas give 230, 180 and
    // about 185, so the cell is 180.
    const float cell = std::min({230.0f, 360.0f / static_cast<float>(std::max(1, rows)),
                                 (units - 24) / static_cast<float>(std::max(1, columns)) - 20});
    for (int i = 0; i < n; ++i) {
      const int col = i % 3, row = i / 3;
      // Centres the grid. For a cell of 180 the columns stand at -200, 0 and 200, and the two rows
      // at 52 and -128; the 38 moves everything down to leave room for the title.
      float x = (static_cast<float>(col) - (static_cast<float>(columns) - 1) / 2) * (cell + 20);
      float y = ((static_cast<float>(rows) - 1) / 2 - static_cast<float>(row)) * cell - 38;
      Button* b = ui::MakeButton("Shape" + std::to_string(i + 1), canvas->transform(), UiRect::Centered({x, y}, {cell - 10, cell - 10}),
                                 Color::white(), "", 24);
      theme::Style(b->GetComponent<Image>(), {cell - 10, cell - 10}, theme::kButtonRadius, true);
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
      // Takes copies of the index and the entry only. The store is looked up and its album index
      // checked again at the click, so nothing depends on the references used while building.
      b->onClick.Add([entry, i] {
        if (ShapesManager* m = ShapesManager::instance.get())
          if (m->selectedAlbum >= 0 && m->selectedAlbum < static_cast<int>(m->albums.size()))
            m->albums[static_cast<size_t>(m->selectedAlbum)].lastSelectedShape = i;
        if (UIEvents::instance) UIEvents::instance->AlbumShapeEvent(entry);
      });
    }
  }
  Button* back = BookButton("BackButton", canvas->transform(), UiRect::At({0, 1}, {10, -10}, {120, 52}), "Back",
                            theme::Icon::Back);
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
  // Starts with the same position and size as the main camera, so the picture is first shown
  // neither moved nor zoomed.
  auto* middle = camGo->AddComponent<Camera>();
  middle->orthographic = true;
  middle->orthographicSize = 5;
  middle->SetEnabled(false);
  auto* zoom = camGo->AddComponent<CameraZoom>();
  zoom->targetCamera = middle;
  auto* drag = camGo->AddComponent<CameraDrag>();
  drag->targetCamera = middle;

  // The last argument orders the canvases of this scene: 1 for the book, 2 for splashes, 3 for the
  // picker, 4 for confetti and 5 for the cursor. The loading screen uses 10 to lie over them all.
  Canvas* canvas = ui::MakeCanvas("Canvas", {800, 480}, 1, 1);
  Transform* root = canvas->transform();
  // Side bars only: the middle of the screen stays open for the picture canvas below.
  ui::MakePanel("LeftBar", root, UiRect::Stretch({0, 0}, {0, 1}, {0, 0}, {190, 0}), kPaper);
  // At the 800 x 480 reference size the side bars of 190 and the top and bottom bars of 40 leave
  // an opening of 420 x 400 for the picture.
  ui::MakePanel("RightBar", root, UiRect::Stretch({1, 0}, {1, 1}, {-190, 0}, {0, 0}), kPaper);
  ui::MakePanel("TopBar", root, UiRect::Stretch({0, 1}, {1, 1}, {190, -40}, {-190, 0}), kPaper);
  ui::MakePanel("BottomBar", root, UiRect::Stretch({0, 0}, {1, 0}, {190, 0}, {-190, 40}), kPaper);

  auto* gm = GameObject::Create("GameManager")->AddComponent<PaintShapes::GameManager>();
  gm->middleCamera = middle;
  gm->arrowSprite = ArrowSprite();
  gm->shapeOrder = ui::MakeText("ShapeOrder", root, UiRect::At({0.5f, 1}, {0, -6}, {160, 36}), "1/1", 26, kInk);
  gm->shapeOrder->fontStyle = FontStyle::Bold;

  // Brushes: two columns on the left, the last slot a brush the colour picker sets.
  std::vector<Brush*> brushes;
  // One slot more than there are fixed colours. The loop gives that last slot the first picker
  // colour, and it becomes the custom brush below.
  const size_t slots = std::size(kBrushColors) + 1;
  for (size_t i = 0; i < slots; ++i) {
    const Color32 colour = i < std::size(kBrushColors) ? kBrushColors[i] : PickerColors().front();
    // Two columns at x = 50 and 135, with rows 62 apart. The eleventh brush, i = 10, lands at x =
    // 50, y = -360.
    float x = 50 + 85 * static_cast<float>(i % 2), y = -50 - 62 * static_cast<float>(i / 2);
    Button* b = ui::MakeButton("Brush" + std::to_string(i + 1), root, UiRect::At({0, 1}, {x, y}, {54, 54}),
                               ToColor(colour));
    // Round paint pots.
    theme::Style(b->GetComponent<Image>(), {54, 54}, 27, true);
    auto* brush = b->gameObject()->AddComponent<Brush>();
    // The colour is kept in three places: the value to paint with, the sprite for the cursor and
    // the tint of the button. Whatever changes a brush has to change all three, as the swatch
    // handler does.
    brush->value = colour;
    brush->picture = SolidSprite(colour);
    brushes.push_back(brush);
    b->onClick.Add([brush] {
      if (UIEvents::instance) UIEvents::instance->BrushClickEvent(brush);
    });
  }
  // Has to be the brush whose sprite the cursor is given further down, so the cursor shows the
  // right colour before the first choice.
  gm->currentBrush = brushes.front();
  Brush* custom = brushes.back();

  // The colour picker: a panel of swatches over the picture; a swatch paints the picker's
  // brush and chooses it.
  Button* more = BookButton("ColourPickerButton", root, UiRect::At({0, 1}, {135, -50 - 62 * 5}, {54, 54}), "",
                            theme::Icon::Plus);
  theme::Style(more->GetComponent<Image>(), {54, 54}, 27, true);
  // On its own canvas above the book, behind a dimmed blocker: nothing under it takes a
  // tap, and a tap beside the panel closes it.
  Canvas* pickerCanvas = ui::MakeCanvas("PickerCanvas", {800, 480}, 1, 3);
  Image* picker = ui::MakePanel("ColourPicker", pickerCanvas->transform(), UiRect::Fill(), theme::kBackdrop);
  // Opening the picker disables the game manager, so each way of closing it has to enable it
  // again: this tap beside the box, the close button and a swatch. Leaving that out would stop
  // painting after the picker is gone.
  picker->gameObject()->AddComponent<Button>()->onClick.Add([panel = picker->gameObject()] {
    if (UIEvents::instance) UIEvents::instance->EnableGameManager();
    panel->SetActive(false);
  });
  Image* box = theme::MakePanel("PickerBox", picker->transform(), UiRect::Centered({0, 0}, {460, 340}));
  theme::MakeTitle("PickerTitle", box->transform(), UiRect::At({0.5f, 1}, {0, -10}, {300, 44}), "Pick a colour", 26, kInk);
  const std::vector<Color32> swatches = PickerColors();
  for (size_t i = 0; i < swatches.size(); ++i) {
    // Eight columns from -175 to 175 and five rows from 80 down to -120. The box reaches 170 below
    // its middle, so a sixth row would sit on its lower edge.
    const float x = -175 + 50 * static_cast<float>(i % 8), y = 80 - 50 * static_cast<float>(i / 8);
    Button* sw = ui::MakeButton("Swatch" + std::to_string(i + 1), box->transform(), UiRect::Centered({x, y}, {42, 42}),
                                ToColor(swatches[i]));
    theme::Style(sw->GetComponent<Image>(), {42, 42}, 21, false);
    const Color32 c = swatches[i];
    GameObject* panel = picker->gameObject();
    // The colour is captured as a copy because the swatch list lives only while the scene is being
    // built.
    sw->onClick.Add([custom, sw, c, panel] {
      if (!custom) return;
      custom->value = c;
      custom->picture = SolidSprite(c);
      if (auto* img = custom->GetComponent<Image>()) img->color = ToColor(c);
      (void)sw;
      // Selecting the brush comes after its colour and sprite are updated, so the event already
      // sees the new ones.
      if (UIEvents::instance) UIEvents::instance->BrushClickEvent(custom);
      if (UIEvents::instance) UIEvents::instance->EnableGameManager();
      panel->SetActive(false);
    });
  }
  BookButton("PickerClose", box->transform(), UiRect::At({1, 1}, {-30, -26}, {44, 44}), "", theme::Icon::Close, 24,
             theme::kRed)
      ->onClick.Add([panel = picker->gameObject()] {
        if (UIEvents::instance) UIEvents::instance->EnableGameManager();
        panel->SetActive(false);
      });
  picker->gameObject()->SetActive(false);
  more->onClick.Add([panel = picker->gameObject()] {
    // Painting waits while the picker covers the picture.
    if (UIEvents::instance) UIEvents::instance->DisableGameManager();
    panel->SetActive(true);
  });
  // Every colour the picker can give may be painted over again, also by undo.
  if (FloodFill::instance)
    for (Color32 c : swatches) FloodFill::instance->AddAllowedColor(c);

  // Places one button of the right bar; y is measured from the top. With a height of 44 and steps
  // of 50, the eight buttons run from -70 to -464, which fills the 480 of the canvas.
  auto button = [&](const std::string& name, const std::string& label, float y, theme::Icon icon) {
    return BookButton(name, root, UiRect::At({1, 1}, {-15, y}, {160, 44}), label, icon, 20);
  };
  button("UndoButton", "Undo", -70, theme::Icon::Undo)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->UndoClickEvent();
  });
  button("RedoButton", "Redo", -120, theme::Icon::Redo)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->RedoClickEvent();
  });
  button("TrashButton", "Clear", -170, theme::Icon::Trash)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->ShowTrashConfirmDialog();
  });
  button("ResetZoomButton", "Fit", -220, theme::Icon::Fit)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->ResetZoom();
  });
  Button* zin = button("ZoomInButton", "Zoom +", -270, theme::Icon::ZoomIn);
  auto* zinRelay = zin->gameObject()->AddComponent<PressRelay>();
  // Press and release have to be wired in pairs, or zooming would start with no signal to stop it.
  zinRelay->onPress = [zoom] { zoom->OnZoomInPress(); };
  zinRelay->onRelease = [zoom] { zoom->OnZoomInPressRelease(); };
  Button* zout = button("ZoomOutButton", "Zoom -", -320, theme::Icon::ZoomOut);
  auto* zoutRelay = zout->gameObject()->AddComponent<PressRelay>();
  zoutRelay->onPress = [zoom] { zoom->OnZoomOutPress(); };
  zoutRelay->onRelease = [zoom] { zoom->OnZoomOutPressRelease(); };
  Button* music = button("MusicButton", "Music", -370, theme::Icon::Music);
  auto* toggle = music->gameObject()->AddComponent<MusicToggle>();
  toggle->musicOn = music->GetComponent<Image>()->sprite;
  // Made from the picture the theme has just given the button, so musicOn has to be set first.
  toggle->musicOff = Darker(toggle->musicOn, 0.68f);
  toggle->musicButton = music->GetComponent<Image>();
  music->onClick.Add([toggle] { toggle->ToggleMusic(); });
  Button* share = button("ShareButton", "Share", -420, theme::Icon::Share);
  auto* sharer = share->gameObject()->AddComponent<NativeShare>();
  sharer->shareButton = share;
  share->onClick.Add([sharer] { sharer->ShareScreenshotWithText("My colouring picture"); });

  BookButton("PreviousButton", root, UiRect::At({0.5f, 1}, {-135, -4}, {96, 36}), "Prev", theme::Icon::Back, 18)
      ->onClick.Add([] {
        if (UIEvents::instance) UIEvents::instance->PreviousButtonClickEvent();
      });
  BookButton("NextButton", root, UiRect::At({0.5f, 1}, {135, -4}, {96, 36}), "Next", theme::Icon::Next, 18)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->NextButtonClickEvent();
  });
  BookButton("BackButton", root, UiRect::At({0, 0}, {15, 10}, {120, 44}), "Back", theme::Icon::Back)->onClick.Add([] {
    if (UIEvents::instance) UIEvents::instance->LoadAlbumScene();
  });

  // The brush cursor, with its shadow under it.
  Canvas* cursorCanvas = ui::MakeCanvas("CursorCanvas", {800, 480}, 1, 5);
  Image* cursor = ui::MakeImage("Cursor", cursorCanvas->transform(), UiRect::Centered({0, 0}, {28, 28}), Color::white(),
                                brushes.front()->picture);
  // The cursor follows the pointer on the topmost canvas of this screen. If it took part in hit
  // tests it would catch the taps meant for the picture and buttons under it.
  cursor->raycastTarget = false;
  // A child of the cursor, so it moves along with it, offset by 3 to the right and 3 down.
  Image* shadow = ui::MakeImage("Shadow", cursor->transform(), UiRect::Centered({3, -3}, {28, 28}), Color{0, 0, 0, 0.3f},
                                brushes.front()->picture);
  shadow->raycastTarget = false;
  gm->cursor = cursor;
  // The brush cursor stands in for the system one over the book.
  GameObject::Find("UIEvents")->GetComponent<OSCursorManager>()->status = 1;

  GameObject* trash = ConfirmDialog(root, "TrashConfirmDialog", "Clear this picture?", "Yes", "No");
  for (const char* name : {"YesButton", "NoButton"}) {
    GameObject* b = trash->transform()->Find(name)->gameObject();
    // Passes the button itself, so that one event method can serve both answers.
    b->GetComponent<Button>()->onClick.Add([b] {
      if (UIEvents::instance) UIEvents::instance->TrashConfirmDialogEvent(b);
    });
  }
  // The empty last label leaves only one button, which shows OK but is still named YesButton. The
  // text is fixed, so the number of coins in it does not follow any value.
  GameObject* complete = ConfirmDialog(root, "Panel_Complete", "Well done! +10 coins", "OK", "");
  GameObject* ok = complete->transform()->Find("YesButton")->gameObject();
  ok->GetComponent<Button>()->onClick.Add([complete] {
    if (UIEvents::instance) UIEvents::instance->HideComplete(complete);
  });

  // The splash of a fill, above the picture and under the buttons' dialogs.
  Canvas* splashCanvas = ui::MakeCanvas("SplashCanvas", {800, 480}, 1, 2);
  auto* splash = splashCanvas->gameObject()->AddComponent<FillSplash>();
  splash->layer = RectTransform::Of(splashCanvas->gameObject());
  splash->ring = RingSprite();

  // The celebration: confetti squares over everything, off until a picture is done.
  Canvas* fxCanvas = ui::MakeCanvas("CameraEffect", {800, 480}, 1, 4);
  RectTransform* confetti = ui::MakeRect("Confetti", fxCanvas->transform(), UiRect::Fill());
  for (int i = 0; i < 40; ++i) {
    // Spreads the squares with a remainder instead of random numbers, so the layout is the same
    // every time and stays within -380..379 by -220..219. For i = 10 it gives x = -170 and y =
    // -130.
    float x = static_cast<float>((i * 97) % 760) - 380, y = static_cast<float>((i * 53) % 440) - 220;
    ui::MakeImage("Bit" + std::to_string(i), confetti->transform(), UiRect::Centered({x, y}, {12, 12}),
                  ToColor(kBrushColors[static_cast<size_t>(i) % std::size(kBrushColors)]))
        ->raycastTarget = false;
  }
  confetti->gameObject()->SetActive(false);

}

}  // namespace

namespace colouring {

// Creates whichever of the shared objects is not there yet and returns the picture store. A new
// store publishes its instance only when the scene's construction ends, so call this once per
// builder and use the returned pointer; a second call in the same build would draw the albums
// again.
ShapesManager* EnsureBookSingletons() {
  if (!LoadingDataCanvas::instance) {
    Canvas* canvas = ui::MakeCanvas("LoadingDataCanvas", {800, 480}, 1, 10);
    auto* ldc = canvas->gameObject()->AddComponent<LoadingDataCanvas>();
    Image* panel = ui::MakePanel("LoadingPanel", canvas->transform(), UiRect::Fill(), kPaper);
    theme::MakeTitle("Label", panel->transform(), UiRect::Centered({0, 40}, {400, 50}), "Loading...", 30, kInk);
    ldc->loadingPanel = panel->gameObject();
    ldc->loadingPanelProgress = ui::MakeProgressBar("Progress", panel->transform(), UiRect::Centered({0, -20}, {400, 24}),
                                                    theme::kCardDeep, theme::kGreen, 0);
    if (Transform* back = panel->transform()->Find("Progress"))
      theme::Style(back->gameObject()->GetComponent<Image>(), {400, 24}, 12, true);
    // The bar is 8 smaller than its 400 x 24 track in both directions, a margin of 4 all round.
    // The radius of 8 is half its height, which makes the ends round.
    ldc->loadingPanelProgress->sprite = Engine::Get().System<theme::ThemeArt>().Rounded(392, 16, 8);
    panel->gameObject()->SetActive(false);
  }
  if (!FloodFill::instance) GameObject::Create("FloodFill")->AddComponent<FloodFill>();
  if (!AudioClips::instance) {
    GameObject* go = GameObject::Create("AudioClips");
    // Start, next frame, plays the music.
    auto* clips = go->AddComponent<AudioClips>();
    // Set while the scene is still being built, so the tune is in place before Start looks for it.
    clips->backgroundMusic = BookMusic();
    clips->poppingBubble = Synth::Bubble("PoppingBubble", 7);
  }
  if (ShapesManager::instance) return ShapesManager::instance.get();
  {
    GameObject* go = GameObject::Create("ShapesManager");
    auto* sm = go->AddComponent<ShapesManager>();
    // Drawing all the pictures is the slow part of starting the book, and it happens only when no
    // store exists.
    for (auto& pictures : MakeAlbums()) {
      ShapesManager::Album album;
      for (auto& art : pictures.pictures) {
        ShapesManager::Shape shape;
        // The hard-edged texture becomes the picture to paint, and the smooth one below becomes
        // sprite2, which the screens lay over it.
        shape.sprite = Sprite::Create(art.texture);
        shape.sprite->name = art.name;
        // The smooth outline, laid over the painted picture.
        shape.sprite2 = Sprite::Create(art.lines);
        shape.sprite2->name = art.name + "Lines";
        album.shapes.push_back(std::move(shape));
      }
      // Album titles are not stored. The screens ask AlbumTitle by index, so the albums have to be
      // kept in the order MakeAlbums returns them.
      sm->albums.push_back(std::move(album));
    }
    return sm;
  }
}

}  // namespace colouring

// The first two names are also passed to BookEvents as escape targets, so a renamed scene has to
// be changed there as well.
void RegisterColouringScenes(Engine& engine) {
  engine.scenes().Register("PaintSelectAlbum", BuildSelectAlbum);
  engine.scenes().Register("PaintAlbum", BuildAlbum);
  engine.scenes().Register("PaintGame", BuildGame);
}
