// DrawNode: a node that keeps a list of filled shapes (dots, segments with
// round caps, polygons with a border, rectangles, lines, circles) as coloured
// triangles in node space and draws them in the order they were added until
// clear(). Colours are straight alpha; the node's displayed colour tints and
// its displayed opacity fades every shape. Shapes are tessellated when added
// (curves in straight pieces), so drawing costs the same every frame.
// Lines and outlines are one point wide. It does not anti-alias edges or
// draw textures, and polygons must be simple (not self-intersecting).
#pragma once

#include <vector>

#include "kite/BlendFunc.h"
#include "kite/DrawContext.h"
#include "kite/Node.h"

namespace kite {

class DrawNode : public Node {
 public:
  DrawNode() = default;
  static DrawNode* create();

  // A filled circle.
  void drawDot(const Vec2& position, float radius, const Color4F& color);
  // A stroke of half-width `radius` with round caps; a zero-length segment
  // is a dot.
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  // The polygon filled, then its outline as a band of half-width
  // `borderWidth` centred on the edges (none for a width <= 0). Fewer than
  // three points draw nothing.
  void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                   const Color4F& borderColor);
  void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                   const Color4F& borderColor) {
    drawPolygon(vertices.data(), static_cast<int>(vertices.size()), fillColor, borderWidth,
                borderColor);
  }
  void drawSolidPoly(const Vec2* vertices, int count, const Color4F& color) {
    drawPolygon(vertices, count, color, 0, color);
  }
  void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
  // One-point lines through the points; `closed` joins the last to the first.
  void drawPoly(const Vec2* points, int count, bool closed, const Color4F& color);
  void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
  // The outline of the rectangle with corners `origin` and `destination`.
  void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  // The outline of an ellipse of radii (radius scaleX, radius scaleY),
  // starting at `angle` radians, in `segments` pieces; `lineToCenter` adds a
  // line from the start point to the centre.
  void drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                  bool lineToCenter, float scaleX, float scaleY, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                  bool lineToCenter, const Color4F& color) {
    drawCircle(center, radius, angle, segments, lineToCenter, 1, 1, color);
  }
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                       float scaleX, float scaleY, const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                       const Color4F& color) {
    drawSolidCircle(center, radius, angle, segments, 1, 1, color);
  }

  // Forgets every shape.
  void clear() { triangles_.clear(); }
  // The triangles in node space, three vertices each, in drawing order.
  const std::vector<Vertex>& getTriangles() const { return triangles_; }

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(DrawContext& context) override;

 private:
  void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
  // A convex outline as a fan from its first point.
  void addFan(const std::vector<Vec2>& outline, const Color4B& color);
  void addQuadStrip(const Vec2& from, const Vec2& to, float halfWidth, const Color4B& color);

  std::vector<Vertex> triangles_;
  BlendFunc blend_ = kBlendAlpha;
  std::vector<Vertex> scratch_;
};

}  // namespace kite
