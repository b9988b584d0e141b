// QuibPopShop: the carrot shop of the play scene's save-me: a node that, as
// it is made, opens the carrot window in itself (with or without the free
// options) and, 0.7 s after the window has closed, hands itself to its
// callback, once. Its touch and per-frame operations do nothing; it is made
// for one use and left to its creator afterwards. Main thread only.
#pragma once

#include <functional>

#include "QFAlertView.h"
#include "QFButton.h"
#include "QuibCarrotWindow.h"
#include "kite/Control.h"
#include "kite/Dictionary.h"
#include "kite/Node.h"
#include "kite/Object.h"

class QuibPopShop : public kite::Node {
 public:
  using Callback = std::function<void(kite::Node*)>;

  // The callback runs this long after the window has closed.
  static constexpr float kCallbackDelay = 0.7f;

  // Opens the window at once; null when the node cannot be made.
  static QuibPopShop* create(const Callback& callback, bool showOptions);
  using kite::Node::init;
  bool init(const Callback& callback, bool showOptions);
  void initData();

  void rateToGetHeartButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareToGetHeartButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareDoneCallBack(kite::Node* node, kite::Dictionary* data);
  void popShopButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void checkPopButtons();
  void showAddingHeart(int count);
  // The shop shows no carrot count.
  void refreshHearsLabel(float dt);

  bool getShowOptions() const { return showOptions; }
  QFAlertView* getCarrotWindow() const { return carrots.getCarrotWindow(); }
  QFButton* getRateForCarrotsButton() const { return carrots.getRateForCarrotsButton(); }
  QFButton* getShareForCarrotsButton() const { return carrots.getShareForCarrotsButton(); }

 private:
  void windowClosed();

  QuibCarrotWindow carrots;
  bool showOptions = false;
  Callback callback;
};
