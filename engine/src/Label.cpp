/*
 * Shows a text with a font face, doing the costly work only when a result is asked for. Setters
 * store a value and mark what it affects: text, font and alignment changes go through relayout,
 * while colours and effects leave the layout alone. ensureLayout rebuilds the layout, and
 * updateGlyphs and updateTexture build on it, each with its own cache. draw normally sends tinted
 * glyph quads from the atlas pages and uses the single texture when the glyphs are too large. The
 * const getters fill these caches too.
 */
#include "kite/Label.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <vector>

#include "FontFace.h"
#include "LabelLayout.h"
#include "kite/DrawContext.h"
#include "kite/FileUtils.h"
#include "kite/GlyphAtlas.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace kite {

namespace {

// Dimensions and widths: anything not a positive finite number means "none".
float lengthOrZero(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

bool validFontSize(float size, const std::string& font) {
  if (std::isfinite(size) && size > 0) return true;
  log("kite: label font size %g refused for %s", static_cast<double>(size), font.c_str());
  return false;
}

// Opens face 0, the first one in a collection file such as a .ttc.
FontFace* openFontFile(const std::string& file) {
  const std::string path = FileUtils::shared().fullPathForFilename(file);
  if (path.empty()) {
    log("kite: label font file not found: %s", file.c_str());
    return nullptr;
  }
  return FontLibrary::shared().face(path, 0);
}

// Compares the extension without regard to case: "Title.TTF" gives "ttf" and counts as a file,
// while a name without a dot does not.
bool namesFontFile(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "ttf" || ext == "ttc" || ext == "otf";
}

// A system font name that is a font file found through the search paths is
// that file; any other name is a family for fontconfig.
FontFace* openSystemFont(const std::string& name) {
  // A name that looks like a file but is not found falls through and is tried as a family name.
  if (namesFontFile(name)) {
    const std::string path = FileUtils::shared().fullPathForFilename(name);
    if (!path.empty()) return FontLibrary::shared().face(path, 0);
  }
  return FontLibrary::shared().systemFace(name);
}

// Multiplies two channels as fractions of 255, rounding to nearest: 128 by 255 gives (32640 + 127)
// / 255 = 128, so full white changes nothing.
uint8_t scaled(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

Color4B modulate(const Color4B& c, const Color4B& tint) {
  return Color4B(scaled(c.r, tint.r), scaled(c.g, tint.g), scaled(c.b, tint.b),
                 scaled(c.a, tint.a));
}

// Shared by the create functions: init gets the new label and returns whether it worked. The
// caller receives an autoreleased label, or null once a failed one is deleted.
template <class Init>
Label* makeLabel(Init&& init) {
  auto* label = new (std::nothrow) Label();
  if (label && init(*label)) {
    label->autorelease();
    return label;
  }
  delete label;
  return nullptr;
}

}  // namespace

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label::~Label() = default;

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
  return makeLabel([&](Label& l) {
    return l.initWithTTF(TTFConfig(fontFile, fontSize), text, dimensions, hAlignment, vAlignment,
                         0);
  });
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text,
                            TextHAlignment hAlignment, float maxLineWidth) {
  return makeLabel([&](Label& l) {
    return l.initWithTTF(config, text, Size::zero(), hAlignment, TextVAlignment::Top, maxLineWidth);
  });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
  return makeLabel([&](Label& l) {
    return l.initWithSystemFont(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
  });
}

bool Label::initWithTTF(const TTFConfig& config, const std::string& text, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment, float maxLineWidth) {
  if (!Node::init()) return false;
  text_ = text;
  dimensions_ = Size(lengthOrZero(dimensions.width), lengthOrZero(dimensions.height));
  hAlignment_ = hAlignment;
  vAlignment_ = vAlignment;
  maxLineWidth_ = lengthOrZero(maxLineWidth);
  // Last, because the font decides whether the init succeeds.
  return setTTFConfig(config);
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment,
                               TextVAlignment vAlignment) {
  if (!Node::init() || !validFontSize(fontSize, fontName)) return false;
  text_ = text;
  dimensions_ = Size(lengthOrZero(dimensions.width), lengthOrZero(dimensions.height));
  hAlignment_ = hAlignment;
  vAlignment_ = vAlignment;
  systemFontSize_ = fontSize;
  // On a fresh label face_ is still null, so setSystemFontName keeps the size stored above.
  return setSystemFontName(fontName);
}

// --- font ---

bool Label::setTTFConfig(const TTFConfig& config) {
  // The size and the file are checked before a field changes, so a refused config leaves the label
  // with its old font.
  if (!validFontSize(config.fontSize, config.fontFilePath)) return false;
  FontFace* face = openFontFile(config.fontFilePath);
  if (!face) return false;
  face_ = face;
  systemFont_ = false;
  ttfConfig_ = config;
  // The config also decides the outline: a size of 0, negative or not finite is stored as 0 and
  // turns off an outline enabled earlier.
  ttfConfig_.outlineSize = lengthOrZero(config.outlineSize);
  outline_ = ttfConfig_.outlineSize > 0;
  relayout();
  return true;
}

bool Label::setSystemFontName(const std::string& fontName) {
  FontFace* face = openSystemFont(fontName);
  if (!face) return false;
  // When switching from a font file, its size carries over, so the text keeps its size under the
  // system font.
  if (!systemFont_ && face_) systemFontSize_ = ttfConfig_.fontSize;
  face_ = face;
  systemFont_ = true;
  systemFontName_ = fontName;
  relayout();
  return true;
}

void Label::setSystemFontSize(float fontSize) {
  if (!validFontSize(fontSize, systemFontName_)) return;
  systemFontSize_ = fontSize;
  // While a font file is in use the size is only stored, as it does not affect the current layout.
  if (systemFont_) relayout();
}

std::string Label::getFontFilePath() const { return face_ ? face_->path() : std::string(); }

// --- text and layout ---

void Label::setString(const std::string& text) {
  // Setting the same text again costs no new layout.
  if (text == text_) return;
  text_ = text;
  relayout();
}

int Label::getStringLength() const {
  ensureLayout();
  return layout_ ? static_cast<int>(layout_->codePoints) : 0;
}

int Label::getStringNumLines() const {
  ensureLayout();
  return layout_ ? static_cast<int>(layout_->lines.size()) : 0;
}

float Label::getLineHeight() const {
  ensureLayout();
  return layout_ ? layout_->lineHeight : 0;
}

Rect Label::getLineRect(int line) const {
  ensureLayout();
  if (!layout_ || line < 0 || static_cast<size_t>(line) >= layout_->lines.size()) return Rect();
  const LaidLine& l = layout_->lines[static_cast<size_t>(line)];
  // Line tops are measured down from the top of the label, node coordinates up from the bottom.
  // With height 100, l.top 20 and line height 24, the top edge is at 80 and the rect starts at y
  // 56.
  const float top = getContentSize().height - l.top;
  return Rect(l.x, top - layout_->lineHeight, l.width, layout_->lineHeight);
}

void Label::setDimensions(float width, float height) {
  // Cleaned before the comparison: a raw NaN never equals the stored value and would force a new
  // layout on every call.
  const Size dims(lengthOrZero(width), lengthOrZero(height));
  if (dims == dimensions_) return;
  dimensions_ = dims;
  relayout();
}

void Label::setMaxLineWidth(float width) {
  const float w = lengthOrZero(width);
  if (w == maxLineWidth_) return;
  maxLineWidth_ = w;
  relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
  if (alignment == hAlignment_) return;
  hAlignment_ = alignment;
  relayout();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
  if (alignment == vAlignment_) return;
  vAlignment_ = alignment;
  relayout();
}

// Only marks things as out of date. Several setters in a row therefore cost one layout, done when
// a getter or draw next needs it.
void Label::relayout() {
  layoutDirty_ = true;
  markContentSizeStale();
  invalidateTexture();
}

// The layout must exist first, because ensureLayout sets the content size from it.
void Label::refreshContentSize() {
  ensureLayout();
  Node::refreshContentSize();
}

// Const so that getters can call it; the layout it builds is a cache.
void Label::ensureLayout() const {
  if (!layoutDirty_) return;
  // Cleared before the work, so a nested call returns at once. Without a face nothing is laid out,
  // and relayout sets the flag again once a font is set.
  layoutDirty_ = false;
  if (!face_) return;
  LayoutRequest request;
  request.fontSize = getFontSize();
  request.dimensions = dimensions_;
  // A fixed width wins over the maximum line width: 200 and 300 wrap at 200, 0 and 300 at 300.
  // Both 0 leaves a wrap width of 0.
  request.wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
  request.hAlignment = hAlignment_;
  request.vAlignment = vAlignment_;
  layout_ = std::make_unique<LabelLayout>(layoutText(text_, face_, request));
  ++layoutCount_;
  // A size set from outside since the change stands until the next one.
  if (isContentSizeStale()) const_cast<Label*>(this)->Node::setContentSize(layout_->contentSize);
}

// --- appearance ---

void Label::setTextColor(const Color4B& color) {
  // Colour does not move glyphs, so the layout is kept and only the drawn results are invalidated.
  if (color == textColor_) return;
  textColor_ = color;
  invalidateTexture();
}

void Label::enableOutline(const Color4B& color, float outlineSize) {
  outlineColor_ = color;
  // A negative size means keep the current one: -1 after an outline of 3 leaves 3 and changes only
  // the colour.
  if (outlineSize >= 0) ttfConfig_.outlineSize = lengthOrZero(outlineSize);
  outline_ = true;
  invalidateTexture();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int /*blurRadius*/) {
  shadow_ = true;
  shadowColor_ = color;
  // Each axis is checked on its own, and negative offsets are allowed because a shadow may fall to
  // either side.
  shadowOffset_ = Size(std::isfinite(offset.width) ? offset.width : 0,
                       std::isfinite(offset.height) ? offset.height : 0);
  invalidateTexture();
}

// Colours, the outline size and the shadow offset are kept, so enableOutline with a negative size
// brings back the old width.
void Label::disableEffect() {
  outline_ = false;
  shadow_ = false;
  invalidateTexture();
}

void Label::disableEffect(LabelEffect effect) {
  (effect == LabelEffect::Outline ? outline_ : shadow_) = false;
  invalidateTexture();
}

// --- drawing ---

LabelStyle Label::style() const {
  LabelStyle style;
  style.fontSize = getFontSize();
  style.text = textColor_;
  // An outline that is off is passed on as size 0, whatever size is stored.
  style.outlineSize = isOutlineEnabled() ? ttfConfig_.outlineSize : 0;
  style.outline = outlineColor_;
  style.shadow = shadow_;
  style.shadowColor = shadowColor_;
  style.shadowOffset = Vec2(shadowOffset_.width, shadowOffset_.height);
  return style;
}

// Returns the cached quads, rebuilt when the label, the content scale or the atlas generation has
// changed. Null when there is no layout. The label keeps ownership.
const LabelGlyphs* Label::updateGlyphs() const {
  ensureLayout();
  if (!layout_) return nullptr;
  const float scale = SceneManager::shared().getContentScaleFactor();
  const uint64_t generation = GlyphAtlas::shared().generation();
  if (!glyphs_) glyphs_ = std::make_unique<LabelGlyphs>();
  if (glyphsDirty_ || scale != glyphsScale_ || generation != glyphsGeneration_) {
    buildGlyphQuads(*layout_, style(), scale, *glyphs_);
    glyphsDirty_ = false;
    glyphsScale_ = scale;
    // Packing may have dropped the pages on the way: the quads keep theirs.
    glyphsGeneration_ = GlyphAtlas::shared().generation();
  }
  return glyphs_.get();
}

// Returns whether there is a texture to draw. Failures are cached too: the flag and scale are
// stored before the work, so a text that yields no bitmap is not tried again until the label or
// the scale changes.
bool Label::updateTexture() const {
  const float scale = SceneManager::shared().getContentScaleFactor();
  if (!textureDirty_ && scale == textureScale_) return texture_.get() != nullptr;
  textureDirty_ = false;
  textureScale_ = scale;
  // The old texture goes first, so a failure below leaves none rather than an outdated one.
  texture_.reset();
  textureRect_ = Rect();
  ensureLayout();
  if (!layout_) return false;
  LabelBitmap bitmap;
  if (!rasteriseLayout(*layout_, style(), scale, bitmap)) return false;
  texture_ = Texture2D::createWithData(bitmap.rgba.data(), bitmap.width, bitmap.height);
  textureRect_ = bitmap.rect;
  return texture_.get() != nullptr;
}

Texture2D* Label::getTexture() const {
  updateTexture();
  return texture_.get();
}

Rect Label::getTextureRect() const {
  updateTexture();
  return textureRect_;
}

void Label::draw(DrawContext& context) {
  const LabelGlyphs* glyphs = updateGlyphs();
  if (!glyphs) return;
  const Color4B tint = context.getDisplayedColor4B();
  // The glyphs do not go through the atlas here, so the whole text is drawn as one quad, with the
  // tint applied by the draw call.
  if (glyphs->tooLarge) {
    if (updateTexture())
      context.drawTexturedQuad(texture_.get(), textureRect_, Rect(0, 0, 1, 1), tint, blend_);
    return;
  }
  const bool plain = tint == Color4B(255, 255, 255, 255);
  // One buffer shared by all labels and refilled for each run, so its memory is reused. The cached
  // vertices are not tinted in place, as the next draw would then apply the tint twice.
  static std::vector<Vertex> tinted;
  for (const GlyphRun& run : glyphs->runs) {
    const Vertex* vertices = glyphs->vertices.data() + run.first;
    if (!plain) {
      tinted.assign(vertices, vertices + run.count);
      for (Vertex& v : tinted) v.color = modulate(v.color, tint);
      vertices = tinted.data();
    }
    context.drawTriangles(vertices, run.count, run.page.get(), blend_);
  }
}

}  // namespace kite
