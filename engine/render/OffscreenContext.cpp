// Headless GL: Mesa's surfaceless EGL platform gives a GL 3.3 core context with no
// display at all; the frame goes into a framebuffer object of the requested size.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>

#include "engine/render/GraphicsContext.h"

namespace engine {

namespace {

// Owns one EGL context and the framebuffer object it draws into. The handles start at their none
// values, so the destructor can run after an Init that stopped halfway. It must be destroyed after
// everything that made GL objects in this context.
class EglOffscreenContext final : public GraphicsContext {
 public:
  // GL deletes act on the current context, so this one is made current first. It is then released
  // before eglDestroyContext, because EGL puts off destroying a context that is still current.
  ~EglOffscreenContext() override {
    if (display_ != EGL_NO_DISPLAY && context_ != EGL_NO_CONTEXT) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
      if (fbo_) glDeleteFramebuffers(1, &fbo_);
      if (color_) glDeleteRenderbuffers(1, &color_);
      if (depth_) glDeleteRenderbuffers(1, &depth_);
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display_, context_);
    }
    // The display stays initialised: EGL displays are shared per process, and
    // terminating it would pull the rug from another engine's context.
  }

  // Runs the EGL steps in the order they depend on each other: display, API, config, context,
  // framebuffer. On failure it gives the reason through error, when that is not null, and leaves
  // cleaning up to the destructor. On success the context stays current on the calling thread.
  bool Init(int w, int h, GraphicsApi api, std::string* error) {
    auto fail = [&](const std::string& why) {
      if (error) *error = why;
      return false;
    };
    width_ = w;
    height_ = h;
    // Asked without a display, EGL lists its client extensions, so this can be tested before any
    // display exists.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
      return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display_, &major, &minor)) return fail("eglInitialize failed");
    bool es = api == GraphicsApi::OpenGLES30;
    // eglCreateContext makes a context for the API bound at that moment, so the binding must come
    // before it.
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return fail("EGL cannot bind the GL API");
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count == 0) {
      // Surfaceless contexts need no config at all where EGL_KHR_no_config_context exists.
      config = nullptr;
    }
    const EGLint glAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, es ? esAttribs : glAttribs);
    if (context_ == EGL_NO_CONTEXT) return fail(es ? "no OpenGL ES 3.0 context on EGL" : "no OpenGL 3.3 core context on EGL");
    // Without a surface the context has no default framebuffer, so all drawing needs the
    // framebuffer object made below.
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
      return fail("cannot make the surfaceless context current");
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    // Colour and depth get the same size as width() and height() report, so a viewport of that
    // size covers both.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      return fail("the offscreen framebuffer is incomplete");
    // The string can only be read while a context is current; it is copied for description().
    renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return true;
  }

  bool MakeCurrent() override {
    // Skips the EGL call when nothing would change, so callers can ask before each piece of GL
    // work.
    if (eglGetCurrentContext() == context_) return true;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }
  int width() const override { return width_; }
  int height() const override { return height_; }
  unsigned framebuffer() const override { return fbo_; }
  std::string description() const override { return "offscreen EGL (" + renderer_ + ")"; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  std::string renderer_;
};

}  // namespace

std::shared_ptr<GraphicsContext> CreateOffscreenContext(int width, int height, std::string* error, GraphicsApi api) {
  // Refuses sizes outside 1..16384 on either side before EGL is touched: 16384x1 passes, 0x600
  // does not.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    if (error) *error = "offscreen size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
    return nullptr;
  }
  auto ctx = std::make_shared<EglOffscreenContext>();
  // When Init fails, dropping ctx runs the destructor, which frees whatever had been made by then.
  if (!ctx->Init(width, height, api, error)) return nullptr;
  return ctx;
}

}  // namespace engine
