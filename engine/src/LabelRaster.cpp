// Rasterising a laid-out label: coverage planes for the glyphs and their
// outline, composited with the shadow into straight-alpha RGBA8.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "FontFace.h"
#include "LabelLayout.h"
#include "kite/Image.h"
#include "kite/Log.h"

namespace kite {

namespace {

// Past this the text is runaway input, not something a screen shows.
constexpr int64_t kMaxPixels = int64_t{1} << 25;

// Pixel box, x right and y down from the content's top-left corner.
struct Box {
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  bool empty() const { return left >= right || top >= bottom; }
  void add(int64_t l, int64_t t, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0) return;
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, l + w);
    bottom = std::max(bottom, t + h);
  }
};

// One coverage layer of the whole label.
class Plane {
 public:
  Plane(const Box& box, bool used)
      : box_(box),
        width_(static_cast<int>(box.right - box.left)),
        height_(static_cast<int>(box.bottom - box.top)) {
    if (used) values_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  }
  bool used() const { return !values_.empty(); }
  // Coverage overlapping glyphs keep the stronger of.
  void blit(const GlyphBitmap& g, int64_t x, int64_t y) {
    for (int row = 0; row < g.height; ++row)
      for (int col = 0; col < g.width; ++col) {
        const int64_t px = x + col - box_.left, py = y + row - box_.top;
        if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
        uint8_t& v = values_[static_cast<size_t>(py) * static_cast<size_t>(width_) +
                             static_cast<size_t>(px)];
        v = std::max(v, g.coverage[static_cast<size_t>(row) * static_cast<size_t>(g.width) +
                                   static_cast<size_t>(col)]);
      }
  }
  uint8_t at(int64_t x, int64_t y) const {
    if (!used() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return values_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }

 private:
  Box box_;
  int width_, height_;
  std::vector<uint8_t> values_;
};

struct Pixel {
  float r = 0, g = 0, b = 0, a = 0;  // premultiplied
  void over(const Color4B& c, uint8_t coverage) {
    if (coverage == 0 || c.a == 0) return;
    const float sa = coverage / 255.f * (c.a / 255.f);
    r = c.r / 255.f * sa + r * (1 - sa);
    g = c.g / 255.f * sa + g * (1 - sa);
    b = c.b / 255.f * sa + b * (1 - sa);
    a = sa + a * (1 - sa);
  }
};

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

int64_t toPixel(float points, float scale) {
  const double v = std::round(static_cast<double>(points) * scale);
  return static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
}

}  // namespace

bool rasteriseLayout(const LabelLayout& layout, const LabelStyle& style, float scale,
                     LabelBitmap& out) {
  out = LabelBitmap();
  if (layout.glyphs.empty() || !(scale > 0) || !(style.fontSize > 0)) return false;
  const float pixelSize = style.fontSize * scale;
  const float strokePixels = style.outlineSize > 0 ? style.outlineSize * scale : 0;
  const bool outline = strokePixels > 0;
  const int64_t shadowDx = style.shadow ? toPixel(style.shadowOffset.x, scale) : 0;
  const int64_t shadowDy = style.shadow ? -toPixel(style.shadowOffset.y, scale) : 0;

  // First pass: the ink box of every layer.
  Box box;
  for (const LaidGlyph& g : layout.glyphs) {
    const int64_t x = toPixel(g.x, scale), y = toPixel(g.baseline, scale);
    const auto addInk = [&](const GlyphBitmap* bm, bool castsShadow) {
      if (!bm) return;
      box.add(x + bm->left, y - bm->top, bm->width, bm->height);
      if (castsShadow) box.add(x + bm->left + shadowDx, y - bm->top + shadowDy, bm->width, bm->height);
    };
    addInk(g.face->rasterise(g.glyph, pixelSize, 0), style.shadow && !outline);
    if (outline) addInk(g.face->rasterise(g.glyph, pixelSize, strokePixels), style.shadow);
  }
  if (box.empty()) return false;
  const int64_t width = box.right - box.left, height = box.bottom - box.top;
  if (width > Image::kMaxSide || height > Image::kMaxSide || width * height > kMaxPixels) {
    log("kite: label of %zu lines needs a %lldx%lld pixel texture (at most %d a side); not drawn",
        layout.lines.size(), static_cast<long long>(width), static_cast<long long>(height),
        Image::kMaxSide);
    return false;
  }

  // Second pass: the coverage planes.
  Plane fill(box, true), stroke(box, outline);
  for (const LaidGlyph& g : layout.glyphs) {
    const int64_t x = toPixel(g.x, scale), y = toPixel(g.baseline, scale);
    if (const GlyphBitmap* bm = g.face->rasterise(g.glyph, pixelSize, 0))
      fill.blit(*bm, x + bm->left, y - bm->top);
    if (!outline) continue;
    if (const GlyphBitmap* bm = g.face->rasterise(g.glyph, pixelSize, strokePixels))
      stroke.blit(*bm, x + bm->left, y - bm->top);
  }

  // The shadow is the outlined shape when there is an outline.
  const Plane& shadowSource = outline ? stroke : fill;
  // Transparent texels take the outermost colour so filtering leaves no dark fringe.
  const Color4B& edge = outline ? style.outline : style.text;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  unsigned char* dst = out.rgba.data();
  for (int64_t y = 0; y < height; ++y)
    for (int64_t x = 0; x < width; ++x, dst += 4) {
      Pixel p;
      if (style.shadow) p.over(style.shadowColor, shadowSource.at(x - shadowDx, y - shadowDy));
      if (outline) p.over(style.outline, stroke.at(x, y));
      p.over(style.text, fill.at(x, y));
      if (p.a <= 0) {
        dst[0] = edge.r, dst[1] = edge.g, dst[2] = edge.b, dst[3] = 0;
        continue;
      }
      dst[0] = toByte(p.r / p.a);
      dst[1] = toByte(p.g / p.a);
      dst[2] = toByte(p.b / p.a);
      dst[3] = toByte(p.a);
    }

  const float h = layout.contentSize.height;
  out.rect = Rect(static_cast<float>(box.left) / scale, h - static_cast<float>(box.bottom) / scale,
                  static_cast<float>(width) / scale, static_cast<float>(height) / scale);
  return true;
}

}  // namespace kite
