/*
 * Shows a promotional image over a scene as one container node and routes the taps on it. show()
 * refuses before it adds anything, then scales the image, places the buttons at the corners of the
 * scaled image and registers one touch listener that compares each tap with their areas. The
 * buttons only mark places: they are disabled, and the listener alone decides what a tap does.
 * Removing the container from its parent ends the overlay.
 */
#include "PromoOverlay.h"

#include <algorithm>

#include "QFButton.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/EventDispatcher.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"

using kite::Vec2;

namespace {

using Style = PromoOverlay::Style;

// A promotion takes the smaller of two factors, so it keeps within 90% of the height and 83% of
// the width: with top 640, right 1136 and an 800 by 800 image, min(0.72, 1.18) = 0.72. The house
// ad fits one axis alone, the height when the view is wider than tall: (640 - 20) / 800 = 0.775.
// Both image sides must be above zero, which show() checks.
float imageScale(Style style, const kite::Size& image) {
  const float top = VisibleRect::top().y;
  const float right = VisibleRect::right().x;
  if (style == Style::Promotion)
    return std::min(0.9f * top / image.height, 0.83f * right / image.width);
  if (right > top) return (top - PromoOverlay::kHouseAdMargin) / image.height;
  return (right - PromoOverlay::kHouseAdMargin) / image.width;
}

kite::ControlButton* addButton(kite::Node* container, const char* image, const Vec2& at) {
  kite::ControlButton* button = QFButton::create(image, "", PromoOverlay::kButtonFont, 1);
  if (!button) return nullptr;
  container->addChild(button);
  button->setPosition(at);
  button->setEnabled(false);
  return button;
}

// One factor for both axes keeps the proportions: a button 60 wide gets 30 / 60 = 0.5. A zero
// width would divide by zero and stays unscaled.
void scaleToButtonWidth(kite::Node* button) {
  const float width = button->getContentSize().width;
  if (width > 0) button->setScale(PromoOverlay::kButtonWidth / width);
}

// Open and close areas; the close area, or null when it could not be made.
kite::Node* addButtons(kite::Node* container, Style style, const Vec2& c, float w, float h) {
  kite::ControlButton* open = addButton(container, PromoOverlay::kOpenButtonImage,
                                        Vec2(c.x + w / 2 - 20, c.y - h / 2 + 20));
  const Vec2 closeAt = style == Style::Promotion ? Vec2(c.x + w / 2 - 10, c.y + h / 2 - 10)
                                                 : Vec2(c.x - w / 2 + 20, c.y - h / 2 + 20);
  kite::ControlButton* close = addButton(container, PromoOverlay::kCloseButtonImage, closeAt);
  if (style == Style::Promotion) {
    if (open) {
      scaleToButtonWidth(open);
      open->setVisible(false);
    }
    if (close) scaleToButtonWidth(close);
  }
  return close;
}

// The listener lives on the dim layer, a child of the container, so the
// container and its children outlive every call of it.
void listen(kite::Node* dim, kite::Node* container, kite::Node* image, kite::Node* close,
            Style style, PromoOverlay::ImageTapped onImageTap) {
  kite::TouchListener* listener = kite::TouchListener::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](kite::Touch*, kite::Event*) { return true; };
  listener->onTouchEnded = [container, image, close, style, onImageTap](kite::Touch* touch,
                                                                        kite::Event*) {
    kite::log("touch menu");
    // The image and the buttons are children of the container, so their bounding boxes are in its
    // space and the tap has to be converted to it first.
    const Vec2 p = container->convertToNodeSpace(touch->getLocation());
    // Tested before the image because the close area overlaps a corner of it; the other order
    // would open the promotion on a tap meant to close it.
    if (close && close->getBoundingBox().containsPoint(p)) {
      container->removeFromParent();
      return;
    }
    if (!image->getBoundingBox().containsPoint(p)) return;
    if (onImageTap) onImageTap();
    if (style == Style::HouseAd) container->removeFromParent();
  };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim);
}

}  // namespace

kite::Node* PromoOverlay::show(kite::Scene* scene, const std::string& imageFile, Style style,
                               ImageTapped onImageTap) {
  if (!scene) {
    kite::log("promotion overlay: no scene to show \"%s\" in", imageFile.c_str());
    return nullptr;
  }
  // A newer download may have replaced the file since it was last shown.
  kite::TextureCache::shared().removeTextureForKey(imageFile);
  kite::Sprite* image = kite::Sprite::create(imageFile);
  kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, kDimOpacity));
  kite::Node* container = kite::Node::create();
  const kite::Size size = image ? image->getContentSize() : kite::Size::zero();
  if (!image || !dim || !container || size.width <= 0 || size.height <= 0) {
    kite::log("promotion overlay: image \"%s\" cannot be shown", imageFile.c_str());
    return nullptr;
  }
  scene->addChild(container, kDepth);
  const Vec2 c = VisibleRect::center();
  container->addChild(image);
  image->setPosition(c);
  image->setScale(imageScale(style, size));
  // Read after setScale, since the button offsets count from the edges of the image as drawn.
  const kite::Rect box = image->getBoundingBox();
  kite::Node* close = addButtons(container, style, c, box.size.width, box.size.height);
  listen(dim, container, image, close, style, std::move(onImageTap));
  container->addChild(dim, -1);
  if (style == Style::Promotion) {
    // Without the cascade the fade would change the container's own opacity but not that of the
    // image, buttons and dim layer.
    container->setCascadeOpacityEnabled(true);
    container->setOpacity(0);
    container->runAction(kite::FadeIn::create(kFadeInSeconds));
  }
  return container;
}
