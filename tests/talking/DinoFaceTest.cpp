// The talking dinosaur's face: its pupils follow the finger (else the camera), its
// reactions show in its eyes, and the blink shapes stay the blink's.
#include <gtest/gtest.h>

#include <cmath>

#include "content/rigs/DinoRig.h"
#include "engine/animation/Animator.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "talking/DinoFace.h"

using namespace engine;
using content::DinoSpecies;

namespace {

// A talking dinosaur facing a camera that looks it in the face, its face wired as the
// talking scene wires it.
struct FaceFixture {
  explicit FaceFixture(DinoSpecies species) {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 1280, 720});
    content::DinoBuildSettings settings;
    settings.role = content::DinoRole::Talking;
    settings.rotation = Quaternion::Euler({0, 180, 0});  // toward -Z, where the camera is
    dino = content::BuildDinosaur(species, settings);
    head = dino->transform()->FindDeep("head");
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    const Vector3 at = head->position();
    camGo->transform()->SetPosition(at + Vector3{0, 0.3f, -4.0f});
    camGo->transform()->LookAt(at);
    camera = camGo->AddComponent<Camera>();
    camera->fieldOfView = 40;
    for (auto* r : head->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>())
      if (r->mesh() && r->mesh()->GetBlendShapeIndex("happy") >= 0) faceRenderer = r;
    if (!faceRenderer) return;
    face = faceRenderer->gameObject()->AddComponent<DinoFace>();
    face->face = faceRenderer;
    face->animator = dino->GetComponent<Animator>();
    for (const char* name : {"pupil_L", "pupil_R"})
      if (Transform* p = head->Find(name)) face->pupils.push_back(p);
    eng->RunFrames(2);
  }
  // Where a pupil looks, in the world.
  Vector3 Gaze(size_t i) const { return face->pupils[i]->rotation() * Vector3::forward(); }
  // The face's vertices as they are drawn now.
  std::vector<Vector3> Drawn() const {
    Mesh baked = *faceRenderer->mesh();
    faceRenderer->BakeBlendShapes(baked);
    return baked.vertices;
  }

  std::unique_ptr<Engine> eng;
  GameObject* dino = nullptr;
  Transform* head = nullptr;
  Camera* camera = nullptr;
  SkinnedMeshRenderer* faceRenderer = nullptr;
  DinoFace* face = nullptr;
};

class DinoFaceTest : public ::testing::TestWithParam<DinoSpecies> {};

// A finger on the screen to one side of the face turns both pupils that way, as the
// player sees it and in the head's own frame; lifted, they come back to the camera.
TEST_P(DinoFaceTest, PupilsFollowTheFingerAndElseTheCamera) {
  FaceFixture f(GetParam());
  ASSERT_TRUE(f.face);
  ASSERT_EQ(f.face->pupils.size(), 2u);
  auto& input = f.eng->System<InputState>();
  const Vector3 headOnScreen = f.camera->WorldToScreenPoint(f.head->position());
  struct Look {
    Vector3 gaze[2];
  };
  auto lookWithFingerAt = [&](float dx) {
    input.PointerDown(0, {headOnScreen.x + dx, headOnScreen.y});
    f.eng->RunFrames(40);
    Look l{{f.Gaze(0), f.Gaze(1)}};
    input.PointerUp(0, {headOnScreen.x + dx, headOnScreen.y});
    f.eng->RunFrames(40);
    return l;
  };
  const Look left = lookWithFingerAt(-400), right = lookWithFingerAt(400);
  const Quaternion toHead = Quaternion::Inverse(f.head->rotation());
  // The screen's left as the head sees it.
  const Vector3 screenLeftInHead = toHead * -f.camera->transform()->right();
  for (size_t i = 0; i < 2; ++i) {
    const Vector3 eye = f.face->pupils[i]->position();
    const Vector3 eyeOnScreen = f.camera->WorldToScreenPoint(eye);
    float leftX = f.camera->WorldToScreenPoint(eye + left.gaze[i] * 0.3f).x - eyeOnScreen.x;
    float rightX = f.camera->WorldToScreenPoint(eye + right.gaze[i] * 0.3f).x - eyeOnScreen.x;
    EXPECT_LT(leftX, rightX - 5) << "pupil " << i << " turns toward the finger on the screen";
    // The eye on the finger's side of the face looks right at it; the other can only
    // turn so far round the snout.
    if (eyeOnScreen.x < headOnScreen.x) EXPECT_LT(leftX, 0) << "pupil " << i;
    else EXPECT_GT(rightX, 0) << "pupil " << i;
    // In the head's frame the left look lies further toward the finger's side.
    float side = Vector3::Dot(toHead * left.gaze[i], screenLeftInHead) -
                 Vector3::Dot(toHead * right.gaze[i], screenLeftInHead);
    EXPECT_GT(side, 0.2f) << "pupil " << i;
  }
  // No finger: at the player, as near as the eye can turn.
  for (size_t i = 0; i < 2; ++i) {
    const Vector3 eye = f.face->pupils[i]->position();
    const Vector3 toCamera = (f.camera->transform()->position() - eye).normalized();
    const float angle = Vector3::Angle(f.Gaze(i), toCamera);
    EXPECT_LT(angle, Vector3::Angle(left.gaze[i], toCamera)) << "pupil " << i;
    EXPECT_LT(angle, Vector3::Angle(right.gaze[i], toCamera)) << "pupil " << i;
  }
}

// Each reaction the controller plays shows on the face through its own shape, and the
// face calms again after it; the blink's and the sleep's shapes are left alone.
TEST_P(DinoFaceTest, ReactionsShowOnTheFaceAndPass) {
  FaceFixture f(GetParam());
  ASSERT_TRUE(f.face);
  const std::string prefix = content::Info(GetParam()).statePrefix;
  struct Case {
    std::string state;
    DinoFace::Mood mood;
    const char* shape;
    const char* holds = nullptr;  // the controller's bool that keeps the state playing
  };
  const Case cases[] = {
      {"touchHead", DinoFace::Mood::Happy, "happy"},
      {"touchBelly", DinoFace::Mood::Happy, "happy"},
      {"touchFeet1", DinoFace::Mood::Hurt, "hurt"},
      {"turnLeft", DinoFace::Mood::Surprised, "surprised"},
      {prefix + "|Action1", DinoFace::Mood::Fierce, "fierce"},
      {prefix + "|Listen", DinoFace::Mood::Attentive, "eyesWide", "Listen"},
  };
  auto* animator = f.dino->GetComponent<Animator>();
  const Mesh& mesh = *f.faceRenderer->mesh();
  const std::vector<Vector3> calm = f.Drawn();
  for (const Case& c : cases) {
    if (c.holds) animator->SetBool(c.holds, true);
    animator->Play(c.state);
    f.eng->RunFrames(15);
    EXPECT_EQ(f.face->mood(), c.mood) << c.state;
    const int shape = mesh.GetBlendShapeIndex(c.shape);
    ASSERT_GE(shape, 0) << c.shape;
    EXPECT_GT(f.faceRenderer->GetBlendShapeWeight(shape), 60) << c.state;
    // The lids really moved: millimetres on a dinosaur's eye.
    const std::vector<Vector3> now = f.Drawn();
    float moved = 0;
    for (size_t i = 0; i < now.size(); ++i) moved = std::max(moved, (now[i] - calm[i]).magnitude());
    EXPECT_GT(moved, 0.005f) << c.state;
    for (int blink : {5, 6, 7}) EXPECT_EQ(f.faceRenderer->GetBlendShapeWeight(blink), 0) << c.state;
    if (c.holds) animator->SetBool(c.holds, false);
    animator->Play(prefix + "|Idle");
    f.eng->RunFrames(40);
    EXPECT_EQ(f.face->mood(), DinoFace::Mood::Calm) << c.state;
    EXPECT_EQ(f.faceRenderer->GetBlendShapeWeight(shape), 0) << c.state << " fades";
  }
}

INSTANTIATE_TEST_SUITE_P(TalkingSpecies, DinoFaceTest,
                         ::testing::Values(DinoSpecies::Tyrannosaurus, DinoSpecies::Raptor),
                         [](const auto& info) { return std::string(content::Info(info.param).objectName); });

}  // namespace
