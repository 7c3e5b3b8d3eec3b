#pragma once
// The colouring book's picture store, its fill routine and the saved history. The store
// and the fill live for the whole run once the book has been opened, so the history
// survives the moves between the album, picture and painting scenes.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

// The book's colour table.
struct Colors {
  static constexpr engine::Color whiteColor{1, 1, 1, 1};
};

// A brush button: the colour it paints and the picture the cursor shows while it is on.
class Brush : public engine::Behaviour {
 public:
  engine::Color32 value{255, 0, 0, 255};
  engine::SpritePtr picture;
  // The selection pulse; stands in for the animation flag "RunScale".
  bool runScale = false;
  void EnableSelection() { runScale = true; }
  void DisableSelection() { runScale = false; }
  void Update() override;

 private:
  float pulse_ = 0;
};

class ShapesManager : public engine::Behaviour {
 public:
  struct HistoryElement {
    engine::Vector2 position;  // texture pixels, origin bottom-left, with fractions
    engine::Color32 newColor;
    engine::Color32 oldColor;
  };

  class History {
   public:
    std::vector<HistoryElement> elements;
    int pointer = -1;
    engine::Ref<engine::Image> imageReference;

    void AddToHistory(const HistoryElement& element);
    void Undo(bool playFillSFX);
    void Redo(bool playFillSFX);
    void Reset();
    engine::TexturePtr Texture() const;
  };

  struct Shape {
    bool showContents = true;
    engine::SpritePtr sprite;
    engine::SpritePtr sprite2;
    History history;
  };

  struct Album {
    engine::Vector3 shapeScale{1, 1, 1};
    engine::Vector3 shapeOffset{0, 0, 0};
    std::vector<Shape> shapes;
    int lastSelectedShape = 0;
  };

  static engine::Ref<ShapesManager> instance;

  int selectedAlbum = 0;
  std::vector<Album> albums;
  // The canvas (kept across scenes) that holds one image per picture, made on start.
  engine::Ref<engine::GameObject> shapesCanvas;
  // Canvas units of the picture area; the images are made this size before shapeScale.
  engine::Vector2 shapeAreaSize{360, 360};

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // The open picture, or null when the album or picture index is out of range.
  Shape* CurrentShape();
  static void CheckUnDoRedoButtonsStatus(const History& history);
  // Replays the saved history once the images exist; running tells the replay is busy.
  bool loading() const { return loading_; }

 private:
  engine::Coroutine LoadShapes();
  void CreateShapeImages();
  bool duplicate_ = false;
  bool loading_ = false;
};

class FloodFill : public engine::Behaviour {
 public:
  static engine::Ref<FloodFill> instance;

  std::vector<engine::Color32> allowedColors;
  engine::Color32 defaultColor{255, 255, 255, 255};
  // Below this many white pixels a picture counts as finished.
  int completeWhitePixels = 300;

  void Awake() override;
  void OnDestroy() override;

  void Fill(engine::TexturePtr texture, engine::Vector2 clickPoint, engine::Color32 newColor,
            engine::Color32 oldColor, bool addToHistory, bool playFillSFX, bool isDraw);
  void Fill2(engine::TexturePtr texture, engine::Vector2 clickPoint, engine::Color32 newColor,
             engine::Color32 oldColor, bool addToHistory, bool playFillSFX);
  bool IsAllowed(engine::Color32 c) const;
  void AddAllowedColor(engine::Color32 c);
  // Fills still waiting for their frame.
  int pending() const { return pending_; }

  // The span fill itself on a pixel array (row-major from the bottom row). Returns the
  // number of pixels painted; `changed`, when given, receives the rectangle they span.
  static int FillPixels(engine::Color32* pixels, int width, int height, int sx, int sy, engine::Color32 newColor,
                        engine::Color32 oldColor, engine::PixelRect* changed = nullptr);
  static int FillPixels(std::vector<engine::Color32>& pixels, int width, int height, int sx, int sy,
                        engine::Color32 newColor, engine::Color32 oldColor) {
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return 0;
    return FillPixels(pixels.data(), width, height, sx, sy, newColor, oldColor);
  }
  // White pixels left in a picture, kept up to date fill by fill (counted afresh only
  // when the picture was changed some other way).
  int WhitePixels(const engine::TexturePtr& texture);

 private:
  engine::Coroutine FillRoutine(engine::TexturePtr texture, engine::Vector2 clickPoint, engine::Color32 newColor,
                                engine::Color32 oldColor, bool addToHistory, bool playFillSFX, bool isDraw);
  bool duplicate_ = false;
  int pending_ = 0;
  struct WhiteCount {
    std::weak_ptr<engine::Texture2D> texture;
    uint64_t version = 0;
    int whites = 0;
  };
  std::unordered_map<const engine::Texture2D*, WhiteCount> whiteCounts_;
};

// Writes every picture's history to the preference store.
class DataManager {
 public:
  static void SaveHistory();
  static void LoadHistory();
  static std::string ShapeKey(int album, int shape);
  static std::string FormatPosition(engine::Vector2 p);
  static std::string FormatColor(engine::Color32 c);
  static bool ParsePosition(const std::string& text, engine::Vector2* out);
  static bool ParseColor(const std::string& text, engine::Color32* out);

 private:
  // Every key of every picture's history, in one preference transaction.
  static void WriteHistory();
};

inline bool SameColor(engine::Color32 a, engine::Color32 b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
