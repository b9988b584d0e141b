/*
 * Builds and configures label, nine-slice, particle, button and scroll view nodes from scene
 * entries. Each loader works in two steps: a read function copies the entry's keys into a plain
 * spec struct and reports bad values, then the spec is applied to the node. When reading is
 * refused, loadProperties returns false before the node is touched. A node of another class has
 * its kind's keys read and reported but not applied, and still gets the common properties from
 * NodeLoader. Labels and particle systems look at the reader's current entry already in
 * createNode, because their font or definition file matters at creation.
 */
#include "kite/ContentLoaders.h"

#include "kite/ControlButton.h"
#include "kite/FileUtils.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/Node.h"
#include "kite/ParticleSystem.h"
#include "kite/SceneReader.h"
#include "kite/ScrollView.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace kite {

namespace {

// What each content kind's entry says, read and checked before the node
// class sees it.
struct LabelSpec {
  // An empty font, hAlign or vAlign counts as not given and leaves the label as it is. The text
  // needs its own flag, because an empty string is a text an entry may ask for.
  std::string text, font, hAlign, vAlign;
  bool hasText = false;
  float fontSize = 0;
  bool hasFontSize = false;
  Size dimensions;
  bool hasDimensions = false;
};

// Once readNineSlice has succeeded, the entry gave exactly one of image and frame. nineSliceFrame
// tells them apart by whether frame is empty.
struct NineSliceSpec {
  std::string image, frame;
  // Valid only while hasInsets is true, since a list refused halfway leaves its first numbers in
  // here.
  float insets[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool hasInsets = false;
  Size preferredSize;
  bool hasPreferredSize = false;
};

// An empty positionType matches none of the names tested in loadProperties, so the system keeps
// the type it was created with.
struct ParticlesSpec {
  std::string positionType;
  bool hasAutoRemove = false, autoRemove = false;
};

// The three-element arrays are indexed by state in the order of kStateNames and kButtonStates. All
// of them must change together if a state is added or moved.
struct ButtonSpec {
  std::string images[3];  // normal, highlighted, disabled
  std::string title, font;
  bool hasTitle = false;
  float fontSize = 0;
  bool hasFontSize = false;
  Color3B titleColors[3];
  // One flag per state, so a state without a colour is not written to the button, which then falls
  // back to its normal colour.
  bool hasTitleColor[3] = {false, false, false};
  Size preferredSize;
  bool hasPreferredSize = false;
  bool hasZoom = false, zoomOnTouchDown = true;
  bool hasEnabled = false, enabled = true;
};

// Each flag says whether the entry gave the value; the initial values of bounces and clipping do
// not reach the view while their flags are false.
struct ScrollViewSpec {
  Size viewSize;
  bool hasViewSize = false;
  Vec2 contentOffset;
  bool hasContentOffset = false;
  std::string direction;
  bool hasBounces = false, bounces = true;
  bool hasClipping = false, clipping = true;
};

// Labels without a font of their own.
const char* const kDefaultFont = "sans-serif";

// These strings are both the entry's keys for the state images and the keys accepted inside
// 'titleColors'. Their index selects the matching slot in ButtonSpec and kButtonStates.
const char* const kStateNames[3] = {"normal", "highlighted", "disabled"};

// A referenced file must be found through the search paths, and only there.
bool requireFile(SceneNodeData& data, const std::string& key, const std::string& file) {
  // Stays empty when the file simply was not found; otherwise it holds the reason the name was
  // turned down, and the report says "refused" instead of "is missing".
  std::string refusal;
  if (FileUtils::shared().isDataFileExist(file, &refusal)) return true;
  data.reportError(key + " '" + file + "' " +
                   (refusal.empty() ? "is missing" : "refused: " + refusal));
  return false;
}

// The test is case-sensitive and wants at least one character before the extension: "a.ttf"
// passes, while ".ttf" and "A.TTF" are taken as system font names.
bool isTrueTypeFile(const std::string& font) {
  return font.size() > 4 && font.compare(font.size() - 4, 4, ".ttf") == 0;
}

// A .ttf must be found through the search paths. Any font name may end up
// opened as a file (a system font name that names one is), so a name that
// would leave the search paths is refused whatever its extension.
bool checkFont(SceneNodeData& data, const std::string& font) {
  const std::string refusal = FileUtils::dataNameProblem(font);
  if (!refusal.empty()) {
    data.reportError("font '" + font + "' refused: " + refusal);
    return false;
  }
  // A system font name passes here without being looked up. Whether a font matches it only shows
  // when the name is applied to a label.
  return !isTrueTypeFile(font) || requireFile(data, "font", font);
}

// A size of zero or below is reported and then treated as not given, so loading goes on with the
// size the label already has. The bad number stays in *out, so callers must go by the result and
// not by the value.
bool readFontSize(SceneNodeData& data, float* out) {
  if (!data.getFloat("fontSize", out)) return false;
  if (*out > 0) return true;
  data.reportError("'fontSize' must be above 0");
  return false;
}

// Only a refused font makes this return false. A size or dimension that cannot be read leaves its
// flag false, and the label keeps what it has.
bool readLabel(SceneNodeData& data, LabelSpec* spec) {
  spec->hasText = data.getString("text", &spec->text);
  if (data.getString("font", &spec->font) && !checkFont(data, spec->font)) return false;
  spec->hasFontSize = readFontSize(data, &spec->fontSize);
  spec->hasDimensions = data.getSize("dimensions", &spec->dimensions);
  data.getChoice("hAlign", {"left", "center", "right"}, &spec->hAlign);
  data.getChoice("vAlign", {"top", "center", "bottom"}, &spec->vAlign);
  return true;
}

bool readNineSlice(SceneNodeData& data, NineSliceSpec* spec) {
  const bool hasImage = data.getString("image", &spec->image);
  const bool hasFrame = data.getString("frame", &spec->frame);
  // Equal flags cover both wrong cases at once: neither key given, or both.
  if (hasImage == hasFrame) {
    data.reportError("a nine-slice sprite needs 'image' or 'frame' (one of them)");
    return false;
  }
  if (hasImage && !requireFile(data, "image", spec->image)) return false;
  // The frame has to be in the cache before the scene is read, as nothing here loads a sprite
  // sheet.
  if (hasFrame && !SpriteFrameCache::shared().hasSpriteFrame(spec->frame)) {
    data.reportError("sprite frame '" + spec->frame + "' is not in the sprite frame cache");
    return false;
  }
  if (const Value* v = data.take("insets")) {
    const ValueVector& items = v->asValueVector();
    bool ok = v->type() == Value::Type::Vector && items.size() == 4;
    // Stops at the first bad item. With [4, 4, -1, 4] the third item clears ok, hasInsets stays
    // false and the two numbers already stored are ignored. The error costs the sprite only its
    // insets, not the whole load.
    for (size_t i = 0; ok && i < 4; ++i) {
      ok = isNumberValue(items[i]) && items[i].asFloat() >= 0;
      if (ok) spec->insets[i] = items[i].asFloat();
    }
    if (ok)
      spec->hasInsets = true;
    else
      data.reportError("'insets' must be [left, top, right, bottom], none negative");
  }
  spec->hasPreferredSize = data.getSize("preferredSize", &spec->preferredSize);
  return true;
}

// Both keys are optional, and nothing read here makes the load fail.
bool readParticles(SceneNodeData& data, ParticlesSpec* spec) {
  data.getChoice("positionType", {"free", "relative", "grouped"}, &spec->positionType);
  spec->hasAutoRemove = data.getBool("autoRemove", &spec->autoRemove);
  return true;
}

bool readButton(SceneNodeData& data, ButtonSpec* spec) {
  // A named image that cannot be found stops the button before its other keys are read. A state
  // without an image is no error; applyButton skips it.
  for (int i = 0; i < 3; ++i)
    if (data.getString(kStateNames[i], &spec->images[i]) &&
        !requireFile(data, std::string(kStateNames[i]) + " image", spec->images[i]))
      return false;
  spec->hasTitle = data.getString("title", &spec->title);
  if (data.getString("font", &spec->font) && !checkFont(data, spec->font)) return false;
  spec->hasFontSize = readFontSize(data, &spec->fontSize);
  // Mistakes in here are reported one by one and do not stop the button. With a good "normal" and
  // an unknown "pressed", the normal colour is applied and "pressed" is reported.
  if (const Value* v = data.take("titleColors")) {
    if (v->type() != Value::Type::Map) {
      data.reportError("'titleColors' must be an object of state colours");
    } else {
      for (const auto& kv : v->asValueMap()) {
        // Remains -1 when the key matches no state name, which keeps it from being used as an
        // index below.
        int state = -1;
        for (int i = 0; i < 3; ++i)
          if (kv.first == kStateNames[i]) state = i;
        if (state < 0)
          data.reportError("'titleColors' has no state '" + kv.first +
                           "' (normal, highlighted, disabled)");
        else if (readColorValue(kv.second, &spec->titleColors[state]))
          spec->hasTitleColor[state] = true;
        else
          data.reportError("'titleColors." + kv.first + "' must be a colour \"#RRGGBB\"");
      }
    }
  }
  spec->hasPreferredSize = data.getSize("preferredSize", &spec->preferredSize);
  spec->hasZoom = data.getBool("zoomOnTouchDown", &spec->zoomOnTouchDown);
  spec->hasEnabled = data.getBool("enabled", &spec->enabled);
  return true;
}

// No key is required, so an entry without any of them leaves the view with its own settings.
bool readScrollView(SceneNodeData& data, ScrollViewSpec* spec) {
  spec->hasViewSize = data.getSize("viewSize", &spec->viewSize);
  spec->hasContentOffset = data.getVec2("contentOffset", &spec->contentOffset);
  data.getChoice("direction", {"horizontal", "vertical", "both"}, &spec->direction);
  spec->hasBounces = data.getBool("bounces", &spec->bounces);
  spec->hasClipping = data.getBool("clipping", &spec->clipping);
  return true;
}

// Callers pass only a name that is not empty, and readLabel limits the choices, so the last branch
// stands for "center".
TextHAlignment hAlignmentOf(const std::string& name) {
  return name == "left"    ? TextHAlignment::Left
         : name == "right" ? TextHAlignment::Right
                           : TextHAlignment::Center;
}

TextVAlignment vAlignmentOf(const std::string& name) {
  return name == "top"      ? TextVAlignment::Top
         : name == "bottom" ? TextVAlignment::Bottom
                            : TextVAlignment::Center;
}

// The file's font: a .ttf through the search paths, anything else a
// system font name.
bool applyLabelFont(Label* label, const LabelSpec& spec, SceneNodeData& data) {
  // A font given without a size takes over the label's current size, which is 12 for a label fresh
  // from createNode.
  const float size = spec.hasFontSize ? spec.fontSize : label->getFontSize();
  if (spec.font.empty()) {
    if (!spec.hasFontSize) return true;
    // A label on a system font takes its size through its own setter, so the TTF config is left
    // alone. The comma sets the size first and then returns true.
    if (label->isSystemFont()) return label->setSystemFontSize(size), true;
    TTFConfig config = label->getTTFConfig();
    config.fontSize = size;
    return label->setTTFConfig(config);
  }
  if (isTrueTypeFile(spec.font)) {
    // Starts from the label's current config, so settings other than the file and the size are
    // kept.
    TTFConfig config = label->getTTFConfig();
    config.fontFilePath = spec.font;
    config.fontSize = size;
    if (label->setTTFConfig(config)) return true;
    data.reportError("font '" + spec.font + "' cannot be used");
    return false;
  }
  // The name goes first: when no font matches it, the function returns before the size is changed.
  if (!label->setSystemFontName(spec.font)) {
    data.reportError("no system font matches '" + spec.font + "'");
    return false;
  }
  label->setSystemFontSize(size);
  return true;
}

// Cap insets from distances to the edges: the centre cell of the image.
Rect capInsetsOf(const NineSliceSpec& spec, const Size& image) {
  // Without insets the sprite is handed an empty rect instead of a centre cell.
  if (!spec.hasInsets) return Rect();
  const float* in = spec.insets;
  // A 64x32 image with insets [8, 4, 8, 4] gives origin (8, 4) and size 48x24, because the left
  // and right insets both come off the width, and top and bottom off the height.
  return Rect(in[0], in[1], image.width - in[0] - in[2], image.height - in[1] - in[3]);
}

// readNineSlice has already found a named frame in the cache, so the caller's error for a null
// result names the image.
SpriteFrame* nineSliceFrame(const NineSliceSpec& spec) {
  if (!spec.frame.empty()) return SpriteFrameCache::shared().getSpriteFrameByName(spec.frame);
  Texture2D* texture = TextureCache::shared().addImage(spec.image);
  return texture ? SpriteFrame::createWithTexture(texture) : nullptr;
}

// Same order as kStateNames, so index i means the same state in both tables and in ButtonSpec.
const ControlButton::State kButtonStates[3] = {ControlButton::State::Normal,
                                               ControlButton::State::Highlighted,
                                               ControlButton::State::Disabled};

// The order matters: a font file replaces the title label, so the size is set after the font, on
// the label that stays. A failure returns at once and leaves the parts already applied on the
// button.
bool applyButton(ControlButton* button, const ButtonSpec& spec, SceneNodeData& data) {
  for (int i = 0; i < 3; ++i) {
    if (spec.images[i].empty()) continue;
    NineSliceSprite* background = NineSliceSprite::create(spec.images[i]);
    if (!background) {
      data.reportError(std::string(kStateNames[i]) + " image '" + spec.images[i] +
                       "' cannot be decoded");
      return false;
    }
    button->setBackgroundSpriteForState(background, kButtonStates[i]);
  }
  if (spec.hasTitle) button->setTitleForState(spec.title, ControlButton::State::Normal);
  if (isTrueTypeFile(spec.font)) {
    // setTitleTTFForState returns nothing, so success is seen by the label having been replaced.
    // The new label is created while the button still holds the old one, so the two cannot share
    // an address and the comparison is reliable.
    Node* before = button->getTitleLabelForState(ControlButton::State::Normal);
    button->setTitleTTFForState(spec.font, ControlButton::State::Normal);
    if (button->getTitleLabelForState(ControlButton::State::Normal) == before) {
      data.reportError("font '" + spec.font + "' cannot be used");
      return false;
    }
  } else if (!spec.font.empty()) {
    // The cast gives null when the button has no title or its title is not a Label; both are
    // reported like a name that matches no font.
    auto* label = dynamic_cast<Label*>(button->getTitleLabelForState(ControlButton::State::Normal));
    if (!label || !label->setSystemFontName(spec.font)) {
      data.reportError("no system font matches '" + spec.font + "'");
      return false;
    }
  }
  if (spec.hasFontSize)
    button->setTitleTTFSizeForState(spec.fontSize, ControlButton::State::Normal);
  for (int i = 0; i < 3; ++i)
    if (spec.hasTitleColor[i]) button->setTitleColorForState(spec.titleColors[i], kButtonStates[i]);
  // A size other than 0x0 also stops the button from fitting its background to the title, see
  // ControlButton::setPreferredSize.
  if (spec.hasPreferredSize) button->setPreferredSize(spec.preferredSize);
  if (spec.hasZoom) button->setZoomOnTouchDown(spec.zoomOnTouchDown);
  if (spec.hasEnabled) button->setEnabled(spec.enabled);
  return true;
}

// Kind properties given to a node of another class: reported, not applied.
void wrongClass(SceneNodeData& data, const char* kind) {
  data.reportError(std::string("the node is not a ") + kind + ": its " + kind +
                   " properties are not applied");
}

}  // namespace

// --- label ---

LabelLoader* LabelLoader::loader() { return kite::create<LabelLoader>(); }

Node* LabelLoader::createNode(Node*, SceneReader* reader) {
  // Made in the entry's font file when it has one, so the label is not
  // first matched against the system fonts for nothing.
  const SceneNodeData* data = reader ? reader->getCurrentNodeData() : nullptr;
  std::string refusal;  // reported when the properties are read
  if (data) {
    // Looks into the raw entry without changing the data, so readLabel can still read the font and
    // report what is wrong with it.
    auto font = data->getEntry().find("font");
    if (font != data->getEntry().end() && font->second.type() == Value::Type::String &&
        isTrueTypeFile(font->second.asString()) &&
        FileUtils::shared().isDataFileExist(font->second.asString(), &refusal))
      if (Label* label = Label::createWithTTF("", font->second.asString(), 12)) return label;
  }
  // Also the way for system font names, missing files and font files that failed to load.
  // loadProperties then applies or reports the entry's font, so the default font only lasts when
  // the entry gives none. The size of 12 stays unless the entry has a 'fontSize'.
  return Label::createWithSystemFont("", kDefaultFont, 12);
}

bool LabelLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                 SceneReader* reader) {
  LabelSpec spec;
  if (!readLabel(data, &spec)) return false;
  if (auto* label = dynamic_cast<Label*>(node)) {
    // An unusable font ends the load here, so neither the text nor the common properties are
    // applied.
    if (!applyLabelFont(label, spec, data)) return false;
    if (spec.hasText) label->setString(spec.text);
    if (spec.hasDimensions) label->setDimensions(spec.dimensions.width, spec.dimensions.height);
    if (!spec.hAlign.empty()) label->setHorizontalAlignment(hAlignmentOf(spec.hAlign));
    if (!spec.vAlign.empty()) label->setVerticalAlignment(vAlignmentOf(spec.vAlign));
  } else {
    wrongClass(data, "label");
  }
  return NodeLoader::loadProperties(node, parent, data, reader);
}

// --- nine-slice sprite ---

NineSliceLoader* NineSliceLoader::loader() { return kite::create<NineSliceLoader>(); }

// Created without an image; loadProperties gives it the frame.
Node* NineSliceLoader::createNode(Node*, SceneReader*) { return NineSliceSprite::create(); }

bool NineSliceLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                     SceneReader* reader) {
  NineSliceSpec spec;
  if (!readNineSlice(data, &spec)) return false;
  if (auto* sprite = dynamic_cast<NineSliceSprite*>(node)) {
    SpriteFrame* frame = nineSliceFrame(spec);
    if (!frame) {
      data.reportError("image '" + spec.image + "' cannot be decoded");
      return false;
    }
    // The insets are measured against the frame's own rect, not the whole texture, so they mean
    // the same for a frame that is one part of a larger sheet.
    sprite->setSpriteFrame(frame, capInsetsOf(spec, frame->getRect().size));
    if (spec.hasPreferredSize) sprite->setPreferredSize(spec.preferredSize);
  } else {
    wrongClass(data, "nine-slice sprite");
  }
  return NodeLoader::loadProperties(node, parent, data, reader);
}

// --- particles ---

ParticlesLoader* ParticlesLoader::loader() { return kite::create<ParticlesLoader>(); }

// A particle system is created from its definition file, so there is no empty node to fall back
// on: a missing, refused or unusable file gives null.
Node* ParticlesLoader::createNode(Node*, SceneReader* reader) {
  SceneNodeData* data = reader ? reader->getCurrentNodeData() : nullptr;
  std::string file;
  if (!data || !data->getString("file", &file)) {
    // Only a missing key gets this message. A 'file' that is present but was not read as a string
    // returns null without it.
    if (data && !data->has("file")) data->reportError("particles need a definition 'file'");
    return nullptr;
  }
  if (!requireFile(*data, "particle file", file)) return nullptr;
  ParticleSystem* system = ParticleSystem::create(file);
  if (!system) data->reportError("particle file '" + file + "' cannot be used");
  return system;
}

bool ParticlesLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                     SceneReader* reader) {
  ParticlesSpec spec;
  if (!readParticles(data, &spec)) return false;
  if (auto* system = dynamic_cast<ParticleSystem*>(node)) {
    if (spec.positionType == "free") system->setPositionType(ParticleSystem::PositionType::Free);
    if (spec.positionType == "relative")
      system->setPositionType(ParticleSystem::PositionType::Relative);
    if (spec.positionType == "grouped")
      system->setPositionType(ParticleSystem::PositionType::Grouped);
    // Set only when the entry has the key; otherwise the system keeps its own setting.
    if (spec.hasAutoRemove) system->setAutoRemoveOnFinish(spec.autoRemove);
  } else {
    wrongClass(data, "particle system");
  }
  return NodeLoader::loadProperties(node, parent, data, reader);
}

// --- push button ---

ButtonLoader* ButtonLoader::loader() { return kite::create<ButtonLoader>(); }

// The new button already carries an empty system font title, which gives applyButton a Label to
// put a system font name on.
Node* ButtonLoader::createNode(Node*, SceneReader*) { return ControlButton::create(); }

bool ButtonLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                  SceneReader* reader) {
  ButtonSpec spec;
  if (!readButton(data, &spec)) return false;
  if (auto* button = dynamic_cast<ControlButton*>(node)) {
    // Stops before the common properties when an image or font could not be used.
    if (!applyButton(button, spec, data)) return false;
  } else {
    wrongClass(data, "button");
  }
  return NodeLoader::loadProperties(node, parent, data, reader);
}

// --- scroll view ---

ScrollViewLoader* ScrollViewLoader::loader() { return kite::create<ScrollViewLoader>(); }

Node* ScrollViewLoader::createNode(Node*, SceneReader*) { return ScrollView::create(); }

bool ScrollViewLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                      SceneReader* reader) {
  ScrollViewSpec spec;
  if (!readScrollView(data, &spec)) return false;
  auto* view = dynamic_cast<ScrollView*>(node);
  // Handled first, unlike in the other loaders, because here the base call has to sit between the
  // view's settings and its content offset.
  if (!view) {
    wrongClass(data, "scroll view");
    return NodeLoader::loadProperties(node, parent, data, reader);
  }
  if (spec.hasViewSize) view->setViewSize(spec.viewSize);
  if (spec.direction == "horizontal") view->setDirection(ScrollView::Direction::Horizontal);
  if (spec.direction == "vertical") view->setDirection(ScrollView::Direction::Vertical);
  if (spec.direction == "both") view->setDirection(ScrollView::Direction::Both);
  if (spec.hasBounces) view->setBounceable(spec.bounces);
  if (spec.hasClipping) view->setClippingToBounds(spec.clipping);
  // The offset is clamped to the container, so it comes after contentSize.
  if (!NodeLoader::loadProperties(node, parent, data, reader)) return false;
  if (spec.hasContentOffset) view->setContentOffset(spec.contentOffset);
  return true;
}

}  // namespace kite
