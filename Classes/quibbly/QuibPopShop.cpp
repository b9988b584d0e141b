/*
 * Opens the carrot window inside this node while the node is still being set up, then passes the
 * window's button and reward operations on to the shared carrot object. Closing the window comes
 * back through windowClosed, which waits and then hands this node to the creator's callback.
 */
#include "QuibPopShop.h"

#include "QuibMain.h"
#include "kite/Actions.h"
#include "kite/Log.h"

using Event = kite::Control::EventType;

QuibPopShop* QuibPopShop::create(const Callback& callback, bool showOptions) {
  return kite::create<QuibPopShop>(callback, showOptions);
}

bool QuibPopShop::init(const Callback& whenClosed, bool offer) {
  if (!kite::Node::init()) return false;
  // Both values are stored before initData runs, because it reads showOptions at once to open the
  // window.
  callback = whenClosed;
  showOptions = offer;
  initData();
  return true;
}

void QuibPopShop::initData() {
  kite::logTagged(kite::LogLevel::Debug, "QuibPopShop", "carrot shop, options %s",
                  showOptions ? "offered" : "not offered");
  carrots.open(this, showOptions, [this] { windowClosed(); });
}

void QuibPopShop::windowClosed() {
  runAction(kite::Sequence::create(kite::DelayTime::create(kCallbackDelay),
                                   kite::CallFunc::create([this] {
                                     // The callback is tested only when the delay has run; an
                                     // empty one is allowed and just ends the sequence.
                                     if (callback) callback(this);
                                   })));
}

void QuibPopShop::rateToGetHeartButtonTapped(kite::Object*, Event) { carrots.rate(); }

void QuibPopShop::shareToGetHeartButtonTapped(kite::Object*, Event) {
  carrots.share(this, QuibMain::shareText());
}

void QuibPopShop::shareDoneCallBack(kite::Node*, kite::Dictionary*) { carrots.shareDone(); }

void QuibPopShop::popShopButtonTapped(kite::Object*, Event) { carrots.close(); }

void QuibPopShop::checkPopButtons() {
  refreshHearsLabel(0);
  carrots.checkPopButtons();
}

void QuibPopShop::showAddingHeart(int count) { carrots.showAddingHeart(count); }

void QuibPopShop::refreshHearsLabel(float) {}
