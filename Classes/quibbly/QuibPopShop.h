// QuibPopShop: the carrot shop that the play scene opens when the player
// asks to be saved with no carrot left: the carrot window shown in the shop
// node; closing it hands control back through the call-back. Main thread
// only.
#pragma once

#include <functional>

#include "kite/Control.h"
#include "kite/Dictionary.h"
#include "kite/Node.h"
#include "kite/Object.h"

namespace kite {
class ControlButton;
}  // namespace kite

class QFAlertView;

class QuibPopShop : public kite::Node {
 public:
  using Callback = std::function<void(kite::Node* shop)>;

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
  void refreshHearsLabel(float dt);

  bool getShowOptions() const { return showOptions; }

 private:
  QFAlertView* carrotWindow = nullptr;
  kite::ControlButton* rateForCarrotsButton = nullptr;
  kite::ControlButton* shareForCarrotsButton = nullptr;
  bool showOptions = false;
  Callback callback;
};
