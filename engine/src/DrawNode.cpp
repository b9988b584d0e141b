/*
 * Turns dots, lines, circles and polygons into one list of coloured, untextured triangles in node
 * space. The shape methods work out their corner points and end in addTriangle(), some by way of
 * addFan() or addQuadStrip(). draw() hands the whole list to the DrawContext, which transforms it,
 * and does not use it up, so a shape recorded once can show in later frames too.
 */
#include "kite/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace kite {

namespace {

// Values outside 0 to 1 are clamped, the rest rounded: 0.5 gives 127.5 and so 128, 1.2 gives 255.
uint8_t channel(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

Color4B toBytes(const Color4F& c) {
  return Color4B(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

// Lines are one unit wide in node space, half of it on either side.
constexpr float kLineHalfWidth = 0.5f;
constexpr float kTwoPi = 2.f * kPi;

// Pieces of a full circle of `radius` points: finer for larger circles.
int circlePieces(float radius) { return std::clamp(static_cast<int>(radius * 2.f), 16, 128); }

// Shoelace sum, positive for a counter-clockwise outline and negative for a clockwise one. The
// square (0,0), (2,0), (2,2), (0,2) has cross products 0, 4, 4, 0 and so the area 4.
float signedArea(const Vec2* p, int n) {
  float area = 0;
  for (int i = 0; i < n; ++i) area += p[i].cross(p[(i + 1) % n]);
  return area / 2;
}

bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
  // Strictly inside a counter-clockwise triangle.
  return (b - a).cross(p - a) > 0 && (c - b).cross(p - b) > 0 && (a - c).cross(p - c) > 0;
}

// Left-hand unit normal of the edge a -> b.
Vec2 leftNormal(const Vec2& a, const Vec2& b) {
  const Vec2 d = (b - a).normalized();
  return Vec2(-d.y, d.x);
}

}  // namespace

DrawNode* DrawNode::create() { return kite::create<DrawNode>(); }

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
  for (const Vec2* p : {&a, &b, &c}) {
    Vertex v;
    v.x = p->x;
    v.y = p->y;
    v.color = color;
    triangles_.push_back(v);
  }
}

// The triangles all share outline[0], so the whole outline must be visible from that point.
// Comparing i + 1 with the size avoids a size - 1 that would wrap around for an empty outline.
void DrawNode::addFan(const std::vector<Vec2>& outline, const Color4B& color) {
  for (size_t i = 1; i + 1 < outline.size(); ++i)
    addTriangle(outline[0], outline[i], outline[i + 1], color);
}

void DrawNode::addQuadStrip(const Vec2& from, const Vec2& to, float halfWidth,
                            const Color4B& color) {
  // A strip of no length has no direction and hence no normal.
  if (from == to || halfWidth <= 0) return;
  const Vec2 n = leftNormal(from, to) * halfWidth;
  addTriangle(from + n, from - n, to + n, color);
  addTriangle(to + n, from - n, to - n, color);
}

// The piece count follows the radius within limits: radius 3 gives 6, raised to 16; radius 20
// gives 40; radius 100 gives 200, cut to 128.
void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
  drawSolidCircle(position, radius, 0, static_cast<unsigned>(circlePieces(radius)), color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  if (radius <= 0) return;
  if (from == to) {
    drawDot(from, radius, color);
    return;
  }
  // One convex outline (a stadium), so a translucent stroke has no overlaps.
  const float direction = (to - from).angle();
  const int half = std::max(4, circlePieces(radius) / 2);
  std::vector<Vec2> outline;
  outline.reserve(static_cast<size_t>(2 * (half + 1) + 1));
  // The fan starts at the midpoint, from which the whole stadium is visible. The long sides come
  // from joining the end of one arc to the start of the next, and repeating outline[1] closes the
  // shape.
  outline.push_back((from + to) * 0.5f);
  for (int end = 0; end < 2; ++end) {
    const Vec2& c = end == 0 ? to : from;
    // Both arcs turn clockwise by half a circle. For a segment along +x, the arc round `to` runs
    // from 90 to -90 degrees and the one round `from` from -90 to -270.
    const float start = direction + kPi / 2 - end * kPi;
    for (int i = 0; i <= half; ++i) {
      const float a = start - kPi * static_cast<float>(i) / static_cast<float>(half);
      outline.emplace_back(c.x + radius * std::cos(a), c.y + radius * std::sin(a));
    }
  }
  outline.push_back(outline[1]);
  addFan(outline, toBytes(color));
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor,
                           float borderWidth, const Color4F& borderColor) {
  if (!vertices || count < 3) return;
  const float area = signedArea(vertices, count);
  // Without an area there is no orientation to go by, so neither fill nor border is drawn.
  if (area == 0) return;
  // Ear clipping over a counter-clockwise copy.
  std::vector<Vec2> p(vertices, vertices + count);
  // The ear test needs left turns to be convex. Only the copy is reversed; the border below keeps
  // the caller's order, as its band covers both sides anyway.
  if (area < 0) std::reverse(p.begin(), p.end());
  std::vector<int> left(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) left[static_cast<size_t>(i)] = i;
  const Color4B fill = toBytes(fillColor);
  if (fill.a > 0) {
    // Each pass takes out one vertex: the first whose corner turns left and whose triangle holds
    // no other remaining vertex. A corner turning right is reflex and cannot be an ear. A convex
    // outline of five points loses two triangles here, and the last three vertices make the third.
    while (left.size() > 3) {
      const size_t m = left.size();
      bool clipped = false;
      for (size_t i = 0; i < m && !clipped; ++i) {
        const Vec2& a = p[static_cast<size_t>(left[(i + m - 1) % m])];
        const Vec2& b = p[static_cast<size_t>(left[i])];
        const Vec2& c = p[static_cast<size_t>(left[(i + 1) % m])];
        const float turn = (b - a).cross(c - b);
        if (turn < 0) continue;
        bool empty = true;
        for (size_t j = 0; j < m && empty && turn > 0; ++j) {
          if (j == i || j == (i + 1) % m || j == (i + m - 1) % m) continue;
          if (inTriangle(p[static_cast<size_t>(left[j])], a, b, c)) empty = false;
        }
        if (!empty) continue;
        if (turn > 0) addTriangle(a, b, c, fill);  // a straight vertex just goes
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
      }
      if (!clipped) break;  // not simple: leave the rest unfilled
    }
    if (left.size() == 3)
      addTriangle(p[static_cast<size_t>(left[0])], p[static_cast<size_t>(left[1])],
                  p[static_cast<size_t>(left[2])], fill);
  }
  if (borderWidth > 0) {
    std::vector<Vec2> ring(vertices, vertices + count);
    // Repeating the first two vertices lets side() read both neighbours for indices 1 to count,
    // where index count stands for vertex 0.
    ring.push_back(vertices[0]);
    ring.push_back(vertices[1]);
    // Mitred band: the corner points of each vertex come from its two edges.
    const Color4B border = toBytes(borderColor);
    // Moves a vertex along the bisector of its two edge normals. Dividing by the cosine keeps the
    // band's edges borderWidth away from the outline: at a right angle the cosine is 0.707 and the
    // shift 1.414 widths. The band reaches borderWidth to each side, so it is twice that wide.
    auto side = [&](size_t i, float sign) {
      const Vec2 n1 = leftNormal(ring[i - 1], ring[i]), n2 = leftNormal(ring[i], ring[i + 1]);
      Vec2 n = (n1 + n2).normalized();
      // Opposite normals cancel out where the outline turns straight back; the first one then
      // serves.
      if (n == Vec2()) n = n1;
      const float cosine = std::max(n.dot(n1), 0.25f);  // caps the miter at 4 widths
      return ring[i] + n * (sign * borderWidth / cosine);
    };
    for (size_t i = 1; i <= static_cast<size_t>(count); ++i) {
      const Vec2 a0 = side(i, 1), a1 = side(i, -1);
      // After the last index comes 1, not count + 1, which closes the band with the side from
      // vertex 0 to vertex 1.
      const size_t next = i == static_cast<size_t>(count) ? 1 : i + 1;
      const Vec2 b0 = side(next, 1), b1 = side(next, -1);
      addTriangle(a0, a1, b0, border);
      addTriangle(b0, a1, b1, border);
    }
  }
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
  addTriangle(p1, p2, p3, toBytes(color));
}

void DrawNode::drawPoly(const Vec2* points, int count, bool closed, const Color4F& color) {
  if (!points || count < 2) return;
  const Color4B c = toBytes(color);
  for (int i = 0; i + 1 < count; ++i) addQuadStrip(points[i], points[i + 1], kLineHalfWidth, c);
  // With two points the closing strip would cover the first one again.
  if (closed && count > 2) addQuadStrip(points[count - 1], points[0], kLineHalfWidth, c);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
  addQuadStrip(from, to, kLineHalfWidth, toBytes(color));
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  // A mitred band, so the corners are not drawn twice.
  const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                           Vec2(origin.x, destination.y)};
  // Zero alpha skips the fill and leaves the border. A rectangle without width or height has no
  // area and draws nothing.
  drawPolygon(corners, 4, Color4F(0, 0, 0, 0), kLineHalfWidth, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                           Vec2(origin.x, destination.y)};
  drawPolygon(corners, 4, color, 0, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                          bool lineToCenter, float scaleX, float scaleY, const Color4F& color) {
  if (segments < 3 || radius <= 0) return;
  std::vector<Vec2> points;
  points.reserve(segments);
  for (unsigned i = 0; i < segments; ++i) {
    // The last point stops one step short of the full turn, because drawPoly() adds the closing
    // side: four segments give 0, 90, 180 and 270 degrees.
    const float a = angle + kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    points.emplace_back(center.x + radius * std::cos(a) * scaleX,
                        center.y + radius * std::sin(a) * scaleY);
  }
  drawPoly(points.data(), static_cast<int>(points.size()), true, color);
  if (lineToCenter) drawLine(points[0], center, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                               float scaleX, float scaleY, const Color4F& color) {
  if (segments < 3 || radius <= 0) return;
  const Color4B c = toBytes(color);
  Vec2 previous(center.x + radius * std::cos(angle) * scaleX,
                center.y + radius * std::sin(angle) * scaleY);
  // Runs up to the full turn, so the last triangle ends where the first began.
  for (unsigned i = 1; i <= segments; ++i) {
    const float a = angle + kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vec2 next(center.x + radius * std::cos(a) * scaleX,
                    center.y + radius * std::sin(a) * scaleY);
    addTriangle(center, previous, next, c);
    previous = next;
  }
}

void DrawNode::draw(DrawContext& context) {
  if (triangles_.empty()) return;
  const Color4B tint = context.getDisplayedColor4B();
  if (tint == Color4B(255, 255, 255, 255)) {
    context.drawTriangles(triangles_, nullptr, blend_, getGLProgram());
    return;
  }
  // The tint goes onto a copy, as triangles_ must keep its own colours for later draws under
  // another tint. A channel of 200 under a tint of 128 becomes 25600 / 255, cut to 100.
  scratch_ = triangles_;
  for (Vertex& v : scratch_) {
    v.color.r = static_cast<uint8_t>(v.color.r * tint.r / 255);
    v.color.g = static_cast<uint8_t>(v.color.g * tint.g / 255);
    v.color.b = static_cast<uint8_t>(v.color.b * tint.b / 255);
    v.color.a = static_cast<uint8_t>(v.color.a * tint.a / 255);
  }
  context.drawTriangles(scratch_, nullptr, blend_, getGLProgram());
}

}  // namespace kite
