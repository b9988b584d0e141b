/*
 * Shows a pop-up over its parent's other children and holds them paused while it is open.
 * initData() builds the picture and the buttons and fades them in; onEnter() then pauses the
 * siblings. Three buttons only send a message to the platform side and leave the pop-up open. The
 * close button and a touch high on the picture both go through close(), which fades out, resumes
 * the siblings and removes the pop-up, in that order.
 */
#include "EWPromo.h"

#include <algorithm>

#include "PlatformBridge.h"
#include "QFButton.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/EventDispatcher.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

namespace {

// Applies to the node and to the given number of levels under it: 0 touches the node alone, 1 adds
// its direct children. Resuming does not remember which nodes were paused before.
void setPausedDown(kite::Node* node, int levelsBelow, bool paused) {
  if (paused) {
    node->pause();
  } else {
    node->resume();
  }
  if (levelsBelow == 0) return;
  for (kite::Node* child : node->getChildren()) setPausedDown(child, levelsBelow - 1, paused);
}

}  // namespace

EWPromo* EWPromo::create() { return kite::create<EWPromo>(); }

kite::Scene* EWPromo::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("EWPromo: the scene could not be made");
    return nullptr;
  }
  if (EWPromo* promo = EWPromo::create()) scene->addChild(promo);
  return scene;
}

bool EWPromo::init() {
  if (!kite::Layer::init()) return false;
  return initData();
}

bool EWPromo::initData() {
  addPicture();
  const float right = VisibleRect::right().x;
  const float top = VisibleRect::top().y;
  rateButton = addButton(kRateImage, kite::Vec2(kRateX, kButtonRowY));
  followButton = addButton(kFollowImage, kite::Vec2(kFollowX, kButtonRowY));
  shareButton = addButton(kShareImage, kite::Vec2(right - kShareInset, kButtonRowY));
  closeButton = addButton(kCloseImage, kite::Vec2(right - kCloseInsetX, top - kCloseInsetY));
  setCascadeOpacityEnabled(true);

  // A content scale factor of 2 shows the buttons at their own size, and a factor of 1 at half of
  // it.
  const float scale = kite::SceneManager::shared().getContentScaleFactor() / 2;
  for (QFButton* button : {rateButton, followButton, shareButton, closeButton}) {
    if (!button) continue;
    button->setScale(scale);
    button->setOriginalTouchUpScale(scale);
  }
  // Needs the picture from addPicture(), as the listener is tied to that node.
  listenOnPicture();
  // The fade-in starts from 0 and reaches the picture and the buttons through the cascade switched
  // on above.
  setOpacity(0);
  runAction(kite::FadeIn::create(kFadeIn));

  bind(rateButton, &EWPromo::tslRateButtonTapped);
  bind(followButton, &EWPromo::tslFollowButtonTapped);
  bind(shareButton, &EWPromo::tslShareButtonTapped);
  bind(closeButton, &EWPromo::tslCloseButtonTapped);
  return true;
}

// Covers the whole visible area, whatever the picture's aspect.
void EWPromo::addPicture() {
  picture = kite::Sprite::create(kPicture);
  if (!picture) {
    kite::log("EWPromo: the picture \"%s\" could not be loaded; the pop-up shows its buttons only",
              kPicture);
    // An empty sprite keeps a node in place for the touch listener.
    picture = kite::Sprite::create();
  }
  const kite::Size size = picture->getContentSize();
  // An empty sprite has no size, and the test avoids dividing by zero. The larger ratio wins: a
  // 400 x 300 picture in an 800 x 480 view gets max(2, 1.6) = 2 and becomes 800 x 600, running
  // over in height instead of leaving a gap.
  if (size.width > 0 && size.height > 0)
    picture->setScale(
        std::max(VisibleRect::right().x / size.width, VisibleRect::top().y / size.height));
  picture->setPosition(VisibleRect::center());
  addChild(picture);
}

QFButton* EWPromo::addButton(const char* image, const kite::Vec2& position) {
  QFButton* button = QFButton::create(image, "", kFont, kFontSize);
  if (!button) {
    kite::log("EWPromo: the button \"%s\" could not be made", image);
    return nullptr;
  }
  addChild(button);
  button->setPosition(position);
  button->setCascadeOpacityEnabled(true);
  return button;
}

void EWPromo::bind(QFButton* button, Handler handler) {
  // The handlers run on the press, not on the release. A button that could not be made is skipped.
  if (button)
    button->addTargetWithActionForControlEvents(this, handler, kite::Control::EventType::TouchDown);
}

// The buttons lie above the picture and take their touches first.
void EWPromo::listenOnPicture() {
  kite::TouchListener* listener = kite::TouchListener::create();
  if (!listener) return;
  // Touches claimed by the picture go no further, so a tap on the pop-up does not also count as a
  // tap on the title below. Below the close band a touch is claimed but does nothing.
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](kite::Touch* touch, kite::Event*) {
    if (touch && touch->getLocation().y > kCloseBandY) close();
    return true;
  };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, picture);
}

void EWPromo::onEnter() {
  kite::Layer::onEnter();
  // Done on entry because the parent is not yet known while init() runs.
  setSiblingsPaused(true);
}

// The pop-up leaves itself out, or its own fades would stop too. Without a parent there is nothing
// to pause.
void EWPromo::setSiblingsPaused(bool paused) const {
  kite::Node* parent = getParent();
  if (!parent) return;
  for (kite::Node* child : parent->getChildren())
    if (child != this) setPausedDown(child, kPauseLevels, paused);
}

void EWPromo::tslRateButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage(kRateMessage);
}

void EWPromo::tslFollowButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage(kFollowMessage);
}

void EWPromo::tslShareButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage(kShareMessage);
}

void EWPromo::tslCloseButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  close();
}

void EWPromo::close() {
  // The fade-out takes time, and a second close during it would start another fade and another
  // removal.
  if (closing) return;
  closing = true;
  // The siblings are resumed before the removal, because afterwards getParent() would give null
  // and they would stay paused.
  runAction(kite::Sequence::create(kite::FadeOut::create(kFadeOut),
                                   kite::CallFunc::create([this] { setSiblingsPaused(false); }),
                                   kite::CallFunc::create([this] { removeFromParent(); })));
}
