// DrawContext: what a node draws with. While the scene graph is walked
// (Node::visit) it carries the current node's transform to the target (node
// space to the target's units: design units for the frame, points for a
// render texture; y up, origin bottom-left) and its displayed colour and
// opacity. Primitives take node-space coordinates; the context transforms
// them on the CPU and appends them to a draw list in which consecutive
// primitives with the same texture, blend function and program (with the
// same uniform values) form one batch, drawn with one GL call at flush().
//
// Anything that changes GL state itself (a stencil for clipping, a colour
// mask) calls flush() first, so what was added before is drawn under the old
// state; flush() leaves the context's target bound. A context made without a
// renderer only records (its flushes drop the list): the CPU side can be
// measured and inspected without GL.
//
// The current context is the innermost one alive: a render texture between
// begin() and end(), else the frame being drawn. It does not sort by depth
// (draw order is the walk's order) or cull.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kite/BlendFunc.h"
#include "kite/GLProgram.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Texture2D.h"

namespace kite {

class Node;
class Renderer;

// One vertex as GL receives it: position in target units, texture
// coordinates (v = 0 at the image's top), colour (straight alpha).
struct Vertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  Color4B color;
};

// The surface a context draws into.
struct DrawTarget {
  unsigned framebuffer = 0;  // GL framebuffer object
  int pixelWidth = 0;
  int pixelHeight = 0;
  Size size;  // units spanning the target (y up, origin bottom-left)
};

// A run of triangles sharing state; `first` and `count` index the vertices.
struct DrawBatch {
  RefPtr<Texture2D> texture;  // null: untextured (a white texel)
  BlendFunc blend;
  RefPtr<GLProgram> program;  // null: the renderer's default
  std::shared_ptr<const GLProgram::UniformSet> uniforms;
  size_t first = 0;
  size_t count = 0;
};

struct DrawStats {
  size_t drawCalls = 0;  // batches flushed
  size_t vertices = 0;
  size_t flushes = 0;
};

class DrawContext {
 public:
  // Draws into `target` through `renderer`; a null renderer only records.
  // The new context becomes the current one until it is destroyed.
  DrawContext(Renderer* renderer, const DrawTarget& target);
  // Flushes what is pending.
  ~DrawContext();
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  static DrawContext* current();

  // --- walk state ---
  // Multiplies in the node's node-to-parent transform and takes its
  // displayed colour and opacity (Node::visit does this).
  void pushNode(const Node& node);
  // Multiplies in `nodeToParent`, keeping the colour and opacity.
  void pushTransform(const AffineTransform& nodeToParent);
  void pop();
  // Node space to target units.
  const AffineTransform& getTransform() const { return stack_.back().transform; }
  uint8_t getDisplayedOpacity() const { return stack_.back().opacity; }
  const Color3B& getDisplayedColor() const { return stack_.back().color; }
  Color4B getDisplayedColor4B() const {
    return Color4B(stack_.back().color, stack_.back().opacity);
  }

  // --- primitives (node space) ---
  // Corners and texture coordinates in the order bottom-left, bottom-right,
  // top-left, top-right.
  void drawQuad(Texture2D* texture, const Vec2 (&corners)[4], const Vec2 (&uv)[4],
                const Color4B& color, const BlendFunc& blend = kBlendAlpha,
                GLProgram* program = nullptr);
  // `uv` is the image region in texture coordinates as (left, top, width,
  // height) with v growing downward; a negative width or height mirrors.
  void drawTexturedQuad(Texture2D* texture, const Rect& rect, const Rect& uv, const Color4B& color,
                        const BlendFunc& blend = kBlendAlpha, GLProgram* program = nullptr);
  void drawSolidQuad(const Rect& rect, const Color4B& color, const BlendFunc& blend = kBlendAlpha);
  // A triangle list (count a multiple of 3) with positions in node space;
  // a null texture draws the vertex colours alone.
  void drawTriangles(const Vertex* vertices, size_t count, Texture2D* texture,
                     const BlendFunc& blend = kBlendAlpha, GLProgram* program = nullptr);
  void drawTriangles(const std::vector<Vertex>& vertices, Texture2D* texture,
                     const BlendFunc& blend = kBlendAlpha, GLProgram* program = nullptr) {
    drawTriangles(vertices.data(), vertices.size(), texture, blend, program);
  }

  // Draws what is pending and binds this context's target.
  void flush();

  const DrawTarget& getTarget() const { return target_; }
  Renderer* getRenderer() const { return renderer_; }
  const DrawStats& getStats() const { return stats_; }
  // What is pending (not yet flushed).
  const std::vector<Vertex>& pendingVertices() const { return vertices_; }
  const std::vector<DrawBatch>& pendingBatches() const { return batches_; }

 private:
  struct State {
    AffineTransform transform;
    uint8_t opacity = 255;
    Color3B color;
  };
  // Room for `count` vertices in a batch with this state.
  Vertex* append(size_t count, Texture2D* texture, const BlendFunc& blend, GLProgram* program);

  Renderer* renderer_;
  DrawTarget target_;
  std::vector<State> stack_;
  std::vector<Vertex> vertices_;
  std::vector<DrawBatch> batches_;
  DrawStats stats_;
};

}  // namespace kite
