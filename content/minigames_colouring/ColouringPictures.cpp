#include "content/minigames_colouring/ColouringPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace engine;

namespace colouring {
namespace {

constexpr float kLine = 1.1f;  // half the outline width in pixels

struct Seg {
  Vector2 a, b;
};

float SegDistance(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 ab = b - a, ap = p - a;
  float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  Vector2 q{a.x + ab.x * t, a.y + ab.y * t};
  return (p - q).magnitude();
}

// A picture under construction: a list of outlines, each a distance test; the art is
// drawn in a 100 x 100 design space and scaled to the texture.
class Sketch {
 public:
  explicit Sketch(int size) : size_(size), scale_(static_cast<float>(size) / 100.0f) {}

  void Ellipse(float cx, float cy, float rx, float ry) {
    lines_.push_back([=, this](Vector2 p) {
      float x = (p.x - cx) / rx, y = (p.y - cy) / ry;
      float f = std::sqrt(x * x + y * y);
      return std::fabs(f - 1) * std::min(rx, ry) * scale_;
    });
  }
  void Circle(float cx, float cy, float r) { Ellipse(cx, cy, r, r); }
  void Poly(std::vector<Vector2> pts, bool closed = true) {
    for (size_t i = 0; i + 1 < pts.size() + (closed ? 1 : 0); ++i) Line(pts[i], pts[(i + 1) % pts.size()]);
  }
  void Line(Vector2 a, Vector2 b) {
    lines_.push_back([=, this](Vector2 p) { return SegDistance(p, a, b) * scale_; });
  }
  void Box(float x0, float y0, float x1, float y1) { Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

  TexturePtr Draw(const std::string& name) const {
    auto tex = std::make_shared<Texture2D>(size_, size_, Color32{255, 255, 255, 255});
    tex->name = name;
    std::vector<Color32> px(static_cast<size_t>(size_ * size_), Color32{255, 255, 255, 255});
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        Vector2 p{(static_cast<float>(x) + 0.5f) / scale_, (static_cast<float>(y) + 0.5f) / scale_};
        bool ink = x < 2 || y < 2 || x >= size_ - 2 || y >= size_ - 2;  // the frame closes every region
        for (size_t i = 0; !ink && i < lines_.size(); ++i) ink = lines_[i](p) < kLine;
        if (ink) px[static_cast<size_t>(x + size_ * y)] = Color32{0, 0, 0, 255};
      }
    tex->SetPixels(std::move(px));
    tex->filterMode = FilterMode::Point;
    return tex;
  }

 private:
  int size_;
  float scale_;
  std::vector<std::function<float(Vector2)>> lines_;
};

TexturePtr Dinosaur(int size) {
  Sketch s(size);
  s.Line({0, 18}, {100, 18});                     // ground
  s.Circle(84, 84, 9);                             // sun
  s.Ellipse(48, 42, 22, 13);                       // body
  s.Poly({{27, 44}, {6, 30}, {28, 36}});           // tail
  s.Poly({{62, 50}, {70, 66}, {76, 64}, {68, 48}});  // neck
  s.Ellipse(78, 68, 9, 6);                         // head
  s.Circle(80, 70, 1.8f);                          // eye
  s.Box(36, 18, 42, 32);                           // legs
  s.Box(56, 18, 62, 32);
  s.Poly({{40, 55}, {44, 62}, {48, 55}});          // back plates
  s.Poly({{50, 55}, {54, 62}, {58, 54}});
  return s.Draw("Dinosaur");
}

TexturePtr EggNest(int size) {
  Sketch s(size);
  s.Ellipse(50, 30, 38, 12);                        // nest
  s.Ellipse(34, 46, 10, 14);                        // eggs
  s.Ellipse(52, 50, 11, 16);
  s.Ellipse(69, 45, 9, 13);
  s.Line({50, 60}, {46, 54});                       // a crack in the middle egg
  s.Line({46, 54}, {54, 50});
  s.Circle(18, 82, 7);                              // clouds
  s.Circle(27, 84, 9);
  s.Circle(80, 80, 10);
  return s.Draw("EggNest");
}

TexturePtr Volcano(int size) {
  Sketch s(size);
  s.Poly({{10, 10}, {42, 62}, {58, 62}, {90, 10}});  // mountain
  s.Line({42, 62}, {58, 62});
  s.Ellipse(50, 72, 8, 6);                          // smoke
  s.Ellipse(56, 84, 10, 7);
  s.Poly({{44, 62}, {40, 44}, {48, 52}, {52, 40}, {56, 62}});  // lava
  s.Circle(15, 80, 6);
  return s.Draw("Volcano");
}

TexturePtr Palm(int size) {
  Sketch s(size);
  s.Line({0, 14}, {100, 14});
  s.Poly({{46, 14}, {50, 62}, {56, 62}, {54, 14}});  // trunk
  s.Ellipse(36, 66, 16, 5);                         // leaves
  s.Ellipse(70, 66, 16, 5);
  s.Ellipse(53, 76, 6, 12);
  s.Circle(48, 58, 4);                              // coconuts
  s.Circle(58, 58, 4);
  s.Ellipse(80, 26, 10, 6);                         // a rock
  return s.Draw("Palm");
}

TexturePtr Footprints(int size) {
  Sketch s(size);
  for (int i = 0; i < 3; ++i) {
    float x = 22 + 28 * static_cast<float>(i), y = 24 + 24 * static_cast<float>(i);
    s.Ellipse(x, y, 8, 10);
    s.Poly({{x - 8, y + 8}, {x - 12, y + 20}, {x - 4, y + 10}});
    s.Poly({{x - 2, y + 10}, {x, y + 24}, {x + 2, y + 10}});
    s.Poly({{x + 4, y + 10}, {x + 12, y + 20}, {x + 8, y + 8}});
  }
  return s.Draw("Footprints");
}

TexturePtr Flower(int size) {
  Sketch s(size);
  s.Circle(50, 60, 8);
  for (int i = 0; i < 6; ++i) {
    float a = static_cast<float>(i) * 3.14159265f / 3.0f;
    s.Circle(50 + std::cos(a) * 17, 60 + std::sin(a) * 17, 8.5f);
  }
  s.Box(48, 10, 52, 40);
  s.Ellipse(38, 26, 9, 4);
  s.Ellipse(62, 22, 9, 4);
  return s.Draw("Flower");
}

}  // namespace

std::vector<std::vector<PictureArt>> MakeAlbums(int size) {
  return {
      {{"Dinosaur", Dinosaur(size)}, {"EggNest", EggNest(size)}, {"Volcano", Volcano(size)}},
      {{"Palm", Palm(size)}, {"Footprints", Footprints(size)}, {"Flower", Flower(size)}},
  };
}

}  // namespace colouring
