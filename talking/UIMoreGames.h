#pragma once
// The list of the studio's other apps: a tap on an entry offers it with its icon and
// title, and "download" opens its store page through the checked link opener.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class Image;
class Text;
}  // namespace engine

class UIMoreGames : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> MoreAppPanel;
  engine::Ref<engine::GameObject> DownLoadPane;
  engine::Ref<engine::Image> DownIcon;
  engine::Ref<engine::Text> DownName;
  bool IsShowAds = false;
  std::vector<std::string> moreApp;
  std::vector<std::string> moreAppName;
  std::vector<std::string> moreAppIcon;
  std::vector<engine::SpritePtr> moreAppIconUGUI;
  int CurrentIndex = 0;
  // The walk scene's button click, which its HUD hands over; the talking scene has none.
  engine::Ref<engine::AudioSource> ClickAudio;
  std::shared_ptr<engine::AudioClip> ClickClip;

  UIMoreGames();
  void ShowMoreApp();
  void CloseMoreApp();
  void ClickMoreAppNumber(int ButtonName);
  void ShowDownLoad();
  void DownLoad();
  void CanCelDown();

 private:
  void ClickSound();
};
