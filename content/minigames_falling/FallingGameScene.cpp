/*
 * Builds the falling-dinosaur scene entirely in code. Pictures are painted pixel by pixel into
 * textures, and together with synthesised sounds they go into one shared set of assets. Template
 * functions turn that set into dinosaurs, bombs, rocks and effects; the game control object holds
 * them as callbacks, each of which makes a fresh object per call. The scene builder then lays out
 * camera, volcano, clouds and floor, wires the game and volcano components together, and builds
 * the interface, whose buttons call back into the game through checked references. Nothing is
 * built until the registered scene function runs.
 */
#include "content/minigames_falling/FallingGameScene.h"

#include <cmath>

#include "content/scenes/Managers.h"
#include "content/scenes/SceneKit.h"
#include "engine/audio/Synth.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "minigames/falling/FallingGame.h"

using namespace engine;
using namespace falling;

namespace {

// Clamps each channel before scaling, because a value over 1 would otherwise wrap in the byte
// cast. Rounding is to nearest: 0.5 gives 127.5, which becomes 128.
Color32 C32(Color c) {
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255)); };
  return Color32{b(c.r), b(c.g), b(c.b), b(c.a)};
}

// A filled ellipse with a darker rim on a clear background.
TexturePtr Blob(Color fill, int size = 64, float rim = 0.12f) {
  auto t = std::make_shared<Texture2D>(size, size, Color32{0, 0, 0, 0});
  // The rim is opaque whatever the fill's alpha, so a see-through fill, such as the bubble's 0.35,
  // still gets a solid outline.
  Color edge{fill.r * 0.55f, fill.g * 0.55f, fill.b * 0.55f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres and maps them to -1..1, so the shape is symmetric: at size 64 the
      // first column is -0.984 and the last 0.984. The texture itself holds a circle; it becomes
      // an ellipse when shown on a quad that isn't square.
      float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
      float d = std::sqrt(u * u + v * v);
      // Pixels beyond distance 1 keep the clear background. The rim is a share of the radius, not
      // a pixel count: 0.12 at size 64 is 0.12 * 32, a little under 4 pixels.
      if (d <= 1) t->SetPixel(x, y, C32(d > 1 - rim ? edge : fill));
    }
  t->Apply();
  return t;
}

// The eye of a saved, happy dinosaur: a white ball with a black pupil.
TexturePtr Eye() {
  auto t = Blob(Color{1, 1, 1, 1}, 32, 0.15f);
  // The pupil is centred at (18, 16), two pixels right of the ball's middle, so the eye looks to
  // the right. The loop box only has to enclose it: the strict test against 25 accepts offsets up
  // to 4, so x runs 14 to 22 and y 12 to 20.
  for (int y = 10; y < 22; ++y)
    for (int x = 12; x < 24; ++x)
      if ((x - 18) * (x - 18) + (y - 16) * (y - 16) < 25) t->SetPixel(x, y, Color32{20, 20, 30, 255});
  t->Apply();
  return t;
}

// A wing for the gliders' arms: a wide leaf that points out to one side.
TexturePtr Wing(Color fill, bool right) {
  const int n = 48;
  auto t = std::make_shared<Texture2D>(n, n, Color32{0, 0, 0, 0});
  Color edge{fill.r * 0.6f, fill.g * 0.6f, fill.b * 0.6f, 1};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // u runs from the body outwards and v across the wing, from -1 to 1 with 0 on the midline.
      // The half-width taken from u starts near 0 at the root, peaks at about 0.42 around u = 0.56
      // and is 0.34 at the outer edge.
      float u = (x + 0.5f) / n, v = (y + 0.5f) / n * 2 - 1;
      // Mirrors the wing so its root lies at the right edge of the picture, which is the side
      // nearest the body for the left arm.
      if (!right) u = 1 - u;
      // Widest near the body, narrowing to a tip.
      const float half = 0.85f * std::sqrt(std::max(0.0f, u)) * (1 - u * 0.6f);
      // Distance from the midline as a fraction of the half-width there, so 1 is the outline at
      // every u. The 0.01 floor keeps the division away from zero near the root.
      const float d = std::fabs(v) / std::max(0.01f, half);
      // The u test drops only the column at the root: with 48 pixels its u is 0.0104, and the next
      // one, 0.031, passes. The outer fifth of the half-width becomes the darker edge.
      if (d <= 1 && u > 0.02f) t->SetPixel(x, y, C32(d > 0.8f ? edge : fill));
    }
  t->Apply();
  return t;
}

// The happy eye of a power dinosaur: a bright star in it.
TexturePtr SparkleEye() {
  auto t = Eye();
  // Draws a 13-pixel cross through the centre of the ball. It has to come after Eye(), since it
  // paints over part of the pupil.
  for (int i = -6; i <= 6; ++i) {
    t->SetPixel(16 + i, 16, Color32{255, 230, 60, 255});
    t->SetPixel(16, 16 + i, Color32{255, 230, 60, 255});
  }
  t->Apply();
  return t;
}

// A body with a white star on it, so the power kinds stand out as they fall.
TexturePtr Starred(Color skin) {
  auto t = Blob(skin);
  // The loops below run over 64 by 64, which must match Blob's default size. The star sits two
  // pixels under the blob's centre and reaches at most 15 pixels, so it stays well inside the rim.
  const float cx = 32, cy = 30;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Offset from the star's centre, turned into polar form for the radius test. The phase of
      // 1.57 there aims one point straight up: at 90 degrees the cosine's angle is 450 - 90 = 360,
      // its peak.
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      // Five points: the radius swings between 6 and 15 pixels around the star.
      const float edge = 10.5f + 4.5f * std::cos(5 * a - 1.57f);
      if (r < edge) t->SetPixel(x, y, Color32{255, 255, 240, 255});
    }
  t->Apply();
  return t;
}

// A floor slab; `cracks` dark zig-zags cut into it.
TexturePtr FloorPicture(int cracks) {
  const int w = 256, h = 32;
  auto t = std::make_shared<Texture2D>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Marks the grass: y above 26 leaves the five top rows, 27 to 31, because row 0 is the
      // bottom of the picture.
      float top = y > h - 6 ? 1.0f : 0.0f;
      Color c = top > 0 ? Color{0.45f, 0.75f, 0.30f, 1} : Color{0.55f, 0.40f, 0.25f, 1};
      // Darkens every other cell of a 16 by 8 pixel checkerboard to give the earth some texture.
      // The test on top keeps the grass rows plain.
      if (((x / 16) + (y / 8)) % 2 == 0 && top == 0) c = Color{0.50f, 0.36f, 0.22f, 1};
      t->SetPixel(x, y, C32(c));
    }
  for (int k = 0; k < cracks; ++k) {
    int x = 30 + k * 70;
    for (int y = h - 1; y >= 0; --y) {
      // The sideways step changes direction every three rows, which makes the zig-zag. Cracks are
      // drawn after the slab is filled, so they cut through the grass as well.
      x += ((y / 3) % 2 == 0) ? 1 : -1;
      for (int dx = -1; dx <= 1; ++dx) t->SetPixel(std::clamp(x + dx, 0, w - 1), y, Color32{30, 20, 15, 255});
    }
  }
  t->Apply();
  return t;
}

// The volcano: a brown cone under a sky-clear background.
TexturePtr VolcanoPicture() {
  const int w = 128, h = 96;
  auto t = std::make_shared<Texture2D>(w, h, Color32{0, 0, 0, 0});
  for (int y = 0; y < h; ++y) {
    // The slope: at y = 0 the half-width is 12 + 96 * 0.55 = 64.8, enough to fill all 128 columns,
    // and it shrinks to about 15 at the summit. The four rows above that stay clear, and every
    // seventh column is a little redder as a streak.
    float half = 12 + (h - y) * 0.55f;
    for (int x = 0; x < w; ++x)
      if (std::fabs(x - w / 2.0f) < half && y < h - 4)
        t->SetPixel(x, y, C32(Color{0.45f + 0.1f * (x % 7 == 0), 0.32f, 0.25f, 1}));
  }
  t->Apply();
  return t;
}

// A face of the volcano: eyes that open and brows that drop as it wakes.
TexturePtr FacePicture(int anger) {
  const int s = 64;
  auto t = std::make_shared<Texture2D>(s, s, Color32{0, 0, 0, 0});
  // Fills a disc and clips it to the texture, so callers may place it near an edge without
  // checking bounds.
  auto dot = [&](int cx, int cy, int r, Color32 c) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if (x >= 0 && y >= 0 && x < s && y < s && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
          t->SetPixel(x, y, c);
  };
  const Color32 dark{25, 15, 10, 255};
  // The green channel falls with anger, from 60 to 24 at level 3. It fits in a byte only while
  // anger is 5 or less; the scene builder asks for 0 to 3.
  const Color32 red{230, static_cast<uint8_t>(60 - anger * 12), 20, 255};
  for (int side : {-1, 1}) {
    int cx = 32 + side * 14;
    if (anger == 0) {
      for (int x = cx - 6; x <= cx + 6; ++x) t->SetPixel(x, 40, dark);  // shut eyes
    } else {
      // The eyeball grows with anger, radius 4, 5 and 6 for levels 1 to 3, and turns red at 3. The
      // pupil keeps radius 2 and must be drawn second, or the eyeball would cover it.
      dot(cx, 40, 3 + anger, anger >= 3 ? red : Color32{255, 240, 200, 255});
      dot(cx, 40, 2, dark);
      // Multiplying by side mirrors the slope, so the inner end of each brow drops. For the left
      // eye at anger 3, i = 7 gives -21 / 6 = -3, hence y = 47, while the outer end rises to 53.
      for (int i = -7; i <= 7; ++i)  // brows sloping in with the anger
        t->SetPixel(cx + i, 50 + (side * i * anger) / 6, dark);
    }
  }
  // Below level 2 the mouth is an arc whose ends lie two pixels under its middle (100 / 40 = 2 in
  // whole numbers). From level 2 it is a straight line.
  for (int x = 22; x <= 42; ++x) t->SetPixel(x, 22 - (anger >= 2 ? 0 : (x - 32) * (x - 32) / 40), dark);
  t->Apply();
  return t;
}

// Three letters Z of growing size: the volcano is asleep.
TexturePtr SleepMarks() {
  const int w = 64, h = 48;
  auto t = std::make_shared<Texture2D>(w, h, Color32{0, 0, 0, 0});
  const Color32 ink{255, 255, 255, 235};
  int x0 = 2, y0 = 2;
  // Each letter starts up and to the right of the last: from (2, 2) to (16, 11) to (34, 22). The
  // largest ends at column 51 and about row 40, inside the 64 by 48 picture, so a bigger size or
  // another letter needs a larger texture.
  for (int size : {10, 14, 18}) {
    for (int i = 0; i < size; ++i)
      for (int th = 0; th < 2; ++th) {
        t->SetPixel(x0 + i, y0 + th, ink);                          // bottom bar
        t->SetPixel(x0 + i, y0 + size - 1 - th, ink);               // top bar
        t->SetPixel(x0 + i, std::min(h - 1, y0 + i + th), ink);     // diagonal
      }
    x0 += size + 4;
    y0 += size / 2 + 4;
  }
  t->Apply();
  return t;
}

// Paints four equal white ellipses in a strip that can be tiled sideways. Their centres lie 64
// pixels apart, from 30 to 222, and with a half-width of 26 none touches the left or right edge,
// so no cloud is cut at the seam. Repeat wrapping is needed because the scene scales and scrolls
// the texture beyond one copy.
TexturePtr CloudStrip() {
  const int w = 256, h = 64;
  auto t = std::make_shared<Texture2D>(w, h, Color32{0, 0, 0, 0});
  t->wrapMode = WrapMode::Repeat;
  for (int c = 0; c < 4; ++c) {
    int cx = 30 + c * 64, cy = 32;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float dx = (x - cx) / 26.0f, dy = (y - cy) / 12.0f;
        if (dx * dx + dy * dy < 1) t->SetPixel(x, y, Color32{255, 255, 255, 220});
      }
  }
  t->Apply();
  return t;
}

// Makes a picture quad with a material of its own and returns its renderer, so the caller can keep
// it and change the picture later. A null parent puts it at the top of the scene, and the picture
// may be null when it is to be set later.
MeshRenderer* Quad(const std::string& name, Transform* parent, Vector3 local, Vector2 size, TexturePtr picture,
                   Color tint = Color::white()) {
  GameObject* go = CreatePrimitive(PrimitiveType::Quad, name, parent);
  go->transform()->SetLocalPosition(local);
  go->transform()->SetLocalScale({size.x, size.y, 1});
  auto* r = go->GetComponent<MeshRenderer>();
  auto m = Material::Create(name, tint);
  // The painted pictures rely on clear backgrounds and partly see-through fills, so the material
  // has to blend. Culling is off, so the quad shows from either side.
  m->renderMode = RenderMode::Transparent;
  m->cull = CullMode::Off;
  m->SetFloat("_Glossiness", 0);
  m->SetMainTexture(std::move(picture));
  r->SetSharedMaterial(m);
  return r;
}

// Adds a new source on each call, so one object can carry several sounds with their own clip and
// volume; the game control object gets three this way. The caller has to keep the pointer to tell
// them apart.
AudioSource* Sound(GameObject* go, std::shared_ptr<AudioClip> clip, float volume = 0.8f) {
  auto* s = go->AddComponent<AudioSource>();
  s->clip = std::move(clip);
  s->volume = volume;
  return s;
}

// What every template shares, made once per scene.
struct Assets {
  std::vector<_obj_falling::_char_design> designs;
  std::vector<_obj_falling::FallPattern> patterns;  // one per design
  TexturePtr bubble, bomb, flash, spark, star;
  std::vector<TexturePtr> rockLife;  // most broken ... intact
  std::shared_ptr<AudioClip> pop, drop, boom, crack, chime;
};

// Paints every picture and makes every clip once. The scene's factory callbacks share the result,
// so spawning an object repaints nothing.
std::shared_ptr<Assets> MakeAssets() {
  auto a = std::make_shared<Assets>();
  using Pattern = _obj_falling::FallPattern;
  using Power = Pattern::Power;
  // The kinds: each falls its own way, in two skins; the two power kinds once each, so
  // about one dinosaur in five brings a power.
  struct Kind {
    Color skin;
    Pattern fall;
    bool wings = false;
    bool sparkle = false;
  };
  const Pattern plain{};
  // The values are positional and must follow the field order of FallPattern. Patterns that leave
  // out the last value, such as heavy and baby, take its default.
  const Pattern glider{0.55f, 2.2f, 2.0f, 2.8f, 1.0f, Power::None, 2.4f};
  const Pattern heavy{1.45f, 0.6f, 0, 2, 1.2f, Power::None};
  const Pattern baby{0.9f, 1.2f, 1.0f, 1.1f, 0.8f, Power::None};
  const Kind kinds[] = {
      {{0.45f, 0.80f, 0.35f, 1}, plain},
      {{0.30f, 0.70f, 0.85f, 1}, plain},
      {{0.60f, 0.50f, 0.90f, 1}, glider, true},
      {{0.40f, 0.55f, 0.95f, 1}, glider, true},
      {{0.98f, 0.60f, 0.25f, 1}, heavy},
      {{0.80f, 0.35f, 0.25f, 1}, heavy},
      {{0.95f, 0.45f, 0.60f, 1}, baby},
      {{0.95f, 0.75f, 0.30f, 1}, baby},
      // A golden star dinosaur: bubble it and every dinosaur falling is bubbled too.
      {{1.00f, 0.85f, 0.20f, 1}, {0.7f, 1.8f, 0.8f, 3.0f, 1.05f, Power::BubbleAll}, false, true},
      // A feathered one: bubble it and everything falling floats down slowly.
      {{0.85f, 0.95f, 1.00f, 1}, {0.6f, 2.0f, 1.4f, 2.4f, 1.0f, Power::SlowAll, 2.0f}, true, true},
  };
  // Turns each kind into a full set of part pictures. Wings replace only the two arm pictures;
  // sparkle replaces the eye and the body. The jaw has the same colour for every kind.
  for (const Kind& k : kinds) {
    const Color skin = k.skin;
    // Arms and feet use the skin at 80 percent brightness, so they stand apart from the body: a
    // green of 0.80 becomes 0.64.
    Color dark{skin.r * 0.8f, skin.g * 0.8f, skin.b * 0.8f, 1};
    _obj_falling::_char_design d;
    d._arm_1 = k.wings ? Wing(dark, false) : Blob(dark, 32);
    d._arm_2 = k.wings ? Wing(dark, true) : Blob(dark, 32);
    d._foot_1 = Blob(dark, 32);
    d._foot_2 = Blob(dark, 32);
    d._head = Blob(skin);
    d._jaw = Blob(Color{1.0f, 0.92f, 0.75f, 1}, 32);
    d._happy_eye = k.sparkle ? SparkleEye() : Eye();
    d._body = k.sparkle ? Starred(skin) : Blob(skin);
    // Both lists grow in the same pass, so entry i of each belongs to the same kind. Adding to one
    // alone would give dinosaurs the fall of another kind.
    a->designs.push_back(d);
    a->patterns.push_back(k.fall);
  }
  a->bubble = Blob(Color{0.65f, 0.85f, 1.0f, 0.35f}, 64, 0.08f);
  a->bomb = Blob(Color{0.15f, 0.15f, 0.18f, 1});
  a->flash = Blob(Color{1.0f, 0.70f, 0.20f, 0.85f});
  a->spark = Blob(Color{1.0f, 0.95f, 0.50f, 1}, 16);
  a->star = Blob(Color{1.0f, 0.90f, 0.30f, 0.9f}, 32);
  // Ordered from most broken to intact; MakeRock relies on this when it takes the last picture for
  // a new rock.
  a->rockLife = {Blob(Color{0.35f, 0.15f, 0.10f, 1}), Blob(Color{0.50f, 0.25f, 0.15f, 1}),
                 Blob(Color{0.62f, 0.30f, 0.18f, 1})};
  a->pop = Synth::Bubble("Pop", 3);
  a->drop = Synth::Blip("Drop", 700);
  a->boom = Synth::Explosion("Boom", 5);
  a->crack = Synth::Click("Crack");
  a->chime = Synth::Chime("Happy");
  return a;
}

// Makes an empty object with one flash quad as its child and a _destroyme carrying the lifetime.
// The templates pass onLoad as false for effects they keep as inactive children; the happy
// particles, which are made when needed, pass true.
GameObject* MakeEffect(const std::string& name, Transform* parent, TexturePtr picture, float size, float seconds,
                       bool onLoad) {
  GameObject* go = GameObject::Create(name, parent);
  Quad("Flash", go->transform(), {0, 0, -0.2f}, {size, size}, std::move(picture));
  auto* d = go->AddComponent<_destroyme>();
  d->_time_to_destroy = seconds;
  d->_destroy_on_load = onLoad;
  return go;
}

// Assembles a dinosaur from a physics body, eight part quads and a bubble that starts switched
// off. It gets the full lists of skins and fall patterns, not one chosen here.
GameObject* MakeDinosaur(const std::shared_ptr<Assets>& a) {
  GameObject* go = GameObject::Create("Player");
  go->SetTag("Player");
  auto* body = go->AddComponent<Rigidbody2D>();
  body->SetDrag(1);
  body->SetAngularDrag(1);
  body->SetFreezeRotation(true);
  go->AddComponent<CircleCollider2D>()->SetRadius(0.75f);
  auto* dino = go->AddComponent<_obj_falling>();
  dino->_character_sprites = a->designs;
  dino->_fall_patterns = a->patterns;
  dino->_sound = Sound(go, a->drop, 0.4f);
  struct Part {
    const char* name;
    Vector3 at;
    Vector2 size;
  };
  // Back to front along -z, in the order of the design's pictures.
  const Part parts[8] = {{"_arm_1", {-0.55f, 0.05f, -0.01f}, {0.35f, 0.35f}},
                         {"_arm_2", {0.55f, 0.05f, -0.05f}, {0.35f, 0.35f}},
                         {"_foot_1", {-0.3f, -0.62f, -0.02f}, {0.45f, 0.3f}},
                         {"_foot_2", {0.3f, -0.62f, -0.02f}, {0.45f, 0.3f}},
                         {"_head", {0.2f, 0.7f, -0.04f}, {0.85f, 0.8f}},
                         {"_jaw", {0.35f, 0.48f, -0.045f}, {0.5f, 0.28f}},
                         {"_happy_eye", {0.38f, 0.82f, -0.05f}, {0.24f, 0.24f}},
                         {"_body", {0, -0.05f, -0.03f}, {1.2f, 1.25f}}};
  // Quads are stored in the order of the table, so the index in _character_body identifies the
  // part. They start without a picture, because the skins are handed over separately in
  // _character_sprites.
  for (const Part& p : parts) dino->_character_body.push_back(Quad(p.name, go->transform(), p.at, p.size, nullptr));
  // Added now but disabled, so a newly made dinosaur does not sway.
  auto* sway = go->AddComponent<_Bubble_animation>();
  sway->SetEnabled(false);

  GameObject* bubble = GameObject::Create("_bubble", go->transform());
  bubble->transform()->SetLocalPosition({0, 0.15f, 0});
  // At z = -0.1 the bubble is nearer the camera than all the parts, whose closest is at -0.05, so
  // it is seen around the whole animal. The quad's radius is 2.3 / 2 = 1.15, and the collider's
  // 1.1 lies just inside the drawn edge.
  Quad("Bubble", bubble->transform(), {0, 0, -0.1f}, {2.3f, 2.3f}, a->bubble);
  bubble->AddComponent<CircleCollider2D>()->SetRadius(1.1f);
  bubble->AddComponent<_bubble>()->_sound = Sound(bubble, a->pop);
  bubble->AddComponent<_rotation_bubble>();
  // The bubble is complete with its own collider and sound but starts inactive. The dinosaur keeps
  // the pointer so it can be switched on later without building anything.
  bubble->SetActive(false);
  dino->_bubble = bubble;
  return go;
}

// Builds a bomb with both of its bursts already attached as inactive children. The _bomb component
// holds pointers to them, so setting one off needs no new object.
GameObject* MakeBomb(const std::shared_ptr<Assets>& a) {
  GameObject* go = GameObject::Create("Bomb");
  go->SetTag("Bomb");
  go->AddComponent<Rigidbody2D>()->SetDrag(1);
  go->AddComponent<CircleCollider2D>()->SetRadius(0.55f);
  Quad("Shell", go->transform(), {0, 0, -0.03f}, {1.1f, 1.1f}, a->bomb);
  Quad("Fuse", go->transform(), {0.25f, 0.55f, -0.04f}, {0.3f, 0.3f}, a->spark);
  auto* bomb = go->AddComponent<_bomb>();
  bomb->_sound = Sound(go, a->crack, 0.3f);
  GameObject* mini = MakeEffect("_particles_mini_bomb", go->transform(), a->flash, 1.2f, 0.5f, false);
  mini->AddComponent<AudioSource>();
  GameObject* big = MakeEffect("_particles_big_bomb", go->transform(), a->flash, 3.5f, 0.8f, false);
  // The boom belongs to the big burst and is handed to its _destroyme, not to the bomb, whose own
  // sound is the quieter crack.
  big->GetComponent<_destroyme>()->_audio = Sound(big, a->boom);
  mini->SetActive(false);
  big->SetActive(false);
  bomb->_particles_mini_bomb = mini;
  bomb->_particles_big_bomb = big;
  return go;
}

// Builds a rock that feels about a third of normal gravity. Its dust burst is an inactive child,
// made ready in the same way as the bomb's.
GameObject* MakeRock(const std::shared_ptr<Assets>& a) {
  GameObject* go = GameObject::Create("RockDamage");
  go->SetTag("Rock");
  go->AddComponent<Rigidbody2D>()->SetGravityScale(0.35f);
  go->AddComponent<CircleCollider2D>()->SetRadius(0.8f);
  auto* rock = go->AddComponent<_rock_damage>();
  rock->_sprites_life = a->rockLife;
  // A new rock shows the last picture, the intact one. The renderer is kept so that the picture
  // can change as the rock takes damage.
  rock->_renderer = Quad("Rock", go->transform(), {0, 0, -0.03f}, {1.7f, 1.7f}, a->rockLife.back());
  rock->_audio_files = {a->crack, a->boom, a->boom};
  rock->_source = go->AddComponent<AudioSource>();
  GameObject* dust = MakeEffect("_particles", go->transform(), a->flash, 2.4f, 0.6f, false);
  dust->SetActive(false);
  rock->_particles = dust;
  return go;
}

// Makes bold text; a caller that wants another style changes it on the returned pointer, as the
// tagline does.
Text* Label(const std::string& name, Transform* parent, const UiRect& rect, const std::string& text, int size,
            Color color = theme::kInk) {
  Text* t = ui::MakeText(name, parent, rect, text, size, color);
  t->fontStyle = FontStyle::Bold;
  return t;
}

// Declared ahead of its definition because Press uses it first.
Button* Wire(Button* b, _button_click* click, std::function<void()> action);

// Makes a themed button and passes it to Wire, so buttons made here and the tiles of the sound
// switches get the same click behaviour.
Button* Press(const std::string& name, Transform* parent, const UiRect& rect, const std::string& label, Color color,
              _button_click* click, std::function<void()> action, theme::Icon icon = theme::Icon::None,
              int fontSize = 24) {
  return Wire(theme::MakeButton(name, parent, rect, color, label, fontSize, icon), click, std::move(action));
}

// Attaches the click sound and the action to any button. The action is called unchecked, so it
// must never be an empty function; the sound may be missing.
Button* Wire(Button* b, _button_click* click, std::function<void()> action) {
  Ref<_button_click> sound(click);
  // The sound plays before the action, since the action may hide the panel or leave the scene. The
  // reference is tested on each click in case the sound's owner is already gone.
  b->onClick.Add([sound, action] {
    if (sound) sound->_click();
    action();
  });
  return b;
}

// The on/off light of a sound switch.
SpritePtr Swatch(Color c) { return Sprite::Create(Blob(c, 32, 0.2f)); }

// A card in the middle of a modal layer, under the top bar's row (64 units) on any screen.
Transform* Card(Transform* layer, Vector2 size, float y = -26) {
  return theme::MakePanel("Card", layer, UiRect::Centered({0, y}, size))->transform();
}

}  // namespace

// Builds the scene from back to front: managers and assets, camera and scenery, the game object
// with its templates, then the interface. The later steps need pointers from the earlier ones, so
// the volcano and floor must exist before the game is given them, and the game before the buttons
// that call it. At the end the start panel is the only one left showing.
void BuildFallingGameScene() {
  EnsureManagers();
  auto assets = MakeAssets();

  Camera* cam = scenekit::MakeMainCamera({0, 6, -10}, {0, 6, 0});
  cam->orthographic = true;
  // An orthographic size is half the view's height, so with the camera at y = 6 the view covers y
  // from -2 to 14. The floor, centred at -1 and 2 high, fills the bottom strip exactly, with its
  // top at 0.
  cam->orthographicSize = 8;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color{0.55f, 0.80f, 0.97f, 1};
  cam->gameObject()->AddComponent<_camera_shake>();
  scenekit::MakeSun({10, 0, 0});

  GameObject* world = GameObject::Create("World");
  // Larger z is farther from the camera: clouds at 9, volcano at 8, its face at 7.9 and the sleep
  // marks and lava at 7.8. Keep these gaps when moving things, or the face could vanish behind the
  // cone.
  Quad("Volcano", world->transform(), {0, 4.2f, 8}, {14, 10.5f}, VolcanoPicture());
  auto* volcano = GameObject::Create("_volcano_face", world->transform())->AddComponent<_volcano_face>();
  // The index is the anger level. The scene starts at level 0, with shut eyes, the sleep marks
  // showing and the lava hidden.
  for (int i = 0; i < 4; ++i) volcano->_faces.push_back(FacePicture(i));
  volcano->_face_renderer = Quad("Face", volcano->transform(), {0, 4.5f, 7.9f}, {4, 4}, volcano->_faces[0]);
  volcano->_zzz = Quad("_zzz", volcano->transform(), {2.6f, 9.6f, 7.8f}, {1.6f, 1.2f}, SleepMarks())->gameObject();
  volcano->_lava = Quad("_lava", volcano->transform(), {0, 9.6f, 7.8f}, {3.2f, 1.6f},
                        Blob(Color{1.0f, 0.35f, 0.05f, 0.95f}))->gameObject();
  volcano->_lava->SetActive(false);
  auto* clouds = Quad("Clouds", world->transform(), {0, 12, 9}, {30, 3.5f}, CloudStrip());
  // Shows the strip twice across the quad, so eight clouds span its 30 units. This works only
  // because the texture repeats.
  clouds->material()->SetMainTextureScale({2, 1});
  clouds->gameObject()->AddComponent<_clouds_scroll>()->scrollSpeed = 0.02f;

  std::vector<TexturePtr> floors;
  // The index is the damage level: entry 0 has no cracks and is the picture the floor starts with.
  for (int i = 0; i < 4; ++i) floors.push_back(FloorPicture(i * 2));
  MeshRenderer* floor = Quad("_Floor", nullptr, {0, -1, 0}, {30, 2}, floors[0]);
  floor->gameObject()->AddComponent<BoxCollider2D>();

  GameObject* controlGo = GameObject::Create("_Game_control");
  auto* game = controlGo->AddComponent<_Game_control>();
  // Each factory captures the assets by value, so the shared set lives as long as the game holds
  // any of them, well after this function returns.
  game->_object_to_fall_prefab = [assets] { return MakeDinosaur(assets); };
  game->_object_bomb = [assets] { return MakeBomb(assets); };
  game->_rocks = [assets] { return MakeRock(assets); };
  game->_happy_particles = [assets] {
    return MakeEffect("_Happy_particles", nullptr, assets->star, 1.6f, 0.7f, true);
  };
  game->_floor_obj = floor;
  // The same list the floor's first picture came from, so level 0 matches what is already on
  // screen.
  game->_floor_damage_levels = floors;
  game->_combo_colors = {Color{1, 1, 1, 1},       Color{1.0f, 0.9f, 0.3f, 1}, Color{1.0f, 0.6f, 0.2f, 1},
                         Color{1.0f, 0.35f, 0.3f, 1}, Color{0.9f, 0.3f, 0.9f, 1}, Color{0.4f, 0.6f, 1.0f, 1}};
  game->_random_level_colors = {Color{1.0f, 0.85f, 0.2f, 1}, Color{0.5f, 1.0f, 0.5f, 1}, Color{1.0f, 0.5f, 0.8f, 1},
                                Color{0.5f, 0.85f, 1.0f, 1}};
  game->_theme_music = Sound(controlGo, assets->chime, 0.12f);
  game->_theme_music->loop = true;
  game->_theme_music->playOnAwake = true;
  game->_collision_floor = Sound(controlGo, assets->drop, 0.5f);
  game->_volcano_sound = Sound(controlGo, assets->boom);
  game->_volcano = volcano;
  GameObject::Create("_Player_control")->AddComponent<_Player_control>();

  // The interface. The top bar's row (sound switches, back, pause, score) keeps the
  // top 64 units; the panels' cards sit below it, so a title never runs into it.
  Canvas* canvas = ui::MakeCanvas("Canvas");
  Transform* root = canvas->transform();
  auto* uiGo = GameObject::Create("_UI_Control");
  auto* ui = uiGo->AddComponent<_UI_Control>();
  auto* click = uiGo->AddComponent<_button_click>();
  click->_sound = Sound(uiGo, assets->crack, 0.5f);
  // Button actions capture these references instead of raw pointers and test them first, so a
  // click that arrives after the target is destroyed does nothing.
  Ref<_UI_Control> uiRef(ui);
  Ref<_Game_control> gameRef(game);
  const Color plain = theme::kCard;
  // Entry 0 is the light for on and entry 1 for off. The switches below are created with entry 0.
  ui->_fx = {Swatch(theme::kGreen), Swatch(theme::kLocked)};
  ui->_music = {Swatch(theme::kGreen), Swatch(theme::kLocked)};

  RectTransform* inGame = ui::MakeRect("_UI_InGame", root, UiRect::Fill());
  ui->_UI_InGame = inGame->gameObject();
  // The score in a pill at the top centre, narrow enough to clear the switches on 4:3.
  Image* scoreBack = theme::MakePanel("ScoreBack", inGame->transform(), UiRect::At({0.5f, 1}, {0, -8}, {150, 50}),
                                      theme::kCard, theme::kButtonRadius);
  // The pill is only a backdrop, so it must not take taps meant for what lies behind it.
  scoreBack->raycastTarget = false;
  // The first of two score labels; the game over panel adds the second. The best score is likewise
  // kept twice, on the start and game over panels, so an update has to go through the whole list.
  ui->_score.push_back(Label("Score", scoreBack->transform(), UiRect::Fill(4), "0", 34));
  Press("Pause", inGame->transform(), UiRect::At({1, 1}, {-10, -8}, {64, 52}), "", plain, click,
        [uiRef] { if (uiRef) uiRef->_pause(); }, theme::Icon::Pause);
  ui->_combo = Label("Combo", inGame->transform(), UiRect::At({0.5f, 1}, {0, -66}, {200, 44}), "X1", 34, Color::white());
  ui->_combo->gameObject()->SetActive(false);

  // Sound switches: an icon, a caption and a light that shows on or off.
  auto togglePair = [&](Transform* parent, Vector2 at) {
    // Builds one switch and returns its light, not its button, because the light is the part that
    // changes later. The light ignores taps, so touching that corner still presses the tile.
    auto one = [&](const char* name, const char* iconName, const char* label, theme::Icon icon, Vector2 pos,
                   std::function<void()> act, SpritePtr light) {
      Button* b = Wire(theme::MakeTile(name, parent, UiRect::At({0, 1}, pos, {64, 56}), plain, label, icon, 15), click,
                       std::move(act));
      Image* dot = ui::MakeImage(iconName, b->transform(), UiRect::At({1, 1}, {-4, -4}, {14, 14}), Color::white(), light);
      dot->raycastTarget = false;
      return dot;
    };
    Image* fx = one("Fx", "FxIcon", "FX", theme::Icon::Bolt, at, [gameRef] { if (gameRef) gameRef->_change_fx(); },
                    ui->_fx[0]);
    // The tiles are 64 wide and placed 72 apart, which leaves a gap of 8.
    Image* mu = one("Music", "MusicIcon", "Music", theme::Icon::Music, {at.x + 72, at.y},
                    [gameRef] { if (gameRef) gameRef->_change_music(); }, ui->_music[0]);
    return std::pair<Image*, Image*>{fx, mu};
  };
  auto inGameIcons = togglePair(inGame->transform(), {10, -8});
  inGame->gameObject()->SetActive(false);  // the game starts from the start panel

  // The one panel that is not switched off below, so it is what the player sees first.
  GameObject* start = theme::MakeBackdrop("_UI_Start", root);
  ui->_UI_Start = start;
  Transform* startCard = Card(start->transform(), {440, 340});
  theme::MakeTitle("Title", startCard, UiRect::At({0.5f, 1}, {0, -16}, {400, 64}), "Bubble Drop", 48, theme::kOrange);
  Label("Tagline", startCard, UiRect::At({0.5f, 1}, {0, -80}, {400, 34}), "Tap the little dinosaurs!", 22,
        theme::kMuted)->fontStyle = FontStyle::Normal;
  Label("BestLabel", startCard, UiRect::Centered({-95, 40}, {200, 40}), "Best:", 26)->alignment = TextAnchor::MiddleRight;
  ui->_best_score.push_back(Label("Best", startCard, UiRect::Centered({90, 40}, {160, 40}), "0", 26, theme::kOrange));
  ui->_best_score.back()->alignment = TextAnchor::MiddleLeft;
  // Play calls the same _retry as the Retry buttons on the pause and game over panels, so a change
  // there affects the first start too.
  Press("Play", startCard, UiRect::Centered({0, -30}, {240, 64}), "Play", theme::kGreen, click,
        [uiRef] { if (uiRef) uiRef->_retry(); }, theme::Icon::Play, 28);
  Press("HowToPlay", startCard, UiRect::Centered({0, -116}, {240, 52}), "How to play", theme::kBlue, click,
        [uiRef] { if (uiRef) uiRef->_open_close_howtoplay(true); }, theme::Icon::Question, 22);
  Press("Exit", start->transform(), UiRect::At({0, 1}, {10, -8}, {100, 52}), "Back", plain, click,
        [gameRef] { if (gameRef) gameRef->ExitGame(); }, theme::Icon::Back, 20);
  // Starts at 120 to clear the Back button, which covers 10 to 110 in the same row.
  auto startIcons = togglePair(start->transform(), {120, -8});
  // The order matters: both effects lights come first, then both music lights, each pair with the
  // in-game one before the start panel's.
  ui->_fx_music = {inGameIcons.first, startIcons.first, inGameIcons.second, startIcons.second};

  GameObject* over = theme::MakeBackdrop("_UI_GameOver", root);
  ui->_UI_GameOver = over;
  Transform* overCard = Card(over->transform(), {440, 330});
  theme::MakeTitle("GameOver", overCard, UiRect::At({0.5f, 1}, {0, -22}, {400, 60}), "Game Over", 46, theme::kRed);
  Label("BestLabel", overCard, UiRect::Centered({-95, 48}, {200, 40}), "Best:", 26)->alignment = TextAnchor::MiddleRight;
  ui->_best_score.push_back(Label("Best", overCard, UiRect::Centered({90, 48}, {160, 40}), "0", 26, theme::kOrange));
  ui->_best_score.back()->alignment = TextAnchor::MiddleLeft;
  ui->_score.push_back(Label("Score", overCard, UiRect::Centered({0, 4}, {300, 44}), "0", 36));
  Press("Retry", overCard, UiRect::Centered({-105, -92}, {190, 60}), "Retry", theme::kGreen, click,
        [uiRef] { if (uiRef) uiRef->_retry(); }, theme::Icon::Retry);
  Press("Quit", overCard, UiRect::Centered({105, -92}, {190, 60}), "Quit", theme::kGrey, click,
        [uiRef] { if (uiRef) uiRef->_quit_game(); }, theme::Icon::Exit);
  // A ribbon over the card's top edge.
  Image* record = theme::MakePanel("_UI_New_record", overCard, UiRect::At({0.5f, 1}, {0, 22}, {240, 44}), theme::kPink,
                                   theme::kButtonRadius);
  Label("Text", record->transform(), UiRect::Fill(4), "New record!", 24, Color::white());
  // Kept apart from the panel so that the ribbon can be shown or hidden by itself.
  ui->_UI_New_record = record->gameObject();
  over->SetActive(false);

  GameObject* pause = theme::MakeBackdrop("_UI_Pause", root);
  ui->_UI_Pause = pause;
  Transform* pauseCard = Card(pause->transform(), {380, 330});
  theme::MakeTitle("Paused", pauseCard, UiRect::At({0.5f, 1}, {0, -18}, {340, 60}), "Paused", 44, theme::kBlue);
  Press("Resume", pauseCard, UiRect::Centered({0, 40}, {240, 62}), "Resume", theme::kGreen, click,
        [uiRef] { if (uiRef) uiRef->_resume(); }, theme::Icon::Play, 26);
  Press("Retry", pauseCard, UiRect::Centered({0, -34}, {240, 54}), "Retry", theme::kOrange, click,
        [uiRef] { if (uiRef) uiRef->_retry(); }, theme::Icon::Retry, 22);
  Press("Quit", pauseCard, UiRect::Centered({0, -102}, {240, 54}), "Quit", theme::kGrey, click,
        [uiRef] { if (uiRef) uiRef->_quit_game(); }, theme::Icon::Exit, 22);
  pause->SetActive(false);

  RectTransform* level = ui::MakeRect("_UI_New_Level", root, UiRect::Centered({0, 60}, {400, 120}));
  // The word goes in first and the number second, so entry 1 is the label that changes with the
  // level.
  ui->_next_level.push_back(Label("Level", level->transform(), UiRect::Centered({-40, 0}, {200, 70}), "Level", 52));
  ui->_next_level.push_back(Label("Number", level->transform(), UiRect::Centered({90, 0}, {100, 70}), "1", 52));
  ui->_UI_New_Level = level->gameObject();
  level->gameObject()->SetActive(false);

  // Modal: the layer over the whole screen keeps the title's buttons at the edges from
  // a tap while the rules are read.
  GameObject* how = theme::MakeBackdrop("_UI_How_to_Play", root);
  ui->_UI_How_to_Play = how;
  Image* rules = theme::MakePanel("RulesCard", how->transform(), UiRect::Centered({0, 0}, {620, 420}));
  theme::MakeTitle("Title", rules->transform(), UiRect::At({0.5f, 1}, {0, -14}, {560, 46}), "How to play", 32,
                   theme::kBlue);
  // The insets leave room for the neighbours: the Close button ends 14 + 56 = 70 above the bottom
  // edge, under the inset of 84, and the title ends 14 + 46 = 60 below the top, within the 64.
  Text* text = ui::MakeText("Rules", rules->transform(), UiRect::Stretch({0, 0}, {1, 1}, {24, 84}, {-24, -64}),
                            "Tap a falling dinosaur to wrap it in a bubble.\nBubbled dinosaurs that land are saved.\n"
                            "Never tap a bomb!\nMisses wake the volcano: tap its rocks\nbefore they break the floor.\n"
                            "A dinosaur with a star is a helper: the gold one\nbubbles them all, the white one slows them down.",
                            21, theme::kInk);
  // Lets the rules shrink from 21 down to 12 if they would overflow the box, so longer text still
  // fits without moving the button.
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 12;
  text->resizeTextMaxSize = 21;
  Press("Close", rules->transform(), UiRect::At({0.5f, 0}, {0, 14}, {200, 56}), "Close", theme::kGreen, click,
        [uiRef] { if (uiRef) uiRef->_open_close_howtoplay(false); }, theme::Icon::Check);
  how->SetActive(false);
  (void)ui;
}

// Only stores the builder under the game's name; the scene is made when the scene system calls it.
void RegisterFallingGameScenes(Engine& engine) {
  engine.scenes().Register(kGameName, [](Engine&) { BuildFallingGameScene(); });
}
