/*
 * Bridges the engine's clipboard interface to SDL's, copying the text into a std::string.
 */
#include "engine/backend/sdl/SdlClipboard.h"

#include <SDL.h>

namespace engine {

namespace {

class SdlClipboard final : public ClipboardBackend {
 public:
  bool SetText(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
  std::string GetText() const override {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL allocated this buffer for the caller, so it is released once copied.
    SDL_free(text);
    return out;
  }
};

}  // namespace

std::unique_ptr<ClipboardBackend> MakeSdlClipboard() { return std::make_unique<SdlClipboard>(); }

}  // namespace engine
