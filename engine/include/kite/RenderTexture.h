// RenderTexture: an offscreen target nodes can be drawn into, and a node
// that shows the result through its sprite (centred in its content rect,
// anchor (0.5, 0.5)). Between begin() and end() it is the current drawing
// target: node->visit() draws the node there with its node-to-parent
// transform, in points of the texture (y up, origin bottom-left). The
// content is premultiplied by alpha, which its sprite's blend function
// accounts for. Needs a live renderer to draw or read; without one, begin()
// logs and nothing is drawn. It does not keep its content across a change of
// GL context.
#pragma once

#include <memory>
#include <vector>

#include "kite/DrawContext.h"
#include "kite/Image.h"
#include "kite/Node.h"
#include "kite/Sprite.h"
#include "kite/Texture2D.h"

namespace kite {

class RenderTexture : public Node {
 public:
  RenderTexture() = default;
  ~RenderTexture() override;
  // Width and height in points; the texture has points x the content scale
  // factor pixels. Null (logged) for a non-positive size.
  static RenderTexture* create(int width, int height);
  bool initWithSize(int width, int height);

  void begin();
  // Begins and clears to the colour (components 0..1).
  void beginWithClear(float r, float g, float b, float a);
  void end();
  // Clears outside of begin/end.
  void clear(float r, float g, float b, float a);
  bool isDrawing() const { return context_ != nullptr; }

  Sprite* getSprite() const { return sprite_.get(); }
  Texture2D* getTexture() const { return texture_.get(); }

  // RGBA8 rows from the bottom, in texture pixels with the origin at the
  // bottom left; outside the texture reads transparent black.
  std::vector<unsigned char> readPixels(int x, int y, int width, int height) const;
  // The content as a new (autoreleased) image, rows from the top.
  Image* newImage() const;
  bool saveToPng(const std::string& path) const;

  // Draws the sprite as this node's own content.
  void draw(DrawContext& context) override;

 private:
  bool ensureTarget();
  DrawTarget target() const;
  void releaseTarget();

  RefPtr<Texture2D> texture_;
  RefPtr<Sprite> sprite_;
  std::unique_ptr<DrawContext> context_;
  unsigned framebuffer_ = 0;
  unsigned depthStencil_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace kite
