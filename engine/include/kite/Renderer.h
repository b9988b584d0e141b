// Renderer: draws the running scene with OpenGL ES 2.0, headless (EGL's
// surfaceless platform on Mesa's software rasteriser, for tests and
// screenshots) or in an SDL2 window (the host's --window). While it lives it
// is the scene manager's draw hook: each frame it clears, walks the running
// scene in draw order (Node::visit) and, during a fade, draws the outgoing
// scene darkening into the fade's colour over the first half and the
// incoming one appearing from it over the second.
//
// Frames are drawn into one offscreen buffer, cleared as a frame's drawing
// starts: pixel reads during a frame's steps (which run before its drawing)
// see the previous completed frame. While a frame is being drawn, the
// whole-frame reads (readPixels, readPixel, captureFrame) see the last
// completed frame if it was already read back, else the new frame so far;
// readFramePixel always reads the buffer as it is. One frame is in flight
// at a time: the previous one finishes before the next is queued.
//
// Reads are in framebuffer pixels with the origin at the bottom left;
// before the first frame they read the clear colour and outside the buffer
// transparent black. The frame's units are the view's
// visible size (design units; y up, origin bottom-left).
//
// Blending is straight alpha by default (src alpha, one minus src alpha)
// because images are decoded straight; see BlendFunc for the alpha channel.
// One renderer lives at a time. It does not draw statistics overlays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kite/DrawContext.h"
#include "kite/Geometry.h"
#include "kite/Image.h"

namespace kite {

class GLContext;
class Scene;

enum class RenderMode { Headless, Window };

// Input from the window, in frame pixels (y down, as the platform reports).
struct WindowEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Close } kind = Kind::Close;
  float x = 0, y = 0;
};

class Renderer {
 public:
  // Null (one log line) when GL cannot be started or a renderer already lives.
  static std::unique_ptr<Renderer> create(RenderMode mode, const Size& frameSize,
                                          const std::string& title = "kite");
  // The living renderer, or null.
  static Renderer* shared();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  RenderMode getMode() const { return mode_; }
  int getFrameWidth() const { return width_; }
  int getFrameHeight() const { return height_; }
  void setClearColor(const Color4B& color);
  const Color4B& getClearColor() const { return clearColor_; }

  // Draws one frame of the running scene (the draw hook calls it) and, in a
  // window, shows it.
  void drawFrame();
  uint64_t getFramesDrawn() const { return framesDrawn_; }
  const DrawStats& getLastFrameStats() const { return lastStats_; }

  // RGBA8 of the last completed frame, rows from the bottom; empty (logged)
  // for a non-positive size.
  std::vector<unsigned char> readPixels(int x, int y, int width, int height) const;
  Color4B readPixel(int x, int y) const;
  // --- one pixel of the last completed frame ---
  // The pixel at (x, y) of the last completed frame (frame-buffer pixels,
  // origin bottom-left), read on its own: a game that samples a pixel or two
  // every frame pays for those, not for fetching the whole frame. Outside
  // the buffer, transparent black. (RendererFramePixel.cpp)
  Color4B readFramePixel(int x, int y) const;

  // The last completed frame as a new (autoreleased) image, rows from the
  // top as files store them.
  Image* captureFrame() const;
  bool saveFrameToPng(const std::string& path) const;

  // Window mode: what happened since the last call; empty when headless.
  std::vector<WindowEvent> pollWindowEvents();

  // --- for DrawContext and render textures ---
  // Draws `batches` of `vertices` into `target` and leaves it bound.
  void submit(const DrawTarget& target, const std::vector<Vertex>& vertices,
              const std::vector<DrawBatch>& batches);
  void bindTarget(const DrawTarget& target);
  // Reads RGBA8 rows from the bottom of a bound-able target; outside is transparent black.
  static std::vector<unsigned char> readTarget(const DrawTarget& target, int x, int y, int width,
                                               int height);

 private:
  Renderer(RenderMode mode, int width, int height);
  bool init(const std::string& title);
  struct FrameBuffer {
    unsigned fbo = 0, color = 0, depthStencil = 0;
  };
  bool makeFrameBuffer(FrameBuffer& fb);
  void deleteFrameBuffer(FrameBuffer& fb);
  DrawTarget targetOf(const FrameBuffer& fb) const;
  Size frameUnits() const;
  void clearTarget(const DrawTarget& target);
  void drawScenes(DrawContext& context);
  void present();
  void fetchFrame() const;

  RenderMode mode_;
  int width_;
  int height_;
  Color4B clearColor_{0, 0, 0, 255};
  std::unique_ptr<GLContext> gl_;
  FrameBuffer frame_;
  RefPtr<GLProgram> program_;
  unsigned whiteTexture_ = 0;
  unsigned vertexBuffer_ = 0;
  uint64_t framesDrawn_ = 0;
  DrawStats lastStats_;
  // The frame buffer read back once per completed frame, on the first read.
  mutable std::vector<unsigned char> framePixels_;
  mutable bool frameFetched_ = false;
};

}  // namespace kite
