#pragma once
// The per-engine interface service: the live canvases, the layout pass, the overlay
// draw list and the raycast list. Canvases join it when enabled. The renderer draws the
// list as an overlay producer (the system registers itself with the engine's
// RenderSystem); tests can build the list on demand without a renderer.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Graphic;
class GameObject;
class RenderSystem;

struct UiRaycastHit {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  int sortingOrder = 0;
};

class UiSystem final : public EngineSystem, public OverlayProducer {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;

  // Lays every canvas out for a screen of this size: rects, local positions, the draw
  // items and the raycast targets. Runs at the start of each frame (after input) and
  // again when the overlay is filled; call it yourself after changing layout mid-frame
  // if you need the screen rects at once.
  void Layout(int screenWidth, int screenHeight);
  void Layout();  // at the engine's screen size

  // OverlayProducer: lays out and appends the quads of every canvas, back to front.
  int OverlayOrder() const override { return 0; }
  void FillOverlay(OverlayDrawList& list, int screenWidth, int screenHeight) override;
  // The same at the engine's screen size, into a fresh list.
  OverlayDrawList BuildDrawList();

  // Raycast targets under a screen point, top-most first (after the last layout).
  std::vector<UiRaycastHit> RaycastAll(Vector2 screen) const;
  UiRaycastHit Raycast(Vector2 screen) const;

  // Fonts used when a Text names none: the interface theme's regular and bold chains
  // (theme::LoadInterfaceFont); null only if no face can be read.
  Font* DefaultFont(bool bold = false);

  const std::vector<Canvas*>& canvases() const { return canvases_; }
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  // Number of graphics drawn by the last layout (for benchmarks and tests).
  size_t drawnGraphicCount() const { return draws_.size(); }

 private:
  struct DrawItem {
    Graphic* graphic;
    UiMatrix toScreen;
    Rect rect;
    float alpha;
    Rect clip;
    bool hasClip;
  };
  struct RayTarget {
    Ref<Graphic> graphic;  // checked: events may destroy objects between layout and use
    UiMatrix toLocal;
    Rect rect;
    Rect clip;
    bool hasClip;
    int sortingOrder;
  };
  struct VisitState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    Rect clip;
    bool hasClip = false;
    int sortingOrder = 0;
  };
  void Visit(GameObject* go, const Rect& parentRect, const UiMatrix& parentToScreen, VisitState state);
  void PlaceNode(RectTransform* rt, const Rect& parentRect);
  void LayoutWorldCanvas(Canvas* canvas);

  Engine& engine_;
  RenderSystem* render_;
  std::vector<Canvas*> canvases_;
  std::vector<DrawItem> draws_;
  std::vector<RayTarget> targets_;
  std::vector<Ref<RectTransform>> laidOut_;
  int screenW_ = 0, screenH_ = 0;
  FontPtr defaultFont_, boldFont_;
  bool fontTried_ = false, boldTried_ = false;
  uint64_t nextSerial_ = 1;
  bool warnedWorldSpace_ = false;
};

}  // namespace engine
