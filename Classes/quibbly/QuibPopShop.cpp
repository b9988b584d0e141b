// The Quibbly carrot shop: the carrot window in a node of its own, handing
// control back to its creator when it closes.
#include "QuibPopShop.h"

QuibPopShop* QuibPopShop::create(const Callback& callback, bool showOptions) {
  return kite::create<QuibPopShop>(callback, showOptions);
}

bool QuibPopShop::init(const Callback& cb, bool offer) {
  if (!kite::Node::init()) return false;
  callback = cb;
  showOptions = offer;
  initData();
  return true;
}

void QuibPopShop::initData() {}

void QuibPopShop::rateToGetHeartButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibPopShop::shareToGetHeartButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibPopShop::shareDoneCallBack(kite::Node*, kite::Dictionary*) {}

void QuibPopShop::popShopButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibPopShop::checkPopButtons() {}

void QuibPopShop::showAddingHeart(int) {}

void QuibPopShop::refreshHearsLabel(float) {}
