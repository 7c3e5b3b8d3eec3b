#pragma once
// The colouring book's three scenes: album choice, picture list, painting.
namespace engine {
class Engine;
}

// Registers "PaintSelectAlbum", "PaintAlbum" and "PaintGame".
void RegisterColouringScenes(engine::Engine& engine);

namespace colouring {
// Makes the book's run-long objects (picture store, fill, sounds, loading panel) unless
// they exist; every book scene calls it, so the book can be entered at any of them.
void EnsureBookSingletons();
}  // namespace colouring
