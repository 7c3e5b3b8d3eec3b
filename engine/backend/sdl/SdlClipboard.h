#pragma once
// The desktop clipboard through SDL (the window must exist: SDL's video is up).
#include <memory>

#include "engine/platform/Clipboard.h"

namespace engine {

std::unique_ptr<ClipboardBackend> MakeSdlClipboard();

}  // namespace engine
