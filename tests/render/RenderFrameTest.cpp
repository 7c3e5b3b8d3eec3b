// Frames rendered offscreen and judged by pixel statistics: the sky gradient, a lit red
// cube in the middle, fog swallowing the far ground, overlay quads and their clipping,
// render textures and screenshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Behaviour.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/render/RenderTestUtil.h"

using namespace engine;

namespace {

constexpr int kW = 320, kH = 240;

class RenderFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
    rs = &eng->System<RenderSystem>();
    if (!rs->EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
    auto* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 1, -6});
    cam = camGo->AddComponent<Camera>();
    auto* sunGo = GameObject::Create("Sun");
    sunGo->transform()->SetEulerAngles({50, 30, 0});
    sunGo->AddComponent<Light>();
  }
  TexturePtr Frame() {
    eng->Step();
    return rs->ReadPixels();
  }
  std::unique_ptr<Engine> eng;
  RenderSystem* rs = nullptr;
  Camera* cam = nullptr;
};

TEST_F(RenderFrame, SkyGradientRedCubeAndFog) {
  auto& s = rs->settings();
  s.skyTopColor = Color(0.1f, 0.2f, 0.8f);
  s.skyHorizonColor = Color(0.9f, 0.9f, 0.95f);
  s.sunSize = 0;
  s.fog = true;
  s.fogColor = Color(0.9f, 0.9f, 0.95f);
  s.fogStartDistance = 10;
  s.fogEndDistance = 60;
  auto* cube = CreatePrimitive(PrimitiveType::Cube, "Red", nullptr, Color::red());
  cube->transform()->SetPosition({0, 1, 0});
  cube->transform()->SetEulerAngles({0, 30, 0});
  // Green ground that runs into the distance so fog can show.
  auto* ground = CreatePrimitive(PrimitiveType::Plane, "Ground", nullptr, Color(0.1f, 0.6f, 0.1f));
  ground->transform()->SetLocalScale({40, 1, 40});
  ground->transform()->SetPosition({0, 0, 150});

  auto frame = Frame();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width(), kW);
  SaveTexturePng(*frame, rtest::OutPath("render_scene.png"));

  // Top rows are the bluer zenith, rows near the horizon paler.
  auto top = rtest::Mean(*frame, 0, kH - 10, kW, kH);
  auto nearHorizon = rtest::Mean(*frame, 0, kH / 2 + 10, kW, kH / 2 + 20);
  EXPECT_GT(top.b - top.r, 60);
  EXPECT_GT(nearHorizon.r, top.r + 30);

  // The cube in the centre is red and lit.
  auto centre = rtest::Mean(*frame, kW / 2 - 8, kH / 2 - 8, kW / 2 + 8, kH / 2 + 8);
  EXPECT_GT(centre.r, 90);
  EXPECT_LT(centre.g, 40);
  EXPECT_LT(centre.b, 40);

  // Near ground (bottom rows) is green; the far ground near the horizon is fogged
  // towards the fog colour.
  auto nearGround = rtest::Mean(*frame, 0, 0, kW, 10);
  EXPECT_GT(nearGround.g, nearGround.r + 40);
  auto farGround = rtest::Mean(*frame, 0, kH / 2 - 12, 40, kH / 2 - 6);
  EXPECT_GT(farGround.r, nearGround.r + 60) << "far ground should be fogged";
  EXPECT_GT(cube->GetComponent<MeshRenderer>()->isVisible(), false);
}

// Point and spot lights: each lights the ground it reaches in its own colour, fading to
// nothing at its range; a spot only inside its cone. The sun is out.
TEST_F(RenderFrame, PointAndSpotLightsLightWhatTheyReach) {
  GameObject::Find("Sun")->GetComponent<Light>()->intensity = 0;
  auto& s = rs->settings();
  s.ambientLight = Color(0.05f, 0.05f, 0.05f);
  s.fog = false;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  cam->transform()->SetPosition({0, 8, 0});
  cam->transform()->SetEulerAngles({90, 0, 0});  // straight down
  auto* ground = CreatePrimitive(PrimitiveType::Plane, "Ground", nullptr, Color(0.8f, 0.8f, 0.8f));
  ground->transform()->SetLocalScale({2, 1, 2});
  auto* point = GameObject::Create("Lamp")->AddComponent<Light>();
  point->type = LightType::Point;
  point->color = Color::red();
  point->intensity = 1.5f;
  point->range = 2.5f;
  point->transform()->SetPosition({-2, 1, 0});
  auto* spot = GameObject::Create("Torch")->AddComponent<Light>();
  spot->type = LightType::Spot;
  spot->color = Color::white();
  spot->range = 6;
  spot->spotAngle = 40;
  spot->transform()->SetPosition({2, 3, 0});
  spot->transform()->SetEulerAngles({90, 0, 0});  // pointing down

  auto frame = Frame();
  ASSERT_TRUE(frame);
  SaveTexturePng(*frame, rtest::OutPath("render_local_lights.png"));
  auto at = [&](Vector3 world) {
    Vector3 p = cam->WorldToScreenPoint(world);
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    return rtest::Mean(*frame, x - 2, y - 2, x + 3, y + 3);
  };
  auto underLamp = at({-2, 0, 0}), pastLamp = at({-2, 0, 2.8f});
  EXPECT_GT(underLamp.r, 120);
  EXPECT_LT(underLamp.g, 40) << "the lamp's own colour";
  EXPECT_LT(pastLamp.r, 25) << "nothing past its range";
  auto underSpot = at({2, 0, 0}), besideSpot = at({2, 0, 1.9f});
  EXPECT_GT(underSpot.r, 120);
  EXPECT_GT(underSpot.g, 120);
  EXPECT_LT(besideSpot.g, 25) << "within its range but outside its cone";
  // Switched off, they light nothing.
  point->SetEnabled(false);
  spot->SetEnabled(false);
  auto dark = Frame();
  ASSERT_TRUE(dark);
  Vector3 p = cam->WorldToScreenPoint({2, 0, 0});
  EXPECT_LT(rtest::Mean(*dark, static_cast<int>(p.x) - 2, static_cast<int>(p.y) - 2, static_cast<int>(p.x) + 3,
                        static_cast<int>(p.y) + 3).g, 25);
}

}  // namespace

namespace {

struct QuadProducer : OverlayProducer {
  std::vector<OverlayQuad> quads;
  int order = 0;
  int OverlayOrder() const override { return order; }
  void FillOverlay(OverlayDrawList& list, int, int) override {
    for (auto& q : quads) list.Add(q);
  }
};

TEST_F(RenderFrame, OverlayQuadsLandWhereTheySayWithClipAndOrder) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  QuadProducer low, high;
  high.order = 10;
  OverlayQuad q;
  q.rect = Rect{10, 20, 40, 30};  // bottom-left origin
  q.color = Color::green();
  low.quads.push_back(q);
  // A clipped quad: only its part inside the clip rect shows.
  OverlayQuad clipped;
  clipped.rect = Rect{100, 100, 100, 100};
  clipped.color = Color::blue();
  clipped.clip = Rect{100, 100, 50, 50};
  low.quads.push_back(clipped);
  // A textured quad: left half red, right half white, tinted by nothing.
  auto tex = std::make_shared<Texture2D>(2, 1);
  tex->filterMode = FilterMode::Point;
  tex->SetPixel(0, 0, Color32{255, 0, 0, 255});
  tex->SetPixel(1, 0, Color32{255, 255, 255, 255});
  tex->Apply();
  OverlayQuad textured;
  textured.rect = Rect{220, 10, 80, 40};
  textured.texture = tex;
  low.quads.push_back(textured);
  // The higher-order producer draws a half-transparent white over the green quad's right half.
  OverlayQuad over;
  over.rect = Rect{30, 20, 20, 30};
  over.color = Color(1, 1, 1, 0.5f);
  high.quads.push_back(over);
  rs->AddOverlayProducer(&high);
  rs->AddOverlayProducer(&low);

  auto f = Frame();
  ASSERT_TRUE(f);
  SaveTexturePng(*f, rtest::OutPath("render_overlay.png"));
  auto px = [&](int x, int y) { return f->GetPixel(x, y); };
  EXPECT_EQ(px(15, 25).g, 255);
  EXPECT_EQ(px(15, 25).r, 0);
  EXPECT_EQ(px(9, 25).g, 0) << "left of the quad";
  EXPECT_EQ(px(15, 51).g, 0) << "above the quad";
  // Blended: green + half white.
  EXPECT_NEAR(px(40, 30).r, 128, 3);
  EXPECT_NEAR(px(40, 30).g, 255, 1);
  // Clip keeps only the lower-left 50 x 50.
  EXPECT_EQ(px(120, 120).b, 255);
  EXPECT_EQ(px(170, 120).b, 0);
  EXPECT_EQ(px(120, 170).b, 0);
  // Texture: u = 0 on the left.
  EXPECT_EQ(px(230, 30).r, 255);
  EXPECT_EQ(px(230, 30).g, 0);
  EXPECT_EQ(px(290, 30).g, 255);
  EXPECT_EQ(rs->stats().overlayQuads, 4);
  rs->RemoveOverlayProducer(&high);
  rs->RemoveOverlayProducer(&low);
  eng->Step();
  EXPECT_EQ(rs->stats().overlayQuads, 0);
}

TEST_F(RenderFrame, RotatedOverlayQuadTurnsClockwise) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  QuadProducer p;
  OverlayQuad bar;  // a wide bar that, turned 90 degrees, stands upright
  bar.rect = Rect{100, 110, 120, 20};
  bar.color = Color::white();
  bar.rotationDegrees = 90;
  p.quads.push_back(bar);
  rs->AddOverlayProducer(&p);
  auto f = Frame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetPixel(160, 165).r, 255) << "now reaches up";
  EXPECT_EQ(f->GetPixel(110, 120).r, 0) << "no longer reaches sideways";
  rs->RemoveOverlayProducer(&p);
}

TEST_F(RenderFrame, TransparentDrawsBackToFrontOverOpaque) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  auto make = [&](const char* name, Color c, float z, RenderMode mode) {
    auto* q = CreatePrimitive(PrimitiveType::Quad, name, nullptr, c);
    q->transform()->SetPosition({0, 1, z});
    q->transform()->SetLocalScale({4, 4, 1});
    auto* r = q->GetComponent<MeshRenderer>();
    r->sharedMaterial()->renderMode = mode;
    r->sharedMaterial()->lit = false;
    return q;
  };
  // Created near first so creation order would draw them wrongly.
  make("NearRed", Color(1, 0, 0, 0.5f), -2, RenderMode::Transparent);
  make("FarBlue", Color(0, 0, 1, 0.5f), 0, RenderMode::Transparent);
  make("Wall", Color(0, 1, 0, 1), 2, RenderMode::Opaque);
  auto f = Frame();
  ASSERT_TRUE(f);
  auto c = f->GetPixel(kW / 2, kH / 2);
  // Back to front: green, then blue half over it, then red half over that.
  EXPECT_NEAR(c.r, 128, 4);
  EXPECT_NEAR(c.g, 64, 4);
  EXPECT_NEAR(c.b, 64, 4);
}

TEST_F(RenderFrame, CullingMaskLayersAndVisibilityNotifications) {
  struct Watcher : Behaviour {
    int shown = 0, hidden = 0;
    Watcher() {
      Expose("OnBecameVisible", [this](const MethodArg&) { ++shown; });
      Expose("OnBecameInvisible", [this](const MethodArg&) { ++hidden; });
    }
  };
  auto* cube = CreatePrimitive(PrimitiveType::Cube, "Creature", nullptr, Color::red());
  cube->transform()->SetPosition({0, 1, 0});
  auto* w = cube->AddComponent<Watcher>();
  auto* r = cube->GetComponent<MeshRenderer>();
  eng->Step();
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(w->shown, 1);
  cube->transform()->SetPosition({0, 1, -50});  // behind the camera
  eng->Step();
  EXPECT_FALSE(r->isVisible());
  EXPECT_EQ(w->hidden, 1);
  cube->transform()->SetPosition({0, 1, 0});
  cube->SetLayer(8);
  cam->cullingMask = ~(1 << 8);
  auto f = Frame();
  EXPECT_FALSE(r->isVisible()) << "a layer the camera skips";
  auto centre = rtest::Mean(*f, kW / 2 - 4, kH / 2 - 4, kW / 2 + 4, kH / 2 + 4);
  EXPECT_LT(centre.r - centre.b, 10) << "sky, not the red cube";
  cam->cullingMask = ~0;
  eng->Step();
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(w->shown, 2);
}

TEST_F(RenderFrame, VisibilityIsKeptWithoutAGraphicsContext) {
  rs->AttachContext(nullptr);  // plain headless
  auto* cube = CreatePrimitive(PrimitiveType::Cube, "C", nullptr, Color::red());
  cube->transform()->SetPosition({0, 1, 0});
  eng->Step();
  EXPECT_TRUE(cube->GetComponent<MeshRenderer>()->isVisible());
  EXPECT_FALSE(rs->stats().drewToGpu);
  EXPECT_EQ(rs->ReadPixels(), nullptr);
}

TEST_F(RenderFrame, DissolveCutoffThroughAPropertyBlock) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  auto* cube = CreatePrimitive(PrimitiveType::Cube, "Body", nullptr, Color::white());
  cube->transform()->SetPosition({0, 1, -3});
  cube->transform()->SetLocalScale({3, 3, 3});
  auto* r = cube->GetComponent<MeshRenderer>();
  r->sharedMaterial()->alphaTest = true;
  r->sharedMaterial()->lit = false;
  auto covered = [&](float cutoff) {
    MaterialPropertyBlock b;
    b.SetFloat("_Cutoff", cutoff);
    r->SetPropertyBlock(b);
    auto f = Frame();
    return rtest::Mean(*f, kW / 2 - 40, kH / 2 - 40, kW / 2 + 40, kH / 2 + 40).r / 255.0f;
  };
  EXPECT_GT(covered(0), 0.99f);
  float half = covered(0.5f);
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f);
  EXPECT_LT(covered(1), 0.01f);
}

TEST_F(RenderFrame, RenderTextureAndCameraPhotograph) {
  auto* cube = CreatePrimitive(PrimitiveType::Cube, "C", nullptr, Color::red());
  cube->transform()->SetPosition({0, 1, 0});
  auto photo = rs->RenderCameraToTexture(*cam, 64, 48);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width(), 64);
  EXPECT_GT(photo->GetPixel(32, 24).r, 90);
  EXPECT_LT(photo->GetPixel(32, 24).g, 40);
  // A second camera with a target texture renders into it every frame.
  auto* mini = GameObject::Create("Minimap");
  mini->transform()->SetPosition({0, 20, 0});
  mini->transform()->SetEulerAngles({90, 0, 0});
  auto* mc = mini->AddComponent<Camera>();
  mc->targetTexture = RenderTexture::Create(32, 32);
  mc->clearFlags = CameraClearFlags::SolidColor;
  mc->backgroundColor = Color::blue();
  eng->Step();
  ASSERT_TRUE(mc->targetTexture->texture);
  EXPECT_GT(mc->targetTexture->texture->GetPixel(16, 16).r, 90) << "the cube seen from above";
  EXPECT_GT(mc->targetTexture->texture->GetPixel(1, 1).b, 200) << "background";

  // Absurd sizes are refused with one error, not a huge allocation.
  EXPECT_EQ(rs->RenderCameraToTexture(*cam, 100000, 100000), nullptr);
  EXPECT_TRUE(eng->log().Contains("out of range", LogLevel::Error));
  mc->targetTexture = RenderTexture::Create(0, 50000);
  eng->RunFrames(3);
  EXPECT_EQ(eng->log().Count("target texture; not rendered"), 1);
}

// A picture drawn one screen pixel per texel, changed between frames in rectangles:
// what is on screen must follow the CPU pixels exactly, whether one region, several
// regions in one frame, or more changes than are kept on record went up.
TEST_F(RenderFrame, ChangedRegionsOfAPictureReachTheScreen) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  auto tex = std::make_shared<Texture2D>(64, 48, Color32{255, 255, 255, 255});
  tex->filterMode = FilterMode::Point;
  QuadProducer p;
  OverlayQuad q;
  q.rect = Rect{0, 0, 64, 48};
  q.texture = tex;
  p.quads.push_back(q);
  rs->AddOverlayProducer(&p);
  Frame();
  auto paint = [&](PixelRect r, Color32 c) {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) tex->SetPixel(x, y, c);
    tex->ApplyRegion(r);
  };
  auto expectScreenMatches = [&](const char* what) {
    auto frame = Frame();
    ASSERT_TRUE(frame);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        Color32 a = frame->GetPixel(x, y), b = tex->GetPixel(x, y);
        wrong += std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
      }
    EXPECT_EQ(wrong, 0) << what;
  };
  paint({5, 7, 10, 4}, Color32{255, 0, 0, 255});
  expectScreenMatches("one region");
  paint({40, 30, 6, 9}, Color32{0, 255, 0, 255});
  paint({1, 40, 3, 3}, Color32{0, 0, 255, 255});
  expectScreenMatches("two regions in one frame");
  for (int i = 0; i < 12; ++i) paint({i * 5, i * 3, 4, 4}, Color32{200, 100, static_cast<uint8_t>(i * 20), 255});
  expectScreenMatches("more changes than are on record");
  rs->RemoveOverlayProducer(&p);
}

TEST(TextureChanges, TheChangedPartIsTheUnionSinceAVersionWhileOnRecord) {
  Texture2D t(100, 80);
  const uint64_t v0 = t.version();
  PixelRect r;
  EXPECT_FALSE(t.ChangedSince(0, &r)) << "a version from before any change on record";
  t.ApplyRegion({10, 20, 5, 5});
  const uint64_t v1 = t.version();
  t.ApplyRegion({50, 2, 10, 3});
  t.ApplyRegion({-5, 70, 10, 50});  // clipped to the picture
  struct Case {
    uint64_t since;
    bool known;
    PixelRect region;
  };
  const Case cases[] = {
      {v0, true, {0, 2, 60, 78}},
      {v1, true, {0, 2, 60, 78}},
      {v1 + 1, true, {0, 70, 5, 10}},
      {t.version(), true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.ChangedSince(c.since, &r), c.known) << c.since;
    EXPECT_EQ(r, c.region) << c.since;
  }
  t.ApplyRegion({200, 200, 5, 5});  // wholly outside: nothing changed
  EXPECT_TRUE(t.ChangedSince(t.version() - 1, &r));
  EXPECT_TRUE(r.empty());
  for (int i = 0; i < 20; ++i) t.ApplyRegion({i, i, 1, 1});
  EXPECT_FALSE(t.ChangedSince(v1, &r)) << "too many changes ago";
  t.Apply();
  EXPECT_TRUE(t.ChangedSince(t.version() - 1, &r));
  EXPECT_EQ(r, (PixelRect{0, 0, 100, 80}));
}

TEST_F(RenderFrame, ScreenshotIsWrittenAsPngTopRowFirst) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  QuadProducer p;
  OverlayQuad q;
  q.rect = Rect{0, kH - 10, kW, 10};  // a white strip along the top of the screen
  q.color = Color::white();
  p.quads.push_back(q);
  rs->AddOverlayProducer(&p);
  std::string path = rtest::OutPath("render_shot.png");
  std::filesystem::remove(path);
  rs->CaptureScreenshot(path);
  eng->Step();
  rs->RemoveOverlayProducer(&p);
  std::string error;
  auto back = LoadTexturePng(path, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width(), kW);
  EXPECT_EQ(back->GetPixel(5, kH - 5).r, 255);
  EXPECT_EQ(back->GetPixel(5, 5).r, 0);
  EXPECT_EQ(back->GetPixel(5, 5).a, 255);
  // Drawing on demand: frames without a capture are not drawn, a capture still is.
  rs->SetDrawOnDemand(true);
  eng->Step();
  EXPECT_FALSE(rs->stats().drewToGpu);
  std::filesystem::remove(path);
  rs->CaptureScreenshot(path);
  eng->Step();
  EXPECT_TRUE(rs->stats().drewToGpu);
  EXPECT_TRUE(std::filesystem::exists(path));
  rs->SetDrawOnDemand(false);
  // A failing path is logged, not fatal.
  rs->CaptureScreenshot("/nonexistent-dir/x/shot.png");
  eng->Step();
  EXPECT_TRUE(eng->log().Contains("nonexistent-dir", LogLevel::Error));
}

TEST_F(RenderFrame, BlendShapeAndParticlesAreDrawn) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  // An eyelid quad that a blend shape slides down out of view.
  auto mesh = Mesh::CreateQuad(2, 2);
  std::vector<Vector3> down(mesh->vertexCount(), Vector3{0, -10, 0});
  mesh->AddBlendShape("Down", down);
  auto* lid = GameObject::Create("Lid");
  lid->transform()->SetPosition({0, 1, 0});
  lid->AddComponent<MeshFilter>(mesh);
  auto* r = lid->AddComponent<MeshRenderer>(Material::Create("Lid", Color::white()));
  r->sharedMaterial()->lit = false;
  auto before = Frame();
  EXPECT_GT(before->GetPixel(kW / 2, kH / 2).r, 200);
  r->SetBlendShapeWeight("Down", 100);
  auto after = Frame();
  EXPECT_LT(after->GetPixel(kW / 2, kH / 2).r, 20);

  auto* fx = GameObject::Create("Sparks");
  fx->transform()->SetPosition({0, 1, 0});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->startSpeed = 0;
  ps->shape = ParticleShape::Point;  // born exactly at the emitter
  ps->startSize = 3;
  ps->startColor = Color::yellow();
  ps->rateOverTime = 0;
  ps->Emit(1);
  auto f = Frame();
  SaveTexturePng(*f, rtest::OutPath("render_particle.png"));
  auto c = f->GetPixel(kW / 2, kH / 2);
  EXPECT_GT(c.r, 200);
  EXPECT_GT(c.g, 200);
  EXPECT_LT(c.b, 40);
}

}  // namespace

namespace {

// The same scene through an OpenGL ES 3.0 context: the shaders and GL calls stay within
// what phones run, and the picture matches the desktop one.
TEST(RenderGles, SameSceneOnGlesMatchesDesktop) {
  auto render = [](GraphicsApi api) -> TexturePtr {
    auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
    auto& rs = eng->System<RenderSystem>();
    std::string error;
    auto ctx = CreateOffscreenContext(kW, kH, &error, api);
    if (!ctx) return nullptr;
    rs.AttachContext(ctx);
    if (!rs.hasContext()) {
      ADD_FAILURE() << "the renderer refused the context (see log)";
      return nullptr;
    }
    auto* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 1, -6});
    camGo->AddComponent<Camera>();
    auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
    sun->transform()->SetEulerAngles({50, 30, 0});
    sun->shadows = LightShadows::Soft;
    CreatePrimitive(PrimitiveType::Cube, "Red", nullptr, Color::red())->transform()->SetPosition({0, 1, 0});
    CreatePrimitive(PrimitiveType::Plane, "Ground", nullptr, Color::gray());
    auto* fx = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    fx->transform()->SetPosition({2, 1, 0});
    eng->RunFrames(3);
    return rs.ReadPixels();
  };
  auto desktop = render(GraphicsApi::OpenGL33Core);
  auto es = render(GraphicsApi::OpenGLES30);
  ASSERT_TRUE(desktop);
  if (!es) GTEST_SKIP() << "no GLES 3.0 here";
  SaveTexturePng(*es, rtest::OutPath("render_gles.png"));
  double diff = 0;
  for (int y = 0; y < kH; y += 4)
    for (int x = 0; x < kW; x += 4) {
      auto a = desktop->GetPixel(x, y), b = es->GetPixel(x, y);
      diff += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
  EXPECT_LT(diff / ((kW / 4) * (kH / 4) * 3), 2.0) << "mean difference per channel";
}

}  // namespace

namespace {

TEST_F(RenderFrame, MainTextureOffsetScrollsAndEmissionGlowsInTheDark) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  auto tex = std::make_shared<Texture2D>(2, 1);
  tex->filterMode = FilterMode::Point;
  tex->wrapMode = WrapMode::Repeat;
  tex->SetPixel(0, 0, Color32{255, 0, 0, 255});
  tex->SetPixel(1, 0, Color32{255, 255, 255, 255});
  tex->Apply();
  auto* q = CreatePrimitive(PrimitiveType::Quad, "Water", nullptr, Color::white());
  q->transform()->SetPosition({0, 1, 0});
  q->transform()->SetLocalScale({4, 4, 1});
  auto mat = q->GetComponent<MeshRenderer>()->sharedMaterial();
  mat->lit = false;
  mat->SetMainTexture(tex);
  int left = kW / 2 - 20, right = kW / 2 + 20, mid = kH / 2;
  auto f = Frame();
  EXPECT_EQ(f->GetPixel(left, mid).g, 0) << "u < 0.5 is red";
  EXPECT_EQ(f->GetPixel(right, mid).g, 255);
  mat->SetMainTextureOffset({0.5f, 0});
  f = Frame();
  EXPECT_EQ(f->GetPixel(left, mid).g, 255) << "scrolled by half";
  EXPECT_EQ(f->GetPixel(right, mid).g, 0);

  // Lit, with neither sun nor ambient: black, unless it glows.
  mat->lit = true;
  mat->SetMainTexture(nullptr);
  rs->settings().ambientLight = Color::black();
  GameObject::Find("Sun")->SetActive(false);
  f = Frame();
  EXPECT_LT(f->GetPixel(kW / 2, mid).r, 5);
  mat->SetColor("_EmissionColor", Color(0, 0.8f, 0));
  f = Frame();
  EXPECT_NEAR(f->GetPixel(kW / 2, mid).g, 204, 3);
}

}  // namespace

namespace {

TEST_F(RenderFrame, SunShadowsDarkenTheGroundUnderACaster) {
  rs->settings().fog = false;
  rs->settings().sunSize = 0;
  auto* sunGo = GameObject::Find("Sun");
  sunGo->transform()->SetEulerAngles({90, 0, 0});  // straight down
  auto* sun = sunGo->GetComponent<Light>();
  auto* ground = CreatePrimitive(PrimitiveType::Plane, "Ground", nullptr, Color(0.8f, 0.8f, 0.8f));
  ground->transform()->SetPosition({0, 0, 0});
  auto* box = CreatePrimitive(PrimitiveType::Cube, "Box", nullptr, Color::red());
  box->transform()->SetPosition({0, 2, 0});
  cam->transform()->SetPosition({0, 6, -6});
  cam->transform()->LookAt(Vector3{0, 0, 0});
  // The ground point straight under the box, and one well beside it.
  auto groundAt = [&](const TexturePtr& f, Vector3 p) {
    Vector3 sp = cam->WorldToScreenPoint(p);
    auto c = f->GetPixel(static_cast<int>(sp.x), static_cast<int>(sp.y));
    return (c.r + c.g + c.b) / 3.0f;
  };
  // The box hides (0, 0, 0) from this camera; its shadow reaches the visible ground in
  // front of it when the box is wider than its height above the ground... so look at
  // the near edge of the shadow: (0, 0, -0.4) is under the box and in view.
  Vector3 under{0, 0, -0.45f}, beside{3, 0, -0.45f};
  sun->shadows = LightShadows::None;
  auto off = Frame();
  float offUnder = groundAt(off, under), offBeside = groundAt(off, beside);
  EXPECT_NEAR(offUnder, offBeside, 4) << "without shadows the ground is even";
  sun->shadows = LightShadows::Soft;
  auto on = Frame();
  SaveTexturePng(*on, rtest::OutPath("render_shadow.png"));
  EXPECT_LT(groundAt(on, under), groundAt(on, beside) - 40) << "shadow under the box";
  EXPECT_NEAR(groundAt(on, beside), offBeside, 4) << "lit ground unchanged";
  // A renderer that does not receive shadows stays lit.
  ground->GetComponent<MeshRenderer>()->receiveShadows = false;
  auto noReceive = Frame();
  EXPECT_NEAR(groundAt(noReceive, under), offUnder, 4);
  // And one that does not cast throws none.
  ground->GetComponent<MeshRenderer>()->receiveShadows = true;
  box->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
  auto noCast = Frame();
  EXPECT_NEAR(groundAt(noCast, under), offUnder, 4);
  // Nor does one on a layer this camera does not draw (seen only by another camera).
  box->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::On;
  box->SetLayer(9);
  cam->cullingMask = ~(1 << 9);
  auto unseen = Frame();
  EXPECT_NEAR(groundAt(unseen, under), offUnder, 4);
  cam->cullingMask = ~0;
  EXPECT_LT(groundAt(Frame(), under), groundAt(on, beside) - 40) << "drawn again, shadow again";
}

}  // namespace

namespace {

TEST_F(RenderFrame, BrokenMeshIsSkippedWithAnErrorAndTheFrameGoesOn) {
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  auto bad = Mesh::CreateQuad(4, 4);
  bad->indices.push_back(0);
  bad->indices.push_back(1);
  bad->indices.push_back(99999);  // past the end of the vertices
  bad->MarkModified();
  auto* go = GameObject::Create("Broken");
  go->transform()->SetPosition({0, 1, 0});
  go->AddComponent<MeshFilter>(bad);
  go->AddComponent<MeshRenderer>(Material::Create("B", Color::white()))->sharedMaterial()->lit = false;
  auto* good = CreatePrimitive(PrimitiveType::Cube, "Good", nullptr, Color::red());
  good->transform()->SetPosition({2, 1, 0});
  auto f = Frame();
  ASSERT_TRUE(f);
  EXPECT_TRUE(eng->log().Contains("index 99999 out of range", LogLevel::Error));
  EXPECT_EQ(f->GetPixel(kW / 2, kH / 2).r, 0) << "the broken quad is not drawn";
  Vector3 sp = cam->WorldToScreenPoint({2, 1, 0});
  EXPECT_GT(f->GetPixel(static_cast<int>(sp.x), static_cast<int>(sp.y)).r, 90) << "others still are";
  // Said once, not every frame; fixed meshes draw again.
  eng->Step();
  EXPECT_EQ(eng->log().Count("index 99999 out of range"), 1);
  bad->indices.resize(bad->indices.size() - 3);
  bad->MarkModified();
  f = Frame();
  EXPECT_GT(f->GetPixel(kW / 2, kH / 2).r, 200);
}

}  // namespace

// A skinned bar of two boxes on two bones: turning the upper bone swings the upper box
// around the joint on the GPU, and the renderer's box goes with it.
TEST_F(RenderFrame, SkinnedMeshFollowsItsBones) {
  rs->settings().sunSize = 0;
  auto mesh = std::make_shared<Mesh>("Bar");
  std::vector<std::vector<uint32_t>> lists(1);
  for (int part = 0; part < 2; ++part) {
    auto box = Mesh::CreateBox({0.3f, 1.0f, 0.3f});
    uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    for (size_t i = 0; i < box->vertices.size(); ++i) {
      mesh->vertices.push_back(box->vertices[i] + Vector3{0, 0.5f + part, 0});
      mesh->normals.push_back(box->normals[i]);
      BoneWeight w;
      w.boneIndex[0] = part;
      mesh->boneWeights.push_back(w);
    }
    for (uint32_t idx : box->indices) lists[0].push_back(base + idx);
  }
  mesh->SetSubMeshes(lists);
  mesh->RecalculateBounds();
  mesh->bindposes = {Matrix4x4::identity(), Matrix4x4::Translate({0, -1, 0})};
  auto* root = GameObject::Create("Bar");
  auto* lower = GameObject::Create("lower", root->transform());
  auto* upper = GameObject::Create("upper", lower->transform());
  upper->transform()->SetLocalPosition({0, 1, 0});
  auto* skin = GameObject::Create("skin", root->transform());
  skin->AddComponent<MeshFilter>(mesh);
  auto* r = skin->AddComponent<SkinnedMeshRenderer>(Material::Create("Red", Color::red()));
  r->bones = {lower->transform(), upper->transform()};
  ASSERT_TRUE(r->isSkinned());

  const Quaternion turn = Quaternion::Euler(0, 0, 90);
  upper->transform()->SetLocalRotation(turn);
  const Vector3 bentTip = Vector3{0, 1, 0} + turn * Vector3{0, 0.85f, 0};
  const Vector3 straightTip{0, 1.85f, 0};
  TexturePtr f = Frame();
  ASSERT_TRUE(f);
  auto redAt = [&](const Vector3& world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    auto m = rtest::Mean(*f, static_cast<int>(s.x) - 2, static_cast<int>(s.y) - 2, static_cast<int>(s.x) + 2,
                         static_cast<int>(s.y) + 2);
    return m.r > 100 && m.g < 60 && m.b < 60;
  };
  EXPECT_TRUE(redAt(bentTip)) << "the upper box swung round the joint";
  EXPECT_FALSE(redAt(straightTip)) << "nothing is left where it stood";
  EXPECT_TRUE(redAt({0, 0.5f, 0})) << "the lower box stays";
  Bounds b = r->bounds();
  EXPECT_LT((Vector3::Max(b.max(), bentTip) - b.max()).magnitude(), 1e-4f);
  EXPECT_LT((b.min() - Vector3::Min(b.min(), bentTip)).magnitude(), 1e-4f);
  EXPECT_LT(b.max().y, 1.5f) << "the box follows the bend instead of the rest pose";

  // Without its bones it draws as a plain mesh on its own transform.
  r->bones.clear();
  EXPECT_FALSE(r->isSkinned());
  f = Frame();
  EXPECT_TRUE(redAt(straightTip));
}
