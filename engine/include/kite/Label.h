// Label: a node showing text in a TrueType font, given by file (a TTF label)
// or by family name matched against the installed fonts (a system-font
// label). Anchor (0.5, 0.5).
//
// Layout is in points from the font's own metrics (advance widths and the
// legacy kerning table, line height = ascender - descender + line gap, all
// scaled to the font size), so sizes do not depend on the content scale
// factor. Text is UTF-8 (invalid bytes show as U+FFFD); '\n' starts a line.
// With a width (dimensions or a maximum line width) lines wrap at spaces,
// around CJK characters (not before closing or after opening punctuation),
// and inside a word that alone is too wide. A character the font lacks comes
// from the fallback faces: the installed CJK font, then the default sans
// font; failing those, the font's missing-glyph box.
//
// Content size: the dimensions when set (a zero height takes the text's
// height, a zero width the widest line's), else the widest line by the
// number of lines times the line height. Empty text has no lines and
// measures (0, 0) without dimensions. Outline and shadow are drawn outside
// the glyphs and do not change the size.
//
// Layout is lazy: a change of text, font, size, dimensions or alignment
// only marks it stale, and the text is laid out again when the content size
// or the lines are read or the label is drawn, so a hidden label whose size
// nobody reads costs nothing however often its text changes.
//
// Drawing: each glyph is rasterised with FreeType at the font size times the
// content scale factor into the shared glyph atlas, once per face, size and
// outline, and drawn as a quad in its layer's colour (shadow, outline, then
// text) tinted by the node's displayed colour and opacity; labels on the
// same atlas page batch into one draw call. The quads are rebuilt lazily
// when something changed. getTexture() composes the whole text into one
// RGBA8 texture of its own instead (text colour, outline and shadow baked
// in), made only when asked for; a label with a glyph too large for the
// atlas draws that texture.
// It does not shape complex scripts, lay out right-to-left, blur shadows or
// use bitmap fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kite/BlendFunc.h"
#include "kite/Geometry.h"
#include "kite/Node.h"
#include "kite/Texture2D.h"

namespace kite {

class FontFace;
struct LabelGlyphs;
struct LabelLayout;
struct LabelStyle;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };
enum class LabelEffect { Outline, Shadow };

struct TTFConfig {
  std::string fontFilePath;  // through the search paths
  float fontSize = 12;       // points
  float outlineSize = 0;     // points; positive turns the outline on

  TTFConfig() = default;
  TTFConfig(const std::string& file, float size = 12, float outline = 0)
      : fontFilePath(file), fontSize(size), outlineSize(outline) {}
};

class Label : public Node {
 public:
  Label();
  ~Label() override;

  // Null (one log line naming the file) when the font file is missing or
  // is not a font.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::zero(),
                              TextHAlignment hAlignment = TextHAlignment::Left,
                              TextVAlignment vAlignment = TextVAlignment::Top);
  static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                              TextHAlignment hAlignment = TextHAlignment::Left,
                              float maxLineWidth = 0);
  // Any family name: the installed font fontconfig matches it to (a
  // substitute or the default sans font when it is not installed), or a
  // font file found through the search paths. Null (logged) only when no
  // font is installed at all.
  static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                     float fontSize, const Size& dimensions = Size::zero(),
                                     TextHAlignment hAlignment = TextHAlignment::Left,
                                     TextVAlignment vAlignment = TextVAlignment::Top);

  bool initWithTTF(const TTFConfig& config, const std::string& text, const Size& dimensions,
                   TextHAlignment hAlignment, TextVAlignment vAlignment, float maxLineWidth);
  bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                          const Size& dimensions, TextHAlignment hAlignment,
                          TextVAlignment vAlignment);

  // --- font ---
  // Makes it a TTF label in that configuration and lays the text out again.
  // False (logged), leaving the label as it was, when the file cannot be used.
  bool setTTFConfig(const TTFConfig& config);
  const TTFConfig& getTTFConfig() const { return ttfConfig_; }
  // Makes it a system-font label (keeping the size in effect when it was a
  // TTF label); false (logged) and unchanged when nothing matches.
  bool setSystemFontName(const std::string& fontName);
  const std::string& getSystemFontName() const { return systemFontName_; }
  void setSystemFontSize(float fontSize);
  float getSystemFontSize() const { return systemFontSize_; }
  bool isSystemFont() const { return systemFont_; }
  // The size in effect, in points, whichever kind the label is.
  float getFontSize() const { return systemFont_ ? systemFontSize_ : ttfConfig_.fontSize; }
  // The font file drawn from (after the search paths or fontconfig).
  std::string getFontFilePath() const;

  // --- text and layout ---
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  // Code points in the text.
  int getStringLength() const;
  int getStringNumLines() const;
  float getLineHeight() const;
  // The ink-free box of one laid-out line in node space (points, y up): x
  // where the line starts after alignment, its width, and the line's full
  // height. Zero for a line that does not exist.
  Rect getLineRect(int line) const;

  // A zero width turns wrapping off; a zero height fits the text.
  void setDimensions(float width, float height);
  Size getDimensions() const { return dimensions_; }
  void setWidth(float width) { setDimensions(width, dimensions_.height); }
  void setHeight(float height) { setDimensions(dimensions_.width, height); }
  // Wraps without fixing the width when no dimensions width is set.
  void setMaxLineWidth(float width);
  float getMaxLineWidth() const { return maxLineWidth_; }
  void setHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
  void setVerticalAlignment(TextVAlignment alignment);
  TextVAlignment getVerticalAlignment() const { return vAlignment_; }
  void setAlignment(TextHAlignment h, TextVAlignment v) {
    setHorizontalAlignment(h);
    setVerticalAlignment(v);
  }

  // --- appearance ---
  // Baked into the texture; the node colour (setColor) tints on top of it.
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return textColor_; }
  // A stroke of `outlineSize` points around the glyphs, under them. A
  // negative size keeps the size in effect; an outline of size 0 is not drawn.
  void enableOutline(const Color4B& color, float outlineSize = -1);
  // The glyphs (with their outline) offset by `offset` points, under them.
  // Blur is not supported and ignored.
  void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                    int blurRadius = 0);
  void disableEffect();
  void disableEffect(LabelEffect effect);
  bool isOutlineEnabled() const { return outline_ && ttfConfig_.outlineSize > 0; }
  float getOutlineSize() const { return ttfConfig_.outlineSize; }
  const Color4B& getOutlineColor() const { return outlineColor_; }
  bool isShadowEnabled() const { return shadow_; }
  const Color4B& getShadowColor() const { return shadowColor_; }
  const Size& getShadowOffset() const { return shadowOffset_; }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  // --- drawing ---
  // The text composed into one texture, rebuilt now if needed (the label
  // draws from the glyph atlas, not from it); null when nothing shows
  // (empty text, only spaces, or a texture too large to make).
  Texture2D* getTexture() const;
  // Where that texture is drawn, in node space (points, y up); it covers
  // the ink of glyphs, outline and shadow.
  Rect getTextureRect() const;
  void draw(DrawContext& context) override;

  // Times the text has been laid out (for tests and benchmarks).
  uint64_t getLayoutCount() const { return layoutCount_; }

 protected:
  void refreshContentSize() override;

 private:
  // Marks the layout and the content size stale; the text is laid out
  // again when something reads the size or the lines, or draws the label.
  void relayout();
  void ensureLayout() const;
  void invalidateTexture() { textureDirty_ = glyphsDirty_ = true; }
  LabelStyle style() const;
  // The glyph quads, rebuilt now if needed; null without a layout.
  const LabelGlyphs* updateGlyphs() const;
  bool updateTexture() const;

  FontFace* face_ = nullptr;
  bool systemFont_ = false;
  TTFConfig ttfConfig_;
  std::string systemFontName_;
  float systemFontSize_ = 12;

  std::string text_;
  Size dimensions_;
  float maxLineWidth_ = 0;
  TextHAlignment hAlignment_ = TextHAlignment::Left;
  TextVAlignment vAlignment_ = TextVAlignment::Top;
  mutable std::unique_ptr<LabelLayout> layout_;
  mutable bool layoutDirty_ = true;
  mutable uint64_t layoutCount_ = 0;

  Color4B textColor_{255, 255, 255, 255};
  bool outline_ = false;
  Color4B outlineColor_{0, 0, 0, 255};
  bool shadow_ = false;
  Color4B shadowColor_{0, 0, 0, 255};
  Size shadowOffset_{2, -2};
  BlendFunc blend_ = kBlendAlpha;

  // Built lazily from the layout by updateTexture().
  mutable RefPtr<Texture2D> texture_;
  mutable Rect textureRect_;
  mutable float textureScale_ = 0;
  mutable bool textureDirty_ = true;
  // Built lazily from the layout by updateGlyphs().
  mutable std::unique_ptr<LabelGlyphs> glyphs_;
  mutable float glyphsScale_ = 0;
  mutable uint64_t glyphsGeneration_ = 0;
  mutable bool glyphsDirty_ = true;
};

}  // namespace kite
