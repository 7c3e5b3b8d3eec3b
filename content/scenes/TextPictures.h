#pragma once
// Text drawn into a picture, for the few places that show words without the interface
// toolkit: the test-ad pages of the ad stand-ins.
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

engine::TexturePtr MakeTextPicture(engine::Font& font, const std::string& text, int pixelHeight,
                                   engine::Color32 color);
