// Geometry: the 2D value types of the engine (points, sizes, rectangles,
// colours, affine transforms). Plain values, no allocation.
#pragma once

#include <cmath>
#include <cstdint>

namespace kite {

// Supplies the float geometry and the colour values, mostly as small inline functions, many of
// them usable in constant expressions. Vec2 is the base: Rect stores one as its origin beside a
// Size, and AffineTransform maps points given as Vec2. A transform is built by a static factory,
// combined with operator* and then used through apply() or applyToVector(). Nothing is shared
// between values, so the one order that matters is checking isInvertible() before relying on
// inverse(). Angles are radians throughout; degrees go through degreesToRadians() first.
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(const Vec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Exact float comparison with no tolerance, so results of different arithmetic may differ in the
  // last bit, and a vector holding NaN is unequal even to itself.
  constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

  float length() const { return std::sqrt(x * x + y * y); }
  // Avoids the square root, so it suits comparing distances; compare it with a squared limit.
  constexpr float lengthSquared() const { return x * x + y * y; }
  float distance(const Vec2& o) const { return (*this - o).length(); }
  constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
  // The sign tells the turn from this vector to `o`: positive is counter-clockwise with y up. (1,
  // 0) cross (0, 1) gives 1, the reverse gives -1.
  constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
  Vec2 normalized() const {
    float l = length();
    // A zero vector has no direction and yields (0, 0); without the test 0 / 0 would spread NaN
    // into later results.
    return l > 0 ? Vec2(x / l, y / l) : Vec2();
  }
  // Angle of the vector in radians, counter-clockwise from +x.
  float angle() const { return std::atan2(y, x); }
  // Rotates counter-clockwise by `radians` around `pivot`.
  Vec2 rotatedBy(float radians, const Vec2& pivot) const {
    float c = std::cos(radians), s = std::sin(radians);
    // Rotation works about the origin, so the pivot is subtracted here and added back below.
    // Turning (2, 1) by kPi / 2 around (1, 1): d is (1, 0), which rotates to about (0, 1), giving
    // about (1, 2).
    Vec2 d = *this - pivot;
    return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
  }
  Vec2 rotatedBy(float radians) const { return rotatedBy(radians, Vec2(0, 0)); }
  static constexpr Vec2 zero() { return {0, 0}; }
};
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  constexpr Size operator/(float s) const { return {width / s, height / s}; }
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(const Size& o) const { return !(*this == o); }
  static constexpr Size zero() { return {0, 0}; }
};

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  // Width and height are stored as given, without normalising: a negative width puts getMaxX()
  // below getMinX(), and containsPoint() then rejects every point.
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

  constexpr float getMinX() const { return origin.x; }
  constexpr float getMidX() const { return origin.x + size.width / 2; }
  constexpr float getMaxX() const { return origin.x + size.width; }
  constexpr float getMinY() const { return origin.y; }
  constexpr float getMidY() const { return origin.y + size.height / 2; }
  constexpr float getMaxY() const { return origin.y + size.height; }
  // Edges count as inside.
  constexpr bool hasArea() const { return size.width > 0 && size.height > 0; }
  // Edges included.
  constexpr bool containsPoint(const Vec2& p) const {
    // A point on an edge shared by two adjacent rectangles is in both, and a zero-sized rectangle
    // still contains its origin.
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  constexpr bool intersectsRect(const Rect& r) const {
    // Rectangles miss each other when one lies wholly to one side, so this negates the four
    // separations. The strict `<` makes touching count: x ranges 0..10 and 10..15 intersect, since
    // 10 < 10 is false.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
  constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
  static constexpr Rect zero() { return {}; }
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
  static constexpr Color3B white() { return {255, 255, 255}; }
  static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr bool operator==(const Color4B& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color4F() = default;
  constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Maps 0..255 onto 0..1, so 51 becomes 0.2. The float divisor matters: integer division would
  // turn everything below 255 into 0.
  constexpr explicit Color4F(const Color4B& c)
      : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
};

// Row-vector affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  // The defaults form the identity, so the factories below set just the fields that differ from
  // it.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static AffineTransform translation(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
  }
  static AffineTransform scaling(float sx, float sy) {
    AffineTransform t;
    t.a = sx;
    t.d = sy;
    return t;
  }
  // Counter-clockwise rotation by `radians` (y up).
  static AffineTransform rotation(float radians) {
    AffineTransform t;
    float cs = std::cos(radians), sn = std::sin(radians);
    t.a = cs;
    t.b = sn;
    // The minus sign belongs on c for a counter-clockwise turn, matching Vec2::rotatedBy(). At kPi
    // / 2, b is 1 and c is -1, so (1, 0) goes to about (0, 1) and (0, 1) to about (-1, 0).
    t.c = -sn;
    t.d = cs;
    return t;
  }

  constexpr Vec2 apply(const Vec2& p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  // Leaves out tx and ty, as offsets and directions must not move with the origin; it equals the
  // difference between two applied points.
  constexpr Vec2 applyToVector(const Vec2& v) const {
    return {a * v.x + c * v.y, b * v.x + d * v.y};
  }
  Rect applyToRect(const Rect& r) const;

  // (this * other) applies `other` first, then this: parentToWorld * nodeToParent.
  constexpr AffineTransform operator*(const AffineTransform& o) const {
    AffineTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    // The translation of `o` passes through this transform's linear part before its own is added,
    // so order matters: scaling(2, 2) * translation(3, 0) has tx 6, while the reverse order has tx
    // 3.
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
  }
  // The signed factor by which areas grow: scaling(2, 3) gives 6, and a negative value means the
  // transform mirrors.
  constexpr float determinant() const { return a * d - b * c; }
  // False for a singular transform (a scale of 0), whose inverse() is the
  // identity: callers that hit-test must check this first.
  bool isInvertible() const {
    const float det = determinant();
    // The finite test is needed as well, because NaN != 0 is true and an overflowed determinant is
    // also nonzero.
    return det != 0 && std::isfinite(det);
  }
  AffineTransform inverse() const;
  constexpr bool operator==(const AffineTransform& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
};

constexpr float kPi = 3.14159265358979323846f;
inline constexpr float degreesToRadians(float deg) { return deg * kPi / 180.f; }
inline constexpr float radiansToDegrees(float rad) { return rad * 180.f / kPi; }

}  // namespace kite
