/*
 * Reads the saved skin number once at scene start and puts that skin on the model, with skin 0 as
 * the default.
 */
#include "talking/DressControl.h"

#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "talking/UIDress.h"

using namespace engine;

void DressControl::Start() {
  if (SkinRender) WearSkin(SkinRender.get(), Tints, PlayerPrefs::GetInt("CurrentSkin", 0));
}
