/*
 * Runs a menu by touch: a press selects the item under it, dragging moves the selection, and the
 * release activates the item found at that point. A touch is claimed only while state_ is Waiting,
 * so one touch is followed at a time. Release, cancel, leaving the scene and switching touch off
 * each return the menu to Waiting with nothing selected. The align methods are separate from this
 * and only place the children around the menu's origin.
 */
#include "kite/Menu.h"

#include <algorithm>

#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace kite {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  auto* menu = new (std::nothrow) Menu();
  if (menu && menu->initWithArray(items)) {
    menu->autorelease();
    return menu;
  }
  delete menu;
  return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  SceneManager& sm = SceneManager::shared();
  const Size visible = sm.getVisibleSize();
  // The middle of the visible area: origin (0, 0) and size 480 x 320 give (240, 160).
  setPosition(sm.getVisibleOrigin() + Vec2(visible.width / 2, visible.height / 2));
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  setTouchEnabled(true);
  for (MenuItem* item : items) {
    // The first null ends the list; items after it are not added.
    if (!item) break;
    addChild(item);
  }
  return true;
}

void Menu::onExit() {
  dropSelection();
  Layer::onExit();
}

// A touch it stops hearing must not leave the menu tracking.
void Menu::setTouchEnabled(bool enabled) {
  Layer::setTouchEnabled(enabled);
  if (!enabled) dropSelection();
}

void Menu::dropSelection() {
  if (state_ != State::TrackingTouch) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_.reset();
  state_ = State::Waiting;
}

bool Menu::isShown() const {
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
  const std::vector<Node*> order = childrenInDrawOrder();
  // Goes backwards through the draw order, so where items overlap the one drawn on top gets the
  // touch.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (item->containsWorldPoint(touch->getLocation())) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
  if (state_ != State::Waiting || !enabled_ || !isShown()) return false;
  selectedItem_ = itemForTouch(touch);
  if (!selectedItem_) return false;
  state_ = State::TrackingTouch;
  selectedItem_->selected();
  return true;
}

void Menu::trackTouch(const Touch* touch) {
  MenuItem* current = itemForTouch(touch);
  // Moves within one item cause no repeated calls. Off every item the selection becomes null while
  // tracking goes on, so sliding back onto an item selects it again.
  if (current == selectedItem_.get()) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = current;
  if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchMoved(Touch* touch, Event*) {
  if (state_ == State::TrackingTouch) trackTouch(touch);
}

void Menu::onTouchEnded(Touch* touch, Event*) {
  if (state_ != State::TrackingTouch) return;
  // The release point decides, whether or not a move reported it first.
  trackTouch(touch);
  // The local reference keeps the item alive through its callback. State is reset before activate,
  // so a callback that removes the menu finds no selection left to drop.
  RefPtr<MenuItem> item = selectedItem_;
  selectedItem_.reset();
  state_ = State::Waiting;
  if (item) {
    item->unselected();
    item->activate();
  }
}

void Menu::onTouchCancelled(Touch*, Event*) { dropSelection(); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
  // Starts one padding short because the loop adds one per child. Heights 40 and 20 with padding
  // 10 give 70, so the centres land at y 15 and -25, first child on top.
  float height = -padding;
  for (Node* child : getChildren())
    height += child->getContentSize().height * child->getScaleY() + padding;
  float y = height / 2;
  for (Node* child : getChildren()) {
    const float h = child->getContentSize().height * child->getScaleY();
    child->setPosition(0, y - h / 2);
    y -= h + padding;
  }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
  // Same sum as for the vertical case, but placed from the left edge at -width / 2 rightwards.
  float width = -padding;
  for (Node* child : getChildren())
    width += child->getContentSize().width * child->getScaleX() + padding;
  float x = -width / 2;
  for (Node* child : getChildren()) {
    const float w = child->getContentSize().width * child->getScaleX();
    child->setPosition(x + w / 2, 0);
    x += w + padding;
  }
}

}  // namespace kite
