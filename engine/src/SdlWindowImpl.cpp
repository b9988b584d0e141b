// The SDL module's window: an SDL2 window with a GLES2 context made through
// EGL, the host's --window.
#include <SDL.h>

#include "SdlModule.h"
#include "kite/Log.h"

namespace kite {
namespace {

class Window : public SdlWindow {
 public:
  Window(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~Window() override {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    // The video subsystem stays up for the process, like the headless EGL
    // display: quitting it unloads the GL drivers, whose leftovers would then
    // show as leaks from unknown modules.
  }
  void swapBuffers() override { SDL_GL_SwapWindow(window_); }
  void getDrawableSize(int& width, int& height) const override {
    SDL_GL_GetDrawableSize(window_, &width, &height);
  }
  std::vector<WindowEvent> pollEvents(int frameWidth, int frameHeight) override;

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

std::vector<WindowEvent> Window::pollEvents(int frameWidth, int frameHeight) {
  std::vector<WindowEvent> out;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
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

}  // namespace

SdlWindow* createSdlWindow(const std::string& title, int width, int height) {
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
  return new Window(window, context);
}

}  // namespace kite
