/*
 * Builds modal alerts, moves them in and out, and reports how they were closed. Both factories
 * start with initDim, which lays down the dim layer and its touch listener, then add the window
 * and other content around the alert's origin. A button, a touch outside the window or
 * dismissWithAnimation moves state away from kOpen, which locks out further closing attempts.
 * Unless a dismissal is not animated, the exit animation and a one-shot timer then start together.
 * Both routes end in finish, which runs the matching call-back, if there is one, and removes the
 * alert.
 */
#include "QFAlertView.h"

#include <cstdio>

#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Ease.h"
#include "kite/EventDispatcher.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"
#include "kite/TextureCache.h"

using kite::Control;
using kite::Vec2;

namespace {

constexpr float kShowFade = 0.1f;
constexpr float kShowMove = 0.3f;
constexpr float kExitFade = 0.1f;
constexpr float kDismissFade = 0.3f;
// Has to stay below kCloseDelay (0.2 against 0.23 s): the alert is removed when that delay ends,
// and a longer move would be cut off in flight.
constexpr float kExitMove = 0.2f;
constexpr uint8_t kShownDimOpacity = 220;

}  // namespace

bool QFAlertView::init() {
  if (!kite::Node::init()) return false;
  onCancel = nullptr;
  currentNum = 1;
  return true;
}

bool QFAlertView::initDim(uint8_t opacity) {
  if (!kite::Node::init()) return false;
  state = kOpen;
  bgLayer = kite::LayerColor::create(kite::Color4B(0, 0, 0, opacity));
  if (!bgLayer) {
    kite::log("QFAlertView: the dim layer could not be made");
    return false;
  }
  kite::TouchListener* listener = kite::TouchListener::create();
  listener->setSwallowTouches(true);
  // The listener belongs to the dim layer, a child of this alert, so it
  // never outlives the alert.
  listener->onTouchBegan = [this](kite::Touch* touch, kite::Event*) {
    kite::log("touch menu");
    kite::Sprite* window = bgWindow.get();
    // Without a window there is no outside, so a touch is swallowed but cannot cancel.
    if (window) {
      // The touch is brought into the window's own space, so the test needs just a rectangle from
      // 0,0 with the content size, wherever the window stands.
      const Vec2 p = window->convertToNodeSpace(touch->getLocation());
      const kite::Size& size = window->getContentSize();
      if (!kite::Rect(0, 0, size.width, size.height).containsPoint(p))
        cancelCallBack(nullptr, Control::EventType::TouchUpInside);
    }
    return true;
  };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, bgLayer.get());
  const Vec2 center = VisibleRect::center();
  // The alert's origin is at the visible centre once shown, so the layer is shifted back by that
  // much: with a centre of (240, 160) it sits at (-240, -160) and its origin falls on the
  // parent's.
  bgLayer->setPosition(-center.x, -center.y);
  addChild(bgLayer.get());
  return true;
}

QFAlertView* QFAlertView::createEmpty(const kite::Size& size) {
  auto alert = kite::RefPtr<QFAlertView>::adopt(new QFAlertView());
  if (!alert->initDim(200)) return nullptr;
  alert->bgWindow = kite::Sprite::create(kEmptyWindowImage);
  if (alert->bgWindow) {
    alert->bgWindow->setPosition(0, 0);
    alert->addChild(alert->bgWindow.get());
    QFHelper::scaleToSize(alert->bgWindow.get(), size);
  } else {
    kite::log("QFAlertView: the window \"%s\" could not be made", kEmptyWindowImage);
  }
  // The RefPtr gives up its reference on return. The extra retain, balanced by autorelease, keeps
  // the alert alive until the pool drains, by which time a parent or the caller must hold it.
  alert->retain();
  alert->autorelease();
  return alert.get();
}

QFAlertView* QFAlertView::createWithMessage(const std::string& text, bool twoButtons,
                                            const Callback& confirm, const Callback& cancel) {
  auto alert = kite::RefPtr<QFAlertView>::adopt(new QFAlertView());
  if (!alert->initDim(150)) return nullptr;
  alert->onCancel = cancel;
  alert->onConfirm = confirm;
  alert->message = text;
  alert->label = kite::Label::createWithTTF(text, kFont, 20);
  if (alert->label) alert->label->setTextColor(kite::Color4B(0, 0, 0, 255));
  alert->bgWindow = kite::Sprite::create(kMessageWindowImage);
  if (alert->bgWindow) {
    alert->bgWindow->setPosition(0, 0);
    alert->addChild(alert->bgWindow.get());
  } else {
    kite::log("QFAlertView: the window \"%s\" could not be made", kMessageWindowImage);
  }
  if (alert->label) {
    alert->addChild(alert->label.get());
    alert->label->setDimensions(200, 200);
    alert->label->setAlignment(kite::TextHAlignment::Center, kite::TextVAlignment::Center);
    alert->label->setPosition(0, 20);
    alert->label->enableOutline(kite::Color4B(255, 255, 255, 255), 3);
  }
  QFAlertView* self = alert.get();
  if (twoButtons) {
    alert->cancelButton = QFButton::create(kNoButtonImage, "", kFont, 0);
    alert->confirmButton = QFButton::create(kYesButtonImage, "", kFont, 0);
    if (alert->cancelButton) {
      alert->cancelButton->addTargetWithActionForControlEvents(self, &QFAlertView::cancelCallBack,
                                                               Control::EventType::TouchUpInside);
      alert->cancelButton->setPosition(-50, -95);
      alert->addChild(alert->cancelButton.get(), 2);
    }
    if (alert->confirmButton) {
      alert->confirmButton->addTargetWithActionForControlEvents(self, &QFAlertView::confirmCallBack,
                                                                Control::EventType::TouchUpInside);
      alert->confirmButton->setPosition(50, -95);
      alert->addChild(alert->confirmButton.get(), 2);
    }
  } else {
    alert->cancelButton = QFButton::create(kYesButtonImage, "", kFont, 0);
    if (alert->cancelButton) {
      alert->cancelButton->addTargetWithActionForControlEvents(self, &QFAlertView::cancelCallBack,
                                                               Control::EventType::TouchUpInside);
      alert->cancelButton->setPosition(0, -95);
      alert->addChild(alert->cancelButton.get(), 2);
    }
  }
  alert->retain();
  alert->autorelease();
  return self;
}

void QFAlertView::showInNode(kite::Node* parent) {
  if (!parent) {
    kite::log("QFAlertView: showInNode got no parent");
    return;
  }
  parent->addChild(this, kShowDepth);
  setPosition(VisibleRect::center());
  const float height = VisibleRect::top().y;
  for (kite::Node* child : getChildren()) {
    child->stopAllActions();
    if (child == bgLayer.get()) {
      child->setOpacity(0);
      child->runAction(kite::FadeTo::create(kShowFade, kShownDimOpacity));
    } else {
      // The child starts one view height above its place and drops back to it: with a height of
      // 320, a button at y -95 starts at 225.
      const Vec2 place = child->getPosition();
      child->setPosition(place.x, place.y + height);
      child->runAction(kite::EaseBackOut::create(kite::MoveTo::create(kShowMove, place)));
    }
  }
}

void QFAlertView::runExitAnimation(float fadeDuration) {
  const float height = VisibleRect::top().y;
  for (kite::Node* child : getChildren()) {
    child->stopAllActions();
    if (child == bgLayer.get()) {
      child->runAction(kite::FadeTo::create(fadeDuration, 0));
    } else {
      // Measured from where the child is now, so closing during the drop carries on from there
      // without a jump.
      const Vec2 p = child->getPosition();
      child->runAction(
          kite::EaseBackIn::create(kite::MoveTo::create(kExitMove, Vec2(p.x, p.y - height))));
    }
  }
}

void QFAlertView::cancelCallBack(kite::Object*, Control::EventType) {
  // A second tap during the close delay stops here, so the timer is set once and the first choice
  // stands.
  if (state != kOpen) return;
  runExitAnimation(kExitFade);
  state = kCancelled;
  scheduleOnce(&QFAlertView::cancelButtonTapped, kCloseDelay);
}

void QFAlertView::confirmCallBack(kite::Object*, Control::EventType) {
  if (state != kOpen) return;
  state = kConfirmed;
  runExitAnimation(kExitFade);
  scheduleOnce(&QFAlertView::buttonTapped, kCloseDelay);
}

void QFAlertView::dismissWithAnimation(bool animated) {
  if (state != kOpen) return;
  // Set before buttonTapped runs, which then passes an empty call-back to finish because state is
  // not kConfirmed.
  state = kDismissed;
  if (!animated) {
    buttonTapped(0);
    return;
  }
  runExitAnimation(kDismissFade);
  scheduleOnce(&QFAlertView::buttonTapped, kCloseDelay);
}

// The conditional yields a temporary, so finish works on a copy and the call-back may replace
// onCancel while it runs.
void QFAlertView::cancelButtonTapped(float) { finish(state == kCancelled ? onCancel : Callback()); }

void QFAlertView::buttonTapped(float) { finish(state == kConfirmed ? onConfirm : Callback()); }

void QFAlertView::finish(const Callback& callback) {
  // The call-back may drop the alert's parent (and with it the last
  // reference to the alert) or replace the scene.
  kite::RefPtr<QFAlertView> keep(this);
  if (callback) {
    const Callback run = callback;
    run(this);
  }
  removeFromParent();
}

void QFAlertView::updateImage() {
  if (getChildren().empty()) return;
  kite::Node* first = getChildren().at(0);
  first->stopAllActions();
  const float x = first->getPositionX();
  if (currentNum == 0) {
    // Goes to y -300 at a vertical scale of exactly 1 and to 300 at any other, for example a
    // flipped -1.
    const float y = first->getScaleY() == 1.0f ? -300.0f : 300.0f;
    first->runAction(kite::MoveTo::create(0.4f, Vec2(x, y)));
    return;
  }
  first->runAction(kite::MoveTo::create(0.4f, Vec2(x, 0)));
  char name[512];
  // With handFileName "a" and currentNum 3 this gives "a3.png"; a result over 511 characters is
  // cut short to fit the buffer.
  std::snprintf(name, sizeof name, "%s%d.png", handFileName.c_str(), currentNum);
  kite::Texture2D* texture = kite::TextureCache::shared().addImage(name);
  // The move to y 0 has already been started, so a failed load still changes the position but
  // leaves the old picture.
  auto* sprite = dynamic_cast<kite::Sprite*>(first);
  if (sprite && texture) {
    sprite->setTexture(texture);
  } else {
    kite::log("QFAlertView: updateImage could not show \"%s\"", name);
  }
}
