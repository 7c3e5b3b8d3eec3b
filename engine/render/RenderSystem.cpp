/*
 * Keeps the lists of renderers, cameras, lights and overlay producers, and turns them into a drawn
 * frame or, when no drawing is wanted, into visibility results alone. For each camera Cull walks
 * the renderers and marks those in view, BuildDrawList turns them into sorted draws, and the GL
 * renderer draws them; ApplyVisibility then tells every renderer whether some camera saw it. The
 * renderer, kind and mark lists share slot numbers, so Compact has to move them together.
 * Screenshots and frame callbacks wait in queues until a frame is drawn.
 */
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureImage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PngCodec.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {
// Removes the first match and does nothing when there is none, so unregistering twice is harmless.
template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}
}  // namespace

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {}

RenderSystem::~RenderSystem() {
  // GL objects go before their context.
  if (gl_ && context_) context_->MakeCurrent();
  gl_.reset();
  context_.reset();
}

// The old GL objects are deleted while their own context is current, before it is replaced.
// Afterwards gl_ and context_ are either both set or both null; passing null detaches.
void RenderSystem::AttachContext(std::shared_ptr<GraphicsContext> context) {
  if (gl_ && context_) context_->MakeCurrent();
  gl_.reset();
  context_ = std::move(context);
  if (!context_) return;
  if (!context_->MakeCurrent()) {
    Log::Error("Renderer: could not make the graphics context current");
    context_.reset();
    return;
  }
  std::string error;
  gl_ = GlRenderer::Create(&error);
  if (!gl_) {
    Log::Error("Renderer: " + error);
    context_.reset();
  }
}

// The engine's screen takes the new size and a safe area covering all of it, but only once a
// context has been made; if that fails the screen keeps its values.
bool RenderSystem::EnableOffscreen(int width, int height) {
  std::string error;
  auto ctx = CreateOffscreenContext(width, height, &error);
  if (!ctx) {
    Log::Error("Renderer: no offscreen rendering: " + error);
    return false;
  }
  engine_.screen().width = width;
  engine_.screen().height = height;
  engine_.screen().safeArea = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
  AttachContext(std::move(ctx));
  return hasContext();
}

int RenderSystem::screenWidth() const { return context_ ? context_->width() : engine_.screen().width; }
int RenderSystem::screenHeight() const { return context_ ? context_->height() : engine_.screen().height; }

// Null and repeated registrations are ignored, so a producer fills the overlay once per frame.
void RenderSystem::AddOverlayProducer(OverlayProducer* p) {
  if (p && std::find(producers_.begin(), producers_.end(), p) == producers_.end()) producers_.push_back(p);
}
void RenderSystem::RemoveOverlayProducer(OverlayProducer* p) { EraseValue(producers_, p); }

const OverlayDrawList& RenderSystem::BuildOverlay(int w, int h) {
  overlay_.Clear();
  // Sorting a copy leaves producers_ in registration order, which the stable sort uses to settle
  // equal orders. Lower orders fill the list first and so end up underneath.
  auto producers = producers_;
  std::stable_sort(producers.begin(), producers.end(),
                   [](OverlayProducer* a, OverlayProducer* b) { return a->OverlayOrder() < b->OverlayOrder(); });
  for (OverlayProducer* p : producers) p->FillOverlay(overlay_, w, h);
  return overlay_;
}

// A new renderer goes at the end, and slot_ remembers its index; a second registration is ignored.
// kinds_ must grow by one entry on every path that grows renderers_.
void RenderSystem::Register(Renderer* r) {
  if (!slot_.try_emplace(r, renderers_.size()).second) return;
  renderers_.push_back(r);
  ++registryVersion_;
  auto* ps = dynamic_cast<ParticleSystem*>(r);
  if (ps) particles_.push_back(ps);
  // Told apart once here, not per renderer and camera each frame.
  Kind kind = ps ? Kind::Particles : Kind::Other;
  // The skinned test comes first because a SkinnedMeshRenderer is also a MeshRenderer and would
  // otherwise be taken for a plain one.
  if (dynamic_cast<SkinnedMeshRenderer*>(r)) kind = Kind::Skinned;
  else if (dynamic_cast<MeshRenderer*>(r)) kind = Kind::Mesh;
  kinds_.push_back(kind);
}
// Leaves a null in the slot instead of shifting the list, so the other indices in slot_ stay
// right. With 10 renderers, the fifth removal leaves 5 gaps and 5 renderers and nothing moves; the
// sixth makes it 6 against 4 and closes the gaps.
void RenderSystem::Unregister(Renderer* r) {
  auto it = slot_.find(r);
  if (it != slot_.end()) {
    renderers_[it->second] = nullptr;
    slot_.erase(it);
    // Closed up once the gaps outnumber the renderers, so the list stays at most twice
    // their number between frames.
    if (++gaps_ > slot_.size()) Compact();
  }
  ++registryVersion_;
  // By address, not by cast: this also runs from ~Renderer, when the object is no
  // longer a ParticleSystem.
  std::erase_if(particles_, [r](ParticleSystem* ps) { return static_cast<Renderer*>(ps) == r; });
}
// Moves the live entries down in place, keeping their order, and updates their indices in slot_.
// With A, a gap, C and D, where D came after the marks were sized to 3, it leaves A, C, D and two
// marks, those of A and C.
void RenderSystem::Compact() const {
  if (gaps_ == 0) return;
  // Marks exist for the slots there were when the frame began; a renderer that came
  // later has none, wherever it moves to.
  const size_t marked = seen_.size();
  size_t to = 0, stillMarked = 0;
  for (size_t from = 0; from < renderers_.size(); ++from) {
    Renderer* r = renderers_[from];
    if (!r) continue;
    // The write position never passes the read position, so no mark is overwritten before it is
    // read.
    if (from < marked) seen_[stillMarked++] = seen_[from];
    if (to != from) {
      renderers_[to] = r;
      kinds_[to] = kinds_[from];
      slot_[r] = to;
    }
    ++to;
  }
  renderers_.resize(to);
  kinds_.resize(to);
  seen_.resize(stillMarked);
  gaps_ = 0;
}

void RenderSystem::RegisterCamera(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::UnregisterCamera(Camera* c) { EraseValue(cameras_, c); }
void RenderSystem::RegisterLight(Light* l) {
  if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}
void RenderSystem::UnregisterLight(Light* l) { EraseValue(lights_, l); }

// Leaves out inactive cameras and puts lower depths first, so a camera of higher depth draws
// later. Equal depths keep their registration order.
std::vector<Camera*> RenderSystem::SortedCameras() const {
  std::vector<Camera*> out;
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Light* RenderSystem::sun() const {
  // The chosen sun is looked up among the registered lights before its pointer is followed, since
  // a light that has unregistered may be gone. Without a usable choice, the first active
  // directional light serves.
  if (settings_.sun && std::find(lights_.begin(), lights_.end(), settings_.sun) != lights_.end() &&
      settings_.sun->isActiveAndEnabled())
    return settings_.sun;
  for (Light* l : lights_)
    if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
  return nullptr;
}

void RenderSystem::OnUpdate() {
  float dt = engine_.time().deltaTime;
  // Walks a copy, so a change to the registered list during the loop cannot invalidate it.
  auto systems = particles_;
  for (ParticleSystem* ps : systems) ps->Simulate(dt);
}

// Hands onSeen each renderer that is on one of the camera's layers, has something to draw and
// overlaps its view, with the box that decided it. Marks are only ever set here, so over several
// cameras they add up to seen by at least one.
template <class OnSeen>
void RenderSystem::Cull(const Camera& camera, OnSeen&& onSeen) {
  // Closing the gaps first means no slot is null, which the prefetch and the loop below rely on.
  Compact();
  const Frustum frustum = camera.frustum();
  unsigned mask = static_cast<unsigned>(camera.cullingMask);
  const size_t n = renderers_.size();
  for (size_t i = 0; i < n; ++i) {
    // A crowd's renderers lie all over memory: ask early for the renderers a few
    // places on, and for the objects of those nearer (whose renderer came by now).
    if (i + 8 < n) __builtin_prefetch(renderers_[i + 8]);
    if (i + 4 < n) __builtin_prefetch(renderers_[i + 4]->gameObject());
    Renderer* r = renderers_[i];
    const Kind kind = kinds_[i];
    GameObject* go = r->gameObject();
    // Each layer is one bit of the mask: layer 5 is drawn when bit 5, value 32, is set.
    if (!go || !((mask >> (go->layer() & 31)) & 1u)) continue;
    // The kind recorded at registration makes this static cast valid without a dynamic cast per
    // renderer.
    MeshRenderer* mr = kind == Kind::Mesh || kind == Kind::Skinned ? static_cast<MeshRenderer*>(r) : nullptr;
    // An emitter without particles still has a box at its position, so without this test it would
    // count as visible.
    if (kind == Kind::Particles && static_cast<ParticleSystem*>(r)->particleCount() == 0) continue;
    const Mesh* mesh = mr ? mr->borrowedMesh() : nullptr;
    if (mr && (!mesh || mesh->indices.empty())) continue;
    Bounds b;
    if (kind == Kind::Skinned && static_cast<SkinnedMeshRenderer*>(mr)->reachBounds(b)) {
      // The bones are read only for a skin whose reach cuts the view's edge. The reach
      // box stays the sorting box, so the order does not jump when the bones are read.
      if (!frustum.Overlaps(b)) continue;
      if (!frustum.Contains(b) && !frustum.Overlaps(r->bounds())) continue;
    } else {
      b = r->bounds();
      if (!frustum.Overlaps(b)) continue;
    }
    // A renderer registered after the marks were sized has no mark, but is still passed on.
    if (i < seen_.size()) seen_[i] = 1;
    onSeen(r, mr, mesh, b);
  }
}

// Makes one item per submesh, or a single one for renderers without a mesh, and sorts them into
// drawing order. The items hold plain pointers to renderers, meshes and materials, so they must be
// used before any of those can go away.
std::vector<DrawItem> RenderSystem::BuildDrawList(const Camera& camera) {
  Compact();
  std::vector<DrawItem> items;
  items.reserve(renderers_.size());
  Vector3 camPos = camera.transform()->position();
  Vector3 camFwd = camera.transform()->forward();
  Cull(camera, [&](Renderer* r, MeshRenderer* mr, const Mesh* mesh, const Bounds& b) {
    // Depth along the view axis sorts better than the straight distance for big
    // flat things (ground, water) seen from above.
    float dist = Vector3::Dot(b.center - camPos, camFwd);
    const auto& mats = r->sharedMaterials();
    int subCount = mr ? mesh->subMeshCount() : 1;
    for (int s = 0; s < subCount; ++s) {
      // Three submeshes with two materials give two items. With no materials at all, every submesh
      // is listed with a null material in queue 2000.
      if (!mats.empty() && s >= static_cast<int>(mats.size())) break;  // no material: not drawn
      const Material* mat = mats.empty() ? nullptr : mats[s].get();
      DrawItem it;
      it.renderer = r;
      it.subMesh = s;
      it.materialIndex = s;
      it.queue = mat ? mat->renderQueue() : 2000;
      it.distance = dist;
      it.material = mat;
      it.mesh = mesh;
      items.push_back(it);
    }
  });
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    // Both queues are equal here, so testing one settles it for both.
    bool transparent = a.queue >= 2500;
    if (transparent) {
      if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
      // Transparent draws go from far to near, so blending lays nearer ones over farther ones:
      // distance 8 comes before distance 3.
      return a.distance > b.distance;
    }
    // Comparing addresses means nothing in itself, but it brings draws that share a material, and
    // then a mesh, next to each other. Within such a group the nearest comes first, so it can hide
    // what lies behind it.
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.distance < b.distance;
  });
  return items;
}

void RenderSystem::UpdateVisibility() {
  Compact();
  seen_.assign(renderers_.size(), 0);
  stats_ = FrameStats{};
  auto cams = SortedCameras();
  // Nothing is drawn: only which renderers a camera sees, without building and
  // sorting the draws.
  for (Camera* c : cams) {
    Cull(*c, [](Renderer*, MeshRenderer*, const Mesh*, const Bounds&) {});
    ++stats_.cameras;
  }
  ApplyVisibility();
}

// Counts the seen and unseen renderers, then passes each its result. It must run after all cameras
// have been culled, or a renderer seen only by a later camera would be told it is invisible.
void RenderSystem::ApplyVisibility() {
  // Notifications may switch renderers on or off, so work on a copy, and skip any that
  // left the list meanwhile.
  Compact();
  auto list = renderers_;
  auto seen = seen_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (seen[i]) ++stats_.visibleRenderers;
    else ++stats_.culledRenderers;
  }
  uint64_t version = registryVersion_;
  for (size_t i = 0; i < list.size(); ++i) {
    // A renderer may have been destroyed by an earlier notification, so its pointer is checked
    // before use. The lookup is skipped as long as the registry has not changed.
    if (registryVersion_ != version && !slot_.contains(list[i])) continue;
    list[i]->SetVisibleThisFrame(seen[i] != 0);
  }
}

// With drawing on demand, a frame is drawn only for a queued screenshot, a waiting callback or an
// active camera with a target texture. Otherwise visibility is still worked out, so the visible
// and invisible notifications do not depend on drawing.
void RenderSystem::OnRender() {
  frameDrawn_ = false;
  bool wanted = !drawOnDemand_ || !screenshotPaths_.empty() || !frameCallbacks_.empty();
  if (!wanted)
    for (Camera* c : cameras_)
      if (c->targetTexture && c->isActiveAndEnabled()) wanted = true;
  if (!gl_ || !context_ || !wanted) {
    UpdateVisibility();
    return;
  }
  DrawFrame();
}

void RenderSystem::DrawFrame() {
  if (!context_->MakeCurrent()) {
    Log::Error("Renderer: the graphics context was lost");
    UpdateVisibility();
    return;
  }
  Compact();
  seen_.assign(renderers_.size(), 0);
  stats_ = FrameStats{};
  stats_.drewToGpu = true;
  int w = context_->width(), h = context_->height();
  gl_->BeginFrame(context_->framebuffer(), w, h);
  auto cams = SortedCameras();
  bool anyScreenCamera = false;
  // Cameras with their own target first, so the screen's cameras can show their pictures.
  for (int pass = 0; pass < 2; ++pass) {
    for (Camera* c : cams) {
      bool toTexture = c->targetTexture != nullptr;
      // Pass 0 takes the cameras with a target texture and pass 1 the rest; within each, the depth
      // order holds.
      if ((pass == 0) != toTexture) continue;
      auto items = BuildDrawList(*c);
      ++stats_.cameras;
      if (toTexture) {
        const RenderTexture* rt = c->targetTexture.get();
        bool sane = rt->width() > 0 && rt->height() > 0 && rt->width() <= 8192 && rt->height() <= 8192;
        if (!sane) {
          // Said once per target, not every frame.
          if (std::find(badTargets_.begin(), badTargets_.end(), rt) == badTargets_.end()) {
            badTargets_.push_back(rt);
            Log::Error("Renderer: camera '" + c->gameObject()->name() + "' has a " + std::to_string(rt->width()) + "x" +
                       std::to_string(rt->height()) + " target texture; not rendered");
          }
          continue;
        }
        // The target's present texture is passed in and the result stored back, where the screen
        // cameras of the second pass can find it.
        c->targetTexture->texture = gl_->RenderCameraOffscreen(*c, items, *this, c->targetTexture->width(),
                                                                c->targetTexture->height(), c->targetTexture->texture);
      } else {
        anyScreenCamera = true;
        gl_->RenderCamera(*c, items, *this, context_->framebuffer(), w, h, stats_);
      }
    }
  }
  // With no camera drawing to the screen, nothing else would clear it, and the overlay would land
  // on the old contents.
  if (!anyScreenCamera) gl_->ClearScreen(context_->framebuffer(), w, h, Color::black());
  BuildOverlay(w, h);
  stats_.overlayQuads = static_cast<int>(overlay_.quads.size());
  gl_->DrawOverlay(overlay_, context_->framebuffer(), w, h, stats_);
  frameDrawn_ = true;

  // Notified only after drawing, because behaviours may remove renderers that the draw lists point
  // to.
  ApplyVisibility();

  if (!screenshotPaths_.empty() || !frameCallbacks_.empty()) {
    // One read of the finished frame, overlay included, serves all waiting files and callbacks.
    TexturePtr frame = ReadPixels();
    auto paths = std::move(screenshotPaths_);
    screenshotPaths_.clear();
    for (const auto& p : paths) {
      std::string error;
      if (!frame || !SaveTexturePng(*frame, p, &error)) Log::Error("Screenshot " + p + " failed: " + error);
      else Log::Info("Screenshot written to " + p);
    }
    // The queue is emptied before the calls, so a callback that asks for another frame is queued
    // for a later one instead of changing the list being walked.
    auto callbacks = std::move(frameCallbacks_);
    frameCallbacks_.clear();
    for (auto& cb : callbacks) cb(frame);
  }
  gl_->EndFrame();
}

void RenderSystem::OnEndOfFrame() {}

TexturePtr RenderSystem::ReadPixels() {
  if (!gl_ || !context_ || !context_->MakeCurrent()) return nullptr;
  return gl_->ReadPixels(context_->framebuffer(), context_->width(), context_->height());
}

// Draws the camera into a picture of the given size, outside the normal frame. The camera's target
// is swapped for one of that size while the list is built and drawn, then put back. Returns null
// for a side outside 1..8192 or without a usable context.
TexturePtr RenderSystem::RenderCameraToTexture(Camera& camera, int width, int height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    Log::Error("Renderer: a photograph of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels is out of range (1..8192)");
    return nullptr;
  }
  if (!gl_ || !context_ || !context_->MakeCurrent()) return nullptr;
  auto saved = camera.targetTexture;
  camera.targetTexture = RenderTexture::Create(width, height);
  auto items = BuildDrawList(camera);
  TexturePtr out = gl_->RenderCameraOffscreen(camera, items, *this, width, height, nullptr);
  camera.targetTexture = saved;
  return out;
}

// Only queues the path; the file is written at the end of the next drawn frame, and the waiting
// path makes OnRender draw one.
void RenderSystem::CaptureScreenshot(const std::string& path) {
  if (!gl_) {
    Log::Error("Screenshot " + path + ": no renderer attached (headless without offscreen rendering)");
    return;
  }
  screenshotPaths_.push_back(path);
}

// Without a GL renderer the callback runs at once with null. Otherwise it waits for the next drawn
// frame, and can still get null if the pixels cannot be read.
void RenderSystem::CaptureFrame(std::function<void(TexturePtr)> done) {
  if (!gl_) {
    if (done) done(nullptr);
    return;
  }
  frameCallbacks_.push_back(std::move(done));
}


bool SaveTexturePng(const Texture2D& texture, const std::string& path, std::string* error) {
  return PngCodec().EncodeFile(ToPixelImage(texture), path, error);
}

// Returns null when decoding fails, with the codec given error for the reason; a loaded texture is
// named after its path.
TexturePtr LoadTexturePng(const std::string& path, std::string* error) {
  auto img = PngCodec().DecodeFile(path, error);
  if (!img) return nullptr;
  TexturePtr tex = ToTexture(*img);
  if (tex) tex->name = path;
  return tex;
}

}  // namespace engine
