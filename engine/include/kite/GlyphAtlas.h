// GlyphAtlas: rasterised glyphs packed into shared RGBA8 pages (white, the
// coverage as alpha), so labels draw their glyphs as quads tinted by vertex
// colour and every label on a page batches into one draw call, with each
// other and with anything else drawn from that page. One glyph is kept per
// (face, glyph, pixel size, stroke), packed on first use into shelves.
//
// Bounded: at most kMaxPages pages of kPageSide pixels a side. When a glyph
// no longer fits, every page is dropped and packing starts over; the
// generation changes so that holders of old places know to look again (a
// page stays alive while something retains it, with its old content). A
// glyph larger than a page is refused (tooLarge) and its label draws its
// own texture. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kite/Object.h"
#include "kite/Texture2D.h"

namespace kite {

class FontFace;

class GlyphAtlas {
 public:
  static constexpr int kPageSide = 512;
  static constexpr size_t kMaxPages = 8;

  // Where one glyph lies: its pixel box relative to the pen (left right
  // from it, top up from the baseline) and its texels on `page` (x, y from
  // the page's top-left). No page for a glyph without ink.
  struct Place {
    Texture2D* page = nullptr;
    int left = 0, top = 0;
    int width = 0, height = 0;
    int x = 0, y = 0;
    bool tooLarge = false;
  };

  static GlyphAtlas& shared();

  // The glyph at `pixelSize` pixels per em, grown by `strokePixels` when
  // positive, packed on first use. Null when FreeType cannot render it.
  // The pointer stays valid until the next call.
  const Place* place(FontFace* face, unsigned glyph, float pixelSize, float strokePixels);

  // Changes whenever the pages are dropped.
  uint64_t generation() const { return generation_; }
  size_t pageCount() const { return pages_.size(); }
  size_t glyphCount() const { return places_.size(); }
  // Drops every page and glyph (tests start from an empty atlas).
  void clear();

 private:
  GlyphAtlas() = default;

  struct Key {
    const FontFace* face;
    unsigned glyph;
    long size26, stroke26;
    bool operator==(const Key& o) const {
      return face == o.face && glyph == o.glyph && size26 == o.size26 && stroke26 == o.stroke26;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  // A row of glyphs across a page.
  struct Shelf {
    int y = 0, height = 0, used = 0;
  };
  struct Page {
    RefPtr<Texture2D> texture;
    std::vector<Shelf> shelves;
    int bottom = 0;  // first row below the last shelf
  };

  // Finds room for a w x h cell; false when every page is full.
  bool allocate(int w, int h, size_t& page, int& x, int& y);
  bool allocateOn(Page& page, int w, int h, int& x, int& y);
  bool addPage();

  std::unordered_map<Key, Place, KeyHash> places_;
  std::vector<Page> pages_;
  uint64_t generation_ = 1;
  std::vector<unsigned char> scratch_;
};

}  // namespace kite
