// FontFace: the font files the labels draw with. A face is opened once per
// (file, face index) for the whole process; its metrics are read in font
// units and handed out per em, so text measured in points never depends on
// the content scale factor. Glyph coverage bitmaps are rasterised on demand
// per (pixel size, stroke) and cached. FontLibrary owns the FreeType library
// and the faces, and asks fontconfig for the files behind family names and
// for the fallback faces of characters a font lacks.
// Main thread only. It does not shape text (no ligatures, no right-to-left,
// no GPOS kerning: only the legacy kerning table) or load bitmap-only fonts.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kite {

// Coverage (0..255) of one rasterised glyph, rows from the top.
struct GlyphBitmap {
  int left = 0;  // pixels from the pen position to the first column
  int top = 0;   // pixels from the baseline up to the first row
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

class FontFace {
 public:
  FontFace(FT_Library library, FT_Face face, std::string path, int index);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& path() const { return path_; }
  int index() const { return index_; }
  std::string familyName() const;

  // 0 (the missing-glyph box) when the face has no glyph for the code point.
  unsigned glyphIndex(char32_t codePoint) const;
  bool hasGlyph(char32_t codePoint) const { return glyphIndex(codePoint) != 0; }

  // Per em: multiply by the font size in points.
  float advance(unsigned glyph) const;
  float kerning(unsigned left, unsigned right) const;
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }  // negative: below the baseline
  // Baseline to baseline: ascender - descender + line gap.
  float lineHeight() const { return lineHeight_; }

  // The glyph at `pixelSize` pixels per em, grown by a stroke of
  // `strokePixels` when positive (the outline effect). Null when FreeType
  // cannot render it. The pointer stays valid until the next call.
  const GlyphBitmap* rasterise(unsigned glyph, float pixelSize, float strokePixels);
  // The same, uncached, into `out`; false when FreeType cannot render it.
  bool render(unsigned glyph, float pixelSize, float strokePixels, GlyphBitmap& out);

 private:
  bool renderInto(unsigned glyph, long pixelSize26, long stroke26, GlyphBitmap& out);

  FT_Library library_;
  FT_Face face_;
  std::string path_;
  int index_;
  float unitsPerEm_;
  float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
  // Looked up once per face: character maps, advances and kerning pairs
  // are in font units, the same at every size.
  mutable std::unordered_map<char32_t, unsigned> glyphIndices_;
  mutable std::unordered_map<unsigned, float> advances_;
  mutable std::unordered_map<uint64_t, float> kernings_;
  // Keyed by glyph, size and stroke (both in 1/64 pixel).
  std::map<std::tuple<unsigned, long, long>, GlyphBitmap> bitmaps_;
  size_t bitmapBytes_ = 0;
};

class FontLibrary {
 public:
  static FontLibrary& shared();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The face of a font file given by its full path, opened on first use.
  // Null with one log line naming the file when FreeType cannot open it
  // (failures are not remembered: the file may be fixed later).
  FontFace* face(const std::string& fullPath, int index = 0);
  // The installed font fontconfig picks for a family name: the family
  // itself, or its configured substitute, or the default sans font. Null
  // (logged) only when no font is installed at all.
  FontFace* systemFace(const std::string& family);

  // Faces tried, in order, for a character the label's font lacks: the CJK
  // font ("WenQuanYi Micro Hei" when installed, else the first font by file
  // path whose languages cover Simplified Chinese), then the default sans
  // font. Looked up once.
  const std::vector<FontFace*>& fallbackFaces();

  struct Resolved {
    FontFace* face = nullptr;
    unsigned glyph = 0;
  };
  // The first of `primary` and the fallbacks that has the character, else
  // the primary's missing-glyph box.
  Resolved resolve(FontFace* primary, char32_t codePoint);

 private:
  FontLibrary();
  // Full path and face index fontconfig matches for a family; false when none.
  static bool matchFamily(const std::string& family, std::string& path, int& index);
  static bool findCjkFont(std::string& path, int& index);

  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces_;
  std::map<std::string, FontFace*> families_;
  bool fallbacksSearched_ = false;
  std::vector<FontFace*> fallbacks_;
};

}  // namespace kite
