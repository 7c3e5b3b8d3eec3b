#include "minigames/colouring/PaintModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiBuilder.h"
#include "minigames/colouring/PaintBehaviours.h"
#include "minigames/colouring/PaintFind.h"
#include "minigames/colouring/PaintGameManager.h"
#include "minigames/colouring/UIEvents.h"

using namespace engine;

Ref<ShapesManager> ShapesManager::instance;
Ref<FloodFill> FloodFill::instance;


// ---- Brush ----------------------------------------------------------------------

void Brush::Update() {
  // A gentle breathing scale marks the brush in use.
  pulse_ = runScale ? pulse_ + Time::deltaTime() : 0;
  float s = runScale ? 1.0f + 0.08f * std::sin(pulse_ * 6.0f) : 1.0f;
  transform()->SetLocalScale({s, s, 1});
}

// ---- History --------------------------------------------------------------------

TexturePtr ShapesManager::History::Texture() const {
  Image* image = imageReference.get();
  if (!image || !image->sprite) return nullptr;
  return image->sprite->texture;
}

void ShapesManager::History::AddToHistory(const HistoryElement& element) {
  if (pointer + 1 < static_cast<int>(elements.size())) elements.resize(static_cast<size_t>(pointer + 1));
  elements.push_back(element);
  pointer = static_cast<int>(elements.size()) - 1;
  ShapesManager::CheckUnDoRedoButtonsStatus(*this);
}

void ShapesManager::History::Undo(bool playFillSFX) {
  if (pointer >= 0 && pointer < static_cast<int>(elements.size())) {
    const HistoryElement& e = elements[static_cast<size_t>(pointer)];
    if (FloodFill::instance) FloodFill::instance->Fill2(Texture(), e.position, e.oldColor, e.newColor, false, playFillSFX);
    --pointer;
  }
  ShapesManager::CheckUnDoRedoButtonsStatus(*this);
}

void ShapesManager::History::Redo(bool playFillSFX) {
  if (pointer + 1 < static_cast<int>(elements.size())) {
    ++pointer;
    const HistoryElement& e = elements[static_cast<size_t>(pointer)];
    if (FloodFill::instance) FloodFill::instance->Fill2(Texture(), e.position, e.newColor, e.oldColor, false, playFillSFX);
  }
  ShapesManager::CheckUnDoRedoButtonsStatus(*this);
}

void ShapesManager::History::Reset() {
  elements.clear();
  pointer = -1;
}

// ---- ShapesManager --------------------------------------------------------------

void ShapesManager::Awake() {
  if (!ClaimInstance<&instance>(this, SecondInstance::DestroysItself, /*keepAcrossScenes=*/true)) {
    duplicate_ = true;
    return;
  }
}

void ShapesManager::Start() {
  if (duplicate_) return;
  StartCoroutine(LoadShapes());
}

void ShapesManager::OnApplicationPause(bool paused) {
  if (paused && !duplicate_ && instance.get() == this) DataManager::SaveHistory();
}

void ShapesManager::OnDestroy() {
  if (duplicate_ || instance.get() != this) return;
  DataManager::SaveHistory();
  instance.Reset();
}

ShapesManager::Shape* ShapesManager::CurrentShape() {
  if (selectedAlbum < 0 || selectedAlbum >= static_cast<int>(albums.size())) return nullptr;
  Album& album = albums[static_cast<size_t>(selectedAlbum)];
  if (album.lastSelectedShape < 0 || album.lastSelectedShape >= static_cast<int>(album.shapes.size())) return nullptr;
  return &album.shapes[static_cast<size_t>(album.lastSelectedShape)];
}

void ShapesManager::CheckUnDoRedoButtonsStatus(const History& history) {
  GameObject* undo = paintfind::FindAny("UndoButton");
  GameObject* redo = paintfind::FindAny("RedoButton");
  if (!undo || !redo) {
    Log::Error("Undefined Undo/Redo references");
    return;
  }
  auto set = [](GameObject* go, bool on) {
    if (auto* b = go->GetComponent<Button>()) b->SetInteractable(on);
  };
  int n = static_cast<int>(history.elements.size());
  if (n == 0) {
    set(undo, false);
    set(redo, false);
  } else if (history.pointer == n - 1) {
    set(undo, true);
    set(redo, false);
  } else {
    set(redo, true);
    set(undo, history.pointer != -1);
  }
}

void ShapesManager::CreateShapeImages() {
  if (shapesCanvas) Destroy(shapesCanvas.get());
  Canvas* canvas = ui::MakeCanvas("ShapesCanvas", {800, 480}, 1, -1);
  DontDestroyOnLoad(canvas->gameObject());
  shapesCanvas = canvas->gameObject();
  RectTransform* area = ui::MakeRect("ShapeArea", canvas->transform(), UiRect::Centered({0, 0}, shapeAreaSize));
  area->gameObject()->AddComponent<ShapeAreaPointer>();
  for (size_t k = 0; k < albums.size(); ++k) {
    Album& album = albums[k];
    for (size_t i = 0; i < album.shapes.size(); ++i) {
      ShapesManager::Shape& s = album.shapes[i];
      if (!s.sprite || !s.sprite->texture) continue;
      // The painted picture is a copy, so the album's art stays clean for the next visit.
      auto tex = std::make_shared<Texture2D>(*s.sprite->texture);
      tex->filterMode = FilterMode::Point;
      auto sprite = Sprite::Create(tex);
      Vector2 size{shapeAreaSize.x * album.shapeScale.x, shapeAreaSize.y * album.shapeScale.y};
      Image* img = ui::MakeImage("Album" + std::to_string(k) + "-Shape" + std::to_string(i), area->transform(),
                                 UiRect::Centered({album.shapeOffset.x, album.shapeOffset.y}, size), Color::white(),
                                 sprite);
      img->gameObject()->AddComponent<::Shape>();
      // A separate outline picture rides on top, so taps still reach the painted one.
      if (s.sprite2 && s.sprite2 != s.sprite)
        ui::MakeImage("Lines", img->transform(), UiRect::Fill(), Color::white(), s.sprite2)->raycastTarget = false;
      img->gameObject()->SetActive(false);
      s.history.imageReference = img;
    }
  }
}

Coroutine ShapesManager::LoadShapes() {
  Log::Info("Loading shapes...");
  loading_ = true;
  if (LoadingDataCanvas::instance) LoadingDataCanvas::instance->ShowLoadingPanel();
  co_await NextFrame();
  DataManager::LoadHistory();
  CreateShapeImages();
  // A painting scene that started before the images existed shows its picture now.
  if (auto* gm = PaintShapes::GameManager::instance.get()) gm->AttachShapeCanvas();
  for (size_t k = 0; k < albums.size(); ++k) {
    size_t count = albums[k].shapes.size();
    for (size_t j = 0; j < count; ++j) {
      for (int i = albums[k].shapes[j].history.pointer; i >= 0; --i) {
        co_await NextFrame();
        // The albums may have been rebuilt or the book left while this waited.
        if (k >= albums.size() || j >= albums[k].shapes.size()) break;
        History& h = albums[k].shapes[j].history;
        if (i >= static_cast<int>(h.elements.size())) continue;
        float progress = (static_cast<float>(j + 1) / static_cast<float>(count) + static_cast<float>(k)) /
                         static_cast<float>(albums.size());
        if (LoadingDataCanvas::instance) LoadingDataCanvas::instance->SetLoadingPanelProgress(progress);
        TexturePtr tex = h.Texture();
        if (!tex || !FloodFill::instance) continue;
        const HistoryElement& e = h.elements[static_cast<size_t>(i)];
        int x = static_cast<int>(e.position.x), y = static_cast<int>(e.position.y);
        if (x < 0 || y < 0 || x >= tex->width() || y >= tex->height()) continue;
        if (tex->GetPixel(x, y) == FloodFill::instance->defaultColor)
          FloodFill::instance->Fill2(tex, e.position, e.newColor, FloodFill::instance->defaultColor, false, false);
      }
    }
  }
  co_await NextFrame();
  if (LoadingDataCanvas::instance) LoadingDataCanvas::instance->HideLoadingPanel();
  loading_ = false;
  Log::Info("Loading shapes is done");
}

// ---- FloodFill ------------------------------------------------------------------

void FloodFill::Awake() {
  if (!ClaimInstance<&instance>(this, SecondInstance::DestroysItself, /*keepAcrossScenes=*/true)) {
    duplicate_ = true;
    return;
  }
  AddAllowedColor(defaultColor);
}

void FloodFill::OnDestroy() {
  if (!duplicate_ && instance.get() == this) instance.Reset();
}

bool FloodFill::IsAllowed(Color32 c) const {
  for (const Color32& a : allowedColors)
    if (a == c) return true;
  return false;
}

void FloodFill::AddAllowedColor(Color32 c) {
  if (!IsAllowed(c)) allowedColors.push_back(c);
}

void FloodFill::Fill(TexturePtr texture, Vector2 clickPoint, Color32 newColor, Color32 oldColor, bool addToHistory,
                     bool playFillSFX, bool isDraw) {
  if (newColor == oldColor || !IsAllowed(oldColor)) return;
  ++pending_;
  StartCoroutine(FillRoutine(std::move(texture), clickPoint, newColor, oldColor, addToHistory, playFillSFX, isDraw));
}

void FloodFill::Fill2(TexturePtr texture, Vector2 clickPoint, Color32 newColor, Color32 oldColor, bool addToHistory,
                      bool playFillSFX) {
  if (newColor == oldColor) return;
  ++pending_;
  StartCoroutine(FillRoutine(std::move(texture), clickPoint, newColor, oldColor, addToHistory, playFillSFX, false));
}

namespace {

// Pixels are compared as whole 4-byte values.
inline uint32_t Bits(Color32 c) {
  uint32_t v;
  std::memcpy(&v, &c, sizeof v);
  return v;
}

// Paints the run of `old` pixels that starts at x with `paint` and returns where it
// ends (the first pixel that is not `old`, or `end`). Most of a fill's time is spent
// here, so it looks at and paints four pixels a step, in one pass.
inline int PaintRun(Color32* r, int x, int end, uint32_t old, Color32 paint) {
  const uint64_t oldTwo = static_cast<uint64_t>(old) << 32 | old;
  const uint64_t newTwo = static_cast<uint64_t>(Bits(paint)) << 32 | Bits(paint);
  while (x + 4 <= end) {
    uint64_t a, b;
    std::memcpy(&a, r + x, sizeof a);
    std::memcpy(&b, r + x + 2, sizeof b);
    if (a != oldTwo || b != oldTwo) break;
    std::memcpy(r + x, &newTwo, sizeof newTwo);
    std::memcpy(r + x + 2, &newTwo, sizeof newTwo);
    x += 4;
  }
  if (x + 2 <= end) {
    uint64_t a;
    std::memcpy(&a, r + x, sizeof a);
    if (a == oldTwo) {
      std::memcpy(r + x, &newTwo, sizeof newTwo);
      x += 2;
    }
  }
  while (x < end && Bits(r[x]) == old) r[x++] = paint;
  return x;
}

// A run of row `y` from xl to xr whose row y - dy is painted already; the fill looks at
// row y under it. Keeping where a run came from means the row it came from is never
// scanned again, except where the new run reaches past it.
struct Span {
  int y, xl, xr, dy;
};

// First in, first out: the front of the fill moves across the picture row by row, so
// the rows it works on stay in the cache, where a stack would climb one narrow strip to
// the top before it turns to the next. A ring, so the spans taken out make room.
class SpanQueue {
 public:
  SpanQueue() : ring_(256) {}
  bool empty() const { return head_ == tail_; }
  void Push(const Span& s) {
    if (tail_ - head_ == ring_.size()) Grow();
    ring_[tail_++ & (ring_.size() - 1)] = s;
  }
  Span Pop() { return ring_[head_++ & (ring_.size() - 1)]; }

 private:
  void Grow() {
    std::vector<Span> bigger(ring_.size() * 2);
    for (size_t i = head_; i != tail_; ++i) bigger[i - head_] = ring_[i & (ring_.size() - 1)];
    tail_ -= head_;
    head_ = 0;
    ring_.swap(bigger);
  }
  std::vector<Span> ring_;  // a power of two long
  size_t head_ = 0, tail_ = 0;
};

}  // namespace

int FloodFill::FillPixels(Color32* pixels, int width, int height, int sx, int sy, Color32 newColor, Color32 oldColor,
                          PixelRect* changed) {
  if (changed) *changed = {};
  if (!pixels || newColor == oldColor || sx < 0 || sy < 0 || sx >= width || sy >= height) return 0;
  static_assert(sizeof(Color32) == sizeof(uint32_t));
  const uint32_t old = Bits(oldColor);
  auto row = [&](int y) { return pixels + static_cast<size_t>(width) * static_cast<size_t>(y); };
  auto isOld = [&](const Color32* p) { return Bits(*p) == old; };
  Color32* seedRow = row(sy);
  if (!isOld(seedRow + sx)) return 0;

  int painted = 0;
  int minX = sx, maxX = sx, minY = sy, maxY = sy;
  SpanQueue queue;
  auto push = [&](int y, int xl, int xr, int dy) {
    if (y >= 0 && y < height) queue.Push({y, xl, xr, dy});
  };
  auto paint = [&](Color32* r, int y, int l) {  // returns one past the run
    const int x = PaintRun(r, l, width, old, newColor);
    painted += x - l;
    minX = std::min(minX, l);
    maxX = std::max(maxX, x - 1);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    return x;
  };

  int l = sx;
  while (l > 0 && isOld(seedRow + l - 1)) --l;
  int x = paint(seedRow, sy, l);
  push(sy + 1, l, x - 1, 1);
  push(sy - 1, l, x - 1, -1);

  while (!queue.empty()) {
    const Span s = queue.Pop();
    Color32* r = row(s.y);
    x = s.xl;
    if (isOld(r + x)) {
      // The first run may reach left past the one it came from.
      l = x;
      while (l > 0 && isOld(r + l - 1)) --l;
    } else {
      while (x <= s.xr && !isOld(r + x)) ++x;
      if (x > s.xr) continue;
      l = x;
    }
    while (true) {
      x = paint(r, s.y, l);
      push(s.y + s.dy, l, x - 1, s.dy);
      // Where the run reaches past the one below it, the row it came from is unseen.
      if (l < s.xl) push(s.y - s.dy, l, s.xl - 1, -s.dy);
      if (x - 1 > s.xr) push(s.y - s.dy, s.xr + 1, x - 1, -s.dy);
      ++x;  // x was not old (or past the edge)
      while (x <= s.xr && !isOld(r + x)) ++x;
      if (x > s.xr) break;
      l = x;
    }
  }
  if (changed) *changed = {minX, minY, maxX - minX + 1, maxY - minY + 1};
  return painted;
}

int FloodFill::WhitePixels(const TexturePtr& texture) {
  if (!texture) return 0;
  WhiteCount& wc = whiteCounts_[texture.get()];
  if (wc.texture.lock() != texture || wc.version != texture->version()) {
    const Color32 white{255, 255, 255, 255};
    wc.texture = texture;
    wc.version = texture->version();
    wc.whites = static_cast<int>(std::count(texture->pixels().begin(), texture->pixels().end(), white));
  }
  return wc.whites;
}

Coroutine FloodFill::FillRoutine(TexturePtr texture, Vector2 clickPoint, Color32 newColor, Color32 oldColor,
                                 bool addToHistory, bool playFillSFX, bool isDraw) {
  co_await NextFrame();
  --pending_;
  if (!texture) co_return;
  int w = texture->width(), h = texture->height();
  int sx = static_cast<int>(clickPoint.x), sy = static_cast<int>(clickPoint.y);
  if (clickPoint.x < 0 || clickPoint.y < 0 || sx >= w || sy >= h) co_return;
  if (texture->pixels().size() != static_cast<size_t>(w) * static_cast<size_t>(h)) co_return;
  // The white count follows the picture fill by fill instead of a pass over it per tap.
  const Color32 white{255, 255, 255, 255};
  int whites = WhitePixels(texture);
  PixelRect changed;
  int painted = FillPixels(texture->pixelData(), w, h, sx, sy, newColor, oldColor, &changed);
  if (oldColor == white) whites -= painted;
  if (newColor == white) whites += painted;
  ShapesManager* sm = ShapesManager::instance.get();
  if (isDraw && sm) {
    if (whites <= completeWhitePixels && sm->CurrentShape()) {
      int album = sm->selectedAlbum;
      int picture = sm->albums[static_cast<size_t>(album)].lastSelectedShape;
      std::string key = "PaintState_" + std::to_string(album) + "_" + std::to_string(picture);
      if (PlayerPrefs::GetInt(key, 0) == 0) {
        if (UIEvents::instance) UIEvents::instance->ShowComplete();
        PlayerPrefs::SetInt(key, 1);
      }
    }
  }
  texture->ApplyRegion(changed);
  WhiteCount& wc = whiteCounts_[texture.get()];
  wc.version = texture->version();
  wc.whites = whites;
  if (addToHistory && sm) {
    if (ShapesManager::Shape* s = sm->CurrentShape()) s->history.AddToHistory({clickPoint, newColor, oldColor});
  }
  if (playFillSFX && AudioClips::instance) AudioClips::instance->PlayPoppingBubbleSFX();
}

// ---- DataManager ----------------------------------------------------------------

std::string DataManager::ShapeKey(int album, int shape) {
  return "Album" + std::to_string(album) + "-Shape" + std::to_string(shape);
}

std::string DataManager::FormatPosition(Vector2 p) {
  // Shortest text that reads back to the same float, always with a point.
  auto one = [](float v) {
    char buf[32];
    for (int prec = 6; prec <= 9; ++prec) {
      std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
      if (std::strtof(buf, nullptr) == v) break;
    }
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
  };
  return one(p.x) + "," + one(p.y);
}

std::string DataManager::FormatColor(Color32 c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

bool DataManager::ParsePosition(const std::string& text, Vector2* out) {
  size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  char* end = nullptr;
  std::string a = text.substr(0, comma), b = text.substr(comma + 1);
  float x = std::strtof(a.c_str(), &end);
  if (end == a.c_str() || *end) return false;
  float y = std::strtof(b.c_str(), &end);
  if (end == b.c_str() || *end) return false;
  // A fill point is a pixel of a picture; anything far outside every picture is a
  // damaged save, and converting it to a pixel index would be out of range.
  constexpr float kMaxCoordinate = 65536.0f;
  if (!(x >= 0.0f && x < kMaxCoordinate && y >= 0.0f && y < kMaxCoordinate)) return false;
  *out = {x, y};
  return true;
}

bool DataManager::ParseColor(const std::string& text, Color32* out) {
  int v[4];
  std::stringstream ss(text);
  std::string part;
  for (int i = 0; i < 4; ++i) {
    if (!std::getline(ss, part, ',')) return false;
    char* end = nullptr;
    long n = std::strtol(part.c_str(), &end, 10);
    if (end == part.c_str() || *end || n < 0 || n > 255) return false;
    v[i] = static_cast<int>(n);
  }
  if (std::getline(ss, part, ',')) return false;
  *out = {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3])};
  return true;
}

void DataManager::WriteHistory() {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm) return;
  Log::Info("Saving Data...");
  // One transaction for the whole save: a game killed half-way keeps the previous save
  // whole instead of one picture's steps from two different saves.
  PlayerPrefs::Batch batch;
  for (size_t k = 0; k < sm->albums.size(); ++k) {
    for (size_t i = 0; i < sm->albums[k].shapes.size(); ++i) {
      const ShapesManager::History& h = sm->albums[k].shapes[i].history;
      std::string key = ShapeKey(static_cast<int>(k), static_cast<int>(i));
      PlayerPrefs::SetInt(key + "-HistoryPointer", h.pointer);
      PlayerPrefs::SetInt(key + "-HistorySize", static_cast<int>(h.elements.size()));
      for (size_t j = 0; j < h.elements.size(); ++j) {
        std::string ek = key + "-Element" + std::to_string(j);
        PlayerPrefs::SetString(ek + "-position", FormatPosition(h.elements[j].position));
        PlayerPrefs::SetString(ek + "-oldColor", FormatColor(h.elements[j].oldColor));
        PlayerPrefs::SetString(ek + "-newColor", FormatColor(h.elements[j].newColor));
      }
    }
  }
}

void DataManager::SaveHistory() {
  WriteHistory();
  PlayerPrefs::Save();
}

void DataManager::LoadHistory() {
  ShapesManager* sm = ShapesManager::instance.get();
  if (!sm) return;
  for (size_t k = 0; k < sm->albums.size(); ++k) {
    for (size_t i = 0; i < sm->albums[k].shapes.size(); ++i) {
      ShapesManager::History& h = sm->albums[k].shapes[i].history;
      h.Reset();
      std::string key = ShapeKey(static_cast<int>(k), static_cast<int>(i));
      if (PlayerPrefs::HasKey(key + "-HistoryPointer")) h.pointer = PlayerPrefs::GetInt(key + "-HistoryPointer", -1);
      if (PlayerPrefs::HasKey(key + "-HistorySize")) {
        int n = PlayerPrefs::GetInt(key + "-HistorySize", 0);
        for (int j = 0; j < n; ++j) {
          std::string ek = key + "-Element" + std::to_string(j);
          ShapesManager::HistoryElement e;
          if (!ParsePosition(PlayerPrefs::GetString(ek + "-position"), &e.position) ||
              !ParseColor(PlayerPrefs::GetString(ek + "-oldColor"), &e.oldColor) ||
              !ParseColor(PlayerPrefs::GetString(ek + "-newColor"), &e.newColor)) {
            // A damaged step ends the picture's history there; the steps before it stay.
            Log::Warning("Colouring history of " + key + " is damaged at step " + std::to_string(j));
            break;
          }
          h.elements.push_back(e);
        }
      }
      // A pointer past the steps that could be read would replay and redo nothing real.
      int n = static_cast<int>(h.elements.size());
      if (h.pointer >= n) h.pointer = n - 1;
      if (h.pointer < -1) h.pointer = -1;
    }
  }
}
