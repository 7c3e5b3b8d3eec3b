// The overlay quads a canvas produces: positions, colours, fills, order, fading,
// clipping, and what is left out.
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include <cmath>

#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace engine::test {
namespace {

// Canvases are built in code and the overlay quads that come out are compared with hand-computed
// rectangles, colours and texture regions. A test sets up elements under the fixture's root, calls
// BuildDrawList, changes a property and often builds again, so the list has to reflect the current
// state each time. Rectangles are in pixels of an 800 by 480 screen with the origin at the lower
// left. The last two tests take the same quads through a camera projection and through the render
// system.
TEST_F(UiFixture, ImagesDrawInHierarchyAndCanvasOrder) {
  auto* over = ui::MakeCanvas("AdCanvas", {800, 480}, 1, 5);
  ui::MakePanel("OnTop", over->transform(), UiRect::Centered({0, 0}, {10, 10}), Color::blue());
  auto* panel = ui::MakePanel("MainPanel", root, UiRect::Fill(), Color{0, 0, 0, 0.5f});
  ui::MakeImage("Icon", panel->transform(), UiRect::At({0, 0}, {10, 10}, {64, 32}), Color::green());
  OverlayDrawList list = uiSys().BuildDrawList();
  ASSERT_EQ(list.quads.size(), 3u);
  ExpectRectNear(list.quads[0].rect, {0, 0, 800, 480});
  EXPECT_EQ(list.quads[0].color, (Color{0, 0, 0, 0.5f}));
  EXPECT_FALSE(list.quads[0].texture);
  ExpectRectNear(list.quads[1].rect, {10, 10, 64, 32});
  EXPECT_EQ(list.quads[1].color, Color::green());
  EXPECT_EQ(list.quads[2].color, Color::blue());  // higher sort order last
  // Switched off: neither it nor its children draw.
  panel->gameObject()->SetActive(false);
  EXPECT_EQ(uiSys().BuildDrawList().quads.size(), 1u);
}

TEST_F(UiFixture, FilledImageShowsItsFillAmount) {
  // The loading bar: a 400-unit bar filled from the left.
  Image* fill = ui::MakeProgressBar("LoadingImage", root, UiRect::Centered({0, 0}, {400, 20}), Color::gray(),
                                    Color::green(), 0.25f);
  auto sprite = Sprite::Create(std::make_shared<Texture2D>(64, 8));
  fill->sprite = sprite;
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount;
    Rect rect;
    Rect uv;
  };
  // The centred bar covers x 200 to 600 and y 230 to 250. A quarter of it is 100 wide, and origin
  // 1 fills from the opposite side, so it starts at 600 - 100 = 500. The texture region is cut by
  // the same share, which reveals the sprite rather than squeezing it.
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, 0.25f, {200, 230, 100, 20}, {0, 0, 0.25f, 1}},
      {Image::FillMethod::Horizontal, 1, 0.25f, {500, 230, 100, 20}, {0.75f, 0, 0.25f, 1}},
      {Image::FillMethod::Vertical, 0, 0.5f, {200, 230, 400, 10}, {0, 0, 1, 0.5f}},
      {Image::FillMethod::Vertical, 1, 0.5f, {200, 240, 400, 10}, {0, 0.5f, 1, 0.5f}},
      {Image::FillMethod::Horizontal, 0, 7.0f, {200, 230, 400, 20}, {0, 0, 1, 1}},  // clamped
  };
  for (const Case& c : cases) {
    fill->fillMethod = c.method;
    fill->fillOrigin = c.origin;
    fill->fillAmount = c.amount;
    OverlayDrawList list = uiSys().BuildDrawList();
    // Quad 0 is the gray background, quad 1 the fill.
    ASSERT_EQ(list.quads.size(), 2u);
    ExpectRectNear(list.quads[1].rect, c.rect);
    ExpectRectNear(list.quads[1].uv, c.uv, 1e-5f);
    EXPECT_EQ(list.quads[1].texture, sprite->texture);
  }
  fill->fillAmount = 0;
  // An empty fill adds no quad at all, leaving just the background.
  EXPECT_EQ(uiSys().BuildDrawList().quads.size(), 1u);
}

TEST_F(UiFixture, PreserveAspectAndRawImageRegion) {
  auto tex = std::make_shared<Texture2D>(200, 100);
  Image* img = ui::MakeImage("moreAppIcon", root, UiRect::At({0, 0}, {0, 0}, {100, 100}), Color::white(),
                             Sprite::Create(tex));
  img->preserveAspect = true;
  RawImage* raw = ui::MakeRawImage("ShotImage", root, UiRect::At({1, 1}, {0, 0}, {50, 50}), tex);
  // Shows the middle half of the texture's width; the region passes to the quad unchanged.
  raw->uvRect = Rect(0.25f, 0, 0.5f, 1);
  OverlayDrawList list = uiSys().BuildDrawList();
  ASSERT_EQ(list.quads.size(), 2u);
  // A 2:1 picture in a square: full width, half height, centred by the pivot (0, 0).
  ExpectRectNear(list.quads[0].rect, {0, 0, 100, 50});
  // Anchored to the upper right corner: 800 - 50 = 750 and 480 - 50 = 430.
  ExpectRectNear(list.quads[1].rect, {750, 430, 50, 50});
  ExpectRectNear(list.quads[1].uv, {0.25f, 0, 0.5f, 1});
  EXPECT_EQ(list.quads[1].texture, tex);
}

TEST_F(UiFixture, CanvasGroupAlphaMultipliesDownTheTree) {
  auto* panel = ui::MakePanel("NoCoinPanel", root, UiRect::Fill(), Color{1, 1, 1, 0.8f});
  auto* outer = panel->gameObject()->AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  auto* child = ui::MakeImage("Badge", panel->transform(), UiRect::Centered({0, 0}, {10, 10}), Color::white());
  auto* inner = child->gameObject()->AddComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  OverlayDrawList list = uiSys().BuildDrawList();
  ASSERT_EQ(list.quads.size(), 2u);
  // The group's alpha scales the panel's own: 0.8 * 0.5 = 0.4. The badge goes through both groups,
  // 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(list.quads[0].color.a, 0.4f);
  EXPECT_FLOAT_EQ(list.quads[1].color.a, 0.25f);
  inner->ignoreParentGroups = true;
  // Ignoring its parents leaves the badge with its own group's 0.5.
  EXPECT_FLOAT_EQ(uiSys().BuildDrawList().quads[1].color.a, 0.5f);
  // Fully transparent draws nothing.
  outer->alpha = 0;
  // Turned back on so that the outer zero reaches the badge too; otherwise it would still draw at
  // 0.5.
  inner->ignoreParentGroups = false;
  EXPECT_TRUE(uiSys().BuildDrawList().quads.empty());
}

TEST_F(UiFixture, MasksClipAndNestedMasksThatMissEachOtherHideEverything) {
  // The view covers x 100 to 300 and y 100 to 200 on screen; children are placed from its lower
  // left corner.
  auto* view = ui::MakeRect("Viewport", root, UiRect::At({0, 0}, {100, 100}, {200, 100}));
  view->gameObject()->AddComponent<RectMask2D>();
  ui::MakeImage("Inside", view->transform(), UiRect::At({0, 0}, {10, 10}, {50, 50}), Color::white());
  ui::MakeImage("Across", view->transform(), UiRect::At({0, 0}, {150, 10}, {100, 50}), Color::white());
  ui::MakeImage("Outside", view->transform(), UiRect::At({0, 0}, {300, 10}, {50, 50}), Color::white());
  // A mask inside the first one but wholly outside it: nothing below it can show.
  auto* far = ui::MakeRect("FarMask", view->transform(), UiRect::At({0, 0}, {400, 0}, {50, 50}));
  far->gameObject()->AddComponent<RectMask2D>();
  ui::MakeImage("Hidden", far->transform(), UiRect::Fill(), Color::white());
  OverlayDrawList list = uiSys().BuildDrawList();
  // Two of the four images remain. A clip of zero width stands for no clipping, so the empty
  // overlap of the two masks cannot be passed on as a clip: the hidden image has to be left out of
  // the list.
  ASSERT_EQ(list.quads.size(), 2u);
  ExpectRectNear(list.quads[0].rect, {110, 110, 50, 50});
  EXPECT_EQ(list.quads[0].clip.width, 0);  // wholly inside: no scissor needed
  // The quad keeps its full width of 100, from 250 to 350, and the clip cuts it at 300.
  ExpectRectNear(list.quads[1].rect, {250, 110, 100, 50});
  ExpectRectNear(list.quads[1].clip, {100, 100, 200, 100});
}

TEST_F(UiFixture, RotatedElementsCarryTheirRotation) {
  auto* img = ui::MakeImage("Needle", root, UiRect::Centered({0, 0}, {100, 20}), Color::white());
  img->transform()->SetLocalEulerAngles({0, 0, 30});
  OverlayDrawList list = uiSys().BuildDrawList();
  ASSERT_EQ(list.quads.size(), 1u);
  // Counter-clockwise on screen; quads count clockwise.
  EXPECT_NEAR(list.quads[0].rotationDegrees, -30, 1e-3f);
  // The rectangle is the unrotated one; the turn is carried separately in rotationDegrees.
  ExpectRectNear(list.quads[0].rect, {350, 230, 100, 20}, 1e-3f);
}

TEST_F(UiFixture, WorldSpaceCanvasIsProjectedThroughTheMainCamera) {
  GameObject* camObj = GameObject::Create("Main Camera");
  // The camera that projects world-space canvases is the one with this tag.
  camObj->SetTag("MainCamera");
  camObj->AddComponent<Camera>();  // at the origin, looking along +Z, 60 degrees high
  GameObject* bar = GameObject::Create("BloodProgress");
  auto* world = bar->AddComponent<Canvas>();
  world->renderMode = CanvasRenderMode::WorldSpace;
  RectTransform::Of(bar)->sizeDelta = {200, 100};
  bar->transform()->SetLocalPosition({0, 0, 10});
  bar->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});  // 2 m x 1 m
  auto* fill = ui::MakeImage("BloodImage", bar->transform(), UiRect::Fill(), Color::red());
  Frame();
  OverlayDrawList list = uiSys().BuildDrawList();
  ASSERT_EQ(list.quads.size(), 1u);
  // 480 pixels show 2 * 10 * tan(30 degrees) metres at 10 m.
  float pxPerMetre = 480 / (2 * 10 * std::tan(30 * Mathf::Deg2Rad));
  Rect r = list.quads[0].rect;
  EXPECT_NEAR(r.center().x, 400, 0.5f);
  EXPECT_NEAR(r.center().y, 240, 0.5f);
  EXPECT_NEAR(r.width, 2 * pxPerMetre, 0.5f);
  EXPECT_NEAR(r.height, 1 * pxPerMetre, 0.5f);
  // It takes pointers where it is seen.
  EXPECT_EQ(uiSys().Raycast({400, 240}).gameObject, fill->gameObject());
  // Behind the camera: not drawn.
  bar->transform()->SetLocalPosition({0, 0, -10});
  // No frame runs after the move, so the projection uses the canvas's position at the time the
  // list is built.
  EXPECT_TRUE(uiSys().BuildDrawList().quads.empty());
}

TEST_F(UiFixture, TheRendererCollectsTheInterfaceAsAnOverlayProducer) {
  ui::MakePanel("Panel", root, UiRect::Centered({0, 0}, {100, 100}), Color::white());
  eng->Step();
  // Asks the renderer, not the interface system, so the panel appears only if the interface has
  // been registered as a source of overlay quads.
  const OverlayDrawList& overlay = eng->System<RenderSystem>().BuildOverlay(800, 480);
  ASSERT_EQ(overlay.quads.size(), 1u);
  // Centred on the screen: (800 - 100) / 2 = 350 and (480 - 100) / 2 = 190.
  ExpectRectNear(overlay.quads[0].rect, {350, 190, 100, 100});
}

}  // namespace
}  // namespace engine::test
