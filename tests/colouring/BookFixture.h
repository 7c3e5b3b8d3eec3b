#pragma once
// A headless engine with the colouring book's scenes, a data folder of its own (so the
// preference store is a real file that a second engine can reopen), and helpers that
// tap the picture at a texture pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "content/minigames_colouring/ColouringScenes.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/sdk/analytics/AnalyticsService.h"
#include "engine/ui/RectTransform.h"
#include "minigames/colouring/CameraControls.h"
#include "minigames/colouring/PaintBehaviours.h"
#include "minigames/colouring/PaintGameManager.h"
#include "minigames/colouring/PaintModel.h"
#include "minigames/colouring/UIEvents.h"

namespace booktest {

inline const engine::Color32 kWhite{255, 255, 255, 255};
inline const engine::Color32 kBlack{0, 0, 0, 255};
inline const engine::Color32 kRed{230, 57, 70, 255};
inline const engine::Color32 kGreen{106, 190, 69, 255};
inline const engine::Color32 kBlue{69, 123, 220, 255};

// A w x h white picture with black pixels where `ink` says.
template <class F>
engine::TexturePtr Picture(int w, int h, F ink) {
  auto t = std::make_shared<engine::Texture2D>(w, h, kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(x, y)) t->SetPixel(x, y, kBlack);
  return t;
}

// 24 x 24, a black column at x = 12: a left region of 288 white pixels and a right one
// of 264. Painting the left one leaves 264 white, under the finish line of 300.
inline engine::TexturePtr TwoHalves() {
  return Picture(24, 24, [](int x, int) { return x == 12; });
}

class Book : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("colour-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    StartEngine();
  }
  void TearDown() override {
    eng.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A fresh engine (a new run of the game) on the same data folder.
  void StartEngine() {
    eng.reset();
    eng = engine::MakeHeadlessEngine();
    eng->application().dataPath = dir_.string();
    RegisterColouringScenes(*eng);
    eng->scenes().Register("SmallGames", [](engine::Engine&) { engine::GameObject::Create("SmallGamesMenu"); });
  }

  // Makes the book's run-long objects with the given albums of art (before any book
  // scene, which then keeps them).
  void MakeBook(const std::vector<std::vector<engine::TexturePtr>>& albums) {
    auto* sm = engine::GameObject::Create("ShapesManager")->AddComponent<ShapesManager>();
    for (auto& pictures : albums) {
      ShapesManager::Album album;
      for (auto& tex : pictures) {
        ShapesManager::Shape s;
        s.sprite = engine::Sprite::Create(tex);
        album.shapes.push_back(s);
      }
      sm->albums.push_back(album);
    }
    colouring::EnsureBookSingletons();
  }

  void WaitLoaded() {
    for (int i = 0; i < 600 && (!ShapesManager::instance || ShapesManager::instance->loading() ||
                                (FloodFill::instance && FloodFill::instance->pending() > 0));
         ++i)
      eng->Step();
    eng->Step();
  }

  // Opens picture `picture` of album `album` in the painting scene.
  void OpenPicture(int album, int picture) {
    ShapesManager::instance->selectedAlbum = album;
    ShapesManager::instance->albums[static_cast<size_t>(album)].lastSelectedShape = picture;
    eng->scenes().LoadScene("PaintGame");
    eng->Step();
    WaitLoaded();
    eng->RunSeconds(0.6);  // the analytics service answers
  }

  ShapesManager::Shape& Open() { return *ShapesManager::instance->CurrentShape(); }
  engine::TexturePtr OpenTexture() { return Open().history.Texture(); }

  // The screen point over the middle of texture pixel (x, y) of the open picture.
  engine::Vector2 ScreenOf(float x, float y) {
    engine::Image* img = Open().history.imageReference.get();
    auto* rt = engine::RectTransform::Of(img->gameObject());
    engine::Rect r = rt->rect();
    auto tex = OpenTexture();
    engine::Vector2 local{(x + 0.5f) / static_cast<float>(tex->width()) * r.width + r.x,
                          (y + 0.5f) / static_cast<float>(tex->height()) * r.height + r.y};
    return rt->localToScreen().Apply(local);
  }

  engine::InputState& In() { return eng->System<engine::InputState>(); }

  // A finger press and release on texture pixel (x, y), and the frame the fill runs in.
  void Tap(float x, float y) {
    engine::Vector2 p = ScreenOf(x, y);
    In().PointerDown(0, p);
    eng->Step();
    In().PointerUp(0, p);
    eng->Step();
    eng->RunFrames(2);
  }

  void Brush(engine::Color32 c) {
    for (engine::GameObject* go : eng->objects())
      if (auto* b = go->GetComponent<::Brush>(); b && b->value == c) {
        UIEvents::instance->BrushClickEvent(b);
        return;
      }
    ADD_FAILURE() << "no brush of that colour";
  }

  std::vector<std::string> DesignEvents() {
    std::vector<std::string> out;
    for (auto& r : eng->System<engine::AnalyticsService>().records())
      if (r.kind == "design") out.push_back(r.name);
    return out;
  }
  bool Sent(const std::string& name) {
    for (auto& n : DesignEvents())
      if (n == name) return true;
    return false;
  }

  std::unique_ptr<engine::Engine> eng;
  std::filesystem::path dir_;
};

}  // namespace booktest
