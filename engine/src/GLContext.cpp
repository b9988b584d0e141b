#include "GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "kite/Log.h"

namespace kite {

namespace {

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

bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
  return false;
}

bool initHeadless(Headless& h) {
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
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    log("kite: headless renderer unavailable: eglCreateContext failed (0x%x)", eglGetError());
    return false;
  }
  h.display = display;
  h.context = context;
  return true;
}

}  // namespace

uint64_t GLContext::currentGeneration() { return gCurrentGeneration; }

void GLContext::activate() { gCurrentGeneration = gNextGeneration++; }

std::unique_ptr<GLContext> GLContext::createHeadless() {
  Headless& h = headless();
  if (!h.tried) {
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
  c->activate();
  return c;
}

std::unique_ptr<GLContext> GLContext::createWindow(const std::string& title, int width,
                                                   int height) {
  // Under X11 the GLES2 context is only made through EGL (GLX refuses it).
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log("kite: window unavailable: %s", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) {
    log("kite: window unavailable: %s", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
    log("kite: window has no GLES2 context: %s", SDL_GetError());
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The host paces the frames itself.
  SDL_GL_SetSwapInterval(0);
  std::unique_ptr<GLContext> c(new GLContext());
  c->window_ = window;
  c->sdlContext_ = context;
  c->activate();
  return c;
}

GLContext::~GLContext() {
  gCurrentGeneration = 0;
  if (window_) {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    // The video subsystem stays up for the process, like the headless EGL
    // display: quitting it unloads the GL drivers, whose leftovers would then
    // show as leaks from unknown modules.
  }
}

void GLContext::swapBuffers() {
  if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void GLContext::getDrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

std::vector<WindowEvent> GLContext::pollEvents(int frameWidth, int frameHeight) {
  std::vector<WindowEvent> out;
  if (!window_) return out;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(frameWidth) / ww : 1.f;
  const float sy = wh > 0 ? static_cast<float>(frameHeight) / wh : 1.f;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent w;
    if (e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      w.kind = WindowEvent::Kind::Close;
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
      w = {WindowEvent::Kind::PointerDown, e.button.x * sx, e.button.y * sy};
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
      w = {WindowEvent::Kind::PointerUp, e.button.x * sx, e.button.y * sy};
    } else if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK)) {
      w = {WindowEvent::Kind::PointerMove, e.motion.x * sx, e.motion.y * sy};
    } else {
      continue;
    }
    out.push_back(w);
  }
  return out;
}

}  // namespace kite
