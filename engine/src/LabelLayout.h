// LabelLayout: the CPU side of a label. Decodes UTF-8, picks each
// character's face and glyph, breaks lines and aligns them, all in points;
// then places the laid-out glyphs (with outline and shadow) on the shared
// glyph atlas as quads, or rasterises them into one RGBA8 bitmap, at a given
// pixel scale. No GL calls and no nodes here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kite/DrawContext.h"
#include "kite/Geometry.h"
#include "kite/Label.h"
#include "kite/Object.h"
#include "kite/Texture2D.h"

namespace kite {

class FontFace;

// Invalid or truncated sequences, overlong forms, surrogates and values past
// U+10FFFF each become one U+FFFD.
std::u32string decodeUtf8(const std::string& text);
// Han, kana, Hangul, CJK punctuation and full-width forms: a line may break
// on either side of them.
bool isCjkCharacter(char32_t c);

struct LaidGlyph {
  FontFace* face = nullptr;
  unsigned glyph = 0;
  float x = 0;         // pen position, points from the content's left edge
  float baseline = 0;  // points down from the content's top edge
};

struct LaidLine {
  float x = 0;    // from the content's left edge
  float top = 0;  // down from the content's top edge
  float width = 0;
};

struct LayoutRequest {
  float fontSize = 12;
  Size dimensions;      // zero parts are fitted to the text
  float wrapWidth = 0;  // 0: no wrapping
  TextHAlignment hAlignment = TextHAlignment::Left;
  TextVAlignment vAlignment = TextVAlignment::Top;
};

struct LabelLayout {
  std::vector<LaidGlyph> glyphs;  // ink-bearing glyphs only (no spaces)
  std::vector<LaidLine> lines;
  float lineHeight = 0;  // points
  Size contentSize;
  size_t codePoints = 0;
};

LabelLayout layoutText(const std::string& text, FontFace* primary, const LayoutRequest& request);

struct LabelStyle {
  float fontSize = 12;
  Color4B text{255, 255, 255, 255};
  float outlineSize = 0;  // points; 0 for none
  Color4B outline{0, 0, 0, 255};
  bool shadow = false;
  Color4B shadowColor{0, 0, 0, 255};
  Vec2 shadowOffset;  // points, y up
};

struct LabelBitmap {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // straight alpha, rows from the top
  Rect rect;                        // where it lies in node space, points
};

// A label's glyphs as quads on the shared atlas pages, in node space, each
// in its layer's colour (shadow, then outline, then fill); runs of vertices
// share a page. The node's displayed colour tints them when drawn.
struct GlyphRun {
  RefPtr<Texture2D> page;
  size_t first = 0;
  size_t count = 0;
};

struct LabelGlyphs {
  std::vector<Vertex> vertices;
  std::vector<GlyphRun> runs;
  bool tooLarge = false;  // a glyph does not fit a page: draw the label's texture
};

// Places every glyph of `layout` on the atlas at `scale` pixels per point.
void buildGlyphQuads(const LabelLayout& layout, const LabelStyle& style, float scale,
                     LabelGlyphs& out);

// Rasterises at `scale` pixels per point. False (and an empty bitmap) when
// no glyph leaves ink; false with one log line when the bitmap would be
// larger than an image may be.
bool rasteriseLayout(const LabelLayout& layout, const LabelStyle& style, float scale,
                     LabelBitmap& out);

}  // namespace kite
