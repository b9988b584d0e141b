/*
 * Wraps one FreeType face and supplies glyph indices, metrics as fractions of the em, and 8-bit
 * coverage bitmaps. Layout multiplies the metrics by its pixel size, while rasterise and render
 * both go through renderInto, the first with a cache and the second without. The caches and the
 * size set on the face are shared state changed without a lock, even by const look-ups, so calls
 * on one face must not overlap.
 */
#include "FontFace.h"

#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_ADVANCES_H

#include <cmath>

namespace kite {

namespace {

// Rasterised glyphs kept per face; past it the face's cache starts over
// (a frame's text is a few dozen glyphs, far below it).
constexpr size_t kBitmapBudget = 4u << 20;
// Entries per metric cache of a face; past it that cache starts over.
constexpr size_t kMetricEntries = 1u << 16;

// Copies a rendered FreeType bitmap (8-bit grey or 1-bit) into `out`.
void copyBitmap(const FT_Bitmap& bitmap, GlyphBitmap& out) {
  // Rows are packed without padding, so the pixel at (x, row) is coverage[row * width + x],
  // whatever the source pitch is.
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  const int pitch = bitmap.pitch;
  for (int row = 0; row < out.height; ++row) {
    // A negative pitch stores the rows bottom-up.
    const unsigned char* src =
        pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(row) * pitch
                   : bitmap.buffer + static_cast<ptrdiff_t>(out.height - 1 - row) * -pitch;
    uint8_t* dst = out.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(out.width);
    for (int x = 0; x < out.width; ++x) {
      // In 1-bit bitmaps the leftmost pixel is the highest bit: x = 10 reads byte 1 with the mask
      // 0x20. Set bits become 255 to match the grey range.
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      else
        dst[x] = src[x];
    }
  }
}

}  // namespace

// Takes over `face`, which the destructor releases; `library` must outlive this object.
FontFace::FontFace(FT_Library library, FT_Face face, std::string path, int index)
    : library_(library), face_(face), path_(std::move(path)), index_(index) {
  // A face without scalable outlines may report 0 units, and the fallback avoids dividing by zero.
  // With 2048 units, an ascender of 1536 is stored as 0.75, which is 12 pixels at size 16.
  unitsPerEm_ = face_->units_per_EM > 0 ? static_cast<float>(face_->units_per_EM) : 1000.f;
  ascender_ = static_cast<float>(face_->ascender) / unitsPerEm_;
  descender_ = static_cast<float>(face_->descender) / unitsPerEm_;
  lineHeight_ = static_cast<float>(face_->height) / unitsPerEm_;
  // The descender is normally negative, so subtracting it adds the part below the baseline: 0.75 -
  // (-0.25) = 1.
  if (lineHeight_ <= 0) lineHeight_ = ascender_ - descender_;
}

FontFace::~FontFace() { FT_Done_Face(face_); }

std::string FontFace::familyName() const {
  return face_->family_name ? face_->family_name : std::string();
}

unsigned FontFace::glyphIndex(char32_t codePoint) const {
  auto it = glyphIndices_.find(codePoint);
  if (it != glyphIndices_.end()) return it->second;
  if (glyphIndices_.size() >= kMetricEntries) glyphIndices_.clear();
  // FreeType answers 0 for a character the face lacks, and that answer is cached too.
  const unsigned glyph = FT_Get_Char_Index(face_, static_cast<FT_ULong>(codePoint));
  glyphIndices_.emplace(codePoint, glyph);
  return glyph;
}

float FontFace::advance(unsigned glyph) const {
  auto it = advances_.find(glyph);
  if (it != advances_.end()) return it->second;
  if (advances_.size() >= kMetricEntries) advances_.clear();
  FT_Fixed units = 0;
  // NO_SCALE asks for font units, so the result does not depend on the size the last render set. A
  // failure is cached as 0.
  if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &units) != 0) units = 0;
  const float perEm = static_cast<float>(units) / unitsPerEm_;
  advances_.emplace(glyph, perEm);
  return perEm;
}

float FontFace::kerning(unsigned left, unsigned right) const {
  if (!FT_HAS_KERNING(face_) || left == 0 || right == 0) return 0;
  // The left glyph fills the upper 32 bits, so the pair (5, 7) and the pair (7, 5) have separate
  // entries.
  const uint64_t key = (static_cast<uint64_t>(left) << 32) | right;
  auto it = kernings_.find(key);
  if (it != kernings_.end()) return it->second;
  if (kernings_.size() >= kMetricEntries) kernings_.clear();
  FT_Vector k{0, 0};
  if (FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &k) != 0) k.x = 0;
  const float perEm = static_cast<float>(k.x) / unitsPerEm_;
  kernings_.emplace(key, perEm);
  return perEm;
}

// The pointer refers to an entry of bitmaps_, and a later call that exceeds the budget clears them
// all, so use it before rasterising again.
const GlyphBitmap* FontFace::rasterise(unsigned glyph, float pixelSize, float strokePixels) {
  // Sizes are in 1/64 pixel, so 16 becomes 1024. Rounding before the look-up lets 16 and 16.001
  // share one entry.
  const long size26 = std::lround(pixelSize * 64);
  const long stroke26 = strokePixels > 0 ? std::lround(strokePixels * 64) : 0;
  if (size26 <= 0) return nullptr;
  const auto key = std::make_tuple(glyph, size26, stroke26);
  auto it = bitmaps_.find(key);
  if (it != bitmaps_.end()) return &it->second;

  GlyphBitmap bitmap;
  if (!renderInto(glyph, size26, stroke26, bitmap)) return nullptr;
  // The check precedes the insertion, so a single bitmap above the whole budget is still stored,
  // alone.
  if (bitmapBytes_ + bitmap.coverage.size() > kBitmapBudget) {
    bitmaps_.clear();
    bitmapBytes_ = 0;
  }
  bitmapBytes_ += bitmap.coverage.size();
  return &bitmaps_.emplace(key, std::move(bitmap)).first->second;
}

// Leaves the cache alone and writes to `out` only on success.
bool FontFace::render(unsigned glyph, float pixelSize, float strokePixels, GlyphBitmap& out) {
  const long size26 = std::lround(pixelSize * 64);
  const long stroke26 = strokePixels > 0 ? std::lround(strokePixels * 64) : 0;
  return size26 > 0 && renderInto(glyph, size26, stroke26, out);
}

bool FontFace::renderInto(unsigned glyph, long pixelSize26, long stroke26, GlyphBitmap& out) {
  // Set on every call because the face keeps the size of the previous render. At 72 dpi one point
  // equals one pixel.
  if (FT_Set_Char_Size(face_, 0, pixelSize26, 72, 72) != 0) return false;
  // Light hinting snaps only vertically, so the ink stays where the
  // unhinted advances of the layout put it.
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
  // A separate copy of the glyph, which the steps below may replace and which must be released on
  // every path.
  FT_Glyph g = nullptr;
  if (FT_Get_Glyph(face_->glyph, &g) != 0) return false;
  if (stroke26 > 0 && g->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library_, &stroker) == 0) {
      // The value is a radius, so a stroke of 2 pixels (128) grows the glyph by 2 on each side.
      FT_Stroker_Set(stroker, stroke26, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
      // The outer border: the glyph grown by the stroke, interior included.
      FT_Glyph_StrokeBorder(&g, stroker, false, true);
      FT_Stroker_Done(stroker);
    }
  }
  // On success this frees the outline and puts the bitmap glyph in `g`; on failure `g` is
  // unchanged and still has to be freed.
  if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, true) != 0) {
    FT_Done_Glyph(g);
    return false;
  }
  const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(g);
  out.left = bitmapGlyph->left;
  out.top = bitmapGlyph->top;
  copyBitmap(bitmapGlyph->bitmap, out);
  FT_Done_Glyph(g);
  return true;
}

}  // namespace kite
