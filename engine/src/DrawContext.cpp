/*
 * Collects transformed vertices in one array and divides it into batches that share texture,
 * blend, program and uniforms. Callers push a node or transform, draw, then pop; the draw methods
 * apply the current transform on the CPU and get their room from append(). flush() submits and
 * empties both lists, and the destructor calls it, so what was drawn is handed over at the latest
 * when the context ends. Live contexts stand in a shared list whose last entry is current().
 */
#include "kite/DrawContext.h"

#include <algorithm>

#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/Renderer.h"
#include "kite/Texture2D.h"

namespace kite {

namespace {

std::vector<DrawContext*>& contexts() {
  static std::vector<DrawContext*> stack;
  return stack;
}

// Vertex arrays of finished contexts, kept with their capacity: a frame's
// draw list is hundreds of kilobytes, and fresh pages cost more than the
// building itself.
std::vector<std::vector<Vertex>>& spareVertexArrays() {
  static std::vector<std::vector<Vertex>> spare;
  return spare;
}

}  // namespace

DrawContext::DrawContext(Renderer* renderer, const DrawTarget& target)
    : renderer_(renderer), target_(target) {
  stack_.reserve(32);
  // The base state must exist before any push, because the push methods read stack_.back().
  stack_.push_back(State());
  auto& spare = spareVertexArrays();
  if (!spare.empty()) {
    vertices_.swap(spare.back());
    spare.pop_back();
  }
  vertices_.reserve(4096);
  contexts().push_back(this);
}

// The flush comes first, since the vertices are then given to the spare list, emptied but with
// their capacity. At most four arrays are kept. Erasing by value lets contexts end in any order.
DrawContext::~DrawContext() {
  flush();
  auto& all = contexts();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  auto& spare = spareVertexArrays();
  if (spare.size() < 4) spare.push_back(std::move(vertices_));
}

DrawContext* DrawContext::current() { return contexts().empty() ? nullptr : contexts().back(); }

// Only the transform builds on the state below; opacity and colour are replaced by the node's
// displayed values.
void DrawContext::pushNode(const Node& node) {
  State s;
  s.transform = stack_.back().transform * node.getNodeToParentTransform();
  s.opacity = node.getDisplayedOpacity();
  s.color = node.getDisplayedColor();
  stack_.push_back(s);
}

void DrawContext::pushTransform(const AffineTransform& nodeToParent) {
  State s = stack_.back();
  s.transform = s.transform * nodeToParent;
  stack_.push_back(s);
}

void DrawContext::pop() {
  if (stack_.size() > 1) {
    stack_.pop_back();
  } else {
    log("kite: DrawContext::pop without a matching push");
  }
}

// Only the last batch can be extended, which keeps the drawing order: textures A, B, A give three
// batches. Uniform sets are compared by pointer. The count must be positive, and the returned
// pointer holds only until vertices_ changes again.
Vertex* DrawContext::append(size_t count, Texture2D* texture, const BlendFunc& blend,
                            GLProgram* program) {
  std::shared_ptr<const GLProgram::UniformSet> uniforms;
  if (program) uniforms = program->getUniforms();
  if (batches_.empty() || batches_.back().texture.get() != texture ||
      batches_.back().blend != blend || batches_.back().program.get() != program ||
      batches_.back().uniforms != uniforms) {
    DrawBatch b;
    b.texture = texture;
    b.blend = blend;
    b.program = program;
    b.uniforms = std::move(uniforms);
    b.first = vertices_.size();
    batches_.push_back(std::move(b));
  }
  batches_.back().count += count;
  const size_t at = vertices_.size();
  vertices_.resize(at + count);
  return &vertices_[at];
}

// Each corner is transformed once, then copied to its places among the six vertices; corners 1 and
// 2 serve both triangles.
void DrawContext::drawQuad(Texture2D* texture, const Vec2 (&corners)[4], const Vec2 (&uv)[4],
                           const Color4B& color, const BlendFunc& blend, GLProgram* program) {
  const AffineTransform& t = getTransform();
  Vertex* v = append(6, texture, blend, program);
  // Two triangles: bl, br, tl and tl, br, tr.
  static const int kOrder[6] = {0, 1, 2, 2, 1, 3};
  Vertex corner[4];
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = t.apply(corners[i]);
    corner[i].x = p.x;
    corner[i].y = p.y;
    corner[i].u = uv[i].x;
    corner[i].v = uv[i].y;
    corner[i].color = color;
  }
  for (int i = 0; i < 6; ++i) v[i] = corner[kOrder[i]];
}

void DrawContext::drawTexturedQuad(Texture2D* texture, const Rect& rect, const Rect& uv,
                                   const Color4B& color, const BlendFunc& blend,
                                   GLProgram* program) {
  const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()},
                           {rect.getMaxX(), rect.getMinY()},
                           {rect.getMinX(), rect.getMaxY()},
                           {rect.getMaxX(), rect.getMaxY()}};
  // The uv origin is the top edge, while y grows upwards: Rect(0, 0, 1, 1) gives the bottom left
  // corner (0, 1) and the top left (0, 0).
  const float l = uv.origin.x, r = uv.origin.x + uv.size.width;
  const float top = uv.origin.y, bottom = uv.origin.y + uv.size.height;
  const Vec2 coords[4] = {{l, bottom}, {r, bottom}, {l, top}, {r, top}};
  drawQuad(texture, corners, coords, color, blend, program);
}

void DrawContext::drawSolidQuad(const Rect& rect, const Color4B& color, const BlendFunc& blend) {
  drawTexturedQuad(nullptr, rect, Rect(0, 0, 1, 1), color, blend, nullptr);
}

// Colour and uv are copied unchanged. The state's colour and opacity are not applied here, so
// callers tint beforehand, as DrawNode::draw() does.
void DrawContext::drawTriangles(const Vertex* vertices, size_t count, Texture2D* texture,
                                const BlendFunc& blend, GLProgram* program) {
  if (!vertices || count == 0) return;
  if (count % 3 != 0) {
    log("kite: drawTriangles got %zu vertices, not a multiple of 3", count);
    return;
  }
  const AffineTransform& t = getTransform();
  Vertex* v = append(count, texture, blend, program);
  for (size_t i = 0; i < count; ++i) {
    v[i] = vertices[i];
    const Vec2 p = t.apply(Vec2(vertices[i].x, vertices[i].y));
    v[i].x = p.x;
    v[i].y = p.y;
  }
}

// The state stack is left alone, so drawing can go on under the same transform. Without a renderer
// the lists are counted and dropped.
void DrawContext::flush() {
  ++stats_.flushes;
  stats_.drawCalls += batches_.size();
  stats_.vertices += vertices_.size();
  if (renderer_) renderer_->submit(target_, vertices_, batches_);
  vertices_.clear();
  batches_.clear();
}

}  // namespace kite
