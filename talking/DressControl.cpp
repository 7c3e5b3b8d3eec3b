#include "talking/DressControl.h"

#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "talking/UIDress.h"

using namespace engine;

void DressControl::Start() {
  if (!SkinRender) return;
  auto material = Resources::Load<Material>(SkinResourcePath(PlayerPrefs::GetInt("CurrentSkin", 0)));
  if (material) SkinRender->SetSharedMaterial(material);
}
