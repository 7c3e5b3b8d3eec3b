// The pieces of the falling-objects game: taps, dinosaurs and their bubbles, bombs,
// rocks, the volcano and the small motions.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "minigames/falling/FallingGame.h"

using namespace engine;

namespace falling {

// ---- _Player_control ------------------------------------------------------------

void _Player_control::Update() {
  // The rest runs only in the frame the button goes down, so holding it yields one tap, not a
  // stream of them.
  if (!Input::GetMouseButtonDown(0)) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  Vector3 p = cam->ScreenToWorldPoint(Input::mousePosition());
  TapAt({p.x, p.y});
}

void _Player_control::TapAt(Vector2 p) {
  // A ray of zero length tests just the point itself, so what counts is the collider under the
  // finger. The tag then picks the handler, and objects with another tag ignore the tap.
  RaycastHit2D hit = Physics2D::Raycast(p, Vector2{0, 0});
  if (!hit) return;
  GameObject* go = hit.transform ? hit.transform->gameObject() : hit.collider->gameObject();
  if (go->CompareTag("Player")) {
    if (auto* dino = go->GetComponent<_obj_falling>()) dino->_make_bubble();
  } else if (go->CompareTag("Bomb")) {
    if (auto* bomb = go->GetComponent<_bomb>()) bomb->_explode_big();
  } else if (go->CompareTag("Rock")) {
    if (auto* rock = go->GetComponent<_rock_damage>()) rock->_tap();
  }
}

// ---- _obj_falling ---------------------------------------------------------------

void _obj_falling::Start() {
  PlayFx(_sound);
  if (_character_sprites.empty()) return;
  // One index selects both the look and the fall pattern, which is why the two lists must keep the
  // same order.
  design = Random::Range(0, static_cast<int>(_character_sprites.size()));
  const _char_design& d = _character_sprites[design];
  const TexturePtr parts[8] = {d._arm_1, d._arm_2, d._foot_1, d._foot_2, d._head, d._jaw, d._happy_eye, d._body};
  for (size_t i = 0; i < 8 && i < _character_body.size(); ++i) ShowPicture(_character_body[i], parts[i]);
  if (const FallPattern* p = pattern()) {
    const _Game_control* game = _Game_control::instance();
    if (auto* body = GetComponent<Rigidbody2D>()) {
      // The boost is read once, at the drop. A level gained later speeds up only dinosaurs that
      // start after it, not those already in the air.
      body->SetGravityScale(p->gravityScale * FallBoost(game ? game->_level : 0));
      body->SetDrag(p->drag);
    }
    transform()->SetLocalScale(Vector3::one() * p->size);
    // Wider arms reach further out from the body, so wings spread instead of overlapping it.
    for (size_t i = 0; i < 2 && i < _character_body.size() && p->armSize != 1; ++i) {
      if (!_character_body[i]) continue;
      Transform* arm = _character_body[i]->transform();
      const Vector3 at = arm->localPosition(), scale = arm->localScale();
      const float side = at.x < 0 ? -1.0f : 1.0f;
      arm->SetLocalScale({scale.x * p->armSize, scale.y * p->armSize, scale.z});
      // Moving the arm outward by half its added width keeps the inner edge in place on a quad one
      // unit wide. At x -0.5 with scale 0.4 and armSize 1.5, the width becomes 0.6 and the arm
      // moves to -0.6, leaving the inner edge at -0.3.
      arm->SetLocalPosition({at.x + side * scale.x * (p->armSize - 1) * 0.5f, at.y, at.z});
    }
    // The drop point is taken from the current position, so the spawner has to place the object
    // before this runs.
    swayCentre_ = transform()->position().x;
    swayTime_ = Random::Range(0.0f, p->swayPeriod);  // not every glider swings in step
  }
}

float _obj_falling::FallBoost(int level) {
  // Level 5 gives 1.3, and level 10 reaches the cap of 1.6, where it stays. Negative levels count
  // as 0.
  return std::min(kMostFallBoost, 1 + kFallBoostPerLevel * static_cast<float>(std::max(0, level)));
}

const _obj_falling::FallPattern* _obj_falling::pattern() const {
  // Covers both the time before a design is chosen (-1) and a pattern list shorter than the list
  // of looks; callers must handle the null.
  if (design < 0 || design >= static_cast<int>(_fall_patterns.size())) return nullptr;
  return &_fall_patterns[static_cast<size_t>(design)];
}

void _obj_falling::FixedUpdate() {
  // The swing is the kind's own; a bubble (which has its own sway) or a landing ends it.
  const FallPattern* p = pattern();
  if (!p || p->swayWidth <= 0 || p->swayPeriod <= 0 || !_unable || bubbled()) return;
  auto* body = GetComponent<Rigidbody2D>();
  if (!body) return;
  swayTime_ += Time::fixedDeltaTime();
  const float w = 2 * 3.14159265f / p->swayPeriod;
  // Drift toward the swing's point, kept inside the screen's drop range.
  const float centre = std::clamp(swayCentre_, -6 + p->swayWidth, 6 - p->swayWidth);
  // With a swayWidth of 2 the centre is held between -4 and 4, so the target never leaves -6 to 6.
  // A width above 6 would make the clamp's bounds cross.
  const float target = centre + p->swayWidth * std::sin(w * swayTime_);
  const Vector2 v = body->velocity();
  // Steering goes through the velocity so that physics still moves the body: half a unit off
  // target gives 2 units a second. The vertical part is passed on unchanged, which leaves the fall
  // to gravity and drag.
  body->SetVelocity({(target - transform()->position().x) * 4, v.y});
}

bool _obj_falling::bubbled() const { return gameObject()->name() == "Bubble"; }

// The object's name is the bubble state: bubbled() reads it, and so do the collision handlers of
// other objects. The name is set before any power acts, which is what ends the recursion below,
// since objects already bubbled are skipped.
void _obj_falling::_make_bubble() {
  // _unable is true until the dinosaur lands without a bubble; from then on a tap can no longer
  // save it.
  if (!_unable) return;
  // Must be read before the rename, or every tap would look like a repeat and no power would act.
  const bool first = !bubbled();
  if (_sound) _sound->mute = true;
  gameObject()->SetName("Bubble");
  if (auto* body = GetComponent<Rigidbody2D>()) {
    body->SetDrag(5);
    body->SetAngularDrag(5);
  }
  _falling = false;
  if (_bubble) {
    _bubble->SetActive(true);
    if (auto* b = _bubble->GetComponent<falling::_bubble>()) PlayFx(b->_sound);
  }
  if (auto* sway = GetComponent<_Bubble_animation>()) sway->SetEnabled(true);
  // Powers act once, on the tap that bubbles their carrier.
  const FallPattern* p = pattern();
  if (!first || !p || p->power == FallPattern::Power::None) return;
  for (GameObject* go : GameObject::FindGameObjectsWithTag("Player")) {
    auto* other = go->GetComponent<_obj_falling>();
    if (!other || other == this || !other->_unable || other->bubbled()) continue;
    if (p->power == FallPattern::Power::BubbleAll) {
      // A full call, so a dinosaur caught this way also releases its own power if it has one.
      other->_make_bubble();
    } else if (auto* body = go->GetComponent<Rigidbody2D>()) {
      // Taking the larger value means the power can only add drag: 1 becomes 4, while a body
      // already at 5 keeps 5.
      body->SetDrag(std::max(body->drag(), kSlowDrag));
    }
  }
  if (p->power == FallPattern::Power::SlowAll)
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Bomb"))
      if (auto* body = go->GetComponent<Rigidbody2D>()) body->SetDrag(std::max(body->drag(), kSlowDrag));
}

// Turns a bubbled dinosaur back into a falling one that can be tapped again. It is called from
// collisions between bubbles and by an exploding bomb.
void _obj_falling::_pop() {
  if (_sound) {
    _sound->mute = false;
    PlayFx(_sound);
  }
  gameObject()->SetName("Player");
  if (auto* body = GetComponent<Rigidbody2D>()) {
    body->SetDrag(1);
    body->SetAngularDrag(1);
  }
  _falling = true;
  if (_bubble) _bubble->SetActive(false);
  if (auto* sway = GetComponent<_Bubble_animation>()) sway->SetEnabled(false);
}

// Touching something named "Bubble" pops that other object and leaves this one as it was. Any
// other contact counts as a landing: a save if this one is bubbled, a miss if not.
void _obj_falling::OnCollisionEnter2D(const Collision2D& c) {
  if (!_unable) return;  // landed already: later bumps mean nothing
  GameObject* other = c.gameObject.get();
  if (other && other->name() == "Bubble") {
    if (auto* o = other->GetComponent<_obj_falling>()) o->_pop();
    return;
  }
  _Game_control* game = _Game_control::instance();
  if (bubbled()) {
    _falling = false;
    // As a trigger the circle no longer collides solidly, so a saved dinosaur cannot knock others
    // about on its way out.
    if (auto* circle = GetComponent<CircleCollider2D>()) circle->SetIsTrigger(true);
    if (game) {
      game->_saved_obj();
      if (game->_happy_particles)
        if (GameObject* fx = game->_happy_particles()) fx->transform()->SetPosition(transform()->position());
    }
    engine::Destroy(gameObject());
    return;
  }
  // Cleared before the miss is reported, so the bumps that follow during the three seconds until
  // removal neither count again nor save it.
  _unable = false;
  auto* body = GetComponent<Rigidbody2D>();
  if (body) body->SetConstraints(RigidbodyConstraints2D::None);
  if (game) game->_dead_obj(1);
  if (body) {
    const bool right = transform()->position().x > 0;
    // The push goes outward from the middle of the screen, to the right for x above 0 and
    // otherwise to the left, with a spin to match.
    body->AddForce({right ? 15.0f : -15.0f, 0}, ForceMode2D::Impulse);
    body->AddTorque(right ? -55.0f : 55.0f);
  }
  engine::Destroy(gameObject(), 3);
}

// ---- _bubble --------------------------------------------------------------------

void _bubble::OnEnable() {
  if (auto* ps = GetComponent<ParticleSystem>()) ps->Play();
}

void _bubble::OnCollisionEnter2D(const Collision2D& c) {
  GameObject* other = c.gameObject.get();
  if (!other || other->name() != "Bubble") return;
  Transform* parent = transform()->parent();
  if (!parent) return;
  // The bubble hangs under its dinosaur, which holds the state, so the pop is passed up to the
  // parent.
  if (auto* dino = parent->gameObject()->GetComponent<_obj_falling>()) dino->_pop();
}

// ---- _Bubble_animation, _rotation_bubble -------------------------------------------

float _Bubble_animation::Tri(float t, float a) {
  if (a <= 0) return 0;
  // A triangle wave that climbs from 0 to a and back over 2a seconds. For a = 2, times 0, 1, 2 and
  // 3 give 0, 1, 2 and 1.
  return a - std::fabs(std::fmod(t, 2 * a) - a);
}

// Bubbling a dinosaur enables this component, so the sway is measured from where it was caught
// rather than from where it was dropped.
void _Bubble_animation::OnEnable() { originalPos = transform()->position(); }

void _Bubble_animation::FixedUpdate() {
  Vector3 p = transform()->position();
  // Computed afresh from originalPos each step, so the offsets do not add up. The height is left
  // alone, and the body keeps sinking while it sways.
  p.x = originalPos.x + (0 - originalPos.x) * std::min(Time::deltaTime(), 1.0f) +
        _distance * Tri(Time::time(), _animation_time);
  p.z = 0;
  transform()->SetPosition(p);
}

void _rotation_bubble::FixedUpdate() { transform()->Rotate({0, 0, 100 * Time::deltaTime()}); }

// ---- _destroyme -----------------------------------------------------------------

void _destroyme::Start() {
  if (_destroy_on_load) _destroy();
}

void _destroyme::_destroy() {
  // The effect's owner and Start may both ask for removal; the flag keeps the sound and the
  // countdown from starting twice.
  if (destroying_) return;
  destroying_ = true;
  PlayFx(_audio);
  engine::Destroy(gameObject(), _time_to_destroy);
}

// ---- _bomb ----------------------------------------------------------------------

namespace {
void Shake(float seconds) {
  Camera* cam = Camera::main();
  if (!cam) return;
  if (auto* s = cam->gameObject()->GetComponent<_camera_shake>()) s->shakeDuration = seconds;
}
}  // namespace

void _bomb::Start() { PlayFx(_sound); }

void _bomb::Burst(GameObject* effect) {
  if (!effect) return;
  // Detached first, keeping its world position, because a child would be destroyed along with the
  // bomb before the burst could be seen.
  effect->transform()->SetParent(nullptr, true);
  effect->SetActive(true);
  if (auto* ps = effect->GetComponent<ParticleSystem>()) ps->Play();
  if (auto* d = effect->GetComponent<_destroyme>())
    d->_destroy();
  else
    engine::Destroy(effect, 3);
}

void _bomb::OnCollisionEnter2D(const Collision2D& c) {
  // Only the floor sets off the small blast, which costs the player nothing. gone_ makes sure that
  // a bomb ends once, either by landing or by a tap.
  if (gone_ || !c.gameObject || c.gameObject->name() != "_Floor") return;
  gone_ = true;
  Shake(0.2f);
  Burst(_particles_mini_bomb);
  _particles_mini_bomb = nullptr;
  engine::Destroy(gameObject());
}

void _bomb::_explode_big() {
  if (gone_) return;
  gone_ = true;
  // A tapped bomb weighs as much as three missed dinosaurs and also resets the combo.
  if (auto* game = _Game_control::instance()) game->_dead_obj(3);
  Shake(0.5f);
  for (GameObject* go : GameObject::FindGameObjectsWithTag("Player"))
    if (auto* dino = go->GetComponent<_obj_falling>(); dino && dino->bubbled()) dino->_pop();
  Burst(_particles_big_bomb);
  _particles_big_bomb = nullptr;
  engine::Destroy(gameObject());
}

// ---- _rock_damage ---------------------------------------------------------------

void _rock_damage::Start() { _levels = static_cast<int>(_sprites_life.size()) - 1; }

void _rock_damage::PlayClip(size_t index) {
  _Game_control* game = _Game_control::instance();
  // Clip 0 is a tap, 1 the breaking and 2 the hit on the floor. A missing clip is skipped
  // silently.
  if (!_source || index >= _audio_files.size() || (game && !game->_fx)) return;
  _source->PlayOneShot(_audio_files[index]);
}

void _rock_damage::_tap() {
  if (broken_) return;
  --_levels;
  PlayClip(0);
  if (_levels < 0)
    Break();
  else
    ShowPicture(_renderer, _sprites_life[_levels]);
}

void _rock_damage::Break() {
  // Set first, so a rock broken by a tap can no longer damage the floor, and one that has landed
  // cannot be tapped.
  broken_ = true;
  if (_particles) {
    _particles->transform()->SetParent(nullptr, true);
    _particles->SetActive(true);
    if (auto* ps = _particles->GetComponent<ParticleSystem>()) ps->Play();
    if (auto* d = _particles->GetComponent<_destroyme>())
      d->_destroy();
    else
      engine::Destroy(_particles, 3);
    _particles = nullptr;
  }
  PlayClip(1);
  engine::Destroy(gameObject());
}

void _rock_damage::OnCollisionEnter2D(const Collision2D& c) {
  if (broken_ || !c.gameObject || c.gameObject->name() != "_Floor") return;
  PlayClip(2);
  Break();
  // Comes last because this call may end the game.
  if (auto* game = _Game_control::instance()) game->_damage_floor();
}

// ---- _volcano_face, _camera_shake, _clouds_scroll, _button_click ----------------

void _volcano_face::SetFace(int index) {
  // An index without a picture leaves the current face and its number unchanged.
  if (index < 0 || index >= static_cast<int>(_faces.size())) return;
  face = index;
  ShowPicture(_face_renderer, _faces[index]);
}

void _camera_shake::Start() { rest_ = transform()->localPosition(); }

void _camera_shake::FixedUpdate() {
  if (shakeDuration > 0) {
    // A uniform point of the unit sphere from two uniform draws.
    float z = Random::Range(-1.0f, 1.0f);
    float a = Random::Range(0.0f, 2 * Mathf::PI);
    // The radius of the sphere's slice at height z: 0.8 for z = 0.6. The max guards the root
    // against a slightly negative value from rounding.
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    Vector3 jitter{r * std::cos(a), r * std::sin(a), z};
    // Each jitter starts from the resting place, so the camera strays at most 0.2 units and does
    // not wander off.
    transform()->SetLocalPosition(rest_ + jitter * 0.2f);
    shakeDuration -= Time::deltaTime();
    resting_ = false;
  } else if (!resting_) {
    shakeDuration = 0;
    // Written once when the shake ends; afterwards the camera's position is left alone until the
    // next one.
    transform()->SetLocalPosition(rest_);
    resting_ = true;
  }
}

void _clouds_scroll::Update() {
  // The offset follows from the clock instead of being summed up per frame, so the speed does not
  // depend on the frame rate.
  if (auto* r = GetComponent<MeshRenderer>()) r->material()->SetMainTextureOffset({-Time::time() * scrollSpeed, 0});
}

void _button_click::_click() { PlayFx(_sound); }

}  // namespace falling
