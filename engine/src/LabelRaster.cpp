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
    const int64_t left = x - box_.left, top = y - box_.top;
    const int64_t col0 = std::max<int64_t>(0, -left),
                  col1 = std::min<int64_t>(g.width, width_ - left);
    const int64_t row0 = std::max<int64_t>(0, -top),
                  row1 = std::min<int64_t>(g.height, height_ - top);
    for (int64_t row = row0; row < row1; ++row) {
      const uint8_t* src = g.coverage.data() + row * g.width;
      uint8_t* dst = values_.data() + (top + row) * width_ + left;
      for (int64_t col = col0; col < col1; ++col) dst[col] = std::max(dst[col], src[col]);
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

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

int64_t toPixel(float points, float scale) {
  const double v = std::round(static_cast<double>(points) * scale);
  return static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
}

// The pixel geometry of one rasterisation: sizes and the shadow's shift.
struct Raster {
  float scale = 1;
  float pixelSize = 0;
  float strokePixels = 0;  // 0: no outline
  bool shadow = false;
  int64_t shadowDx = 0, shadowDy = 0;  // pixels, y down

  bool outline() const { return strokePixels > 0; }
  // The pen of a laid-out glyph on the pixel grid.
  int64_t penX(const LaidGlyph& g) const { return toPixel(g.x, scale); }
  int64_t penY(const LaidGlyph& g) const { return toPixel(g.baseline, scale); }
};

Raster rasterFor(const LabelStyle& style, float scale) {
  Raster r;
  r.scale = scale;
  r.pixelSize = style.fontSize * scale;
  r.strokePixels = style.outlineSize > 0 ? style.outlineSize * scale : 0;
  r.shadow = style.shadow;
  r.shadowDx = style.shadow ? toPixel(style.shadowOffset.x, scale) : 0;
  r.shadowDy = style.shadow ? -toPixel(style.shadowOffset.y, scale) : 0;
  return r;
}

// The ink of every layer: glyphs, their outline and the shadow of the
// outermost of the two.
Box inkBox(const LabelLayout& layout, const Raster& r) {
  Box box;
  for (const LaidGlyph& g : layout.glyphs) {
    const int64_t x = r.penX(g), y = r.penY(g);
    const auto addInk = [&](const GlyphBitmap* bm, bool castsShadow) {
      if (!bm) return;
      box.add(x + bm->left, y - bm->top, bm->width, bm->height);
      if (castsShadow)
        box.add(x + bm->left + r.shadowDx, y - bm->top + r.shadowDy, bm->width, bm->height);
    };
    addInk(g.face->rasterise(g.glyph, r.pixelSize, 0), r.shadow && !r.outline());
    if (r.outline()) addInk(g.face->rasterise(g.glyph, r.pixelSize, r.strokePixels), r.shadow);
  }
  return box;
}

void blitGlyphs(const LabelLayout& layout, const Raster& r, float stroke, Plane& plane) {
  for (const LaidGlyph& g : layout.glyphs)
    if (const GlyphBitmap* bm = g.face->rasterise(g.glyph, r.pixelSize, stroke))
      plane.blit(*bm, r.penX(g) + bm->left, r.penY(g) - bm->top);
}

// Shadow, then outline, then glyphs, each "over" the one before.
void composite(const Plane& fill, const Plane& stroke, const LabelStyle& style, const Raster& r,
               LabelBitmap& out) {
  // The shadow is the outlined shape when there is an outline.
  const Plane& shadowSource = r.outline() ? stroke : fill;
  // Transparent texels take the outermost colour so filtering leaves no dark fringe.
  const Color4B& edge = r.outline() ? style.outline : style.text;
  unsigned char* dst = out.rgba.data();
  if (!r.outline() && !r.shadow) {
    // The common case: the text colour with the glyph coverage as alpha.
    const Color4B& c = style.text;
    for (int64_t y = 0; y < out.height; ++y)
      for (int64_t x = 0; x < out.width; ++x, dst += 4) {
        dst[0] = c.r, dst[1] = c.g, dst[2] = c.b;
        dst[3] = static_cast<uint8_t>((fill.at(x, y) * c.a + 127) / 255);
      }
    return;
  }
  for (int64_t y = 0; y < out.height; ++y)
    for (int64_t x = 0; x < out.width; ++x, dst += 4) {
      const uint8_t f = fill.at(x, y);
      const uint8_t o = r.outline() ? stroke.at(x, y) : 0;
      const uint8_t sh = r.shadow ? shadowSource.at(x - r.shadowDx, y - r.shadowDy) : 0;
      if (o == 0 && sh == 0) {
        // Most texels: empty, or plain glyph coverage.
        const Color4B& c = f ? style.text : edge;
        dst[0] = c.r, dst[1] = c.g, dst[2] = c.b;
        dst[3] = static_cast<uint8_t>((f * style.text.a + 127) / 255);
        continue;
      }
      Pixel p;
      p.over(style.shadowColor, sh);
      p.over(style.outline, o);
      p.over(style.text, f);
      if (p.a <= 0) {
        dst[0] = edge.r, dst[1] = edge.g, dst[2] = edge.b, dst[3] = 0;
        continue;
      }
      dst[0] = toByte(p.r / p.a);
      dst[1] = toByte(p.g / p.a);
      dst[2] = toByte(p.b / p.a);
      dst[3] = toByte(p.a);
    }
}

}  // namespace

bool rasteriseLayout(const LabelLayout& layout, const LabelStyle& style, float scale,
                     LabelBitmap& out) {
  out = LabelBitmap();
  if (layout.glyphs.empty() || !(scale > 0) || !(style.fontSize > 0)) return false;
  const Raster r = rasterFor(style, scale);
  const Box box = inkBox(layout, r);
  if (box.empty()) return false;
  const int64_t width = box.right - box.left, height = box.bottom - box.top;
  if (width > Image::kMaxSide || height > Image::kMaxSide || width * height > kMaxPixels) {
    log("kite: label of %zu lines needs a %lldx%lld pixel texture (at most %d a side); not drawn",
        layout.lines.size(), static_cast<long long>(width), static_cast<long long>(height),
        Image::kMaxSide);
    return false;
  }

  Plane fill(box, true), stroke(box, r.outline());
  blitGlyphs(layout, r, 0, fill);
  if (r.outline()) blitGlyphs(layout, r, r.strokePixels, stroke);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  composite(fill, stroke, style, r, out);

  // Pixel rows run down from the content's top edge.
  const float top = layout.contentSize.height;
  out.rect =
      Rect(static_cast<float>(box.left) / scale, top - static_cast<float>(box.bottom) / scale,
           static_cast<float>(width) / scale, static_cast<float>(height) / scale);
  return true;
}

}  // namespace kite
