// A laid-out label as quads on the glyph atlas: one quad per glyph and
// layer, placed on the pixel grid exactly where the rasteriser would put
// the glyph's bitmap.
#include <algorithm>
#include <cmath>

#include "FontFace.h"
#include "LabelLayout.h"
#include "kite/GlyphAtlas.h"

namespace kite {

namespace {

int64_t toPixel(float points, float scale) {
  const double v = std::round(static_cast<double>(points) * scale);
  return static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
}

class QuadBuilder {
 public:
  QuadBuilder(const LabelLayout& layout, float scale, LabelGlyphs& out)
      : layout_(layout), scale_(scale), top_(layout.contentSize.height), out_(out) {}

  // Every glyph at `pixelSize` grown by `stroke`, shifted by (dx, dy)
  // pixels (y down), in `color`.
  void addLayer(float pixelSize, float stroke, int64_t dx, int64_t dy, const Color4B& color) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    for (const LaidGlyph& g : layout_.glyphs) {
      const GlyphAtlas::Place* place = atlas.place(g.face, g.glyph, pixelSize, stroke);
      if (!place) continue;
      if (place->tooLarge) {
        out_.tooLarge = true;
        continue;
      }
      if (!place->page) continue;
      const int64_t x = toPixel(g.x, scale_) + place->left + dx;
      const int64_t y = toPixel(g.baseline, scale_) - place->top + dy;
      addQuad(*place, x, y, color);
    }
  }

 private:
  void addQuad(const GlyphAtlas::Place& place, int64_t x, int64_t y, const Color4B& color) {
    if (out_.runs.empty() || out_.runs.back().page.get() != place.page) {
      GlyphRun run;
      run.page = place.page;
      run.first = out_.vertices.size();
      out_.runs.push_back(std::move(run));
    }
    // Pixels down from the content's top edge to node space, y up.
    const float x0 = static_cast<float>(x) / scale_;
    const float x1 = static_cast<float>(x + place.width) / scale_;
    const float y1 = top_ - static_cast<float>(y) / scale_;
    const float y0 = top_ - static_cast<float>(y + place.height) / scale_;
    const float side = static_cast<float>(GlyphAtlas::kPageSide);
    const float u0 = static_cast<float>(place.x) / side;
    const float u1 = static_cast<float>(place.x + place.width) / side;
    const float v0 = static_cast<float>(place.y) / side;
    const float v1 = static_cast<float>(place.y + place.height) / side;
    const Vertex bl{x0, y0, u0, v1, color}, br{x1, y0, u1, v1, color}, tl{x0, y1, u0, v0, color},
        tr{x1, y1, u1, v0, color};
    for (const Vertex& v : {bl, br, tl, tl, br, tr}) out_.vertices.push_back(v);
    out_.runs.back().count += 6;
  }

  const LabelLayout& layout_;
  float scale_;
  float top_;
  LabelGlyphs& out_;
};

}  // namespace

void buildGlyphQuads(const LabelLayout& layout, const LabelStyle& style, float scale,
                     LabelGlyphs& out) {
  out = LabelGlyphs();
  if (layout.glyphs.empty() || !(scale > 0) || !(style.fontSize > 0)) return;
  out.vertices.reserve(layout.glyphs.size() * 6);
  const float pixelSize = style.fontSize * scale;
  const float stroke = style.outlineSize > 0 ? style.outlineSize * scale : 0;
  QuadBuilder builder(layout, scale, out);
  // Shadow, then outline, then glyphs, each over the one before; the shadow
  // is the outlined shape when there is an outline.
  if (style.shadow)
    builder.addLayer(pixelSize, stroke, toPixel(style.shadowOffset.x, scale),
                     -toPixel(style.shadowOffset.y, scale), style.shadowColor);
  if (stroke > 0) builder.addLayer(pixelSize, stroke, 0, 0, style.outline);
  builder.addLayer(pixelSize, 0, 0, 0, style.text);
}

}  // namespace kite
