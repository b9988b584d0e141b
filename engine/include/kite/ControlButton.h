// ControlButton: the image push button. A nine-slice background and a title
// label per state (normal, highlighted, disabled, selected; a state without
// its own uses the normal one's), a title text and colour per state, and the
// press zoom. Both pieces are children of the button (background at depth
// -2, title at -1, so children a game adds draw over them); the ones of other
// states are hidden. Anchor (0.5, 0.5); the button passes its opacity and
// colour on to its children.
//
// Size: while the button adjusts its background (the default, and again
// once the preferred size is set to zero) the background is the title's size
// plus the margins on each side, but at least the preferred size. Setting a
// non-zero preferred size turns adjusting off: the background then takes
// exactly the preferred size, whatever the title's length (with adjusting
// switched off and no preferred size it keeps its own). Every state's
// background gets that size, and it is the button's content size.
//
// Touch: a touch is claimed only when it lies inside the bounding box, the
// button is enabled and visible, and every ancestor is visible (checked in
// that order). On a claim the button becomes pushed and highlighted, sends
// TouchDown, then calls its touch-down hook (see onTouchDownHook). Moves send
// DragEnter/DragInside/DragExit/DragOutside and highlight while inside; the
// end sends TouchUpInside or TouchUpOutside; a cancel sends TouchCancel.
//
// Press zoom (on by default): each change of the highlight stops the running
// zoom and scales the button over 0.05 s to zoom ratio x base scale while it
// is highlighted, enabled and not selected, else back to the base scale.
//
// It does not draw anything itself, load bitmap fonts or keep cap insets per
// state.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "kite/Control.h"
#include "kite/NineSliceSprite.h"
#include "kite/SpriteFrame.h"

namespace kite {

class ControlButton : public Control {
 public:
  static constexpr int kZoomActionTag = 0x7b0c1;
  static constexpr float kZoomDuration = 0.05f;
  static constexpr float kDefaultZoomRatio = 1.1f;
  static constexpr int kDefaultHorizontalMargin = 8;
  static constexpr int kDefaultVerticalMargin = 2;
  static constexpr float kDefaultTitleFontSize = 12;
  // The system font of buttons made without a title font.
  static const char* const kDefaultTitleFont;

  ControlButton();
  ~ControlButton() override;

  // An empty title in the default system font and no background.
  static ControlButton* create();
  // Either may be null: a button without a title or without a background.
  static ControlButton* create(Node* titleLabel, NineSliceSprite* background);
  // Image only: an empty title; the preferred size is the background's size.
  static ControlButton* create(NineSliceSprite* background);
  // Title only: a TTF label when `fontName` names a font file (.ttf, .otf),
  // else a system-font label; no background.
  static ControlButton* create(const std::string& title, const std::string& fontName,
                               float fontSize);

  bool init() override;
  virtual bool initWithLabelAndBackgroundSprite(Node* titleLabel, NineSliceSprite* background);
  virtual bool initWithBackgroundSprite(NineSliceSprite* background);
  virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title,
                                                   const std::string& fontName, float fontSize);

  // --- title ---
  // The text shows when the state's label is a Label; other title nodes keep
  // their own content.
  virtual void setTitleForState(const std::string& title, State state);
  virtual std::string getTitleForState(State state) const;
  virtual void setTitleColorForState(const Color3B& color, State state);
  // White for a state that never got one, when the normal state has none.
  virtual Color3B getTitleColorForState(State state) const;
  // Null removes the state's own label (it falls back to the normal one).
  virtual void setTitleLabelForState(Node* titleLabel, State state);
  virtual Node* getTitleLabelForState(State state) const;
  // A new TTF label of the state's title in this font file, at the size the
  // state's label has; a missing font is logged and changes nothing.
  virtual void setTitleTTFForState(const std::string& fontFile, State state);
  // The font file of the state's label; empty when it is not a Label.
  virtual std::string getTitleTTFForState(State state) const;
  // Resizes the font of the state's label (the normal one when the state
  // has none of its own).
  virtual void setTitleTTFSizeForState(float size, State state);
  // 0 when the state's label is not a Label.
  virtual float getTitleTTFSizeForState(State state) const;
  // What shows now.
  Node* getTitleLabel() const { return getTitleLabelForState(getState()); }
  std::string getCurrentTitle() const { return getTitleForState(getState()); }
  Color3B getCurrentTitleColor() const { return getTitleColorForState(getState()); }

  // --- background ---
  virtual void setBackgroundSpriteForState(NineSliceSprite* sprite, State state);
  // A nine-slice sprite of the frame (with its default insets).
  virtual void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);
  virtual NineSliceSprite* getBackgroundSpriteForState(State state) const;
  // What shows now; null for a button without a background.
  NineSliceSprite* getBackgroundSprite() const { return getBackgroundSpriteForState(getState()); }

  // --- size ---
  // Zero turns background adjusting on, anything else off (file comment).
  virtual void setPreferredSize(const Size& size);
  const Size& getPreferredSize() const { return preferredSize_; }
  void setAdjustBackgroundImage(bool adjust);
  bool doesAdjustBackgroundImage() const { return adjustBackground_; }
  // Added on each side of the title while adjusting.
  void setMargins(int horizontal, int vertical);
  int getHorizontalMargin() const { return marginH_; }
  int getVerticalMargin() const { return marginV_; }

  // --- press zoom ---
  void setZoomOnTouchDown(bool zoom) { zoomOnTouchDown_ = zoom; }
  bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }
  void setZoomRatio(float ratio) { zoomRatio_ = ratio; }
  float getZoomRatio() const { return zoomRatio_; }
  // The scale the zoom starts from and returns to; 1 unless set. Setting it
  // does not change the button's scale. The zoom reads it through the
  // getter, so a subclass may answer from its own property.
  virtual void setBaseScale(float scale) { baseScale_ = scale; }
  virtual float getBaseScale() const { return baseScale_; }

  // --- touch-down hook ---
  // One process-wide function called for every button, including those that
  // the scene-file reader builds, right after the button has sent its
  // TouchDown event for a touch it claimed (so touch-down handlers run
  // first). Empty: nothing. It stays set until replaced.
  using TouchDownHook = std::function<void(ControlButton*)>;
  static void setTouchDownHook(TouchDownHook hook);
  static const TouchDownHook& getTouchDownHook();
  // Per button: false skips the hook for this button only (its TouchDown
  // event is still sent). True unless set.
  void setTouchDownHookEnabled(bool enabled) { touchDownHookEnabled_ = enabled; }
  bool isTouchDownHookEnabled() const { return touchDownHookEnabled_; }

  // Pushed: a claimed touch is down on the button.
  bool isPushed() const { return pushed_; }

  // Also runs the press zoom (file comment).
  void setHighlighted(bool highlighted) override;

 protected:
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  // Runs after TouchDown was sent; the default calls the process-wide hook
  // unless it is switched off for this button.
  // A subclass that overrides it replaces the hook for its buttons (or calls
  // the base to keep it).
  virtual void onTouchDownHook();
  void needsLayout() override;

 private:
  // A node no state uses any more leaves the button.
  void dropIfUnused(Node* node);
  void adopt(Node* node, int depth);
  Size titleSize(Node* label) const;
  Size backgroundSize(const Size& title) const;
  void runZoom();

  std::map<State, RefPtr<Node>> titleLabels_;
  std::map<State, RefPtr<NineSliceSprite>> backgrounds_;
  std::map<State, std::string> titles_;
  std::map<State, Color3B> titleColors_;

  Size preferredSize_;
  bool adjustBackground_ = true;
  int marginH_ = kDefaultHorizontalMargin;
  int marginV_ = kDefaultVerticalMargin;

  bool zoomOnTouchDown_ = true;
  float zoomRatio_ = kDefaultZoomRatio;
  float baseScale_ = 1;
  bool touchDownHookEnabled_ = true;
  bool pushed_ = false;
};

}  // namespace kite
