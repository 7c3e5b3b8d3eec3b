#pragma once
// Where the renderer draws: an OpenGL 3.3 core context made current on the main thread
// by whoever owns it (the SDL window, or an offscreen context for headless runs).
#include <memory>
#include <string>

namespace engine {

class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;
  virtual bool MakeCurrent() = 0;
  // Size of the drawable in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The framebuffer object the frame is drawn into (0 for a window's own).
  virtual unsigned framebuffer() const { return 0; }
  // Shows the frame (swaps a window's buffers; nothing offscreen).
  virtual void Present() {}
  virtual std::string description() const { return {}; }
};

enum class GraphicsApi { OpenGL33Core, OpenGLES30 };

// An offscreen context with a `width` x `height` colour+depth framebuffer, on Mesa's
// surfaceless EGL platform (no display, no X). GL 3.3 core by default; GLES 3.0 checks
// that the renderer stays within what phones run. Null, with the reason in `error`,
// when the machine cannot make one.
std::shared_ptr<GraphicsContext> CreateOffscreenContext(int width, int height, std::string* error = nullptr,
                                                        GraphicsApi api = GraphicsApi::OpenGL33Core);

}  // namespace engine
