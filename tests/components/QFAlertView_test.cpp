// The modal alert: show and exit animations, the three closing paths with
// their 0.23 s call-back delay, the outside-touch rule, and its lifetime
// when a call-back drops the alert's parent.
#include "QFAlertView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/TextureCache.h"
#include "overlay_fixture.h"

namespace {

using kite::Vec2;
using overlay_test::OverlayEnv;

// All positions assume the 480 x 320 test window. The alert sits at its centre, so a point (x, y)
// inside the alert is (240 + x, 160 + y) to a tap. kTop is the full visible height, the distance
// the window drops in from and, negated, flies out to.
constexpr float kCenterX = 240, kCenterY = 160, kTop = 320;

// Adding 0.5 before the cast rounds to the nearest frame at 60 frames a second, so a product that
// lands just under a whole number does not lose a frame: 0.15 s gives 9, 0.25 s gives 15.
int frames(double seconds) { return static_cast<int>(seconds * 60 + 0.5); }

// The call-backs of messageAlert write here through a reference, so an instance must be alive
// whenever the alert can still run one of them.
struct Calls {
  int confirm = 0, cancel = 0;
  kite::Object* sender = nullptr;
  // Taken inside the call-back, because the alert is removed right afterwards and its parent could
  // no longer be read from the test.
  kite::Node* parentDuringCall = nullptr;
};

// Both call-backs record the same things and differ in the counter they raise, which is how a test
// tells the confirm path from the cancel path. The unchecked cast to Node relies on the sender
// being the alert itself.
QFAlertView* messageAlert(Calls& calls, bool twoButtons) {
  return QFAlertView::createWithMessage(
      "Sure?", twoButtons,
      [&calls](kite::Object* sender) {
        ++calls.confirm;
        calls.sender = sender;
        calls.parentDuringCall = static_cast<kite::Node*>(sender)->getParent();
      },
      [&calls](kite::Object* sender) {
        ++calls.cancel;
        calls.sender = sender;
        calls.parentDuringCall = static_cast<kite::Node*>(sender)->getParent();
      });
}

TEST(QFAlertViewTest, DimLayerOpacityDependsOnTheFactory) {
  OverlayEnv env;
  Calls calls;
  struct Case {
    const char* name;
    QFAlertView* alert;
    int opacity;
  } cases[] = {
      {"empty", QFAlertView::createEmpty(kite::Size(200, 100)), 200},
      {"message", messageAlert(calls, true), 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.alert);
    // A new alert is open before it is shown; every closing path moves it out of this state.
    EXPECT_EQ(c.alert->getState(), QFAlertView::kOpen);
    ASSERT_TRUE(c.alert->getBgLayer());
    EXPECT_EQ(c.alert->getBgLayer()->getOpacity(), c.opacity);
    // The alert's origin goes to the window's centre, so minus half a window puts the dim layer's
    // corner at (240 - 240, 160 - 160) = (0, 0) and lets it cover the screen.
    EXPECT_EQ(c.alert->getBgLayer()->getPosition(), Vec2(-kCenterX, -kCenterY));
    ASSERT_TRUE(c.alert->getBgWindow());
    EXPECT_EQ(c.alert->getBgWindow()->getParent(), c.alert);
    EXPECT_EQ(c.alert->getBgWindow()->getPosition(), Vec2(0, 0));
  }
}

TEST(QFAlertViewTest, EmptyAlertScalesItsWindowToTheSize) {
  OverlayEnv env;
  QFAlertView* alert = QFAlertView::createEmpty(kite::Size(150, 50));
  ASSERT_TRUE(alert);
  kite::Sprite* window = alert->getBgWindow();
  ASSERT_TRUE(window);
  const kite::Size content = window->getContentSize();
  // The checks below multiply the scale by the picture's own size, so they hold for a picture of
  // any real size but mean nothing for one without width.
  ASSERT_GT(content.width, 0);
  EXPECT_FLOAT_EQ(window->getScaleX() * content.width, 150);
  EXPECT_FLOAT_EQ(window->getScaleY() * content.height, 50);
}

// The cached texture of a picture of the package (it must exist).
kite::Texture2D* texture(const std::string& file) {
  // The tests compare texture pointers, so they count on the cache returning the same object for
  // the same file. The null check matters too: a missing picture would otherwise match a sprite
  // that also has no texture. It is an EXPECT because an ASSERT cannot be used in a function that
  // returns a value.
  kite::Texture2D* t = kite::TextureCache::shared().addImage(file);
  EXPECT_NE(t, nullptr) << file;
  return t;
}

TEST(QFAlertViewTest, WindowPictureDependsOnTheFactory) {
  OverlayEnv env;
  Calls calls;
  QFAlertView* empty = QFAlertView::createEmpty(kite::Size(200, 100));
  QFAlertView* message = messageAlert(calls, true);
  ASSERT_TRUE(empty && empty->getBgWindow() && message && message->getBgWindow());
  EXPECT_EQ(empty->getBgWindow()->getTexture(), texture(QFAlertView::kEmptyWindowImage));
  EXPECT_EQ(message->getBgWindow()->getTexture(), texture(QFAlertView::kMessageWindowImage));
  EXPECT_FLOAT_EQ(message->getBgWindow()->getScaleX(), 1) << "the message window is unscaled";
  EXPECT_FLOAT_EQ(message->getBgWindow()->getScaleY(), 1);
}

// A black 20-point "ws.ttf" message in a 200 x 200 centred box with a white
// outline of width 3, above the window.
TEST(QFAlertViewTest, MessageLabelIsBlackWithAWhiteOutline) {
  OverlayEnv env;
  Calls calls;
  QFAlertView* alert = messageAlert(calls, true);
  ASSERT_TRUE(alert && alert->getLabel());
  const kite::Label* label = alert->getLabel();
  EXPECT_EQ(label->getParent(), alert);
  EXPECT_EQ(label->getString(), "Sure?");
  EXPECT_EQ(label->getTTFConfig().fontFilePath, QFAlertView::kFont);
  EXPECT_FLOAT_EQ(label->getFontSize(), 20);
  EXPECT_EQ(label->getTextColor(), kite::Color4B(0, 0, 0, 255));
  EXPECT_TRUE(label->isOutlineEnabled());
  EXPECT_FLOAT_EQ(label->getOutlineSize(), 3);
  EXPECT_EQ(label->getOutlineColor(), kite::Color4B(255, 255, 255, 255));
  EXPECT_EQ(label->getDimensions(), kite::Size(200, 200));
  EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::Center);
  EXPECT_EQ(label->getVerticalAlignment(), kite::TextVAlignment::Center);
  EXPECT_EQ(label->getPosition(), Vec2(0, 20));
  // Dim layer, window, label, in that order.
  const auto& children = alert->getChildren();
  // A lower bound, since the buttons are children of the alert as well.
  ASSERT_GE(children.size(), 3u);
  EXPECT_EQ(children.at(1), alert->getBgWindow());
  EXPECT_EQ(children.at(2), label);
}

TEST(QFAlertViewTest, MessageAlertLaysOutItsButtons) {
  OverlayEnv env;
  Calls calls;
  QFAlertView* two = messageAlert(calls, true);
  ASSERT_TRUE(two && two->getCancelButton() && two->getConfirmButton());
  const struct {
    const char* what;
    kite::ControlButton* button;
    Vec2 place;
    const char* image;
  } cases[] = {
      {"cancel of two", two->getCancelButton(), Vec2(-50, -95), QFAlertView::kNoButtonImage},
      {"confirm of two", two->getConfirmButton(), Vec2(50, -95), QFAlertView::kYesButtonImage},
  };
  // These places, moved by the window's centre, are where the later tests tap: cancel at (190, 65)
  // and confirm at (290, 65).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.button->getParent(), two);
    EXPECT_EQ(c.button->getPosition(), c.place);
    EXPECT_EQ(c.button->getLocalZOrder(), 2);
    ASSERT_TRUE(c.button->getBackgroundSprite());
    EXPECT_EQ(c.button->getBackgroundSprite()->getTexture(), texture(c.image));
    EXPECT_EQ(c.button->getTitleForState(kite::Control::State::Normal), "");
  }
  // find returns end() for a child that is absent, which would also satisfy this comparison for
  // the confirm button; the parent checks in the loop above cover that case.
  const auto& children = two->getChildren();
  EXPECT_LT(std::find(children.begin(), children.end(), two->getCancelButton()),
            std::find(children.begin(), children.end(), two->getConfirmButton()))
      << "the cancel button is added first";

  // With one button the alert has no confirm button at all: the cancel button moves to the middle
  // and wears the yes picture. Closing such an alert therefore runs the cancel call-back, although
  // the player sees a yes.
  QFAlertView* one = messageAlert(calls, false);
  ASSERT_TRUE(one && one->getCancelButton());
  EXPECT_EQ(one->getConfirmButton(), nullptr);
  EXPECT_EQ(one->getCancelButton()->getPosition(), Vec2(0, -95));
  EXPECT_EQ(one->getCancelButton()->getLocalZOrder(), 2);
  EXPECT_EQ(one->getCancelButton()->getBackgroundSprite()->getTexture(),
            texture(QFAlertView::kYesButtonImage));
}

TEST(QFAlertViewTest, ShowDropsTheChildrenInAndFadesTheDimLayerTo220) {
  OverlayEnv env;
  QFAlertView* alert = QFAlertView::createEmpty(kite::Size(200, 100));
  ASSERT_TRUE(alert);
  alert->showInNode(env.parent);
  EXPECT_EQ(alert->getParent(), env.parent);
  EXPECT_EQ(alert->getLocalZOrder(), 500);
  EXPECT_EQ(alert->getPosition(), Vec2(kCenterX, kCenterY));
  kite::Node* window = alert->getBgWindow();
  kite::Node* dim = alert->getBgLayer();
  // No frame has run yet, so these are the start values showInNode sets itself: the opacity given
  // at creation is dropped to 0 and the window is lifted one visible height above its place.
  EXPECT_EQ(dim->getOpacity(), 0);
  EXPECT_EQ(window->getPosition(), Vec2(0, kTop));
  EXPECT_EQ(dim->getPosition(), Vec2(-kCenterX, -kCenterY)) << "the dim layer does not move";

  float lowest = kTop;
  // Frame i ends at (i + 1) / 60 s, hence the - 1 in the checks: i = 5 is the state at 0.1 s, when
  // the fade has just ended, and i = 14 the state at 0.25 s. A drop of 0.25 s or less would
  // already rest at 0 there.
  for (int i = 0; i < frames(0.3); ++i) {
    env.h.step();
    lowest = std::min(lowest, window->getPositionY());
    if (i == frames(0.1) - 1) {
      EXPECT_EQ(dim->getOpacity(), 220);
    }
    if (i == frames(0.25) - 1) {
      EXPECT_LT(window->getPositionY(), -5) << "0.3 s: still overshooting at 0.25 s";
    }
  }
  EXPECT_LT(lowest, 0) << "the back-out curve overshoots its place";
  // Eighteen steps of 1/60 s can add up to slightly less than 0.3 s, so one more frame makes sure
  // the move has ended.
  env.h.step();
  EXPECT_NEAR(window->getPositionY(), 0, 1e-3);
  EXPECT_EQ(dim->getOpacity(), 220);
}

// Taps the confirm button, then cancels directly within the delay: only the
// confirm call-back runs, once, 0.23 s after the tap, with the alert still
// in its parent; the window has left 0.2 s after the tap.
TEST(QFAlertViewTest, ConfirmRunsItsCallBackOnceAfterTheDelay) {
  OverlayEnv env;
  Calls calls;
  QFAlertView* alert = messageAlert(calls, true);
  alert->showInNode(env.parent);
  // The drop takes 0.3 s; a tap before it ends would miss the buttons, which are not yet in their
  // places.
  env.h.stepSeconds(0.5);
  env.h.tap(Vec2(kCenterX + 50, kCenterY - 95));
  ASSERT_EQ(alert->getState(), QFAlertView::kConfirmed);
  // Called directly, as a tap might not reach the buttons during the exit. The state is no longer
  // kOpen, so both calls must be ignored; otherwise the cancel call-back would run too or the
  // alert would go early.
  alert->cancelCallBack(nullptr, kite::Control::EventType::TouchUpInside);
  alert->dismissWithAnimation(true);
  EXPECT_EQ(alert->getState(), QFAlertView::kConfirmed);

  // The tap's up arrived one frame ago.
  env.h.step(frames(0.2));
  // With the frame already spent by the tap this is frame 13, about 0.217 s, just short of the
  // 0.23 s delay. The three frames further down reach frame 16, about 0.267 s, just past it.
  EXPECT_EQ(calls.confirm, 0);
  EXPECT_NEAR(alert->getBgWindow()->getPositionY(), -kTop, 1e-3);
  EXPECT_EQ(alert->getBgLayer()->getOpacity(), 0);
  EXPECT_EQ(env.parent->getChildrenCount(), 1u);
  env.h.step(frames(0.05));
  EXPECT_EQ(calls.confirm, 1);
  EXPECT_EQ(calls.cancel, 0);
  // The call-back saw the alert still attached, so the removal comes after the call and not before
  // it.
  EXPECT_EQ(calls.parentDuringCall, env.parent);
  EXPECT_EQ(env.parent->getChildrenCount(), 0u);
  // A timer that repeated instead of firing once would raise the count again in this time.
  env.h.stepSeconds(0.5);
  EXPECT_EQ(calls.confirm, 1);
}

// The cancel path's exit: the dim layer fades to 0 in 0.1 s while the
// window, eased back-in, first rises a little and is one visible height
// lower 0.2 s after the call.
TEST(QFAlertViewTest, ExitFadesInATenthAndFliesOutInAFifth) {
  OverlayEnv env;
  QFAlertView* alert = QFAlertView::createEmpty(kite::Size(200, 100));
  // Holds the alert, and with it the children behind the raw pointers below, however the exit
  // treats its parent.
  kite::RefPtr<QFAlertView> keep(alert);
  alert->showInNode(env.parent);
  env.h.stepSeconds(0.5);
  kite::Node* window = alert->getBgWindow();
  kite::Node* dim = alert->getBgLayer();
  alert->cancelCallBack(nullptr, kite::Control::EventType::TouchUpInside);
  // Starts from the resting place at 0, so a value above 0 after the loop can only come from the
  // rise of the curve.
  float highest = window->getPositionY();
  for (int frame = 1; frame <= frames(0.2); ++frame) {
    env.h.step();
    highest = std::max(highest, window->getPositionY());
    // Frames 5 and 6 enclose the end of the fade: still visible at the first, gone at the second,
    // which fixes its length to 0.1 s within a frame.
    if (frame == frames(0.1) - 1) {
      EXPECT_GT(dim->getOpacity(), 0);
    }
    if (frame == frames(0.1)) {
      EXPECT_EQ(dim->getOpacity(), 0);
    }
    // Tells the eased curve from a straight one: three quarters through the move, a linear exit
    // would stand at -240, while back-in must still be above -160.
    if (frame == frames(0.15)) {
      EXPECT_GT(window->getPositionY(), -kTop / 2);
    }
  }
  EXPECT_GT(highest, 0) << "the back-in curve rises before it falls";
  EXPECT_NEAR(window->getPositionY(), -kTop, 1e-3);
  EXPECT_EQ(dim->getPosition(), Vec2(-kCenterX, -kCenterY)) << "the dim layer does not move";
}

struct PathCase {
  const char* name;
  bool twoButtons;
  // In window coordinates; the two numbers after it are the expected counts of each call-back.
  Vec2 tap;
  int confirm, cancel;
};

TEST(QFAlertViewTest, ButtonsCloseThroughTheirPaths) {
  const PathCase cases[] = {
      {"no button", true, Vec2(kCenterX - 50, kCenterY - 95), 0, 1},
      {"yes button", true, Vec2(kCenterX + 50, kCenterY - 95), 1, 0},
      {"single button cancels", false, Vec2(kCenterX, kCenterY - 95), 0, 1},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayEnv env;
    Calls calls;
    QFAlertView* alert = messageAlert(calls, c.twoButtons);
    alert->showInNode(env.parent);
    env.h.stepSeconds(0.5);
    env.h.tap(c.tap);
    // Long enough for the 0.23 s delay to run out, so the call-back and the removal are both over.
    env.h.stepSeconds(0.3);
    EXPECT_EQ(calls.confirm, c.confirm);
    EXPECT_EQ(calls.cancel, c.cancel);
    // The alert may be destroyed by now, so its address is compared and never followed.
    EXPECT_EQ(calls.sender, static_cast<kite::Object*>(alert));
    EXPECT_EQ(env.parent->getChildrenCount(), 0u);
  }
}

TEST(QFAlertViewTest, TouchOutsideTheWindowCancelsAndInsideIsSwallowed) {
  OverlayEnv env;
  int below = 0;
  kite::ControlButton* under = kite::ControlButton::create("under", "ws.ttf", 20);
  // Fills the whole window, so a touch the alert lets through anywhere would be counted, already
  // on its way down.
  under->setPreferredSize(kite::Size(480, 320));
  under->setPosition(kCenterX, kCenterY);
  under->addTargetWithActionForControlEvents(
      under, [&below](kite::Object*, kite::Control::EventType) { ++below; },
      kite::Control::EventType::TouchDown);
  env.parent->addChild(under);

  QFAlertView* alert = QFAlertView::createEmpty(kite::Size(200, 100));
  kite::RefPtr<QFAlertView> keep(alert);
  int cancels = 0;
  // createEmpty takes no call-backs, so the cancel one is set afterwards.
  alert->setCancaleCallBack([&cancels](kite::Object*) { ++cancels; });
  alert->showInNode(env.parent);
  env.h.stepSeconds(0.5);

  // The window reaches 100 to each side and 50 up and down from the centre, so (90, 40) is inside,
  // while 110 to the right in the next tap is outside.
  env.h.tap(Vec2(kCenterX + 90, kCenterY + 40));  // inside the 200 x 100 window
  EXPECT_EQ(alert->getState(), QFAlertView::kOpen);
  EXPECT_EQ(below, 0);
  EXPECT_TRUE(env.h.log().contains("touch menu"));

  env.h.tap(Vec2(kCenterX + 110, kCenterY));  // just right of it
  EXPECT_EQ(alert->getState(), QFAlertView::kCancelled);
  // The touch that cancels is swallowed as well and does not reach the button below.
  EXPECT_EQ(below, 0);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(alert->getParent(), nullptr);
}

TEST(QFAlertViewTest, ANewWindowTakesOverTheOutsideTest) {
  OverlayEnv env;
  QFAlertView* alert = QFAlertView::createEmpty(kite::Size(400, 300));
  kite::Sprite* old = alert->getBgWindow();
  kite::Sprite* small = kite::Sprite::create("circles_button_close.png");  // 40 x 40
  ASSERT_TRUE(small);
  alert->setBgWindow(small);
  EXPECT_EQ(old->getParent(), alert) << "the setter only stores the reference";
  // The setter neither adds the new window nor removes the old one, so the caller has to attach
  // it. The old one stays on screen but no longer counts for the touch test.
  alert->addChild(small);
  alert->showInNode(env.parent);
  env.h.stepSeconds(0.5);
  // Inside the old window, outside the new one (its origin is its centre).
  env.h.tap(Vec2(kCenterX + 100, kCenterY));
  EXPECT_EQ(alert->getState(), QFAlertView::kCancelled);
}

TEST(QFAlertViewTest, DismissWithoutAnimationRemovesAtOnceWithoutCallBack) {
  OverlayEnv env;
  Calls calls;
  QFAlertView* alert = messageAlert(calls, true);
  alert->showInNode(env.parent);
  env.h.step();  // the frame's pool lets go: the parent is the only owner
  ASSERT_EQ(alert->referenceCount(), 1u);
  // This drops the last owner, so the alert must not be used after this line; what follows reads
  // the parent and the counters instead.
  alert->dismissWithAnimation(false);
  EXPECT_EQ(env.parent->getChildrenCount(), 0u);
  env.h.stepSeconds(0.5);
  EXPECT_EQ(calls.confirm + calls.cancel, 0);
}

TEST(QFAlertViewTest, AnimatedDismissFadesForLongerAndRunsNoCallBack) {
  OverlayEnv env;
  Calls calls;
  QFAlertView* alert = messageAlert(calls, true);
  kite::RefPtr<QFAlertView> keep(alert);
  alert->showInNode(env.parent);
  env.h.stepSeconds(0.5);
  alert->dismissWithAnimation(true);
  EXPECT_EQ(alert->getState(), QFAlertView::kDismissed);
  // Neither a second dismissal nor a confirm may change the state or add a call-back once the
  // alert is on its way out.
  alert->dismissWithAnimation(true);
  alert->confirmCallBack(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(alert->getState(), QFAlertView::kDismissed);
  env.h.step(frames(0.1));
  EXPECT_GT(alert->getBgLayer()->getOpacity(), 0) << "0.3 s fade, not 0.1 s";
  // 220 is where the show animation leaves the dim layer, so a lower value proves the fade has
  // begun.
  EXPECT_LT(alert->getBgLayer()->getOpacity(), 220);
  EXPECT_EQ(alert->getParent(), env.parent);
  env.h.step(frames(0.15));
  // 6 + 9 = 15 frames, 0.25 s: the alert leaves its parent before the 0.3 s fade could finish. The
  // reference in keep makes this read valid.
  EXPECT_EQ(alert->getParent(), nullptr);
  EXPECT_EQ(calls.confirm + calls.cancel, 0);
}

// The call-back drops the alert's parent, the alert's only owner: the alert
// must outlive the call-back and its own removal (run under ASan).
TEST(QFAlertViewTest, CallBackThatRemovesTheParentIsSafe) {
  struct Case {
    const char* name;
    bool confirm;
  } cases[] = {{"confirm", true}, {"cancel", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayEnv env;
    kite::Layer* holder = kite::Layer::create();
    env.parent->addChild(holder);
    int runs = 0;
    auto dropHolder = [&runs, holder](kite::Object*) {
      ++runs;
      holder->removeFromParent();
    };
    QFAlertView* alert = QFAlertView::createWithMessage("Sure?", true, dropHolder, dropHolder);
    alert->showInNode(holder);
    env.h.stepSeconds(0.5);
    // Once the pool has let go, env.parent is the holder's sole owner, so removeFromParent in the
    // call-back really destroys the holder and its hold on the alert. With another owner left the
    // test would prove nothing.
    ASSERT_EQ(holder->referenceCount(), 1u);
    if (c.confirm)
      alert->confirmCallBack(nullptr, kite::Control::EventType::TouchUpInside);
    else
      alert->cancelCallBack(nullptr, kite::Control::EventType::TouchUpInside);
    env.h.stepSeconds(0.3);
    // After the call-back holder and alert may both dangle, so just the counter and the outer
    // parent are read.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(env.parent->getChildrenCount(), 0u);
  }
}

// The timer targets are public: run straight from a caller (no scheduler
// holding the alert), the alert still outlives the call-back that drops its
// only owner and its own removal.
TEST(QFAlertViewTest, DirectFinishCallOutlivesItsParent) {
  OverlayEnv env;
  kite::Layer* holder = kite::Layer::create();
  env.parent->addChild(holder);
  int runs = 0;
  QFAlertView* alert =
      QFAlertView::createWithMessage("Sure?", true, nullptr, [&runs, holder](kite::Object*) {
        ++runs;
        holder->removeFromParent();
      });
  alert->showInNode(holder);
  env.h.stepSeconds(0.5);
  alert->cancelCallBack(nullptr, kite::Control::EventType::TouchUpInside);
  // Runs the end of the delay by hand, with no frame in between, while the timer started by the
  // line above is still pending.
  alert->cancelButtonTapped(0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(env.parent->getChildrenCount(), 0u);
  // Well past 0.23 s, when the pending timer would have fired and used a destroyed holder.
  env.h.stepSeconds(0.5);
  EXPECT_EQ(runs, 1) << "the removal cancels the pending timer";
}

TEST(QFAlertViewTest, CallBackThatReplacesTheSceneIsSafe) {
  OverlayEnv env;
  int runs = 0;
  QFAlertView* alert = QFAlertView::createWithMessage(
      "Sure?", true,
      [&runs](kite::Object*) {
        ++runs;
        kite::SceneManager::shared().replaceScene(kite::Scene::create());
      },
      nullptr);
  alert->showInNode(env.parent);
  env.h.stepSeconds(0.5);
  alert->confirmCallBack(nullptr, kite::Control::EventType::TouchUpInside);
  env.h.stepSeconds(0.5);
  EXPECT_EQ(runs, 1);
  // The old scene may already be gone, so its address is compared and env.parent is not looked at.
  EXPECT_NE(kite::SceneManager::shared().getRunningScene(), env.scene);
}

TEST(QFAlertViewTest, ClosingWithoutCallBacksStillRemovesTheAlert) {
  OverlayEnv env;
  // Null call-backs are allowed: closing has to skip the call and still carry out the removal.
  QFAlertView* alert = QFAlertView::createWithMessage("Sure?", true, nullptr, nullptr);
  alert->showInNode(env.parent);
  env.h.stepSeconds(0.5);
  alert->confirmCallBack(nullptr, kite::Control::EventType::TouchUpInside);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(env.parent->getChildrenCount(), 0u);
}

}  // namespace
