/*
 * Owns the game's objects and systems and drives them frame by frame. Step advances time, then
 * runs starts, fixed steps, updates, coroutines, invokes, late updates and rendering, and leaves
 * deferred destroys and scene loads to the end. Components enter through OnComponentAttached and
 * ActivateComponent, which fill the phase lists and the queue of pending starts that those passes
 * read. Callbacks may add or remove things during a pass, so many loops work on snapshots, indices
 * or Refs, and several kinds of removal mark an entry first and compact later.
 */
#include "engine/core/Engine.h"

#include <atomic>

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
Engine* g_current = nullptr;  // the engine the static facades read

// A function-local static is built on first use, so Add works even when it runs during static
// initialisation, before this file's own globals are ready.
std::vector<void (*)()>& ResetList() {
  static std::vector<void (*)()> list;
  return list;
}

enum PhaseIndex { kUpdateList = 0, kFixedList = 1, kLateList = 2 };
}  // namespace

bool StaticResets::Add(void (*reset)()) {
  ResetList().push_back(reset);
  return true;
}

void StaticResets::RunAll() {
  for (auto* r : ResetList()) r();
}

Engine* Engine::Current() { return g_current; }

Engine& Engine::Get() {
  if (!g_current) {
    std::fprintf(stderr, "engine: no engine exists; create one before using objects\n");
    std::abort();
  }
  return *g_current;
}

Engine::Engine(std::unique_ptr<Backend> backend, EngineSettings settings)
    : backend_(std::move(backend)), random_(settings.seed), scenes_(*this) {
  previous_ = g_current;
  g_current = this;
  log_.SetEchoToStderr(settings.echoLogToStderr);
  log_.SetFrameSource([this] { return time_.frameCount; });
  clock_.Set(DateTime::SystemNow(), 0);
  layers_[0] = "Default";
  layers_[1] = "TransparentFX";
  layers_[2] = "Ignore Raycast";
  layers_[4] = "Water";
  layers_[5] = "UI";
  // Runs once g_current is set, so a reset that reads a static facade reaches this engine.
  StaticResets::RunAll();
  if (backend_) backend_->PrepareScreen(*this);
  lastScreen_ = screen_;
}

Engine::~Engine() {
  DestroyAllObjects();
  coroutines_.clear();
  invokes_.clear();
  // Systems go in reverse order of creation: later systems may use earlier ones. The
  // slot cache is dropped first, so a dying system never finds one already gone.
  tearingDown_ = true;
  slots_.clear();
  while (!systemOrder_.empty()) {
    EngineSystem* last = systemOrder_.back();
    systemOrder_.pop_back();
    for (auto it = systems_.begin(); it != systems_.end(); ++it) {
      if (it->second.get() == last) {
        systems_.erase(it);
        break;
      }
    }
  }
  if (g_current == this) g_current = previous_;
}

size_t detail::NextSystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

void Engine::CacheSlot(size_t slot, EngineSystem* sys) {
  // During teardown nothing is cached, or a slot could keep pointing at a system that is erased
  // next.
  if (tearingDown_) return;
  if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
  slots_[slot] = sys;
}

void Engine::AddSystem(std::type_index type, std::unique_ptr<EngineSystem> sys) {
  EngineSystem* raw = sys.get();
  systems_[type] = std::move(sys);
  // System<T>() constructs the system before it calls this, so one requested by its constructor is
  // listed earlier and, with teardown in reverse, outlives it.
  systemOrder_.push_back(raw);
}

void Engine::ForEachSystem(const std::function<void(EngineSystem&)>& fn) {
  // Systems may create systems while they run: iterate over a sorted snapshot.
  std::vector<EngineSystem*> ordered = systemOrder_;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](EngineSystem* a, EngineSystem* b) { return a->Order() < b->Order(); });
  for (EngineSystem* s : ordered) fn(*s);
}

int Engine::NameToLayer(const std::string& name) const {
  for (int i = 0; i < 32; ++i)
    if (!name.empty() && layers_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& Engine::LayerToName(int layer) const {
  static const std::string kEmpty;
  return layer >= 0 && layer < 32 ? layers_[static_cast<size_t>(layer)] : kEmpty;
}

void Engine::SetLayerName(int layer, const std::string& name) {
  if (layer >= 0 && layer < 32) layers_[static_cast<size_t>(layer)] = name;
}

// ---------------------------------------------------------------- objects

void Engine::RegisterObject(GameObject* go) {
  go->registryIndex_ = static_cast<int>(objects_.size());
  objects_.emplace_back(go);
  objectList_.push_back(go);
}

// Files the component under its phases and remembers each position, so RemoveFromPhases needs no
// search. A mask of update and late update fills slots 0 and 2 and leaves slot 1 at -1. Waking is
// queued while a construction scope is open; on an inactive object nothing more happens here.
void Engine::OnComponentAttached(Component* c, unsigned phaseMask) {
  c->phaseMask_ = phaseMask;
  const int bits[3] = {kPhaseUpdate, kPhaseFixedUpdate, kPhaseLateUpdate};
  for (int k = 0; k < 3; ++k) {
    if (phaseMask & static_cast<unsigned>(bits[k])) {
      c->phaseSlot_[k] = static_cast<int>(phaseLists_[k].size());
      phaseLists_[k].push_back(c);
    }
  }
  if (IsConstructing()) {
    pendingAwake_.emplace_back(c);
  } else if (c->gameObject()->activeInHierarchy()) {
    ActivateComponent(c);
  }
}

// Brings a component to life as far as its state allows: Awake once, even when disabled, then
// OnEnable if enabled, then a place in the Start queue for a Behaviour. Both flags are set before
// their hook, so a hook that re-enters, such as SetEnabled inside Awake, cannot run it twice.
void Engine::ActivateComponent(Component* c) {
  GameObject* go = c->gameObject();
  if (IsConstructing()) {
    pendingAwake_.emplace_back(c);
    return;
  }
  if (c->IsDestroyRequested() || !go->activeInHierarchy()) return;
  Ref<Component> ref(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed the component or switched its object off; ref reads empty in the
    // first case, so c is not touched again.
    if (!ref || !go->activeInHierarchy()) return;
  }
  if (c->enabled_ && !c->live_) {
    c->live_ = true;
    c->OnEnable();
    if (ref && !c->started_ && dynamic_cast<Behaviour*>(c)) pendingStart_.emplace_back(c);
  }
}

void Engine::DeactivateComponent(Component* c) {
  if (!c->live_) return;
  c->live_ = false;
  c->OnDisable();
}

void Engine::EndConstruction() {
  if (constructionDepth_ <= 0) return;
  // Only the outermost scope wakes anything: an Instantiate inside a scene builder takes the depth
  // from 2 to 1 and leaves its components queued.
  if (--constructionDepth_ > 0) return;
  // Awake may create more objects; those wake at once because the scope is closed.
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto& ref : pending) {
    if (Component* c = ref.get()) ActivateComponent(c);
  }
}

void Engine::Destroy(Object* object, float delaySeconds) {
  if (!object) return;
  // A second immediate request is dropped, but a delayed one does not set the flag, so an
  // immediate Destroy can still overtake it; the late entry then finds its Ref empty.
  if (object->destroyRequested_ && delaySeconds <= 0) return;
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("Destroying the Transform component is not allowed; destroy its GameObject");
    return;
  }
  if (delaySeconds <= 0) object->destroyRequested_ = true;
  // The deadline is in scaled time. With no delay it equals the current time, so the object lasts
  // until FlushDestroys at the end of the frame.
  destroyQueue_.push_back({Ref<Object>(object), time_.time + std::max(0.0f, delaySeconds)});
}

void Engine::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object))
    DestroyNow(go);
  else if (auto* c = dynamic_cast<Component*>(object))
    DestroyComponentNow(c);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // The mark goes on the root because UnloadSceneObjects looks at roots alone, and a root takes
  // its whole subtree with it.
  GameObject* root = object->transform()->root()->gameObject();
  root->scene_ = SceneManager::kDontDestroyOnLoadHandle;
}

void Engine::RemoveFromPhases(Component* c) {
  for (int k = 0; k < 3; ++k) {
    int slot = c->phaseSlot_[k];
    if (slot >= 0) {
      // The entry is nulled, not erased, since RunPhase may be walking this list by index;
      // CompactPhases closes the gap later.
      phaseLists_[k][static_cast<size_t>(slot)] = nullptr;
      c->phaseSlot_[k] = -1;
      phasesDirty_ = true;
    }
  }
}

// Closes the gaps in place, keeping call order: [A, null, C] becomes [A, C] and C's slot changes
// from 2 to 1. Must not run inside RunPhase, whose loop holds an index and the old length.
void Engine::CompactPhases() {
  if (!phasesDirty_) return;
  for (int k = 0; k < 3; ++k) {
    auto& list = phaseLists_[k];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[r]->phaseSlot_[k] = static_cast<int>(w);
      list[w++] = list[r];
    }
    list.resize(w);
  }
  phasesDirty_ = false;
}

// Frees one component at once: OnDisable if live, OnDestroy if awake, coroutines stopped, phases
// left. The counters are adjusted before the component goes, while its type and mask can still be
// read.
void Engine::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject();
  c->destroyRequested_ = true;
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  if (auto* b = dynamic_cast<Behaviour*>(c)) StopAllCoroutines(b);
  RemoveFromPhases(c);
  auto& comps = go->components_;
  for (size_t i = 0; i < comps.size(); ++i) {
    if (comps[i].get() == c) {
      if (dynamic_cast<Behaviour*>(c)) --go->behaviourCount_;
      if (c->phaseMask_ & kPhaseAnimatorMove) --go->animatorMoveCount_;
      auto owned = std::move(comps[i]);
      comps.erase(comps.begin() + static_cast<long>(i));
      owned.reset();
      break;
    }
  }
}

// Destroys an object and its descendants in passes: collect and mark, OnDisable, OnDestroy,
// detach, free. The OnDisable pass covers the whole subtree before the first OnDestroy. A negative
// registryIndex_ means the object has already been taken out, and the call does nothing.
void Engine::DestroyNow(GameObject* root) {
  if (!root || root->registryIndex_ < 0) return;
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{root};
  // Parents are listed before their children: A with children B and C gives A, C, B, so the
  // reverse walk below frees B, C, A.
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    subtree.push_back(g);
    g->destroyRequested_ = true;
    for (Transform* t : g->transform()->children()) stack.push_back(t->gameObject());
  }
  Ref<GameObject> rootRef(root);
  for (GameObject* g : subtree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      c->destroyRequested_ = true;
      if (c->live_) {
        c->live_ = false;
        c->OnDisable();
      }
    }
  }
  for (GameObject* g : subtree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->awoken_ && c != g->transform()) c->OnDestroy();
      if (auto* b = dynamic_cast<Behaviour*>(c)) StopAllCoroutines(b);
      RemoveFromPhases(c);
    }
  }
  if (Transform* p = root->transform()->parent()) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), root->transform()), sib.end());
    p->NoteDescendantLeft();
    root->transform()->parent_ = nullptr;
  }
  // Free children before parents so no transform points at freed memory.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* g = *it;
    int idx = g->registryIndex_;
    if (idx < 0) continue;
    g->registryIndex_ = -1;
    // Components first: their references must read empty before the object's do.
    while (g->components_.size() > 1) g->components_.pop_back();
    g->behaviourCount_ = 0;
    g->animatorMoveCount_ = 0;
    size_t last = objects_.size() - 1;
    std::unique_ptr<GameObject> owned = std::move(objects_[static_cast<size_t>(idx)]);
    // Fills the hole with the last entry instead of shifting: with 5 objects and idx 1, entry 4
    // moves to 1 and its registryIndex_ follows.
    if (static_cast<size_t>(idx) != last) {
      objects_[static_cast<size_t>(idx)] = std::move(objects_[last]);
      objectList_[static_cast<size_t>(idx)] = objectList_[last];
      objects_[static_cast<size_t>(idx)]->registryIndex_ = idx;
    }
    objects_.pop_back();
    objectList_.pop_back();
    owned->transform()->children_.clear();
    owned.reset();
  }
}

void Engine::FlushDestroys() {
  if (destroyQueue_.empty()) return;
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (auto& d : destroyQueue_) {
    if (d.at <= time_.time) due.push_back(std::move(d));
    else later.push_back(std::move(d));
  }
  // Put back before anything is destroyed, so a Destroy made from a hook joins the new queue and
  // is handled at a later flush.
  destroyQueue_ = std::move(later);
  for (auto& d : due) {
    Object* o = d.target.get();
    if (!o) continue;  // gone already (a parent took it along)
    if (auto* go = dynamic_cast<GameObject*>(o))
      DestroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyComponentNow(c);
  }
}

void Engine::UnloadSceneObjects() {
  ForEachSystem([](EngineSystem& s) { s.OnSceneUnloading(); });
  // Single-scene loads: everything but the survivors goes, whichever scene made it.
  std::vector<Ref<GameObject>> roots;
  // Collected first, because DestroyNow reorders objectList_; held as Refs, because a hook may
  // destroy another root before its turn.
  for (GameObject* go : objectList_) {
    if (!go->transform()->parent() && go->scene_ != SceneManager::kDontDestroyOnLoadHandle) roots.emplace_back(go);
  }
  for (auto& r : roots)
    if (GameObject* go = r.get()) DestroyNow(go);
}

void Engine::NotifySceneLoaded() {
  ForEachSystem([](EngineSystem& s) { s.OnSceneLoaded(); });
}

void Engine::DestroyAllObjects() {
  std::vector<Ref<GameObject>> roots;
  for (GameObject* go : objectList_)
    if (!go->transform()->parent()) roots.emplace_back(go);
  for (auto& r : roots)
    if (GameObject* go = r.get()) DestroyNow(go);
  objects_.clear();
  objectList_.clear();
}

void Engine::SetApplicationPaused(bool paused) {
  app_.isFocused = !paused;
  std::vector<Ref<Behaviour>> all;
  for (GameObject* go : objectList_)
    for (auto& c : go->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) all.emplace_back(b);
  for (auto& r : all)
    if (Behaviour* b = r.get(); b && b->isActiveAndEnabled()) b->OnApplicationPause(paused);
}

// ---------------------------------------------------------------- coroutines

CoroutineHandle Engine::StartCoroutine(Behaviour* owner, Coroutine routine) {
  // Release passes ownership of the frame to the engine, so the inactive case below has to destroy
  // it by hand.
  Coroutine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner->gameObject()->activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" + owner->name() + "' is inactive!");
    h.destroy();
    return {};
  }
  auto state = std::make_shared<CoroutineState>();
  state->id = nextCoroutineId_++;
  state->owner = owner;
  state->ownerLife = owner->life();
  state->root = h;
  state->leaf = h;
  h.promise().state = state.get();
  coroutines_.push_back(state);
  CoroutineHandle handle(state);
  // The first stretch runs now, up to the first wait, before the caller has its handle; a
  // coroutine that never waits is done on return.
  ResumeCoroutine(*state);
  return handle;
}

void Engine::ResumeCoroutine(CoroutineState& s) {
  if (s.done || s.stopRequested || !s.leaf) return;
  // Reset first, because the coroutine stores its next wait while it runs; clearing it afterwards
  // would lose that.
  s.wait = CoroutineWait{};
  s.running = true;
  s.leaf.resume();
  s.running = false;
  if ((s.done || s.stopRequested) && s.root) {
    s.root.destroy();
    s.root = {};
    s.leaf = {};
    s.done = true;
  }
}

void Engine::StopCoroutine(const CoroutineHandle& h) {
  auto s = h.state().lock();
  if (!s || s->done) return;
  s->stopRequested = true;
  // A coroutine that stops itself is still executing, and its frame cannot be destroyed under it;
  // ResumeCoroutine does that once control returns.
  if (!s->running && s->root) {
    s->root.destroy();
    s->root = {};
    s->leaf = {};
    s->done = true;
  }
}

void Engine::StopAllCoroutines(Behaviour* owner) {
  for (auto& s : coroutines_) {
    if (s->owner != owner || s->done) continue;
    s->stopRequested = true;
    if (!s->running && s->root) {
      s->root.destroy();
      s->root = {};
      s->leaf = {};
      s->done = true;
    }
  }
}

// Resumes the coroutines whose wait belongs to this phase; the NextFrame pass also serves seconds,
// real seconds and predicates. Finished entries are erased after the loop, so indices hold while
// resumed code starts or stops others.
void Engine::RunCoroutines(CoroutineWait::Kind phaseKind) {
  using K = CoroutineWait::Kind;
  size_t n = coroutines_.size();
  for (size_t i = 0; i < n && i < coroutines_.size(); ++i) {
    std::shared_ptr<CoroutineState> s = coroutines_[i];
    if (s->done) continue;
    auto* ownerLife = static_cast<detail::ObjectLife*>(s->ownerLife.get());
    if (!ownerLife || !ownerLife->object) {
      StopCoroutine(CoroutineHandle(s));
      continue;
    }
    const CoroutineWait& w = s->wait;
    // A wait made in frame 7 is not due before frame 8, even WaitForSeconds(0). The fixed-update
    // and end-of-frame phases ignore this, so an end-of-frame wait can end in the frame it began.
    bool later = time_.frameCount > w.frame;
    bool ready = false;
    switch (phaseKind) {
      case K::FixedUpdate: ready = w.kind == K::FixedUpdate; break;
      case K::EndOfFrame: ready = w.kind == K::EndOfFrame; break;
      default:
        switch (w.kind) {
          case K::None: ready = false; break;
          case K::NextFrame: ready = later; break;
          case K::Seconds: ready = later && time_.time + 1e-9 >= w.until; break;
          case K::RealSeconds: ready = later && time_.realtimeSinceStartup + 1e-9 >= w.until; break;
          case K::Until: ready = later && (!w.predicate || w.predicate()); break;
          default: break;
        }
    }
    if (ready) ResumeCoroutine(*s);
  }
  std::erase_if(coroutines_, [](const std::shared_ptr<CoroutineState>& s) { return s->done; });
}

// ---------------------------------------------------------------- invokes

void Engine::AddInvoke(Behaviour* owner, const std::string& name, float seconds, float repeat) {
  invokes_.push_back({Ref<Behaviour>(owner), name, time_.time + std::max(0.0f, seconds), repeat, false});
}

void Engine::CancelInvoke(Behaviour* owner, const std::string* name) {
  for (auto& e : invokes_)
    if (e.owner.get() == owner && (!name || e.name == *name)) e.cancelled = true;
}

bool Engine::IsInvoking(const Behaviour* owner, const std::string& name) const {
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner.get() == owner && e.name == name) return true;
  return false;
}

void Engine::RunInvokes() {
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled || invokes_[i].at > time_.time + 1e-9) continue;
    Behaviour* b = invokes_[i].owner.get();
    if (!b) {
      invokes_[i].cancelled = true;
      continue;
    }
    std::string name = invokes_[i].name;
    // Rescheduled before the call, so a method can cancel its own repeat. Adding to the old time
    // keeps the rhythm: due at 2.0 with repeat 0.5 and run at 2.1, it is next due at 2.5.
    if (invokes_[i].repeat > 0)
      invokes_[i].at += invokes_[i].repeat;
    else
      invokes_[i].cancelled = true;
    if (!b->CallMethod(name)) {
      Log::Error("Trying to Invoke method: " + b->name() + "." + name + " couldn't be called.");
    }
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---------------------------------------------------------------- frame loop

void Engine::RunStarts() {
  // Starts may enable further behaviours; give them their Start in the same frame.
  for (int round = 0; round < 8 && !pendingStart_.empty(); ++round) {
    // Taken over so that behaviours enabled by a Start land in a fresh queue for the next round.
    // After 8 rounds the remainder stays for the next RunStarts, which bounds an endless chain.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& ref : pending) {
      Component* c = ref.get();
      if (!c || c->started_) continue;
      if (!c->live_) continue;  // gets its Start when it is next enabled
      c->started_ = true;
      static_cast<Behaviour*>(c)->Start();
    }
  }
}

// Calls one phase's method in attach order on components that are live and started. The length is
// read once, so a component attached meanwhile waits for the next pass. The cast holds because
// RunStarts sets started_ only for queued Behaviours.
void Engine::RunPhase(int phase) {
  auto& list = phaseLists_[phase];
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->live_ || !c->started_) continue;
    auto* b = static_cast<Behaviour*>(c);
    switch (phase) {
      case kUpdateList: b->Update(); break;
      case kFixedList: b->FixedUpdate(); break;
      default: b->LateUpdate(); break;
    }
  }
}

// Catches fixed time up with scaled time: 0.05 s of backlog at a 0.02 step gives two steps and
// leaves 0.01 for later. At most 64 steps run per call.
void Engine::RunFixedSteps() {
  const double dt = time_.fixedDeltaTime;
  int guard = 0;
  while (time_.fixedTime + dt <= time_.time + 1e-9 && guard++ < 64) {
    time_.fixedTime += dt;
    time_.inFixedStep = true;
    RunPhase(kFixedList);
    ForEachSystem([dt](EngineSystem& s) { s.OnFixedStep(static_cast<float>(dt)); });
    RunCoroutines(CoroutineWait::Kind::FixedUpdate);
    time_.inFixedStep = false;
  }
  if (guard >= 64) time_.fixedTime = time_.time;  // a long stall must not snowball
}

void Engine::Step() {
  double real = backend_->BeginFrame(*this);
  if (real < 0) real = 0;
  // Real time takes the full amount while game time is capped: a 1 s frame with a maximum of 0.1
  // and a time scale of 0.5 adds 1 to realtimeSinceStartup, 0.1 to unscaledTime and 0.05 to time.
  time_.realtimeSinceStartup += real;
  float unscaled = static_cast<float>(std::min<double>(real, time_.maximumDeltaTime));
  time_.unscaledDeltaTime = unscaled;
  time_.unscaledTime += unscaled;
  time_.deltaTime = unscaled * time_.timeScale;
  time_.time += time_.deltaTime;
  // Moves a fifth of the way to the new value: 0.010 followed by a 0.020 frame gives 0.012. The
  // first frame has no history and takes its delta as is.
  time_.smoothDeltaTime =
      time_.frameCount == 0 ? time_.deltaTime : time_.smoothDeltaTime + (time_.deltaTime - time_.smoothDeltaTime) * 0.2f;
  ++time_.frameCount;

  backend_->PollInput(*this);
  if (!screen_.SameShape(lastScreen_)) {
    lastScreen_ = screen_;
    screenChanged();
  }
  ForEachSystem([](EngineSystem& s) { s.OnFrameBegin(); });
  RunStarts();
  RunFixedSteps();
  // Again, so behaviours enabled during the fixed steps get Start before this frame's Update.
  RunStarts();
  RunPhase(kUpdateList);
  ForEachSystem([](EngineSystem& s) { s.OnUpdate(); });
  RunCoroutines(CoroutineWait::Kind::NextFrame);
  RunInvokes();
  ForEachSystem([](EngineSystem& s) { s.OnAnimate(); });
  RunPhase(kLateList);
  ForEachSystem([](EngineSystem& s) { s.OnLateUpdate(); });
  ForEachSystem([](EngineSystem& s) { s.OnRender(); });
  backend_->Present(*this);
  RunCoroutines(CoroutineWait::Kind::EndOfFrame);
  ForEachSystem([](EngineSystem& s) { s.OnEndOfFrame(); });
  FlushDestroys();
  CompactPhases();
  scenes_.ProcessLoads(unscaled);
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !app_.quitRequested; ++i) Step();
}

void Engine::RunSeconds(double seconds) {
  double end = time_.realtimeSinceStartup + seconds - 1e-9;
  while (time_.realtimeSinceStartup < end && !app_.quitRequested) Step();
}

void Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
  // The condition is tested before each frame, so one that already holds runs none.
  for (int i = 0; i < maxFrames && !done() && !app_.quitRequested; ++i) Step();
}

// ---------------------------------------------------------------- free helpers

void Destroy(Object* object, float delaySeconds) { Engine::Get().Destroy(object, delaySeconds); }
void DontDestroyOnLoad(GameObject* object) { Engine::Get().DontDestroyOnLoad(object); }

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  Engine& e = Engine::Get();
  // The scope holds back Awake until the object is built and placed, so Awake sees the given
  // position and rotation. Inside another open scope, the returned object has not woken yet.
  e.BeginConstruction();
  GameObject* go = GameObject::Create(prefab.name, parent);
  if (prefab.build) prefab.build(*go);
  go->transform()->SetPosition(position);
  go->transform()->SetRotation(rotation);
  e.EndConstruction();
  return go;
}

namespace LayerMask {
int NameToLayer(const std::string& name) { return Engine::Get().NameToLayer(name); }
std::string LayerToName(int layer) { return Engine::Get().LayerToName(layer); }
int GetMask(std::initializer_list<std::string> names) {
  int mask = 0;
  for (auto& n : names) {
    int l = NameToLayer(n);
    // Sets one bit per layer: "Default" (0) and "Water" (4) give 1 + 16 = 17.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}
}  // namespace LayerMask

}  // namespace engine
