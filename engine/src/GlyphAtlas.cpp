/*
 * Packs rasterised glyphs into shared texture pages and remembers where each one went. place()
 * looks up the key, renders on a miss, finds room through allocate() and uploads the pixels. Pages
 * fill in horizontal shelves, and space is reclaimed only by clear(), which empties the whole
 * atlas.
 */
#include "kite/GlyphAtlas.h"

#include <cmath>
#include <functional>

#include "FontFace.h"
#include "kite/Log.h"

namespace kite {

namespace {

// Transparent texels between glyphs, so linear filtering at a quad's edge
// never reaches a neighbour.
constexpr int kGap = 1;
// A glyph joins a shelf at most this much taller than itself.
constexpr float kShelfSlack = 1.3f;

}  // namespace

GlyphAtlas& GlyphAtlas::shared() {
  static GlyphAtlas atlas;
  return atlas;
}

size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<const void*>()(k.face);
  h = h * 31 + k.glyph;
  h = h * 31 + static_cast<size_t>(k.size26);
  h = h * 31 + static_cast<size_t>(k.stroke26);
  return h;
}

void GlyphAtlas::clear() {
  places_.clear();
  pages_.clear();
  // Places and page textures obtained earlier are out of date now; the changed number shows it.
  ++generation_;
}

bool GlyphAtlas::addPage() {
  if (pages_.size() >= kMaxPages) return false;
  // White everywhere: only the alpha carries the glyphs.
  scratch_.assign(static_cast<size_t>(kPageSide) * kPageSide * 4, 255);
  for (size_t i = 3; i < scratch_.size(); i += 4) scratch_[i] = 0;
  Page page;
  page.texture = Texture2D::createWithData(scratch_.data(), kPageSide, kPageSide);
  // Assigning a new vector frees the page-sized buffer, which clear() on the vector would keep.
  scratch_ = std::vector<unsigned char>();
  if (!page.texture) {
    log("kite: glyph atlas page of %dx%d pixels could not be made", kPageSide, kPageSide);
    return false;
  }
  page.bottom = kGap;
  pages_.push_back(std::move(page));
  return true;
}

bool GlyphAtlas::allocateOn(Page& page, int w, int h, int& x, int& y) {
  for (Shelf& shelf : page.shelves) {
    // For a glyph 10 high the limit is 10 * 1.3 + 2 = 15: a shelf of 14 is accepted, one of 16 is
    // passed over as wasteful.
    if (h > shelf.height || static_cast<float>(shelf.height) > h * kShelfSlack + 2) continue;
    if (shelf.used + w + kGap > kPageSide) continue;
    x = shelf.used;
    y = shelf.y;
    shelf.used += w + kGap;
    return true;
  }
  if (page.bottom + h + kGap > kPageSide) return false;
  Shelf shelf;
  shelf.y = page.bottom;
  shelf.height = h;
  // A first glyph 10 wide covers columns 1 to 10, column 11 stays empty and the next glyph starts
  // at 12.
  shelf.used = kGap + w + kGap;
  page.bottom += h + kGap;
  page.shelves.push_back(shelf);
  x = kGap;
  y = shelf.y;
  return true;
}

bool GlyphAtlas::allocate(int w, int h, size_t& page, int& x, int& y) {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (allocateOn(pages_[i], w, h, x, y)) {
      page = i;
      return true;
    }
  if (!addPage()) return false;
  page = pages_.size() - 1;
  return allocateOn(pages_.back(), w, h, x, y);
}

// May call clear() when the pages are full, so a Place pointer from an earlier call must not be
// kept across this one.
const GlyphAtlas::Place* GlyphAtlas::place(FontFace* face, unsigned glyph, float pixelSize,
                                           float strokePixels) {
  // Sizes are keyed in 1/64 pixel: 12.5 becomes 800, and sizes that round alike share an entry.
  const long size26 = std::lround(pixelSize * 64);
  const long stroke26 = strokePixels > 0 ? std::lround(strokePixels * 64) : 0;
  if (!face || size26 <= 0) return nullptr;
  const Key key{face, glyph, size26, stroke26};
  auto it = places_.find(key);
  if (it != places_.end()) return &it->second;

  GlyphBitmap bitmap;
  if (!face->render(glyph, pixelSize, strokePixels, bitmap)) return nullptr;
  Place p;
  p.left = bitmap.left;
  p.top = bitmap.top;
  p.width = bitmap.width;
  p.height = bitmap.height;
  // Glyphs without pixels, such as a space, take no room but are still cached, as are those marked
  // too large.
  if (p.width > 0 && p.height > 0) {
    if (p.width + 2 * kGap > kPageSide || p.height + 2 * kGap > kPageSide) {
      p.tooLarge = true;
    } else {
      size_t index = 0;
      if (!allocate(p.width, p.height, index, p.x, p.y)) {
        // Full: start over with empty pages.
        clear();
        if (!allocate(p.width, p.height, index, p.x, p.y)) return nullptr;
      }
      // Coverage into the alpha of white texels.
      scratch_.assign(static_cast<size_t>(p.width) * p.height * 4, 255);
      for (size_t i = 0; i < bitmap.coverage.size(); ++i) scratch_[i * 4 + 3] = bitmap.coverage[i];
      Texture2D* texture = pages_[index].texture.get();
      texture->updateWithData(scratch_.data(), p.x, p.y, p.width, p.height);
      p.page = texture;
    }
  }
  return &places_.emplace(key, p).first->second;
}

}  // namespace kite
