/*
 * Creates the renderer's GL context, headless through EGL or in a window from the SDL module, and
 * tracks which one is live by number. Both factories finish with activate(), which hands out the
 * next generation; the destructor sets the current one back to 0. The headless EGL context
 * outlives the GLContext objects that use it, while a window belongs to its GLContext.
 */
#include "GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

#include "SdlModule.h"
#include "kite/Log.h"

namespace kite {

namespace {

// Starts at 1 because 0 stands for no live context.
uint64_t gNextGeneration = 1;
uint64_t gCurrentGeneration = 0;

// The headless display and context are made once per process and kept: a
// test suite creates many renderers, and Mesa's start-up is the slow part.
struct Headless {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  bool tried = false;
};

Headless& headless() {
  static Headless h;
  return h;
}

// Software rendering keeps pixels identical from machine to machine (a
// window's context is drawn in software too). Mesa reads these when a
// display is initialised; they are set before main, while the process has
// one thread: setenv may move the environment block that getenv on another
// thread (SDL's audio thread, libcurl) is still reading.
const bool gSoftwareGL = [] {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  return true;
}();

// Matches whole names in a space-separated list. A bare strstr would also accept a name that is
// only part of a longer one, so the characters on both sides are checked.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
  return false;
}

bool initHeadless(Headless& h) {
  // Without a display, this asks for the client extensions, which are known before anything is
  // initialised. It may return null, which hasExtension() treats as an empty list.
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
    log("kite: headless renderer unavailable: EGL has no surfaceless platform");
    return false;
  }
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    log("kite: headless renderer unavailable: no eglGetPlatformDisplayEXT");
    return false;
  }
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    log("kite: headless renderer unavailable: eglInitialize failed (0x%x)", eglGetError());
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    log("kite: headless renderer unavailable: no OpenGL ES API (0x%x)", eglGetError());
    return false;
  }
  // The surface type defaults to requiring window support. A mask of 0 lifts that, as this context
  // draws without an EGL surface.
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // With no matching config, creation is still tried with a null one, and eglCreateContext
  // decides.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    log("kite: headless renderer unavailable: eglCreateContext failed (0x%x)", eglGetError());
    return false;
  }
  // Stored only after full success, so a valid `h.context` means that the display is usable too.
  h.display = display;
  h.context = context;
  return true;
}

}  // namespace

uint64_t GLContext::currentGeneration() { return gCurrentGeneration; }

// Numbers are not reused, so a GL object stamped under an earlier context cannot match a later
// one.
void GLContext::activate() { gCurrentGeneration = gNextGeneration++; }

std::unique_ptr<GLContext> GLContext::createHeadless() {
  Headless& h = headless();
  if (!h.tried) {
    // Set before the attempt: a failure is remembered, and later calls stop at the check below
    // without repeating the EGL start-up.
    h.tried = true;
    if (!initHeadless(h)) return nullptr;
  }
  if (h.context == EGL_NO_CONTEXT) {
    log("kite: headless renderer unavailable (EGL failed earlier)");
    return nullptr;
  }
  if (!eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, h.context)) {
    log("kite: headless renderer unavailable: eglMakeCurrent failed (0x%x)", eglGetError());
    return nullptr;
  }
  std::unique_ptr<GLContext> c(new GLContext());
  // The EGL context may be the same one as before, but the generation is new, so names made under
  // an earlier GLContext no longer count as current.
  c->activate();
  return c;
}

std::unique_ptr<GLContext> GLContext::createWindow(const std::string& title, int width,
                                                   int height) {
  const SdlModuleEntries* module = sdlModule();
  if (!module) {
    log("kite: window unavailable: no SDL module");
    return nullptr;
  }
  std::unique_ptr<SdlWindow> window(
      module->createWindow(&sdlModuleHost(), title.c_str(), width, height));
  if (!window) return nullptr;
  std::unique_ptr<GLContext> c(new GLContext());
  c->window_ = std::move(window);
  c->activate();
  return c;
}

GLContext::~GLContext() {
  // Cleared before the window goes, so GL objects destroyed from here on see no live context and
  // skip their GL calls.
  gCurrentGeneration = 0;
  window_.reset();
}

void GLContext::swapBuffers() {
  if (window_) window_->swapBuffers();
}

void GLContext::getDrawableSize(int& width, int& height) const {
  // A headless context reports 0 by 0.
  width = height = 0;
  if (window_) window_->getDrawableSize(width, height);
}

std::vector<WindowEvent> GLContext::pollEvents(int frameWidth, int frameHeight) {
  return window_ ? window_->pollEvents(frameWidth, frameHeight) : std::vector<WindowEvent>();
}

}  // namespace kite
