// Touch drags orbit the camera in both drag schemes: one finger on the scene, a finger
// that starts on a button, and two fingers with one of them on the stick.
#include "IslandFixture.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;
using islandtest::IslandFixture;

struct Scheme {
  const char* cls;  // the raptor drags by touch deltas, the ankylosaur from the last position
};
const Scheme kSchemes[] = {{"rapMove"}, {"ankyMove"}};

Vector2 CentreOf(IslandFixture& f, const char* name) {
  f.eng->System<UiSystem>().Layout();
  GameObject* go = GameObject::Find(name);
  EXPECT_NE(go, nullptr) << name;
  return go ? go->GetComponent<RectTransform>()->ScreenCenter() : Vector2{};
}

// Drags `finger` from `from` by `by` in `steps` frames.
void Drag(IslandFixture& f, int finger, Vector2 from, Vector2 by, int steps = 10) {
  for (int i = 1; i <= steps; ++i) {
    Input::State().PointerMove(finger, from + by * (static_cast<float>(i) / steps));
    f.eng->Step();
  }
}

TEST(TouchDrag, OneFingerOnTheSceneOrbitsTheCamera) {
  for (const Scheme& s : kSchemes) {
    IslandFixture f(s.cls);
    ASSERT_NE(f.player, nullptr) << s.cls;
    FreeLookCamera* cam = f.player->freeLookCam.get();
    ASSERT_NE(cam, nullptr);
    const float x0 = cam->xAxis.value, y0 = cam->yAxis.value;
    const Vector2 at{640, 420};
    Input::State().PointerDown(0, at);
    f.eng->Step();
    Drag(f, 0, at, {100, 50});
    EXPECT_NEAR(Mathf::DeltaAngle(x0, cam->xAxis.value), 0.3f * 100, 0.5f) << s.cls;
    EXPECT_NEAR(cam->yAxis.value, y0 - 0.002f * 50, 2e-3f) << s.cls;
    Input::State().PointerUp(0, at + Vector2{100, 50});
    f.eng->Step();
  }
}

TEST(TouchDrag, AFingerThatStartsOnAButtonDoesNotOrbit) {
  for (const Scheme& s : kSchemes) {
    IslandFixture f(s.cls);
    FreeLookCamera* cam = f.player->freeLookCam.get();
    const float x0 = cam->xAxis.value, y0 = cam->yAxis.value;
    const Vector2 at = CentreOf(f, "Action3");
    Input::State().PointerDown(0, at);
    f.eng->Step();
    Drag(f, 0, at, {-120, 80});
    EXPECT_NEAR(Mathf::DeltaAngle(x0, cam->xAxis.value), 0, 1e-3f) << s.cls;
    EXPECT_NEAR(cam->yAxis.value, y0, 1e-4f) << s.cls;
    Input::State().PointerUp(0, at);
    f.eng->Step();
  }
}

TEST(TouchDrag, WithOneFingerOnTheStickTheOtherOrbitsUntilItLifts) {
  for (const Scheme& s : kSchemes) {
    IslandFixture f(s.cls);
    FreeLookCamera* cam = f.player->freeLookCam.get();
    InputState& in = Input::State();
    const Vector2 stick = CentreOf(f, "Joystick");
    in.PointerDown(0, stick);
    f.eng->Step();
    // The stick finger rests: the stick reads centred, so horizontal drags may turn.
    in.SetAxis("Horizontal", 0);
    in.SetAxis("Vertical", 0);
    const float x0 = cam->xAxis.value, y0 = cam->yAxis.value;
    const Vector2 scene{700, 450};
    in.PointerDown(1, scene);
    f.eng->Step();
    Drag(f, 1, scene, {80, -40});
    EXPECT_NEAR(Mathf::DeltaAngle(x0, cam->xAxis.value), 0.3f * 80, 0.5f) << s.cls;
    EXPECT_NEAR(cam->yAxis.value, y0 + 0.002f * 40, 2e-3f) << s.cls;

    // The scene finger lifts; the stick finger works on and drags nothing.
    in.PointerUp(1, scene + Vector2{80, -40});
    f.eng->Step();
    const float y1 = cam->yAxis.value;
    Drag(f, 0, stick, {0, 30});
    EXPECT_NEAR(cam->yAxis.value, y1, 1e-4f) << s.cls;
    EXPECT_GT(in.GetAxis("Vertical"), 0.2f) << "the stick finger still steers";

    // A new accepted touch begins: it drags again.
    in.PointerDown(1, scene);
    f.eng->Step();
    Drag(f, 1, scene, {0, 50});
    EXPECT_NEAR(cam->yAxis.value, y1 - 0.002f * 50, 2e-3f) << s.cls;
    in.PointerUp(1, scene);
    in.PointerUp(0, stick);
    f.eng->Step();
  }
}

}  // namespace
