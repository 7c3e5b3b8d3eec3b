// A picture of the book being coloured, drawn by the offscreen renderer and kept as
// colour_painting.png for a person to look at; the painted regions must show in the
// frame where the picture is, in the brush colours.
#include <gtest/gtest.h>

#include <string>

#include "content/minigames_colouring/ColouringScenes.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "minigames/colouring/CameraControls.h"
#include "minigames/colouring/PaintGameManager.h"
#include "minigames/colouring/PaintModel.h"
#include "minigames/colouring/UIEvents.h"

using namespace engine;

namespace {

constexpr int kW = 800, kH = 480;

TEST(BookRender, APictureBeingColouredShowsItsFillsOnScreen) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, kW, kH});
  auto* rs = &eng->System<RenderSystem>();
  if (!rs->EnableOffscreen(kW, kH)) GTEST_SKIP() << "no offscreen GL on this machine";
  RegisterColouringScenes(*eng);
  eng->scenes().LoadScene("PaintGame");
  eng->RunFrames(5);
  ASSERT_TRUE(ShapesManager::instance);
  for (int i = 0; i < 300 && ShapesManager::instance->loading(); ++i) eng->Step();
  eng->RunSeconds(0.5);
  auto* gm = PaintShapes::GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  ShapesManager::Shape* shape = ShapesManager::instance->CurrentShape();
  ASSERT_NE(shape, nullptr);
  TexturePtr tex = shape->history.Texture();
  auto* rt = RectTransform::Of(shape->history.imageReference->gameObject());
  auto screenOf = [&](float x, float y) {
    Rect r = rt->rect();
    Vector2 local{(x + 0.5f) / static_cast<float>(tex->width()) * r.width + r.x,
                  (y + 0.5f) / static_cast<float>(tex->height()) * r.height + r.y};
    return rt->localToScreen().Apply(local);
  };
  auto& in = eng->System<InputState>();
  auto paint = [&](int brush, float x, float y) {
    GameObject* b = GameObject::Find("Brush" + std::to_string(brush));
    ASSERT_NE(b, nullptr);
    UIEvents::instance->BrushClickEvent(b->GetComponent<Brush>());
    Vector2 p = screenOf(x, y);
    in.PointerDown(0, p);
    eng->Step();
    in.PointerUp(0, p);
    eng->RunFrames(3);
  };
  // The first picture is the long-necked dinosaur: sky, ground, body, a spot, sun and
  // cloud, given in hundredths of the picture.
  struct Fill {
    int brush;
    float x, y;
  };
  const Fill fills[] = {{6, 94, 50}, {4, 50, 3}, {5, 60, 45}, {1, 44, 43}, {2, 16, 84}, {3, 46, 87}};
  const float unit = static_cast<float>(tex->width()) / 100.0f;
  for (const Fill& f : fills) paint(f.brush, f.x * unit, f.y * unit);
  EXPECT_EQ(shape->history.elements.size(), std::size(fills));
  // The cursor hovers over the picture with the last brush.
  in.MouseMove(screenOf(160, 60));
  UIEvents::instance->ChangeCursorToCurrentSprite();
  eng->RunFrames(3);

  eng->RunSeconds(0.4);  // the fills' splashes have faded
  eng->Step();
  TexturePtr frame = rs->ReadPixels();
  ASSERT_TRUE(frame);
  SaveTexturePng(*frame, std::string(DINO_BINARY_DIR) + "/colour_painting.png");
  for (const Fill& f : fills) {
    Vector2 s = screenOf(f.x * unit, f.y * unit);
    Color32 want = GameObject::Find("Brush" + std::to_string(f.brush))->GetComponent<Brush>()->value;
    Color32 got = frame->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_NEAR(got.r, want.r, 6) << f.brush;
    EXPECT_NEAR(got.g, want.g, 6) << f.brush;
    EXPECT_NEAR(got.b, want.b, 6) << f.brush;
  }

  // The colour picker open over the picture, for a person to look at.
  GameObject* pickerButton = GameObject::Find("Canvas/ColourPickerButton");
  ASSERT_NE(pickerButton, nullptr);
  pickerButton->GetComponent<Button>()->Press();
  eng->RunFrames(3);
  TexturePtr pickerFrame = rs->ReadPixels();
  ASSERT_TRUE(pickerFrame);
  SaveTexturePng(*pickerFrame, std::string(DINO_BINARY_DIR) + "/colour_picker.png");

  // Back in the picture list the dinosaur shows as painted so far.
  eng->scenes().LoadScene("PaintAlbum");
  eng->RunFrames(5);
  TexturePtr list = rs->ReadPixels();
  ASSERT_TRUE(list);
  SaveTexturePng(*list, std::string(DINO_BINARY_DIR) + "/colour_album.png");
  GameObject* picture = GameObject::Find("Canvas/Shape1/Picture");
  ASSERT_NE(picture, nullptr);
  auto* thumb = RectTransform::Of(picture);
  Rect tr = thumb->ScreenRect();
  // The sky sits at the thumbnail's right, half way up.
  Color32 sky = list->GetPixel(static_cast<int>(tr.x + tr.width * 0.94f), static_cast<int>(tr.y + tr.height * 0.5f));
  const Color32 want{69, 123, 220, 255};  // the sky's brush
  EXPECT_NEAR(sky.b, want.b, 8);
  EXPECT_NEAR(sky.r, want.r, 8);

  eng->scenes().LoadScene("PaintSelectAlbum");
  eng->RunFrames(5);
  TexturePtr albums = rs->ReadPixels();
  ASSERT_TRUE(albums);
  SaveTexturePng(*albums, std::string(DINO_BINARY_DIR) + "/colour_select_album.png");
}

}  // namespace
