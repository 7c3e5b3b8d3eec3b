/*
 * Keeps lists of registered views and works from those that are active at the moment of asking.
 * Touches that Covers claims are captured by the input system and collected again in OnFrameBegin,
 * which passes finished ones to the topmost view. The renderer calls FillOverlay, which draws
 * banners first and full-screen views over them. Both connections are undone in the destructor,
 * since they refer to this object.
 */
#include "ads/HouseAdOverlay.h"

#include <algorithm>

#include "ads/BrelkBannerAdsUI.h"
#include "ads/BrelkFullscreenAdsUI.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

HouseAdOverlay::HouseAdOverlay(Engine& engine) : engine_(engine) {
  captureId_ = engine_.System<InputState>().AddPointerCapture(900, [this](Vector2 p) { return Covers(p); });
}

HouseAdOverlay::~HouseAdOverlay() {
  if (auto* input = engine_.FindSystem<InputState>()) input->RemovePointerCapture(captureId_);
  if (auto* render = engine_.FindSystem<RenderSystem>(); render && drawnByRenderer_) render->RemoveOverlayProducer(this);
}

// Each call appends an entry without looking for an earlier one. Unregister drops every entry for
// the view and clears out empty references on the way.
void HouseAdOverlay::Register(BrelkBannerAdsUI* view) { banners_.emplace_back(view); }
void HouseAdOverlay::Register(BrelkFullscreenAdsUI* view) { fullscreens_.emplace_back(view); }
void HouseAdOverlay::Unregister(BrelkBannerAdsUI* view) {
  std::erase_if(banners_, [view](const Ref<BrelkBannerAdsUI>& r) { return !r || r.get() == view; });
}
void HouseAdOverlay::Unregister(BrelkFullscreenAdsUI* view) {
  std::erase_if(fullscreens_, [view](const Ref<BrelkFullscreenAdsUI>& r) { return !r || r.get() == view; });
}

namespace {
template <class T>
std::vector<T*> Live(const std::vector<Ref<T>>& refs) {
  std::vector<T*> out;
  for (auto& r : refs)
    if (r && r->gameObject()->activeInHierarchy()) out.push_back(r.get());
  // Later siblings are drawn over earlier ones.
  std::stable_sort(out.begin(), out.end(), [](T* a, T* b) {
    return a->transform()->GetSiblingIndex() < b->transform()->GetSiblingIndex();
  });
  return out;
}
}  // namespace

std::vector<BrelkBannerAdsUI*> HouseAdOverlay::VisibleBanners() const { return Live(banners_); }
std::vector<BrelkFullscreenAdsUI*> HouseAdOverlay::VisibleFullscreens() const { return Live(fullscreens_); }

bool HouseAdOverlay::Covers(Vector2 p) const {
  if (!VisibleFullscreens().empty()) return true;
  for (auto* b : VisibleBanners())
    if (b->ScreenRect().Contains(p)) return true;
  return false;
}

void HouseAdOverlay::OnFrameBegin() {
  // Tried each frame until a renderer is found, since there may be none when this system is
  // constructed; the flag keeps it to one registration.
  if (!drawnByRenderer_) {
    if (auto* render = engine_.FindSystem<RenderSystem>()) {
      render->AddOverlayProducer(this);
      drawnByRenderer_ = true;
    }
  }
  auto* input = engine_.FindSystem<InputState>();
  if (!input) return;
  for (const Touch& t : input->CapturedTouches(captureId_)) {
    // A tap counts when the finger lifts; the other phases are captured but lead to nothing.
    if (t.phase != TouchPhase::Ended) continue;
    // Looked up again for each touch, because the tap before may have closed a view. While a
    // full-screen view is up, banners are not asked at all.
    auto full = VisibleFullscreens();
    if (!full.empty()) {
      full.back()->HandleTap(t.position);
      continue;
    }
    auto banners = VisibleBanners();
    // Walks from the topmost banner down and stops at the first that takes the tap.
    for (auto it = banners.rbegin(); it != banners.rend(); ++it)
      if ((*it)->HandleTap(t.position)) break;
  }
}

void HouseAdOverlay::DrawLabel(OverlayDrawList& list, const AdLabel& label, Rect area) {
  if (label.text.empty()) return;
  int pixelHeight = std::max(8, static_cast<int>(area.height));
  if (labelMaker) {
    // The height is part of the key, so one text at two sizes gets two pictures. The cache is
    // emptied when a new label finds more than 32 entries. An empty result is stored too, so the
    // maker is not asked again each frame.
    std::string key = label.text + "#" + std::to_string(pixelHeight);
    auto it = labels_.find(key);
    if (it == labels_.end()) {
      if (labels_.size() > 32) labels_.clear();
      it = labels_.emplace(key, labelMaker(label.text, pixelHeight)).first;
    }
    if (TexturePtr tex = it->second; tex && tex->height() > 0) {
      // The picture keeps its proportions unless the area is too narrow: 300 x 30 drawn 20 high is
      // 200 wide, but is squeezed to 150 in an area of that width.
      float w = std::min(area.width, tex->width() * area.height / tex->height());
      OverlayQuad q;
      q.rect = {area.x, area.y, w, area.height};
      q.texture = tex;
      q.color = label.color;
      list.Add(q);
      return;
    }
  }
  // Without a picture a bar stands in for the text, half the height wide per byte: ten bytes at
  // height 20 give a bar 100 wide and 8 high.
  float w = std::min(area.width, area.height * 0.5f * static_cast<float>(label.text.size()));
  list.Add(OverlayQuad{{area.x, area.y + area.height * 0.3f, w, area.height * 0.4f}, {0, 0, 1, 1}, label.color, nullptr, {}, 0});
}

void HouseAdOverlay::FillOverlay(OverlayDrawList& list, int, int) {
  auto drawLabel = [this, &list](const AdLabel& l, Rect r) { DrawLabel(list, l, r); };
  for (auto* b : VisibleBanners()) b->Draw(list, drawLabel);
  for (auto* f : VisibleFullscreens()) f->Draw(list, drawLabel);
}
