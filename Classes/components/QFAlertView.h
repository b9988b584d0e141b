// QFAlertView: the modal dialog of every game. A dim layer over the whole
// view swallows every touch (one that begins outside the window cancels),
// the window sits at the alert's origin, and the alert drops in from above
// and flies out downwards. The player's choice is reported through the
// confirm or cancel call-back 0.23 s after the tap, once the window has
// left the screen; the alert then removes itself from its parent.
// It does not pause what is under it: callers stop their own game.
#pragma once

#include <functional>
#include <string>

#include "kite/Control.h"
#include "kite/ControlButton.h"
#include "kite/Geometry.h"
#include "kite/Label.h"
#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/Scene.h"
#include "kite/Sprite.h"

class QFAlertView : public kite::Node {
 public:
  using Callback = std::function<void(kite::Object* sender)>;

  enum State { kOpen = 0, kCancelled = 1, kConfirmed = 2, kDismissed = 3 };

  // Window pictures of the empty and the message alert, the button art and
  // the message font.
  static constexpr const char* kEmptyWindowImage = "wisp_window_base.png";
  static constexpr const char* kMessageWindowImage = "moxle_window.png";
  static constexpr const char* kNoButtonImage = "qb_window_button_no.png";
  static constexpr const char* kYesButtonImage = "qb_window_button_yes.png";
  static constexpr const char* kFont = "ws.ttf";

  // Delay between leaving the open state and the call-back and removal.
  static constexpr float kCloseDelay = 0.23f;
  static constexpr int kShowDepth = 500;

  // A dim layer of opacity 200 and the window picture scaled to size; the
  // caller adds its content relative to the alert's origin.
  static QFAlertView* createEmpty(const kite::Size& size);
  // A dim layer of opacity 150, the window, the message and one or two
  // buttons. A single button closes through the cancel path.
  static QFAlertView* createWithMessage(const std::string& text, bool twoButtons,
                                        const Callback& confirm, const Callback& cancel);

  // Not run by either factory.
  bool init() override;

  virtual kite::Vec2 getOriginalPos() const { return originalPos; }
  virtual void setOriginalPos(const kite::Vec2& p) { originalPos = p; }
  virtual kite::Vec2 getHotPos() const { return hotPos; }
  virtual void setHotPos(const kite::Vec2& p) { hotPos = p; }
  virtual int getCurrentNum() const { return currentNum; }
  virtual void setCurrentNum(int n) { currentNum = n; }
  virtual std::string getHandFileName() const { return handFileName; }
  virtual void setHandFileName(const std::string& name) { handFileName = name; }
  virtual kite::Label* getLabel() const { return label.get(); }
  virtual void setLabel(kite::Label* l) { label = l; }
  virtual kite::LayerColor* getBgLayer() const { return bgLayer.get(); }
  virtual void setBgLayer(kite::LayerColor* layer) { bgLayer = layer; }
  // The setter only stores the reference: the caller removes the old window
  // and adds the new one itself.
  virtual kite::Sprite* getBgWindow() const { return bgWindow.get(); }
  virtual void setBgWindow(kite::Sprite* window) { bgWindow = window; }
  virtual kite::ControlButton* getCancelButton() const { return cancelButton.get(); }
  virtual void setCancelButton(kite::ControlButton* b) { cancelButton = b; }
  virtual kite::ControlButton* getConfirmButton() const { return confirmButton.get(); }
  virtual void setConfirmButton(kite::ControlButton* b) { confirmButton = b; }

  int getState() const { return state; }

  // Adds the alert to parent at depth 500 at the visible centre and runs the
  // show animation.
  void showInNode(kite::Node* parent);
  // The arguments are not used; both do nothing unless the alert is open.
  void cancelCallBack(kite::Object* sender, kite::Control::EventType event);
  void confirmCallBack(kite::Object* sender, kite::Control::EventType event);
  // Closes without a call-back; not animated, the alert is removed at once.
  void dismissWithAnimation(bool animated);
  void setCallBack(const Callback& callback) { onConfirm = callback; }
  void setCancaleCallBack(const Callback& callback) { onCancel = callback; }

  // One-shot timer targets that finish the closing paths.
  void cancelButtonTapped(float dt);
  void buttonTapped(float dt);

  // Moves the first child and shows the picture handFileName + currentNum.
  void updateImage();

 private:
  bool initDim(uint8_t opacity);
  void runExitAnimation(float fadeDuration);
  // Runs the call-back (when given) and removes the alert, which is kept
  // alive until both are done even if the call-back drops its parent.
  void finish(const Callback& callback);

  kite::Vec2 originalPos;
  kite::Vec2 hotPos;
  int currentNum = 0;
  std::string handFileName;
  std::string message;
  Callback onConfirm;
  Callback onCancel;
  // Held, so that a window or button given through a setter and never
  // added (or removed by its owner) cannot dangle.
  kite::RefPtr<kite::Label> label;
  kite::RefPtr<kite::LayerColor> bgLayer;
  kite::RefPtr<kite::Sprite> bgWindow;
  int state = kOpen;
  kite::RefPtr<kite::ControlButton> cancelButton;
  kite::RefPtr<kite::ControlButton> confirmButton;
};
