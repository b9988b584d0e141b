// Menu: a layer of menu items that handles their touches. Its default
// position is the centre of the view and it ignores its anchor, so an item
// at (0, 0) sits at the centre. A touch that begins on an enabled, visible
// item (topmost first) is claimed and swallowed; the item is selected while
// the touch is over it, and activated when the touch is released over it.
// Released elsewhere, or cancelled, nothing fires. The menu claims nothing
// while it or an ancestor is hidden, or while it is disabled. It takes its
// touches through the layer's touch handling, switched on when it is made.
// It does not scroll or take keyboard focus.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <vector>

#include "kite/EventDispatcher.h"
#include "kite/MenuItem.h"
#include "kite/Scene.h"

namespace kite {

class Menu : public Layer {
 public:
  enum class State { Waiting, TrackingTouch };
  static constexpr float kDefaultPadding = 5;

  Menu() = default;
  static Menu* create();
  // The items in order; null entries end the list (as in create(a, b, NULL)).
  template <class... Items>
  static Menu* create(MenuItem* first, Items... rest) {
    return createWithArray({first, asItem(rest)...});
  }
  static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  bool init() override;
  virtual bool initWithArray(const std::vector<MenuItem*>& items);

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  State getState() const { return state_; }
  // The item the current touch is over, or null.
  MenuItem* getSelectedItem() const { return selectedItem_.get(); }

  // Stacks the items about the menu's origin, in child order: top to bottom,
  // or left to right, `padding` points apart.
  void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
  void alignItemsHorizontallyWithPadding(float padding);

  void onExit() override;

  void setTouchEnabled(bool enabled) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

 private:
  static MenuItem* asItem(MenuItem* item) { return item; }
  static MenuItem* asItem(std::nullptr_t) { return nullptr; }
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  static MenuItem* asItem(T) {
    return nullptr;
  }

  // The item under the touch now (topmost first), selected in place of the
  // one before.
  void trackTouch(const Touch* touch);
  // Back to waiting, unselecting the item a touch was over.
  void dropSelection();
  MenuItem* itemForTouch(const Touch* touch) const;
  bool isShown() const;

  State state_ = State::Waiting;
  RefPtr<MenuItem> selectedItem_;
  bool enabled_ = true;
};

}  // namespace kite
