/*
 * A push button that holds a title text, title colour, title label and background per state, with
 * the normal state standing in for those not set. The setters change these tables and then call
 * needsLayout, which shows the current state's nodes, refreshes the title and works out one size
 * for the button. Touches drive the pushed and highlighted flags, and from those come the zoom and
 * the control events. Label and background nodes are children of the button, may serve several
 * states, and are removed once no state uses them.
 */
#include "kite/ControlButton.h"

#include <algorithm>
#include <cctype>

#include "kite/ActionsInterval.h"
#include "kite/Label.h"
#include "kite/Log.h"

namespace kite {

namespace {

// The background lies below the title, and both lie below children added at depth 0 or above.
constexpr int kBackgroundDepth = -2;
constexpr int kTitleDepth = -1;

// One hook shared by all buttons. As a function-local static it is constructed on first use, so it
// can be set during start-up from other files.
ControlButton::TouchDownHook& touchDownHook() {
  static ControlButton::TouchDownHook hook;
  return hook;
}

bool endsWith(const std::string& text, const char* suffix) {
  const std::string s(suffix);
  // Without this check the backward comparison would read past the start of a text shorter than
  // the suffix.
  if (text.size() < s.size()) return false;
  // Compares from the last character and ignores case. The casts to unsigned char are needed
  // because tolower is undefined for negative char values.
  return std::equal(s.rbegin(), s.rend(), text.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

bool isFontFile(const std::string& name) {
  return endsWith(name, ".ttf") || endsWith(name, ".otf") || endsWith(name, ".ttc");
}

// When a font file cannot be loaded, the same name is tried as a system font.
Label* makeTitle(const std::string& title, const std::string& fontName, float fontSize) {
  if (isFontFile(fontName)) {
    if (Label* label = Label::createWithTTF(title, fontName, fontSize)) return label;
  }
  return Label::createWithSystemFont(title, fontName, fontSize);
}

// Takes the state's own entry, else the normal one. The result can still be end() when neither is
// set, so callers must test it.
template <class Map>
auto lookUp(const Map& map, Control::State state) -> decltype(map.begin()) {
  auto it = map.find(state);
  if (it == map.end()) it = map.find(Control::State::Normal);
  return it;
}

}  // namespace

const char* const ControlButton::kDefaultTitleFont = "sans-serif";

ControlButton::ControlButton() = default;

ControlButton::~ControlButton() = default;

// --- creation ---

ControlButton* ControlButton::create() { return kite::create<ControlButton>(); }

ControlButton* ControlButton::create(Node* titleLabel, NineSliceSprite* background) {
  auto* button = new (std::nothrow) ControlButton();
  if (button && button->initWithLabelAndBackgroundSprite(titleLabel, background)) {
    button->autorelease();
    return button;
  }
  // Deleting null does nothing, so this covers both a failed allocation and a failed init.
  delete button;
  return nullptr;
}

ControlButton* ControlButton::create(NineSliceSprite* background) {
  auto* button = new (std::nothrow) ControlButton();
  if (button && button->initWithBackgroundSprite(background)) {
    button->autorelease();
    return button;
  }
  delete button;
  return nullptr;
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName,
                                     float fontSize) {
  auto* button = new (std::nothrow) ControlButton();
  if (button && button->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize)) {
    button->autorelease();
    return button;
  }
  delete button;
  return nullptr;
}

bool ControlButton::init() {
  return initWithLabelAndBackgroundSprite(
      Label::createWithSystemFont("", kDefaultTitleFont, kDefaultTitleFontSize), nullptr);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* titleLabel,
                                                     NineSliceSprite* background) {
  if (!Control::init()) return false;
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  if (titleLabel) {
    // Text and colour go into the tables before the label is set, because setTitleLabelForState
    // ends in needsLayout, which writes the table values onto the label. Without this the label
    // would lose its text and turn white.
    if (auto* label = dynamic_cast<Label*>(titleLabel)) titles_[State::Normal] = label->getString();
    titleColors_[State::Normal] = titleLabel->getColor();
    setTitleLabelForState(titleLabel, State::Normal);
  }
  if (background) setBackgroundSpriteForState(background, State::Normal);
  needsLayout();
  return true;
}

bool ControlButton::initWithBackgroundSprite(NineSliceSprite* background) {
  // Shows the image as it is, not shrunk to the empty title's margins.
  const Size imageSize = background ? background->getPreferredSize() : Size();
  Label* empty = Label::createWithSystemFont("", kDefaultTitleFont, kDefaultTitleFontSize);
  if (!initWithLabelAndBackgroundSprite(empty, background)) return false;
  // Any size but 0x0 also ends the fitting to the title; with no background the size is 0x0 and
  // the fitting stays on.
  setPreferredSize(imageSize);
  return true;
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title,
                                                        const std::string& fontName,
                                                        float fontSize) {
  return initWithLabelAndBackgroundSprite(makeTitle(title, fontName, fontSize), nullptr);
}

// --- children of the states ---

void ControlButton::adopt(Node* node, int depth) {
  // A node shared by several states is already a child after the first one and must not be added
  // again.
  if (node->getParent() != this) Node::addChild(node, depth);
}

// Call this after the tables have been updated: the node stays as long as any state still refers
// to it.
void ControlButton::dropIfUnused(Node* node) {
  if (!node || node->getParent() != this) return;
  for (const auto& kv : titleLabels_)
    if (kv.second.get() == node) return;
  for (const auto& kv : backgrounds_)
    if (kv.second.get() == node) return;
  removeChild(node, true);
}

// --- title ---

void ControlButton::setTitleForState(const std::string& title, State state) {
  titles_[state] = title;
  needsLayout();
}

std::string ControlButton::getTitleForState(State state) const {
  auto it = lookUp(titles_, state);
  return it == titles_.end() ? std::string() : it->second;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
  titleColors_[state] = color;
  needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
  auto it = lookUp(titleColors_, state);
  return it == titleColors_.end() ? Color3B::white() : it->second;
}

void ControlButton::setTitleLabelForState(Node* titleLabel, State state) {
  // A label that is a child of some other node is refused, while one already in this button may be
  // used for a further state.
  if (titleLabel && titleLabel->getParent() && titleLabel->getParent() != this) {
    log("kite: ControlButton: the title label (tag %d) already has a parent", titleLabel->getTag());
    return;
  }
  // Looks for the state's own entry and not the normal fallback; otherwise giving a state the
  // normal label explicitly would look like no change. The RefPtr keeps the old label alive while
  // its entry is replaced.
  auto it = titleLabels_.find(state);
  RefPtr<Node> old = it == titleLabels_.end() ? RefPtr<Node>() : it->second;
  if (old.get() == titleLabel) return;
  if (titleLabel)
    titleLabels_[state] = titleLabel;
  else
    titleLabels_.erase(state);
  dropIfUnused(old.get());
  if (titleLabel) adopt(titleLabel, kTitleDepth);
  needsLayout();
}

Node* ControlButton::getTitleLabelForState(State state) const {
  auto it = lookUp(titleLabels_, state);
  return it == titleLabels_.end() ? nullptr : it->second.get();
}

// The new label starts with the text and size the state shows now. If the font cannot be used, the
// old label stays in place, which callers can use to detect the failure.
void ControlButton::setTitleTTFForState(const std::string& fontFile, State state) {
  float size = getTitleTTFSizeForState(state);
  if (size <= 0) size = kDefaultTitleFontSize;
  // The label logs a font it cannot use.
  if (Label* label = Label::createWithTTF(getTitleForState(state), fontFile, size))
    setTitleLabelForState(label, state);
}

std::string ControlButton::getTitleTTFForState(State state) const {
  auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
  if (!label) return std::string();
  return label->isSystemFont() ? label->getSystemFontName() : label->getTTFConfig().fontFilePath;
}

void ControlButton::setTitleTTFSizeForState(float size, State state) {
  // For a state without its own label this is the normal label, so the size changes for every
  // state that shares it.
  auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
  if (!label) {
    log("kite: ControlButton: setTitleTTFSizeForState(%g): the title is not a label", size);
    return;
  }
  if (label->isSystemFont()) {
    label->setSystemFontSize(size);
  } else {
    TTFConfig config = label->getTTFConfig();
    config.fontSize = size;
    label->setTTFConfig(config);
  }
  needsLayout();
}

// Gives 0 when there is no title or it is not a Label; setTitleTTFForState then uses the default
// size.
float ControlButton::getTitleTTFSizeForState(State state) const {
  auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
  return label ? label->getFontSize() : 0;
}

// --- background ---

void ControlButton::setBackgroundSpriteForState(NineSliceSprite* sprite, State state) {
  if (sprite && sprite->getParent() && sprite->getParent() != this) {
    log("kite: ControlButton: the background sprite (tag %d) already has a parent",
        sprite->getTag());
    return;
  }
  // Works like setTitleLabelForState: exact state, old sprite held until the table is updated,
  // then dropped if no state uses it.
  auto it = backgrounds_.find(state);
  RefPtr<NineSliceSprite> old = it == backgrounds_.end() ? RefPtr<NineSliceSprite>() : it->second;
  if (old.get() == sprite) return;
  if (sprite)
    backgrounds_[state] = sprite;
  else
    backgrounds_.erase(state);
  dropIfUnused(old.get());
  if (sprite) adopt(sprite, kBackgroundDepth);
  needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state) {
  if (!frame) {
    log("kite: ControlButton: setBackgroundSpriteFrameForState got no frame");
    return;
  }
  if (NineSliceSprite* sprite = NineSliceSprite::createWithSpriteFrame(frame))
    setBackgroundSpriteForState(sprite, state);
}

NineSliceSprite* ControlButton::getBackgroundSpriteForState(State state) const {
  auto it = lookUp(backgrounds_, state);
  return it == backgrounds_.end() ? nullptr : it->second.get();
}

// --- size ---

void ControlButton::setPreferredSize(const Size& size) {
  preferredSize_ = size;
  // 0x0 means fit to the title again. This overwrites what setAdjustBackgroundImage chose, so call
  // that one afterwards to combine fitting with a minimum size.
  adjustBackground_ = size.width == 0 && size.height == 0;
  needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
  adjustBackground_ = adjust;
  needsLayout();
}

void ControlButton::setMargins(int horizontal, int vertical) {
  marginH_ = horizontal;
  marginV_ = vertical;
  needsLayout();
}

Size ControlButton::titleSize(Node* label) const {
  return label ? label->getBoundingBox().size : Size();
}

Size ControlButton::backgroundSize(const Size& title) const {
  // The preferred size acts as a minimum here. A 100x20 title with margins 8 and 4 gives 116x28,
  // and a preferred size of 150x0 raises that to 150x28.
  if (adjustBackground_) {
    return Size(std::max(title.width + 2.f * marginH_, preferredSize_.width),
                std::max(title.height + 2.f * marginV_, preferredSize_.height));
  }
  // Both sides must be set to count. Otherwise the normal background's own size is used, or the
  // title's when there is no background.
  if (preferredSize_.width > 0 && preferredSize_.height > 0) return preferredSize_;
  const NineSliceSprite* background = getBackgroundSprite();
  return background ? background->getPreferredSize() : title;
}

// Can run at any time, since it derives everything from the tables and flags. The title's text is
// set before it is measured, because the button's size may depend on it.
void ControlButton::needsLayout() {
  const State state = getState();
  Node* label = getTitleLabelForState(state);
  NineSliceSprite* background = getBackgroundSpriteForState(state);
  // Compares nodes rather than states, so a label shared by several states stays visible in each
  // of them.
  for (const auto& kv : titleLabels_) kv.second->setVisible(kv.second.get() == label);
  for (const auto& kv : backgrounds_) kv.second->setVisible(kv.second.get() == background);
  if (auto* text = dynamic_cast<Label*>(label)) {
    const std::string title = getTitleForState(state);
    if (text->getString() != title) text->setString(title);
  }
  if (label) label->setColor(getTitleColorForState(state));

  const Size size = backgroundSize(titleSize(label));
  // Every state's background, so switching states never changes the size.
  for (const auto& kv : backgrounds_) kv.second->setPreferredSize(size);
  setContentSize(size);
  // Puts a node's anchor at the same fraction of the button. In a 116x28 button, an anchor of
  // (0.5, 0.5) lands at (58, 14) and centres the node, while (0, 0) puts it in the origin corner.
  const auto place = [&size](Node* node) {
    const Vec2 a = node->getAnchorPoint();
    node->setPosition(Vec2(size.width * a.x, size.height * a.y));
  };
  if (background) place(background);
  if (label) place(label);
}

// --- state and zoom ---

void ControlButton::setHighlighted(bool highlighted) {
  // The base call comes first because runZoom reads the new highlighted flag.
  Control::setHighlighted(highlighted);
  if (zoomOnTouchDown_) runZoom();
}

void ControlButton::runZoom() {
  // Ends a zoom still under way, so a quick press and release do not leave two actions pulling at
  // the scale.
  stopActionByTag(kZoomActionTag);
  const bool pressed = isHighlighted() && isEnabled() && !isSelected();
  // The target is an absolute scale built on the base scale, so repeated presses do not add up.
  // Base scale 2 and ratio 1.1 zoom to 2.2 and then back to 2.
  const float target = pressed ? getZoomRatio() * getBaseScale() : getBaseScale();
  if (Action* zoom = ScaleTo::create(kZoomDuration, target)) {
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
  }
}

// --- touch-down hook ---

void ControlButton::setTouchDownHook(TouchDownHook hook) { touchDownHook() = std::move(hook); }

const ControlButton::TouchDownHook& ControlButton::getTouchDownHook() { return touchDownHook(); }

void ControlButton::onTouchDownHook() {
  if (!touchDownHookEnabled_) return;
  // A copy: the hook may replace itself.
  const TouchDownHook hook = touchDownHook();
  if (hook) hook(this);
}

// --- touches ---

bool ControlButton::onTouchBegan(Touch* touch, Event*) {
  // The button's own visibility is tested separately because hasVisibleParents starts at the
  // parent. A refused touch leaves all flags unchanged.
  if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
  RefPtr<Node> keepAlive(this);  // the handlers may remove the button
  // Marks a press that began on this button; it stays set until the touch ends or is cancelled,
  // and moves need it to send drag events.
  pushed_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(EventType::TouchDown);
  onTouchDownHook();
  return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*) {
  // If a handler disables or selects the button during the press, the highlight is dropped and no
  // more drag events are sent.
  if (!isEnabled() || !pushed_ || isSelected()) {
    if (isHighlighted()) setHighlighted(false);
    return;
  }
  // The highlighted flag remembers whether the previous move was inside. Moving out, staying out
  // and coming back sends DragExit, DragOutside and DragEnter.
  const bool inside = isTouchInside(touch);
  if (inside && !isHighlighted()) {
    setHighlighted(true);
    sendActionsForControlEvents(EventType::DragEnter);
  } else if (inside) {
    sendActionsForControlEvents(EventType::DragInside);
  } else if (isHighlighted()) {
    setHighlighted(false);
    sendActionsForControlEvents(EventType::DragExit);
  } else {
    sendActionsForControlEvents(EventType::DragOutside);
  }
}

void ControlButton::onTouchEnded(Touch* touch, Event*) {
  // The flags are reset before the event goes out, so handlers see a released button. Nothing uses
  // the button after the send, which holds its own reference, so none is taken here.
  pushed_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(isTouchInside(touch) ? EventType::TouchUpInside
                                                   : EventType::TouchUpOutside);
}

// Sends TouchCancel alone, with no touch-up event, so an action tied to a release does not fire.
void ControlButton::onTouchCancelled(Touch*, Event*) {
  pushed_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(EventType::TouchCancel);
}

}  // namespace kite
