/*
 * Builds, runs and takes down a window with two one-time carrot rewards. open() in the header
 * drives build(), place() and show(). A tap on an option sends a message to the platform side, and
 * the answer comes back through rateBack() or shareDone(); both end in grant(), which checks and
 * stores the flag, pays and calls back to the owner. A null window means that nothing is open, and
 * build(), rate() and close() test for it first. The cancelling touch and close() both end in
 * forget(), which clears the shared state before it runs the owner's closing step.
 */
#include "QuibCarrotWindow.h"

#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Clock.h"
#include "kite/Dictionary.h"
#include "kite/Ease.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

const kite::Vec2 QuibCarrotWindow::kRatePosition(0, 20);
const kite::Vec2 QuibCarrotWindow::kSharePosition(0, -40);
const kite::Vec2 QuibCarrotWindow::kClosePosition(0, -113);
const kite::Vec2 QuibCarrotWindow::kTitlePosition(0, 140);
const kite::Color4B QuibCarrotWindow::kTitleColor(230, 194, 0, 255);
const kite::Vec2 QuibCarrotWindow::kOptionTextOffset(20, 2);

namespace {

constexpr const char* kTag = "QuibCarrots";

kite::EventDispatcher& dispatcher() { return kite::SceneManager::shared().getEventDispatcher(); }

// Whole seconds, the fraction dropped: the difference of two readings can be off by just under a
// second either way.
int64_t wallClockSeconds() { return kite::Clock::shared().now().seconds; }

// The option's text, centred right of the button's middle.
void addOptionText(QFButton* button, const char* key) {
  const std::string text = QFHelper::getInstance()->localizedString(key);
  kite::Label* label =
      kite::Label::createWithTTF(text, QuibCarrotWindow::kFont, QuibCarrotWindow::kOptionTextSize);
  if (!label) {
    kite::logTagged(kite::LogLevel::Warn, kTag, "option text \"%s\" cannot be made", text.c_str());
    return;
  }
  const kite::Size& size = button->getContentSize();
  // For a button of 200 by 60 the middle is (100, 30), so the text lands at (120, 32).
  label->setPosition(kite::Vec2(size.width / 2, size.height / 2) +
                     QuibCarrotWindow::kOptionTextOffset);
  button->addChild(label);
}

// A used option: disabled, with one tick however often it is checked.
void markUsed(QFButton* button) {
  if (!button) return;
  button->setEnabled(false);
  if (button->getChildByTag(QuibCarrotWindow::kTickTag)) return;
  kite::Sprite* tick = kite::Sprite::create(QuibCarrotWindow::kTickImage);
  // The button is disabled by now, so a missing picture costs the tick but does not make the
  // option usable again.
  if (!tick) {
    kite::logTagged(kite::LogLevel::Warn, kTag, "the tick \"%s\" cannot be made",
                    QuibCarrotWindow::kTickImage);
    return;
  }
  tick->setScale(QuibCarrotWindow::kTickScale);
  tick->setPosition(QuibCarrotWindow::kTickX, button->getContentSize().height / 2);
  button->addChild(tick, 0, QuibCarrotWindow::kTickTag);
}

}  // namespace

QuibCarrotWindow::~QuibCarrotWindow() {
  // The window may outlive its owner for a moment (a pending call-back of
  // its own): it must not call back into a member that is gone.
  if (window) {
    // show() and rate() each hand the window a lambda with a bare "this". Both are cut here, and a
    // further call-back of that kind needs the same.
    window->setCancaleCallBack(nullptr);
    dispatcher().removeListenersForNode(window.get());
  }
}

bool QuibCarrotWindow::build(kite::Node* windowOwner, bool offer) {
  if (window) {
    kite::logTagged(kite::LogLevel::Warn, kTag, "the carrot window is already open");
    return false;
  }
  kite::Label* title = kite::Label::createWithTTF(
      QFHelper::getInstance()->localizedString(kTitleText), kFont, kTitleSize);
  window = QFAlertView::createEmpty(kite::Size(VisibleRect::right().x * kWidthShare, kHeight));
  rateButton = QFButton::create(kRateButtonImage, "", kFont, 0);
  shareButton = QFButton::create(kShareButtonImage, "", kFont, 0);
  closeButton = QFButton::create(kCloseButtonImage, "", kFont, 0);
  // All or nothing: one missing part drops them all. A window left set here would make each later
  // open() be refused as already open.
  if (!windowOwner || !window || !title || !rateButton || !shareButton || !closeButton) {
    kite::logTagged(kite::LogLevel::Warn, kTag, "the carrot window cannot be made (owner %p)",
                    static_cast<void*>(windowOwner));
    window = nullptr;
    rateButton = shareButton = closeButton = nullptr;
    return false;
  }
  // forget() does not clear the owner, so showAddingHeart() can still draw in it once the window
  // has closed.
  owner = windowOwner;
  place(title, offer);
  return true;
}

void QuibCarrotWindow::place(kite::Label* title, bool offer) {
  addOptionText(rateButton.get(), kRateText);
  addOptionText(shareButton.get(), kShareText);
  rateButton->setPosition(kRatePosition);
  shareButton->setPosition(kSharePosition);
  closeButton->setPosition(kClosePosition);
  title->setPosition(kTitlePosition);
  title->setTextColor(kTitleColor);
  window->addChild(rateButton.get());
  window->addChild(shareButton.get());
  window->addChild(closeButton.get());
  window->addChild(title);
  // Without the offer only the title and the close button show.
  rateButton->setVisible(offer);
  // Hidden, not left out: open() binds both options and checkPopButtons() ticks them without
  // asking whether there was an offer.
  shareButton->setVisible(offer);
}

void QuibCarrotWindow::show() {
  // A touch outside the window cancels it: that closes it as the close
  // button would, so the owner is never left without its closing step.
  QFAlertView* shown = window.get();
  shown->setCancaleCallBack([this, shown](kite::Object*) {
    // A late call from a window that was closed or replaced no longer matches, so it cannot close
    // a newer one.
    if (window.get() == shown) forget();
  });
  shown->showInNode(owner);
}

void QuibCarrotWindow::rate() {
  if (!window) return;
  const int64_t tappedAt = wallClockSeconds();
  // Each tap adds a listener with its own tappedAt, and it stays until the window goes. A return
  // that came too early can thus be followed by a later one that counts from the same tap. After
  // two taps one return runs both listeners; the flag in grant() keeps the second from paying
  // again.
  dispatcher().addCustomListener(
      QFHelper::kRateBackEvent, [this, tappedAt](kite::EventCustom*) { rateBack(tappedAt); },
      window.get());
  QFHelper::getInstance()->setIsPopToRate(true);
  sendBridgeMessage(kPopRateMessage);
}

void QuibCarrotWindow::rateBack(int64_t tappedAt) {
  const int64_t away = wallClockSeconds() - tappedAt;
  // Tapped at 1000 and back at 1016 gives 16 and no carrots; back at 1017 gives 17 and a grant.
  if (away <= kRateAwaySeconds) {
    kite::logTagged(kite::LogLevel::Debug, kTag, "back from rating after %lld s: no carrots",
                    static_cast<long long>(away));
    return;
  }
  kite::logTagged(kite::LogLevel::Debug, kTag, "back from rating after %lld s",
                  static_cast<long long>(away));
  grant(kRatedKey);
}

void QuibCarrotWindow::sendShare(const std::string& text) const {
  kite::RefPtr<kite::Dictionary> params = kite::Dictionary::create();
  params->set(kWordParam, text);
  // Names the reply to send; it must stay the name under which share() registered its handler.
  params->set(kSuccessCallBackParam, kShareDoneReply);
  sendBridgeMessage(kPopShareMessage, params.get());
}

void QuibCarrotWindow::shareDone() {
  kite::logTagged(kite::LogLevel::Debug, kTag, "shared");
  grant(kSharedKey);
}

void QuibCarrotWindow::grant(const char* flagKey) {
  QFHelper* helper = QFHelper::getInstance();
  if (helper->getCountOfThings(flagKey) == 1) {
    kite::logTagged(kite::LogLevel::Debug, kTag, "\"%s\" was rewarded before: no carrots", flagKey);
    return;
  }
  // The flag is stored before "granted" runs, because the owner's checkPopButtons() reads it there
  // to tick the option just used.
  helper->setCountOfThings(flagKey, 1);
  helper->changeCountOfThings(kHeartKey, kCarrotsPerOption);
  kite::logTagged(kite::LogLevel::Debug, kTag, "%d carrots for \"%s\": %d carrots",
                  kCarrotsPerOption, flagKey, helper->getCountOfThings(kHeartKey));
  if (granted) granted();
}

void QuibCarrotWindow::checkPopButtons() const {
  const QFHelper* helper = QFHelper::getInstance();
  if (helper->getCountOfThings(kRatedKey) == 1) markUsed(rateButton.get());
  if (helper->getCountOfThings(kSharedKey) == 1) markUsed(shareButton.get());
}

void QuibCarrotWindow::showAddingHeart(int count) const {
  if (!owner) return;
  const float y = VisibleRect::center().y;
  for (int i = 0; i < count; ++i) {
    const float delay = QFHelper::random(kCarrotMinDelay, kCarrotMaxDelay);
    const float x = QFHelper::random(kCarrotMinX, kCarrotMaxX);
    kite::Sprite* carrot = kite::Sprite::create(kCarrotImage);
    if (!carrot) {
      kite::logTagged(kite::LogLevel::Warn, kTag, "the carrot \"%s\" cannot be made", kCarrotImage);
      // Every carrot uses the same picture, so the rest of the burst is given up too.
      return;
    }
    carrot->setPosition(x, y);
    // Scale 0 keeps the carrot unseen through its delay; the last one has faded at most 1 + 0.4 +
    // 0.3 = 1.7 s after the call.
    carrot->setScale(0);
    owner->addChild(carrot, kCarrotDepth);
    carrot->runAction(
        kite::Sequence::create(kite::DelayTime::create(delay),
                               kite::EaseBackOut::create(kite::ScaleTo::create(kCarrotPop, 1)),
                               kite::FadeOut::create(kCarrotFade)));
  }
}

bool QuibCarrotWindow::close() {
  if (!window) return false;
  QFAlertView* closing = window.get();
  // Cleared before the dismissal, so that a cancel reported by it cannot run forget() a second
  // time.
  closing->setCancaleCallBack(nullptr);
  closing->dismissWithAnimation(true);
  forget();
  return true;
}

void QuibCarrotWindow::forget() {
  removeReplyHandlers(kSharingGroup);
  // The pending "rateBack" listeners go with it.
  dispatcher().removeListenersForNode(window.get());
  window = nullptr;
  rateButton = nullptr;
  shareButton = nullptr;
  closeButton = nullptr;
  granted = nullptr;
  // Last, with the members already reset, so the closing step may open a new window. The function
  // is moved to a local first, since such an open() assigns "closed" while this one still runs.
  if (std::function<void()> then = std::move(closed)) then();
}
