// QuibMain: the Quibbly home screen: the artwork, the play button, the
// leaderboard, rate and share buttons, and the carrot button with the
// carrot count, which opens the carrot window. Main thread only.
#pragma once

#include <vector>

#include "kite/Control.h"
#include "kite/Dictionary.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class ControlButton;
class Label;
class Node;
}  // namespace kite

class QFAlertView;

class QuibMain : public kite::Layer {
 public:
  static kite::Scene* createScene();
  static QuibMain* create();
  bool init() override;
  void onEnter() override;
  void onExit() override;

  virtual kite::Dictionary* getParams() const { return params.get(); }
  virtual void setParams(kite::Dictionary* p) { params = p; }

  void initData();
  void receiveOnlinParams(kite::Node* node, kite::Dictionary* data);
  void hintButtons(const std::vector<kite::ControlButton*>& buttons);
  void hintOneButton(float dt);
  void refreshHearsLabel(float dt);
  void playButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void gameCenterButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void infoButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void carrotButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // The carrot window.
  void rateToGetHeartButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareToGetHeartButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareDoneCallBack(kite::Node* node, kite::Dictionary* data);
  void popShopButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void checkPopButtons();
  void showAddingHeart(int count);

 private:
  kite::RefPtr<kite::Dictionary> params;
  QFAlertView* carrotWindow = nullptr;
  kite::ControlButton* rateForCarrotsButton = nullptr;
  kite::ControlButton* shareForCarrotsButton = nullptr;
  kite::Label* carrotLabel = nullptr;
  int hintIndex = 0;
  std::vector<kite::ControlButton*> hintedButtons;
};
