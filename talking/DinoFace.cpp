/*
 * Animates the face after the body: the pupils follow the camera or the finger, and the blend
 * shapes follow the mood of the animation that plays. Start must record the resting pupil
 * rotations first, because Look aims from them. Feel turns the state name into a mood through a
 * table and fades one weight per mood, so a new expression grows while the old one fades. The
 * pupils are shared by both steps: Look sets their rotation, Feel their scale.
 */
#include "talking/DinoFace.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

// Sizes the weights, which are indexed by mood value, so it has to grow with any new mood.
constexpr int kMoods = 6;

struct MoodRow {
  const char* state;  // the state's name after the species prefix
  DinoFace::Mood mood;
  float strength;
};

// What each reaction the talking controllers play shows on the face.
const MoodRow kMoodTable[] = {
    {"touchHead", DinoFace::Mood::Happy, 1},       {"touchBelly", DinoFace::Mood::Happy, 1},
    {"touchFeet1", DinoFace::Mood::Hurt, 1},       {"touchFeet2", DinoFace::Mood::Hurt, 1},
    {"turnLeft", DinoFace::Mood::Surprised, 1},    {"turnRight", DinoFace::Mood::Surprised, 1},
    {"turnLeft_1", DinoFace::Mood::Surprised, 1},  {"turnRight_1", DinoFace::Mood::Surprised, 1},
    {"Action1", DinoFace::Mood::Fierce, 1},        {"Action2", DinoFace::Mood::Fierce, 0.8f},
    {"Action4", DinoFace::Mood::Fierce, 1},        {"Action5", DinoFace::Mood::Happy, 0.8f},
    {"EnterRoar", DinoFace::Mood::Fierce, 1},      {"Enter1", DinoFace::Mood::Happy, 0.7f},
    {"Enter2", DinoFace::Mood::Happy, 0.7f},       {"Enter3", DinoFace::Mood::Surprised, 0.7f},
    {"Listen", DinoFace::Mood::Attentive, 1},      {"Talk", DinoFace::Mood::Happy, 0.45f},
};

// A mood added without a case here returns null, which Feel would pass on to the mesh lookup.
const char* ShapeName(DinoFace::Mood m) {
  switch (m) {
    case DinoFace::Mood::Happy: return "happy";
    case DinoFace::Mood::Surprised: return "surprised";
    case DinoFace::Mood::Hurt: return "hurt";
    case DinoFace::Mood::Fierce: return "fierce";
    case DinoFace::Mood::Attentive: return "eyesWide";
    case DinoFace::Mood::Calm: break;
  }
  return nullptr;
}

}  // namespace

// Drops the species prefix, so "Carn|touchHead" becomes "touchHead" and gives Happy at strength 1.
// A state without a row is Calm at strength 0, which lets the face relax.
DinoFace::Mood DinoFace::MoodOf(const std::string& stateName, float* strength) {
  size_t bar = stateName.rfind('|');
  const std::string shortName = bar == std::string::npos ? stateName : stateName.substr(bar + 1);
  for (const MoodRow& row : kMoodTable)
    if (shortName == row.state) {
      if (strength) *strength = row.strength;
      return row.mood;
    }
  if (strength) *strength = 0;
  return Mood::Calm;
}

void DinoFace::Start() {
  rest_.clear();
  // An empty pupil slot still gets an entry, keeping rest_ and pupils in step by index.
  for (auto& p : pupils) rest_.push_back(p ? p->localRotation() : Quaternion::identity());
  weights_.assign(kMoods, 0.0f);
}

void DinoFace::LateUpdate() {
  float dt = Time::deltaTime();
  Look(dt);
  Feel(dt);
}

void DinoFace::Look(float dt) {
  Camera* cam = Camera::main();
  if (!cam) return;
  const Vector3 camPos = cam->transform()->position();
  const bool touching = Input::touchCount() > 0;
  const Vector2 finger = touching ? Input::GetTouch(0).position : Vector2{};
  // A quick, even catch-up whatever the frame rate; the first frame looks at once.
  const float follow = dt > 0 ? 1 - std::exp(-lookSpeed * dt) : 1;
  for (size_t i = 0; i < pupils.size() && i < rest_.size(); ++i) {
    Transform* pupil = pupils[i].get();
    if (!pupil || !pupil->parent()) continue;
    const Vector3 eye = pupil->position();
    Vector3 target = camPos;
    if (touching) {
      // The point under the finger as far off as the eye, so the two eyes converge on it.
      Ray ray = cam->ScreenPointToRay(finger);
      target = ray.origin + ray.direction * Vector3::Distance(camPos, eye);
    }
    // Turned into the parent's space, since the pupil's rotation is set locally.
    const Vector3 want = Quaternion::Inverse(pupil->parent()->rotation()) * (target - eye);
    if (want.sqrMagnitude() < 1e-10f) continue;
    // An eye on the side of the head sees only so far round its outward axis: past
    // that the pupil stays at the edge of what shows, still leaning the right way.
    const Vector3 outward{pupil->localPosition().x >= 0 ? 1.0f : -1.0f, 0, 0};
    Vector3 look = want.normalized();
    const float angle = Vector3::Angle(outward, look);
    // The share brings the look back to the limit: with a limit of 60 degrees, an angle of 90
    // gives 60 / 90, two thirds of the way from outward.
    if (angle > maxLookDegrees) look = Vector3::Slerp(outward, look, maxLookDegrees / angle).normalized();
    const Vector3 restAxis = rest_[i] * Vector3::forward();
    // Aimed from the resting rotation each time, not from the current one, so twist does not build
    // up over the frames.
    const Quaternion aim = Quaternion::FromToRotation(restAxis, look) * rest_[i];
    pupil->SetLocalRotation(Quaternion::Slerp(pupil->localRotation(), aim, follow));
  }
}

// Weights move at a steady rate and are clamped at their target: with moodInSeconds 0.25 and a
// frame of 0.05 seconds, the step is 0.2, so full strength takes five frames. The small floor
// avoids dividing by zero when a fade time is 0.
void DinoFace::Feel(float dt) {
  float strength = 0;
  mood_ = Mood::Calm;
  if (animator) mood_ = MoodOf(animator->GetCurrentAnimatorStateInfo(0).name(), &strength);
  if (weights_.size() != kMoods) weights_.assign(kMoods, 0.0f);
  for (int m = 1; m < kMoods; ++m) {
    float target = static_cast<int>(mood_) == m ? strength : 0.0f;
    float& w = weights_[m];
    float rate = dt / std::max(target > w ? moodInSeconds : moodOutSeconds, 1e-3f);
    w = target > w ? std::min(target, w + rate) : std::max(target, w - rate);
  }
  if (!face) return;
  const Mesh* mesh = face->mesh().get();
  if (!mesh) return;
  for (int m = 1; m < kMoods; ++m) {
    int shape = mesh->GetBlendShapeIndex(ShapeName(static_cast<Mood>(m)));
    // A mesh may lack some shapes; those moods just do not show.
    if (shape < 0) continue;
    // Blend shapes run from 0 to 100, so Talk at strength 0.45 settles at 45.
    float w = weights_[m] * 100;
    if (face->GetBlendShapeWeight(shape) != w) face->SetBlendShapeWeight(shape, w);
  }
  // Round eyes come with round pupils.
  float grow = 1 + 0.16f * weights_[static_cast<int>(Mood::Surprised)];
  // At full surprise the pupils are 1.16 times unit size; Enter3, with strength 0.7, settles at
  // 1.112. The scale is set outright, replacing whatever the pupil had.
  for (auto& p : pupils)
    if (p) p->SetLocalScale({grow, grow, grow});
}
