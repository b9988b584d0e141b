// GLContext: the OpenGL ES 2.0 context the renderer draws with, either
// headless (EGL's surfaceless platform) or in an SDL2 window (made by the
// SDL module, loaded with the first window); Mesa is forced
// to software for the whole process, from before main. Internal to the
// engine. A generation number tells GL objects (textures, programs,
// framebuffers) whether their names belong to the context that is current
// now; 0 means no context is live. It does not load GL functions (the
// renderer links GLESv2 directly) or share contexts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kite/Renderer.h"

namespace kite {

class SdlWindow;

class GLContext {
 public:
  // Null (logged) when EGL or the driver refuses.
  static std::unique_ptr<GLContext> createHeadless();
  static std::unique_ptr<GLContext> createWindow(const std::string& title, int width, int height);
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  bool isWindow() const { return window_ != nullptr; }
  // Window: shows the default framebuffer's content.
  void swapBuffers();
  // Window: the drawable size in pixels (may differ from the window's on HiDPI).
  void getDrawableSize(int& width, int& height) const;
  // Window: input and the close button since the last call, in frame pixels.
  std::vector<WindowEvent> pollEvents(int frameWidth, int frameHeight);

  // The generation of the live context, or 0.
  static uint64_t currentGeneration();

 private:
  GLContext() = default;
  void activate();

  std::unique_ptr<SdlWindow> window_;
};

}  // namespace kite
