/*
 * Turns vector shapes into the line art of the colouring book. A picture function fills a Sketch
 * with segments and dots in a 100 x 100 space, partly through shared scenery functions, and ends
 * with Draw. Draw builds a map of distances to the nearest line, makes from it a hard-edged
 * texture to paint on and a smooth outline to lay over it, and blackens white areas too small to
 * fill. Lines never hide each other, so the order of the shape calls does not matter, and an area
 * is a region of its own only where lines or the frame close it.
 */
#include "content/minigames_colouring/ColouringPictures.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

using namespace engine;

namespace colouring {
namespace {

constexpr float kPi = 3.14159265f;
// Outline half widths in hundredths of the picture: the fill's hard line, and the smooth
// line laid over it, wide enough to hide the hard line's steps.
constexpr float kFillHalf = 0.45f;
constexpr float kSmoothHalf = 0.7f;
// Used for the smooth layer only. The lines in the fill texture are pure black, and the speck
// search in Draw relies on that when it tests the red channel for zero.
const Color32 kOutline{46, 36, 30, 255};

using P = Vector2;

// A picture under construction, in a 100 x 100 design space (y up): straight segments
// and filled dots; curves are cut into short segments.
class Sketch {
 public:
  void Line(P a, P b) { segs_.push_back({a, b}); }
  // Open unless asked otherwise, while Smooth closes its curve by default, so a call that leaves
  // out the flag means different things in the two methods.
  void Path(const std::vector<P>& pts, bool closed = false) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) Line(pts[i], pts[i + 1]);
    // With two points the closing segment would only retrace the first one, so closing starts at
    // three.
    if (closed && pts.size() > 2) Line(pts.back(), pts.front());
  }
  // A smooth curve through the points (Catmull-Rom), closed or open.
  void Smooth(const std::vector<P>& pts, bool closed = true) {
    const size_t n = pts.size();
    // A curve needs at least three points. A list of two, such as the wing folds of Flyer, becomes
    // a straight segment.
    if (n < 3) return Path(pts, closed);
    // Fetches a neighbour for any index, also one past either end. A closed curve wraps, so with n
    // = 5 index -1 gives point 4; the extra + n is there because % keeps the sign of a negative
    // number. An open curve repeats its end point instead.
    auto at = [&](long i) {
      if (closed) return pts[static_cast<size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
      return pts[static_cast<size_t>(std::clamp(i, 0L, static_cast<long>(n) - 1))];
    };
    std::vector<P> out;
    // A closed curve has one more span than an open one, the span from the last point back to the
    // first.
    const long spans = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
    for (long i = 0; i < spans; ++i) {
      const P p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
      // Samples t from 0 to 0.9. The point at t = 1 is the first sample of the next span, so
      // taking it here would add every joint twice.
      for (int k = 0; k < 10; ++k) {
        const float t = k / 10.0f, t2 = t * t, t3 = t2 * t;
        // At t = 0 this gives p1 and at t = 1 it gives p2, so the curve passes through every
        // listed point. Shapes that must meet can therefore share a point and are sure to touch
        // there.
        out.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                      0.5f);
      }
    }
    // Adds the end that the sampling left out. For a closed curve that is the first sample again,
    // so the plain open Path below still comes back to its start.
    out.push_back(closed ? out.front() : pts.back());
    Path(out);
  }
  // The angle is in degrees and turns the ellipse counterclockwise about its own centre. With 72
  // points there is a corner every 5 degrees; on a radius of 30 the straight pieces stray about
  // 0.03 from the true curve, far less than a line's width.
  void Ellipse(float cx, float cy, float rx, float ry, float degrees = 0) {
    const float c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    std::vector<P> pts;
    for (int i = 0; i < 72; ++i) {
      const float a = i * 2 * kPi / 72;
      const float x = std::cos(a) * rx, y = std::sin(a) * ry;
      pts.push_back({cx + x * c - y * s, cy + x * s + y * c});
    }
    Path(pts, true);
  }
  void Circle(float cx, float cy, float r) { Ellipse(cx, cy, r, r); }
  // Always open, with both end angles included: 25 points for 24 equal steps, so 0 to 180 degrees
  // advances by 7.5 at a time. Whatever uses it has to close the ends with other lines.
  void Arc(float cx, float cy, float r, float fromDeg, float toDeg) {
    std::vector<P> pts;
    for (int i = 0; i <= 24; ++i) {
      const float a = (fromDeg + (toDeg - fromDeg) * i / 24.0f) * kPi / 180;
      pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    Path(pts);
  }
  void Box(float x0, float y0, float x1, float y1) { Path({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true); }
  // A filled ink dot (eyes, nostrils): no region too small to tap.
  void Dot(float cx, float cy, float r) { dots_.push_back({{cx, cy}, {r, 0}}); }

  // Renders at size x size pixels without changing the sketch. The steps depend on each other:
  // distances first, then both layers from the same distances, then the speck search, which reads
  // the finished fill layer and corrects both.
  PictureArt Draw(const std::string& name, int size) const {
    const float scale = static_cast<float>(size) / 100.0f;
    // Distance in pixels from each pixel centre to the nearest outline.
    std::vector<float> dist(static_cast<size_t>(size) * size, std::numeric_limits<float>::max());
    // The margin around a shape within which distances are worked out. It has to reach past the
    // outer edge of the smooth line: at 512 pixels it is about 5.6, and the line fades out at
    // about 4.1. Pixels further away keep the huge starting value and count as blank.
    const float reach = kSmoothHalf * scale + 2;
    // Takes a shape's bounding box in design units and lowers the distance of each pixel near it.
    // The box is clipped to the picture, so points such as -2 or 102 are allowed, and a shape
    // wholly outside gives an empty loop.
    auto touch = [&](float x0, float y0, float x1, float y1, auto&& d) {
      const int ix0 = std::max(0, static_cast<int>(std::floor(x0 * scale - reach)));
      const int iy0 = std::max(0, static_cast<int>(std::floor(y0 * scale - reach)));
      const int ix1 = std::min(size - 1, static_cast<int>(std::ceil(x1 * scale + reach)));
      const int iy1 = std::min(size - 1, static_cast<int>(std::ceil(y1 * scale + reach)));
      for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
          float& cell = dist[static_cast<size_t>(x) + static_cast<size_t>(size) * y];
          // Keeping the smallest distance merges all shapes into one outline: crossing or repeated
          // lines do not become thicker or darker.
          cell = std::min(cell, d(P{x + 0.5f, y + 0.5f}));
        }
    };
    for (const auto& [a0, b0] : segs_) {
      const P a = a0 * scale, b = b0 * scale, ab = b - a;
      const float len2 = ab.x * ab.x + ab.y * ab.y;
      touch(std::min(a0.x, b0.x), std::min(a0.y, b0.y), std::max(a0.x, b0.x), std::max(a0.y, b0.y), [&](P p) {
        const P ap = p - a;
        // Finds the nearest point of the segment. Clamping t to 0..1 gives round ends, which also
        // fill the corners between joined segments: from (0,0) to (10,0), the pixel (12,3) has t =
        // 1.2, is held at 1 and lies about 3.6 away. A segment of no length is measured as a
        // point, which avoids dividing by zero.
        const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
        return (p - (a + ab * t)).magnitude();
      });
    }
    // Inside a dot the distance is 0, so it is solid ink; outside it is counted from the rim. The
    // line's half width therefore adds to the radius: at 512 pixels a dot of 0.9 is about 6.9
    // pixels in radius, not 4.6.
    for (const auto& dot : dots_) {
      const P c = dot.first * scale;
      const float r = dot.second.x;
      touch(dot.first.x - r, dot.first.y - r, dot.first.x + r, dot.first.y + r,
            [&](P p) { return std::max(0.0f, (p - c).magnitude() - r * scale); });
    }
    // The floor of one pixel keeps lines unbroken at small sizes. At size 100 the half width would
    // be 0.45, and a vertical line at x = 10 would miss the pixel centres at 9.5 and 10.5 and
    // leave no ink at all.
    const float fillHalf = std::max(1.0f, kFillHalf * scale);
    // Stays at least 0.75 wider than the hard line, so the smooth line is still fully opaque
    // wherever the hard one has ink. At 512 pixels the two are about 3.6 and 2.3.
    const float smoothHalf = std::max(fillHalf + 0.75f, kSmoothHalf * scale);
    std::vector<Color32> fill(dist.size(), Color32{255, 255, 255, 255});
    // Clear pixels already hold the outline colour with zero alpha. The layer is filtered
    // bilinearly, and any other colour there would bleed into the edge of the line.
    std::vector<Color32> lines(dist.size(), Color32{kOutline.r, kOutline.g, kOutline.b, 0});
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const size_t i = static_cast<size_t>(x) + static_cast<size_t>(size) * y;
        // The frame closes every region that reaches the edge.
        const bool frame = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
        // Distance 0 makes the frame solid in both layers, whatever shapes lie near it. It is two
        // pixels wide at every size.
        const float d = frame ? 0 : dist[i];
        if (d < fillHalf) fill[i] = Color32{0, 0, 0, 255};
        // A ramp one pixel wide around the line's edge: full cover half a pixel inside it, half
        // cover on it, none half a pixel outside.
        const float cover = std::clamp(smoothHalf + 0.5f - d, 0.0f, 1.0f);
        lines[i].a = static_cast<uint8_t>(std::lround(cover * 255));
      }
    // Where two lines cross at a shallow angle they can trap a speck of white no finger
    // could fill; specks join the line instead.
    const int speck = std::max(4, 60 * size / kPictureSize * size / kPictureSize);
    std::vector<char> seen(fill.size(), 0);
    std::vector<size_t> region, stack;
    for (size_t start = 0; start < fill.size(); ++start) {
      // Black pixels are outline. Each white pixel starts or joins exactly one search, because it
      // is marked as seen when it is put on the stack, not when it is taken off.
      if (seen[start] || fill[start].r == 0) continue;
      region.clear();
      stack.assign(1, start);
      seen[start] = 1;
      // Stops as soon as the region has one pixel more than the limit. That is enough to know it
      // is no speck, and the list stays short even for a whole sky.
      while (!stack.empty() && static_cast<int>(region.size()) <= speck) {
        const size_t i = stack.back();
        stack.pop_back();
        region.push_back(i);
        const int x = static_cast<int>(i % static_cast<size_t>(size)), y = static_cast<int>(i / static_cast<size_t>(size));
        // Only the four side neighbours count, so areas that touch just at a corner are separate
        // regions.
        const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] < 0 || ny[k] < 0 || nx[k] >= size || ny[k] >= size) continue;
          const size_t j = static_cast<size_t>(nx[k]) + static_cast<size_t>(size) * ny[k];
          if (!seen[j] && fill[j].r != 0) seen[j] = 1, stack.push_back(j);
        }
      }
      if (static_cast<int>(region.size()) > speck || !stack.empty()) {
        // Too big to be a speck: mark the rest of it seen so it is not walked again.
        while (!stack.empty()) {
          const size_t i = stack.back();
          stack.pop_back();
          const int x = static_cast<int>(i % static_cast<size_t>(size)), y = static_cast<int>(i / static_cast<size_t>(size));
          const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
          for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= size || ny[k] >= size) continue;
            const size_t j = static_cast<size_t>(nx[k]) + static_cast<size_t>(size) * ny[k];
            if (!seen[j] && fill[j].r != 0) seen[j] = 1, stack.push_back(j);
          }
        }
        continue;
      }
      // Both layers have to change together: black in the fill layer turns the speck into line,
      // and full alpha in the smooth layer shows it in the outline colour.
      for (size_t i : region) fill[i] = Color32{0, 0, 0, 255}, lines[i].a = 255;
    }
    PictureArt art;
    art.name = name;
    art.texture = std::make_shared<Texture2D>(size, size, Color32{255, 255, 255, 255});
    art.texture->name = name;
    art.texture->SetPixels(std::move(fill));
    // Point filtering keeps the painted areas hard-edged when enlarged. Blending would mix the
    // black line into the colours beside it.
    art.texture->filterMode = FilterMode::Point;
    art.lines = std::make_shared<Texture2D>(size, size, Color32{0, 0, 0, 0});
    art.lines->name = name + "Lines";
    art.lines->SetPixels(std::move(lines));
    art.lines->filterMode = FilterMode::Bilinear;
    return art;
  }

 private:
  // Segment ends in design units; Draw alone turns them into pixels.
  std::vector<std::pair<P, P>> segs_;
  // Centre first, then the radius in the x of the second value; its y is unused.
  std::vector<std::pair<P, P>> dots_;
};

// ------------------------------------------------------------------ shared scenery

void Ground(Sketch& s, float y) { s.Smooth({{-2, y}, {25, y + 2}, {55, y - 1.5f}, {80, y + 1.5f}, {102, y}}, false); }

// The rays start 2.5 outside the disc and end 6 outside it, so they never cut the sky into pieces.
// Leave r + 6 free on every side: a sun of radius 7 needs 13.
void Sun(Sketch& s, float x, float y, float r) {
  s.Circle(x, y, r);
  for (int i = 0; i < 8; ++i) {
    const float a = i * kPi / 4 + 0.3f;
    s.Line({x + std::cos(a) * (r + 2.5f), y + std::sin(a) * (r + 2.5f)},
           {x + std::cos(a) * (r + 6), y + std::sin(a) * (r + 6)});
  }
}

// x is the middle, w the width, and y the level of the two side points. The top rises 0.45 of the
// width above y, which is 8.1 for a width of 18, and the underside dips slightly below it.
void Cloud(Sketch& s, float x, float y, float w) {
  const float h = w * 0.45f;
  s.Smooth({{x - w / 2, y}, {x - w / 4, y + h * 0.8f}, {x, y + h}, {x + w / 4, y + h * 0.85f}, {x + w / 2, y},
            {x, y - h * 0.15f}});
}

void Grass(Sketch& s, float x, float y) {
  s.Path({{x - 2, y}, {x - 3, y + 4}});
  s.Path({{x, y}, {x, y + 5}});
  s.Path({{x + 2, y}, {x + 3, y + 4}});
}

// Petals are centred r away from the middle with a long half axis of 0.58r, so they begin at
// 0.42r, just inside the centre disc of 0.45r. That small overlap joins petal and disc without
// leaving a gap between them. The first petal points straight up.
void Flower(Sketch& s, float x, float y, float r) {
  s.Circle(x, y, r * 0.45f);
  for (int i = 0; i < 5; ++i) {
    const float a = i * 2 * kPi / 5 + kPi / 2;
    s.Ellipse(x + std::cos(a) * r, y + std::sin(a) * r, r * 0.58f, r * 0.4f, a * 180 / kPi);
  }
}

// Centred on x, y. The widest points lie a fifth of the height below the middle and the upper ones
// are narrower, 0.4 of the width against 0.5, which makes the egg stand on its broad end.
void Egg(Sketch& s, float x, float y, float w, float h) {
  s.Smooth({{x, y - h / 2}, {x + w / 2, y - h * 0.2f}, {x + w * 0.4f, y + h * 0.25f}, {x, y + h / 2},
            {x - w * 0.4f, y + h * 0.25f}, {x - w / 2, y - h * 0.2f}});
}

void Spots(Sketch& s, std::initializer_list<P> at, float r) {
  for (P p : at) s.Circle(p.x, p.y, r);
}

// ------------------------------------------------------------------ dinosaurs

PictureArt Longneck(int size) {
  // Works like the pictures after it: every line stays visible, so a shape cannot cover what lies
  // behind it. Scenery has to be placed where the animal is not, and each eye or stroke has to be
  // positioned by hand inside the body's outline.
  Sketch s;
  Ground(s, 9);
  Sun(s, 16, 84, 7);
  Cloud(s, 46, 84, 18);
  // Body, neck, head and tail in one outline, the legs hanging under it.
  s.Smooth({{10, 40}, {28, 46}, {40, 54}, {56, 55}, {64, 58}, {70, 72}, {74, 80}, {84, 82}, {88, 78},
            {80, 74}, {76, 66}, {74, 50}, {70, 40}, {66, 16}, {58, 16}, {58, 34}, {44, 33}, {42, 16},
            {34, 16}, {34, 36}, {22, 38}});
  s.Dot(83, 79, 0.9f);
  s.Smooth({{36, 47}, {44, 50}, {52, 49}}, false);
  Spots(s, {{44, 43}, {54, 45}}, 2.8f);
  Grass(s, 14, 7);
  Grass(s, 88, 7);
  return s.Draw("Longneck", size);
}

PictureArt BigTooth(int size) {
  Sketch s;
  Ground(s, 8);
  Cloud(s, 22, 84, 22);
  s.Smooth({{8, 46}, {26, 48}, {38, 56}, {50, 64}, {56, 76}, {66, 82}, {82, 80}, {86, 72}, {76, 68},
            {84, 64}, {80, 60}, {64, 62}, {60, 50}, {58, 36}, {60, 24}, {64, 14}, {52, 14}, {50, 28},
            {40, 30}, {38, 14}, {28, 14}, {30, 34}, {20, 40}});
  // Little arms, a jaw line and an eye.
  s.Smooth({{62, 52}, {70, 50}, {72, 46}}, false);
  // Starts on a point of the outline and stops inside the head, so it marks the mouth without
  // dividing the head into two regions.
  s.Path({{76, 68}, {70, 68}});
  s.Dot(70, 76, 1.0f);
  s.Smooth({{36, 50}, {44, 46}, {52, 48}}, false);
  Spots(s, {{24, 42}, {46, 40}}, 3.0f);
  Grass(s, 88, 6);
  return s.Draw("BigTooth", size);
}

PictureArt ThreeHorns(int size) {
  Sketch s;
  Ground(s, 7);
  Sun(s, 16, 84, 7);
  // The frill: a fan standing up from the neck behind the head, both ends on the body's
  // outline so it reads as one piece with the head, with a band along its edge.
  s.Smooth({{62, 52}, {60, 61}, {65, 69}, {72, 72}, {79, 69}, {83, 61}, {82, 46.6f}}, false);
  s.Smooth({{67, 51}, {66, 58}, {69, 63}, {73, 65}, {76, 62}, {77, 55}, {77, 47.3f}}, false);
  // The frill curves above end on this outline, which closes them at the bottom. If the points
  // near {60, 54}, {72, 48} or {86, 46} move, those ends have to move too, or paint can run
  // between the band, the frill and the sky.
  s.Smooth({{8, 40}, {20, 52}, {40, 58}, {60, 54}, {72, 48}, {86, 46}, {94, 38}, {88, 32}, {74, 32},
            {66, 28}, {66, 12}, {58, 12}, {56, 26}, {34, 28}, {32, 12}, {24, 12}, {22, 30}});
  s.Path({{85, 46.4f}, {90, 57}});         // brow horn, from the top of the head
  // Both ends lie inside the head, so the strokes cross its outline and the horn is closed at its
  // base, while the head stays one region.
  s.Path({{88, 42}, {94, 54}, {93, 37}});  // nose horn
  s.Dot(80, 40, 1.0f);
  Spots(s, {{30, 44}, {44, 46}}, 3.0f);
  return s.Draw("ThreeHorns", size);
}

PictureArt SpikyBack(int size) {
  Sketch s;
  Ground(s, 7);
  Cloud(s, 80, 84, 20);
  s.Smooth({{4, 30}, {20, 40}, {40, 50}, {58, 48}, {74, 40}, {84, 38}, {92, 32}, {84, 26}, {72, 28},
            {68, 12}, {60, 12}, {58, 26}, {36, 26}, {34, 12}, {26, 12}, {24, 28}});
  // Plates along the back, each its own region.
  const P plates[] = {{24, 42}, {34, 49}, {46, 52}, {58, 50}, {69, 44}};
  for (P p : plates) s.Path({{p.x - 5, p.y - 2}, {p.x, p.y + 9}, {p.x + 5, p.y - 2}});
  s.Path({{6, 31}, {0, 36}});
  s.Dot(86, 33, 0.9f);
  Grass(s, 46, 5);
  return s.Draw("SpikyBack", size);
}

PictureArt Flyer(int size) {
  Sketch s;
  Sun(s, 86, 14, 6);
  Cloud(s, 22, 22, 26);
  Cloud(s, 66, 32, 18);
  // Wings spread, a crested head.
  s.Smooth({{50, 62}, {36, 70}, {16, 76}, {6, 66}, {24, 62}, {40, 54}, {50, 48}, {60, 54}, {76, 62},
            {94, 66}, {84, 76}, {64, 70}});
  // Overlaps the wings. Since neither outline hides the other, the shared part is coloured
  // separately.
  s.Smooth({{46, 57}, {42, 72}, {48, 80}, {56, 78}, {66, 82}, {58, 72}, {54, 57}});
  s.Dot(50, 74, 0.9f);
  s.Smooth({{30, 66}, {40, 62}}, false);
  s.Smooth({{60, 62}, {70, 66}}, false);
  return s.Draw("Flyer", size);
}

PictureArt Runner(int size) {
  Sketch s;
  Ground(s, 7);
  Sun(s, 18, 84, 6);
  // Mid-stride: the front leg reaching forward with its knee bent, the back leg pushing
  // off behind, apart from each other under the belly.
  s.Smooth({{6, 52}, {24, 50}, {38, 54}, {50, 56}, {60, 66}, {70, 72}, {84, 70}, {86, 64}, {72, 62},
            {64, 54}, {64, 44}, {68, 32}, {70, 22}, {76, 15}, {66, 13}, {62, 21}, {58, 32}, {55, 40},
            {48, 40}, {43, 33}, {38, 24}, {33, 15}, {24, 15}, {29, 24}, {33, 36}, {34, 44}, {20, 47}});
  s.Dot(74, 68, 0.9f);
  s.Smooth({{62, 52}, {68, 48}, {72, 50}}, false);
  // Stripes.
  s.Smooth({{30, 52}, {34, 44}}, false);
  s.Smooth({{40, 55}, {44, 44}}, false);
  Spots(s, {{52, 47}}, 2.8f);
  Grass(s, 90, 5);
  return s.Draw("Runner", size);
}

// ------------------------------------------------------------------ eggs and babies

PictureArt Nest(int size) {
  Sketch s;
  Sun(s, 84, 84, 7);
  s.Smooth({{8, 30}, {50, 20}, {92, 30}, {86, 14}, {50, 6}, {14, 14}});
  s.Smooth({{14, 22}, {40, 16}, {66, 18}}, false);
  Egg(s, 28, 44, 18, 26);
  Egg(s, 50, 48, 20, 30);
  Egg(s, 72, 44, 18, 26);
  Spots(s, {{28, 44}, {72, 42}}, 3.0f);
  s.Path({{44, 52}, {48, 56}, {52, 51}, {56, 56}});
  return s.Draw("Nest", size);
}

PictureArt Hatching(int size) {
  Sketch s;
  Ground(s, 14);
  // The lower shell, a baby's head peeking out, the top of the shell tossed aside.
  s.Path({{28, 44}, {36, 52}, {42, 44}, {50, 52}, {58, 44}, {64, 52}, {72, 44}});
  // Uses the end points of the crack above, {28, 44} and {72, 44}, which closes the lower shell.
  s.Smooth({{28, 44}, {30, 26}, {50, 16}, {70, 26}, {72, 44}}, false);
  // The open ends at y = 50 rest on the crack, which passes about 49.3 there. The difference is
  // less than a line's width, so the head is closed.
  s.Smooth({{38, 50}, {36, 64}, {44, 74}, {58, 74}, {66, 64}, {62, 50}}, false);
  s.Dot(46, 64, 1.1f);
  s.Dot(56, 64, 1.1f);
  s.Smooth({{46, 57}, {51, 55}, {56, 57}}, false);
  s.Smooth({{76, 70}, {84, 80}, {94, 74}, {90, 66}, {84, 70}});
  Spots(s, {{40, 32}, {60, 32}}, 3.0f);
  return s.Draw("Hatching", size);
}

PictureArt MumAndBaby(int size) {
  Sketch s;
  Ground(s, 7);
  Cloud(s, 80, 84, 18);
  // Mum, a long neck bending down to the baby.
  s.Smooth({{6, 50}, {20, 56}, {36, 62}, {50, 60}, {58, 64}, {60, 72}, {66, 74}, {70, 68}, {64, 62},
            {60, 50}, {56, 34}, {56, 12}, {48, 12}, {46, 30}, {32, 30}, {30, 12}, {22, 12}, {22, 36}, {14, 44}});
  s.Dot(65, 70, 0.9f);
  // Baby.
  s.Smooth({{66, 24}, {72, 30}, {80, 30}, {84, 36}, {90, 36}, {92, 30}, {86, 26}, {86, 12}, {80, 12},
            {78, 20}, {72, 20}, {72, 12}, {66, 12}});
  s.Dot(89, 33, 0.8f);
  Spots(s, {{30, 46}, {42, 50}}, 3.0f);
  return s.Draw("MumAndBaby", size);
}

PictureArt EggBasket(int size) {
  Sketch s;
  s.Smooth({{12, 44}, {50, 38}, {88, 44}, {80, 12}, {50, 8}, {20, 12}});
  s.Smooth({{16, 30}, {50, 24}, {84, 30}}, false);
  // This curve and the next one end at y = 36, below the basket's rim. They cross the rim, and it
  // closes the band of the handle.
  s.Smooth({{24, 36}, {30, 80}, {50, 90}, {70, 80}, {76, 36}}, false);
  s.Smooth({{31, 36}, {36, 74}, {50, 82}, {64, 74}, {69, 36}}, false);
  Egg(s, 42, 50, 14, 20);
  Egg(s, 58, 50, 14, 20);
  return s.Draw("EggBasket", size);
}

PictureArt Peekaboo(int size) {
  Sketch s;
  Ground(s, 12);
  Sun(s, 16, 84, 6);
  // A big egg with a window cracked open and two eyes looking out.
  Egg(s, 52, 46, 56, 70);
  // The first point is repeated at the end because Path is open by default; without it the window
  // would lack its last side.
  s.Path({{36, 52}, {42, 62}, {50, 56}, {58, 64}, {66, 54}, {60, 42}, {52, 46}, {44, 40}, {36, 52}});
  s.Dot(47, 53, 1.4f);
  s.Dot(57, 54, 1.4f);
  Spots(s, {{40, 26}, {64, 24}, {60, 72}}, 3.2f);
  Grass(s, 88, 10);
  return s.Draw("Peekaboo", size);
}

PictureArt Sleepy(int size) {
  Sketch s;
  // A moon, stars and a baby curled up asleep.
  s.Smooth({{78, 92}, {68, 84}, {70, 70}, {82, 64}, {72, 62}, {62, 70}, {62, 84}, {70, 92}});
  auto star = [&](float x, float y, float r) {
    std::vector<P> pts;
    for (int i = 0; i < 10; ++i) {
      // Ten points, 36 degrees apart and starting at the top, switch between the full radius for
      // the tips and 0.45 of it for the notches.
      const float a = kPi / 2 + i * kPi / 5, rr = i % 2 ? r * 0.45f : r;
      pts.push_back({x + std::cos(a) * rr, y + std::sin(a) * rr});
    }
    s.Path(pts, true);
  };
  star(20, 84, 6);
  star(42, 76, 4.5f);
  s.Smooth({{14, 26}, {20, 44}, {40, 54}, {62, 50}, {76, 38}, {70, 26}, {56, 30}, {46, 36}, {34, 30},
            {40, 22}, {28, 18}});
  s.Path({{56, 42}, {62, 40}});
  s.Smooth({{10, 14}, {50, 10}, {90, 14}, {90, 8}, {10, 8}});
  s.Path({{74, 46}, {80, 50}, {74, 52}, {80, 56}});
  return s.Draw("Sleepy", size);
}

// ------------------------------------------------------------------ volcanoes and landscapes

PictureArt Volcano(int size) {
  Sketch s;
  s.Smooth({{0, 10}, {30, 12}, {60, 9}, {100, 12}}, false);
  s.Path({{6, 11}, {36, 62}, {64, 62}, {94, 11}});
  // Runs from one corner of the crater's rim to the other, so the area between this curve and the
  // rim is closed.
  s.Smooth({{36, 62}, {42, 56}, {46, 60}, {50, 50}, {54, 58}, {58, 54}, {64, 62}}, false);
  s.Smooth({{50, 50}, {46, 38}, {52, 30}, {48, 20}}, false);
  Cloud(s, 44, 70, 16);
  Cloud(s, 58, 80, 20);
  s.Ellipse(14, 84, 8, 5);
  s.Ellipse(82, 86, 9, 5);
  return s.Draw("Volcano", size);
}

PictureArt PalmIsland(int size) {
  Sketch s;
  Sun(s, 84, 84, 7);
  // The outer points lie off the picture at -2 and 102, so the line is sure to meet the frame on
  // both sides and separates sky from sea.
  s.Smooth({{-2, 20}, {20, 22}, {40, 18}, {60, 22}, {80, 18}, {102, 20}}, false);
  s.Smooth({{20, 20}, {40, 32}, {64, 32}, {82, 20}}, false);
  s.Path({{48, 32}, {50, 62}, {54, 62}, {56, 32}});
  // The list starts and ends at {52, 62} but the curve is open. That closes the leaf and keeps a
  // sharp tip at the trunk, where a closed curve would round it off.
  s.Smooth({{52, 62}, {40, 70}, {26, 64}, {38, 66}, {52, 62}}, false);
  s.Smooth({{52, 62}, {64, 72}, {78, 66}, {66, 66}, {52, 62}}, false);
  s.Smooth({{52, 62}, {48, 76}, {56, 84}, {56, 74}, {52, 62}}, false);
  s.Smooth({{6, 10}, {16, 12}, {26, 10}}, false);
  s.Smooth({{60, 10}, {70, 12}, {80, 10}}, false);
  return s.Draw("PalmIsland", size);
}

PictureArt Mountains(int size) {
  Sketch s;
  Sun(s, 50, 82, 7);
  s.Path({{-2, 40}, {24, 74}, {46, 48}, {66, 80}, {102, 36}});
  s.Path({{18, 66}, {24, 74}, {30, 66}, {24, 62}}, true);
  s.Path({{60, 72}, {66, 80}, {72, 72}, {66, 68}}, true);
  s.Smooth({{-2, 26}, {30, 30}, {60, 24}, {102, 28}}, false);
  // A river winding down.
  s.Smooth({{46, 26}, {40, 18}, {50, 10}, {44, -2}}, false);
  // Both banks start on the meadow line and leave the picture at y = -2, so the frame closes the
  // river at the bottom.
  s.Smooth({{56, 25}, {52, 18}, {62, 10}, {58, -2}}, false);
  Grass(s, 14, 12);
  Grass(s, 80, 14);
  return s.Draw("Mountains", size);
}

PictureArt Cave(int size) {
  Sketch s;
  Ground(s, 14);
  Cloud(s, 80, 86, 18);
  // The rock and the cave mouth below both end at y = 14, where the ground curve runs, and it
  // closes them.
  s.Smooth({{4, 14}, {10, 50}, {30, 70}, {58, 72}, {80, 56}, {94, 14}}, false);
  s.Smooth({{28, 14}, {32, 36}, {48, 46}, {64, 38}, {68, 14}}, false);
  s.Ellipse(16, 30, 5, 4);
  s.Dot(44, 26, 1.2f);
  s.Dot(52, 26, 1.2f);
  return s.Draw("Cave", size);
}

PictureArt Meadow(int size) {
  Sketch s;
  Sun(s, 82, 82, 8);
  Cloud(s, 24, 82, 22);
  s.Smooth({{-2, 44}, {30, 50}, {60, 44}, {102, 48}}, false);
  Flower(s, 20, 30, 6);
  Flower(s, 48, 22, 7);
  Flower(s, 78, 32, 6);
  s.Path({{20, 24}, {20, 6}});
  s.Path({{48, 15}, {48, 4}});
  s.Path({{78, 26}, {78, 6}});
  // A footprint trail across the grass.
  for (int i = 0; i < 3; ++i) s.Ellipse(30 + i * 16, 40 - i * 2, 3.5f, 2.5f);
  return s.Draw("Meadow", size);
}

PictureArt Rainbow(int size) {
  Sketch s;
  for (float r : {44.0f, 38.0f, 32.0f, 26.0f}) s.Arc(50, 16, r, 0, 180);
  // The arcs have radii 44, 38, 32 and 26 around x = 50, so their left feet stand between x = 6
  // and x = 24. This line and its twin on the right close the three bands there.
  s.Line({6, 16}, {24, 16});
  s.Line({76, 16}, {94, 16});
  Cloud(s, 16, 84, 20);
  Sun(s, 86, 84, 6);
  s.Smooth({{-2, 8}, {50, 12}, {102, 8}}, false);
  return s.Draw("Rainbow", size);
}

// ------------------------------------------------------------------ sea creatures

void Waves(Sketch& s, float y) {
  s.Smooth({{-2, y}, {12, y + 3}, {25, y}, {38, y + 3}, {50, y}, {62, y + 3}, {75, y}, {88, y + 3}, {102, y}}, false);
}

// d is the swimming direction, 1 for right and -1 for left, and mirrors all x offsets. The tail's
// tip sits 1 inside the body so the two join: a fish at x = 26 of length 18 has its nose at 35,
// the tail's tip at 18 and its back edge at 9.8.
void Fish(Sketch& s, float x, float y, float len, bool left) {
  const float d = left ? -1 : 1;
  s.Smooth({{x - d * len / 2, y}, {x, y + len * 0.3f}, {x + d * len / 2, y}, {x, y - len * 0.3f}});
  s.Path({{x - d * len / 2 + d * 1, y}, {x - d * len * 0.9f, y + len * 0.35f}, {x - d * len * 0.9f, y - len * 0.35f}},
         true);
  s.Dot(x + d * len * 0.28f, y + len * 0.06f, std::max(0.6f, len * 0.05f));
}

PictureArt Swimmer(int size) {
  Sketch s;
  Waves(s, 86);
  s.Smooth({{14, 40}, {30, 50}, {50, 52}, {60, 58}, {66, 70}, {76, 76}, {84, 74}, {78, 68}, {70, 62},
            {68, 48}, {60, 38}, {40, 34}, {24, 34}});
  s.Dot(79, 72, 0.9f);
  s.Smooth({{30, 36}, {22, 24}, {34, 30}}, false);
  s.Smooth({{54, 38}, {50, 24}, {62, 34}}, false);
  Fish(s, 22, 70, 16, false);
  s.Smooth({{0, 8}, {20, 12}, {40, 8}, {60, 12}, {80, 8}, {100, 12}}, false);
  return s.Draw("Swimmer", size);
}

PictureArt FishSchool(int size) {
  Sketch s;
  Waves(s, 88);
  Fish(s, 26, 68, 18, false);
  Fish(s, 66, 72, 16, true);
  Fish(s, 46, 44, 22, false);
  Fish(s, 80, 38, 16, true);
  Fish(s, 24, 24, 16, false);
  s.Smooth({{60, 6}, {62, 20}, {58, 30}}, false);
  s.Smooth({{70, 6}, {72, 16}, {76, 24}}, false);
  s.Smooth({{-2, 6}, {50, 10}, {102, 6}}, false);
  return s.Draw("FishSchool", size);
}

PictureArt Turtle(int size) {
  Sketch s;
  Waves(s, 88);
  s.Ellipse(48, 46, 26, 18);
  s.Smooth({{30, 46}, {48, 56}, {66, 46}, {48, 36}});
  // With the next line this joins the inner shape to the shell's rim at the top and the bottom,
  // which cuts the ring between them into a left and a right half.
  s.Line({48, 56}, {48, 64});
  s.Line({48, 36}, {48, 28});
  s.Ellipse(82, 50, 8, 6);
  s.Dot(85, 52, 0.9f);
  s.Ellipse(30, 26, 8, 4, -30);
  s.Ellipse(66, 26, 8, 4, 30);
  s.Ellipse(30, 66, 8, 4, 30);
  s.Ellipse(66, 66, 8, 4, -30);
  s.Smooth({{-2, 8}, {50, 12}, {102, 8}}, false);
  return s.Draw("Turtle", size);
}

PictureArt Jellyfish(int size) {
  Sketch s;
  Waves(s, 88);
  s.Smooth({{28, 56}, {32, 72}, {50, 80}, {68, 72}, {72, 56}, {60, 58}, {50, 55}, {40, 58}}, true);
  for (float x : {34.0f, 44.0f, 56.0f, 66.0f}) s.Smooth({{x, 57}, {x - 3, 46}, {x + 2, 36}, {x - 2, 26}}, false);
  s.Dot(44, 68, 1.1f);
  s.Dot(56, 68, 1.1f);
  // Shells on the sand.
  s.Smooth({{-2, 12}, {50, 16}, {102, 12}}, false);
  // Both ends go down to y = 9, under the sand line, so that line closes the part of the shell
  // standing above it.
  s.Smooth({{12, 9}, {15, 22}, {23, 22}, {26, 9}}, false);
  s.Smooth({{78, 9}, {81, 22}, {89, 22}, {92, 9}}, false);
  return s.Draw("Jellyfish", size);
}

PictureArt Octopus(int size) {
  Sketch s;
  Waves(s, 88);
  s.Smooth({{34, 50}, {32, 68}, {50, 80}, {68, 68}, {66, 50}, {50, 44}});
  for (int i = 0; i < 4; ++i) {
    const float x = 30 + i * 13.3f;
    s.Smooth({{x + 4, 53}, {x, 34}, {x + 6, 22}, {x + 10, 26}, {x + 6, 34}, {x + 10, 53}});
  }
  s.Dot(44, 62, 1.3f);
  s.Dot(56, 62, 1.3f);
  s.Smooth({{-2, 8}, {50, 12}, {102, 8}}, false);
  return s.Draw("Octopus", size);
}

PictureArt Shell(int size) {
  Sketch s;
  Waves(s, 88);
  // A spiral shell: arcs of shrinking circles, closed by spokes.
  s.Circle(50, 46, 30);
  s.Circle(54, 48, 18);
  s.Circle(50, 50, 9);
  for (int i = 0; i < 8; ++i) {
    const float a = i * kPi / 4 + 0.2f;
    // Each end is computed on its own circle, as the two centres differ. The eight spokes
    // therefore touch both circles and divide the ring into eight cells.
    s.Line({54 + std::cos(a) * 18, 48 + std::sin(a) * 18}, {50 + std::cos(a) * 30, 46 + std::sin(a) * 30});
  }
  Fish(s, 20, 82, 16, false);
  s.Smooth({{-2, 8}, {50, 12}, {102, 8}}, false);
  return s.Draw("Shell", size);
}

}  // namespace

namespace {
// The order is shared with MakeAlbums, and AlbumTitle finds a title by the same index, so a new
// album has to be added in both places at the same position.
const char* const kAlbumTitles[] = {"Dinosaurs", "Eggs and babies", "Volcanoes and lands", "Under the sea"};
}  // namespace

std::string AlbumTitle(size_t k) { return k < std::size(kAlbumTitles) ? kAlbumTitles[k] : ""; }

// Draws all 24 pictures at once on every call, so the result is worth keeping. The position in
// each list is the picture's index in its album.
std::vector<AlbumArt> MakeAlbums(int size) {
  return {
      {kAlbumTitles[0],
       {Longneck(size), BigTooth(size), ThreeHorns(size), SpikyBack(size), Flyer(size), Runner(size)}},
      {kAlbumTitles[1],
       {Nest(size), Hatching(size), MumAndBaby(size), EggBasket(size), Peekaboo(size), Sleepy(size)}},
      {kAlbumTitles[2],
       {Volcano(size), PalmIsland(size), Mountains(size), Cave(size), Meadow(size), Rainbow(size)}},
      {kAlbumTitles[3],
       {Swimmer(size), FishSchool(size), Turtle(size), Jellyfish(size), Octopus(size), Shell(size)}},
  };
}

}  // namespace colouring
