#pragma once
// The colouring book's three scenes: album choice, picture list, painting.
namespace engine {
class Engine;
}
class ShapesManager;

// Registers "PaintSelectAlbum", "PaintAlbum" and "PaintGame".
void RegisterColouringScenes(engine::Engine& engine);

namespace colouring {
// Makes the book's run-long objects (picture store, fill, sounds, loading panel) unless
// they exist; every book scene calls it, so the book can be entered at any of them.
// Returns the picture store (made now, or the one already running).
ShapesManager* EnsureBookSingletons();
}  // namespace colouring
