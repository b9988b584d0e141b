/*
 * Implements menu items in three layers: a base item with a callback and enabled and selected
 * flags, one that shows one of up to three child nodes, and one that makes those nodes from image
 * files. Creation from files ends in initWithNormalSprite, which also serves ready-made nodes.
 * Changes of image or state end in updateImagesVisibility, which picks the child to show. Only the
 * normal image is required; the other two fall back to it.
 */
#include "kite/MenuItem.h"

#include "kite/Log.h"
#include "kite/Sprite.h"

namespace kite {

// --- MenuItem ---

MenuItem* MenuItem::create() { return create(nullptr); }

MenuItem* MenuItem::create(Callback callback) {
  auto* item = new (std::nothrow) MenuItem();
  if (item && item->initWithCallback(std::move(callback))) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

bool MenuItem::init() { return initWithCallback(nullptr); }

bool MenuItem::initWithCallback(Callback callback) {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // The fields are written directly, so the setEnabled override with its image update does not run
  // before there are images.
  callback_ = std::move(callback);
  enabled_ = true;
  selected_ = false;
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may drop the last other reference to this item, for instance by removing its
  // menu; this one lasts until the call returns.
  RefPtr<MenuItem> keep(this);
  Callback callback = callback_;  // the callback may replace itself
  callback(this);
}

Rect MenuItem::rect() const {
  // In the parent's space, without scale or rotation: a 100 x 40 item at (200, 100) with a centred
  // anchor has its corner at (150, 80).
  const Vec2 corner = getPosition() - getAnchorPointInPoints();
  return Rect(corner, getContentSize());
}

// --- MenuItemSprite ---

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
  return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       Callback callback) {
  auto* item = new (std::nothrow) MenuItemSprite();
  if (item && item->initWithNormalSprite(normal, selected, disabled, std::move(callback))) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          Callback callback) {
  if (!normal) {
    log("kite: menu item without a normal image");
    return false;
  }
  if (!initWithCallback(std::move(callback))) return false;
  // The images are children and take on the item's colour and opacity only while these flags are
  // set.
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, Node* image) {
  // Setting the same image again must not detach it, as removal with cleanup would stop its
  // actions and timers.
  if (slot.get() == image) return;
  if (slot) removeChild(slot.get(), true);
  slot = image;
  if (image) {
    addChild(image);
    // With this anchor an image at position (0, 0) has its lower left corner on the item's own
    // origin.
    image->setAnchorPoint(Vec2(0, 0));
  }
  updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
  replaceImage(normal_, image);
  // The touch area follows the normal image, even if another image is larger. A null image leaves
  // the size as it was.
  if (image) setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image); }

void MenuItemSprite::selected() {
  // The base call comes first because the image choice reads the state it changes.
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
  // The normal image is the fallback. A disabled item without a disabled image shows it even while
  // selected, since the selected image needs an enabled item.
  Node* shown = normal_.get();
  if (!isEnabled() && disabled_)
    shown = disabled_.get();
  else if (isEnabled() && isSelected() && selectedImage_)
    shown = selectedImage_.get();
  for (Node* image : {normal_.get(), selectedImage_.get(), disabled_.get()})
    if (image) image->setVisible(image == shown);
}

// --- MenuItemImage ---

namespace {

// Null for an empty name; a missing file is logged by the texture cache.
Sprite* imageOrNull(const std::string& file) {
  return file.empty() ? nullptr : Sprite::create(file);
}

}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage, Callback callback) {
  return create(normalImage, selectedImage, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage,
                                     const std::string& disabledImage, Callback callback) {
  auto* item = new (std::nothrow) MenuItemImage();
  if (item &&
      item->initWithNormalImage(normalImage, selectedImage, disabledImage, std::move(callback))) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage,
                                        const std::string& selectedImage,
                                        const std::string& disabledImage, Callback callback) {
  Sprite* normal = imageOrNull(normalImage);
  if (!normal) {
    log("kite: menu item image '%s' cannot be shown", normalImage.c_str());
    return false;
  }
  // A selected or disabled image that fails to load arrives as null and does not fail the item.
  return initWithNormalSprite(normal, imageOrNull(selectedImage), imageOrNull(disabledImage),
                              std::move(callback));
}

void MenuItemImage::setNormalImage(const std::string& file) {
  // A file that gives no sprite leaves the present normal image in place.
  if (Sprite* s = imageOrNull(file)) setNormalImage(s);
}

void MenuItemImage::setSelectedImage(const std::string& file) {
  // Here a null does get through: an empty name or a failed load clears the slot, and the normal
  // image stands in.
  setSelectedImage(imageOrNull(file));
}

void MenuItemImage::setDisabledImage(const std::string& file) {
  setDisabledImage(imageOrNull(file));
}

}  // namespace kite
