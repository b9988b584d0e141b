// QuibCarrotWindow: Quibbly's carrot window ("More Carrots"), built once for
// its two owners, the home screen QuibMain and the carrot shop QuibPopShop.
// The owner keeps one as a member and names the window's operations itself
// (rateToGetHeartButtonTapped, shareToGetHeartButtonTapped,
// shareDoneCallBack, popShopButtonTapped, checkPopButtons, showAddingHeart),
// each a call of the same step here; the buttons are bound to the owner's
// operations.
//
// Two free options give 2 carrots each, once: rating (granted on the first
// return to the foreground more than 16 s after the tap, by the custom event
// "rateBack", whose listeners belong to the window) and sharing (granted by
// the reply "shareDoneCallBack", whose handler lives in the group
// "SharingSelectors" until the next share tap or the close). A grant is made
// only while its stored flag ("rated", "shared") is not 1, and then sets it.
// The window closes by its close button or by a touch outside it; either way
// the owner's closing step runs once. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "PlatformBridge.h"
#include "QFAlertView.h"
#include "QFButton.h"
#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Label.h"
#include "kite/Node.h"
#include "kite/Object.h"

class QuibCarrotWindow {
 public:
  // Stored counters: the carrots and the two once-only grants.
  static constexpr const char* kHeartKey = "heart";
  static constexpr const char* kRatedKey = "rated";
  static constexpr const char* kSharedKey = "shared";
  static constexpr int kCarrotsPerOption = 2;
  // A return to the foreground this many whole seconds or fewer after the
  // rate tap grants nothing.
  static constexpr int64_t kRateAwaySeconds = 16;

  static constexpr const char* kSharingGroup = "SharingSelectors";
  static constexpr const char* kShareDoneReply = "shareDoneCallBack";
  static constexpr const char* kPopRateMessage = "popRate";
  static constexpr const char* kPopShareMessage = "popShare";
  static constexpr const char* kWordParam = "word";
  static constexpr const char* kSuccessCallBackParam = "successCallBack";

  // Texts, looked up in "Strings.plist".
  static constexpr const char* kTitleText = "More Carrots";
  static constexpr const char* kRateText = "2 FREE - RATE US";
  static constexpr const char* kShareText = "2 FREE - SHARE";

  // Art, font and layout in the window's space (origin at its centre).
  static constexpr const char* kFont = "ws.ttf";
  static constexpr float kTitleSize = 30;
  static constexpr float kOptionTextSize = 20;
  static constexpr const char* kRateButtonImage = "qb_button_shop_03.png";
  static constexpr const char* kShareButtonImage = "qb_button_shop_02.png";
  static constexpr const char* kCloseButtonImage = "qb_button_home.png";
  static constexpr const char* kTickImage = "qb_yes.png";
  static constexpr const char* kCarrotImage = "qb_windows_carrots.png";
  static constexpr float kWidthShare = 0.9f;  // of the visible width
  static constexpr float kHeight = 360;
  static const kite::Vec2 kRatePosition;
  static const kite::Vec2 kSharePosition;
  static const kite::Vec2 kClosePosition;
  static const kite::Vec2 kTitlePosition;
  static const kite::Color4B kTitleColor;
  // The option text sits this far right of (and above) the button's centre.
  static const kite::Vec2 kOptionTextOffset;
  // The tick of a used option: at (20, button height / 2), scale 0.7.
  static constexpr float kTickX = 20;
  static constexpr float kTickScale = 0.7f;
  static constexpr int kTickTag = 77;

  // The carrot pop effect: above the window, x drawn in [100, 220), the
  // delay in [0.3, 1), then a 0.4 s pop and a 0.3 s fade.
  static constexpr int kCarrotDepth = 800;
  static constexpr float kCarrotMinX = 100;
  static constexpr float kCarrotMaxX = 220;
  static constexpr float kCarrotMinDelay = 0.3f;
  static constexpr float kCarrotMaxDelay = 1.0f;
  static constexpr float kCarrotPop = 0.4f;
  static constexpr float kCarrotFade = 0.3f;

  QuibCarrotWindow() = default;
  ~QuibCarrotWindow();
  QuibCarrotWindow(const QuibCarrotWindow&) = delete;
  QuibCarrotWindow& operator=(const QuibCarrotWindow&) = delete;

  // Builds the window, binds its buttons to the owner's operations, shows
  // it in the owner (depth 500) and brings the options up to date through
  // the owner's checkPopButtons(). onClosed runs once the window has closed,
  // by its close button or by a touch outside it. Nothing (logged) while a
  // window is open or when the window cannot be made.
  template <class Owner>
  void open(Owner* by, bool offer, std::function<void()> onClosed = nullptr) {
    if (!build(by, offer)) return;
    using kite::Control;
    rateButton->addTargetWithActionForControlEvents(by, &Owner::rateToGetHeartButtonTapped,
                                                    Control::EventType::TouchUpInside);
    shareButton->addTargetWithActionForControlEvents(by, &Owner::shareToGetHeartButtonTapped,
                                                     Control::EventType::TouchUpInside);
    closeButton->addTargetWithActionForControlEvents(by, &Owner::popShopButtonTapped,
                                                     Control::EventType::TouchUpInside);
    granted = [by] {
      by->showAddingHeart(kCarrotsPerOption);
      by->checkPopButtons();
    };
    closed = std::move(onClosed);
    show();
    by->checkPopButtons();
  }

  // The rate option: remembers the tap's time in a "rateBack" listener of
  // the window, raises the pop-to-rate flag and asks for the rating page.
  void rate();
  // The share option: (re)registers the owner's shareDoneCallBack and asks
  // the platform side to share the text.
  template <class Owner>
  void share(Owner* by, const std::string& text) {
    if (!window) return;
    removeReplyHandlers(kSharingGroup);
    addReplyHandler(kSharingGroup, kShareDoneReply, &Owner::shareDoneCallBack, by);
    sendShare(text);
  }
  // The share reply: 2 carrots unless sharing was rewarded before.
  void shareDone();
  // Greys out and ticks the options already rewarded (one tick each).
  void checkPopButtons() const;
  // count carrots pop up over the window in owner and fade.
  void showAddingHeart(int count) const;
  // The close button: false when no window is open.
  bool close();

  QFAlertView* getCarrotWindow() const { return window.get(); }
  QFButton* getRateForCarrotsButton() const { return rateButton.get(); }
  QFButton* getShareForCarrotsButton() const { return shareButton.get(); }

 private:
  bool build(kite::Node* owner, bool offer);
  // Puts the options, the close button and the title in the window.
  void place(kite::Label* title, bool offer);
  void show();
  void rateBack(int64_t tappedAt);
  void sendShare(const std::string& text) const;
  // Forgets the window, its listeners and the share handler; then onClosed.
  void forget();
  void grant(const char* flagKey);

  kite::Node* owner = nullptr;
  kite::RefPtr<QFAlertView> window;
  kite::RefPtr<QFButton> rateButton;
  kite::RefPtr<QFButton> shareButton;
  kite::RefPtr<QFButton> closeButton;
  std::function<void()> granted;
  std::function<void()> closed;
};
