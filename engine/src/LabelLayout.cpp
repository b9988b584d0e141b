/*
 * Turns a UTF-8 string into positioned glyphs and line boxes, measured in points with y down. The
 * text is decoded, each kept character becomes an item carrying its face, glyph and advance,
 * newlines split the items into paragraphs, and paragraphs are cut into lines. From then on a line
 * is an index range into the one item array, so breaking, measuring and placing must add up the
 * same advances and kerning. The content size has to be settled before the lines are placed,
 * because alignment is worked out against it.
 */
#include "LabelLayout.h"

#include <algorithm>

#include "FontFace.h"

namespace kite {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr size_t kNone = static_cast<size_t>(-1);
// Rounding in the advance sums must not push a line that fits exactly over.
constexpr float kWrapSlack = 1e-3f;
// A tab is a fixed four space advances wide; it does not align to tab stops.
constexpr int kSpacesPerTab = 4;

// One character of a paragraph, resolved to a face and a glyph.
struct Item {
  char32_t cp = 0;
  FontFace* face = nullptr;
  unsigned glyph = 0;
  float advance = 0;   // points
  bool space = false;  // a break opportunity after it; it hangs at a line end
};

// Half-open range of item indices; begin == end is a blank line, which still takes up height.
struct Range {
  size_t begin = 0, end = 0;
};

bool isClosingPunctuation(char32_t c) {
  static constexpr char32_t kClosing[] = {U'!',   U')',   U',',   U'.',   U':',   U';',   U'?',
                                          U']',   U'}',   U'%',   0x2019, 0x201D, 0x2026, 0x3001,
                                          0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015,
                                          0x3017, 0x3019, 0x301B, 0x30FC, 0xFF01, 0xFF09, 0xFF0C,
                                          0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF05};
  return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

bool isOpeningPunctuation(char32_t c) {
  static constexpr char32_t kOpening[] = {U'(',   U'[',   U'{',   0x2018, 0x201C, 0x3008,
                                          0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016,
                                          0x3018, 0x301A, 0xFF08, 0xFF3B, 0xFF5B};
  return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

// The no-break space U+00A0 is left out, so it is laid out like an ordinary character and offers
// no break.
bool isBreakingSpace(char32_t c) { return c == U' ' || c == 0x3000 || c == 0x200B; }

// Glyph numbers only mean something within one face, so a pair that spans two faces gets no
// kerning.
float kerning(const Item& left, const Item& right, float size) {
  return left.face == right.face ? left.face->kerning(left.glyph, right.glyph) * size : 0.f;
}

// The first item takes no kerning from the one before it, since that one sits on another line.
float measure(const std::vector<Item>& items, size_t begin, size_t end, float size) {
  float width = 0;
  for (size_t i = begin; i < end; ++i) {
    width += items[i].advance;
    if (i > begin) width += kerning(items[i - 1], items[i], size);
  }
  return width;
}

// May a wrapped line end just before items[i]? Breaks come after spaces
// and around CJK characters, never before closing or after opening marks.
bool canBreakBefore(const std::vector<Item>& items, size_t i) {
  // Needs i >= 1; the caller ensures it by asking only when i > start.
  const Item& prev = items[i - 1];
  const Item& next = items[i];
  // A run of spaces stays whole on the line it follows, so a new line cannot start with its
  // leftovers.
  if (next.space) return false;
  if (prev.space) return true;
  // Must come before the CJK test: marks such as U+3002 are in both sets and would otherwise be
  // allowed to start a line.
  if (isClosingPunctuation(next.cp) || isOpeningPunctuation(prev.cp)) return false;
  return isCjkCharacter(prev.cp) || isCjkCharacter(next.cp);
}

// Greedy breaking: a line takes characters while they fit; on overflow it
// ends at the last break opportunity, or before the overflowing character
// when there is none (a word wider than the line).
void breakParagraph(const std::vector<Item>& items, Range paragraph, float wrap, float size,
                    std::vector<Range>& lines) {
  size_t start = paragraph.begin;
  size_t breakAt = kNone;
  float width = 0;
  // With wrap at 0 or below the loop is skipped and the paragraph becomes a single line.
  for (size_t i = paragraph.begin; i < paragraph.end && wrap > 0; ++i) {
    if (i > start && canBreakBefore(items, i)) breakAt = i;
    const Item& item = items[i];
    float add = item.advance + (i > start ? kerning(items[i - 1], item, size) : 0);
    // A space never overflows, as it may hang past the edge. Requiring i > start gives every line
    // at least one item, even when a single glyph is wider than the wrap width.
    if (!item.space && i > start && width + add > wrap + kWrapSlack) {
      const size_t next = breakAt != kNone ? breakAt : i;
      lines.push_back({start, next});
      start = next;
      breakAt = kNone;
      // Items between the break and i move to the new line and are measured again. With "ab cd",
      // 10 points per character, no kerning and wrap 45, 'd' would reach 50; the line ends as {0,
      // 3}, and 'c' alone gives the new width 10.
      width = measure(items, start, i, size);
      // The item may now be first on its line, in which case its kerning drops out.
      add = item.advance + (i > start ? kerning(items[i - 1], item, size) : 0);
    }
    width += add;
  }
  // Also runs for an empty paragraph, giving the blank line between two newlines.
  lines.push_back({start, paragraph.end});
}

Item makeItem(FontLibrary& library, FontFace* primary, char32_t cp, float size) {
  Item item;
  item.cp = cp;
  item.space = isBreakingSpace(cp) || cp == U'\t';
  const char32_t shown = cp == U'\t' ? U' ' : cp;
  if (cp == 0x200B) {
    item.face = primary;  // zero width: only a break opportunity
    return item;
  }
  const FontLibrary::Resolved resolved = library.resolve(primary, shown);
  item.face = resolved.face;
  item.glyph = resolved.glyph;
  item.advance = resolved.face->advance(resolved.glyph) * size * (cp == U'\t' ? kSpacesPerTab : 1);
  if (cp == U'\t') item.glyph = 0;  // no kerning across a tab
  return item;
}

// Characters without a glyph or a width of their own.
bool isIgnored(char32_t c) {
  // Dropping '\r' makes "\r\n" count as one line break.
  return (c < 0x20 && c != U'\t' && c != U'\n') || c == 0x7F || c == 0xFEFF;
}

}  // namespace

std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    size_t length = 0;
    char32_t cp = 0, minimum = 0;
    // C0 and C1 could only start overlong forms, so they fall through to the replacement branch
    // along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = 1;
    // Stops at the first byte that is not a continuation, leaving it to be read as a new lead: E2
    // 82 41 gives one U+FFFD and then 'A'. The complete E2 82 AC builds 2, 130, then 0x20AC.
    for (; j < length && i + j < n && (static_cast<unsigned char>(text[i + j]) & 0xC0) == 0x80; ++j)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
    i += j;
    const bool valid =
        j == length && cp >= minimum && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    out.push_back(valid ? cp : kReplacement);
  }
  return out;
}

bool isCjkCharacter(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3000 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

namespace {

// The text's characters as items, and its paragraphs (split at '\n') as
// ranges of them; no paragraph at all for empty text.
void collectItems(const std::u32string& codePoints, FontFace* primary, float size,
                  std::vector<Item>& items, std::vector<Range>& paragraphs) {
  FontLibrary& library = FontLibrary::shared();
  size_t paragraphStart = 0;
  for (char32_t cp : codePoints) {
    if (cp == U'\n') {
      // "a\n\nb" yields {0, 1}, {1, 1} and, after the loop, {1, 2}; the newlines themselves never
      // become items.
      paragraphs.push_back({paragraphStart, items.size()});
      paragraphStart = items.size();
    } else if (!isIgnored(cp)) {
      items.push_back(makeItem(library, primary, cp, size));
    }
  }
  // Text ending in a newline gets a last empty paragraph, and so one more line.
  if (!codePoints.empty()) paragraphs.push_back({paragraphStart, items.size()});
}

// The share of the free space that goes before the text. Centring 60 points in 100 starts at 20;
// centring 120 starts at -10, overhanging both sides equally.
float alignmentFactor(TextHAlignment a) {
  return a == TextHAlignment::Left ? 0.f : a == TextHAlignment::Center ? 0.5f : 1.f;
}
float alignmentFactor(TextVAlignment a) {
  return a == TextVAlignment::Top ? 0.f : a == TextVAlignment::Center ? 0.5f : 1.f;
}

// Aligns the lines in the content box and places their glyphs.
void placeLines(const std::vector<Item>& items, const std::vector<Range>& ranges,
                const std::vector<float>& widths, float textHeight, float ascender,
                const LayoutRequest& request, LabelLayout& layout) {
  const float size = request.fontSize;
  const float hFactor = alignmentFactor(request.hAlignment);
  const float firstTop =
      (layout.contentSize.height - textHeight) * alignmentFactor(request.vAlignment);
  for (size_t k = 0; k < ranges.size(); ++k) {
    LaidLine line;
    line.x = (layout.contentSize.width - widths[k]) * hFactor;
    line.top = firstTop + static_cast<float>(k) * layout.lineHeight;
    line.width = widths[k];
    layout.lines.push_back(line);
    float pen = line.x;
    for (size_t i = ranges[k].begin; i < ranges[k].end; ++i) {
      // Kerning moves the pen before the glyph is placed, in the same order as measure, so the pen
      // ends at line.x plus the line's width.
      if (i > ranges[k].begin) pen += kerning(items[i - 1], items[i], size);
      if (!items[i].space)
        layout.glyphs.push_back({items[i].face, items[i].glyph, pen, line.top + ascender});
      pen += items[i].advance;
    }
  }
}

}  // namespace

// The primary face must not be null: its metrics are read even for empty text.
LabelLayout layoutText(const std::string& text, FontFace* primary, const LayoutRequest& request) {
  LabelLayout layout;
  const float size = request.fontSize;
  layout.lineHeight = primary->lineHeight() * size;
  const std::u32string codePoints = decodeUtf8(text);
  // Counted before filtering, so newlines and ignored characters are included.
  layout.codePoints = codePoints.size();

  std::vector<Item> items;
  std::vector<Range> paragraphs;
  collectItems(codePoints, primary, size, items, paragraphs);
  std::vector<Range> ranges;
  for (const Range& paragraph : paragraphs)
    breakParagraph(items, paragraph, request.wrapWidth, size, ranges);

  std::vector<float> widths;
  float textWidth = 0;
  // Taken by reference because the trimmed ends are what placeLines later walks.
  for (Range& range : ranges) {
    // Spaces where a wrapped line ends hang outside it.
    if (request.wrapWidth > 0)
      while (range.end > range.begin && items[range.end - 1].space) --range.end;
    // Measured after trimming, so hanging spaces do not shift centred or right-aligned lines;
    // without wrapping, trailing spaces do count.
    widths.push_back(measure(items, range.begin, range.end, size));
    textWidth = std::max(textWidth, widths.back());
  }
  const float textHeight = static_cast<float>(ranges.size()) * layout.lineHeight;
  const Size& dims = request.dimensions;
  layout.contentSize =
      Size(dims.width > 0 ? dims.width : textWidth, dims.height > 0 ? dims.height : textHeight);
  placeLines(items, ranges, widths, textHeight, primary->ascender() * size, request, layout);
  return layout;
}

}  // namespace kite
