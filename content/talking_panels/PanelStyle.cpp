#include "content/talking_panels/PanelStyle.h"

#include <algorithm>
#include <cmath>

#include "content/talking_panels/ScreenFit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace panels {

SpritePtr PanelArt::Rounded(int width, int height, int radius) {
  width = std::clamp(width, 8, 2048);
  height = std::clamp(height, 8, 2048);
  auto key = std::make_tuple(width, height, radius);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto tex = std::make_shared<Texture2D>(width, height, Color32{255, 255, 255, 0});
  const float r = static_cast<float>(std::min({radius, width / 2, height / 2}));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Distance outside the rounded shape (negative inside), measured from pixel centres.
      float px = x + 0.5f, py = y + 0.5f;
      float cx = std::clamp(px, r, width - r), cy = std::clamp(py, r, height - r);
      float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - r;
      float alpha = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (alpha <= 0) continue;
      // A two-pixel rim, darker than the fill.
      float rim = std::clamp(d + 2.5f, 0.0f, 1.0f);
      auto v = static_cast<uint8_t>(255 - rim * 95);
      tex->SetPixel(x, y, Color32{v, v, v, static_cast<uint8_t>(alpha * 255)});
    }
  tex->Apply();
  auto sprite = Sprite::Create(tex);
  cache_[key] = sprite;
  return sprite;
}

UiRect Box(Vector2 anchor, Vector2 centre, Vector2 size) {
  UiRect r = UiRect::At(anchor, centre, size);
  r.pivot = {0.5f, 0.5f};
  return r;
}

Transform* CanvasTransform(Canvas* canvas) { return canvas ? canvas->transform() : nullptr; }

GameObject* MakeModal(const std::string& name, Transform* parent) {
  Image* backdrop = ui::MakePanel(name, parent, UiRect::Fill(), Color{0.05f, 0.06f, 0.1f, 0.55f});
  return backdrop->gameObject();
}

Transform* MakeCard(Transform* parent, Vector2 size, Vector2 position) {
  auto sprite = Engine::Get().System<PanelArt>().Rounded(static_cast<int>(size.x), static_cast<int>(size.y), 22);
  Image* card = ui::MakeImage("Card", parent, UiRect::Centered(position, size), kCard, sprite);
  FitToScreenWidth(card->gameObject(), size.x, 2 * 16);
  return card->transform();
}

Button* MakeLabelButton(const std::string& name, Transform* parent, const UiRect& rect, Color color,
                        const std::string& label, int fontSize) {
  Button* b = ui::MakeButton(name, parent, rect, color, label, fontSize);
  if (auto* img = b->GetComponent<Image>())
    img->sprite = Engine::Get().System<PanelArt>().Rounded(static_cast<int>(rect.sizeDelta.x),
                                                           static_cast<int>(rect.sizeDelta.y), 14);
  if (Transform* t = b->transform()->Find("Text"))
    if (auto* text = t->gameObject()->GetComponent<Text>()) text->color = Color::white();
  return b;
}

}  // namespace panels
