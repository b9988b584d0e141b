// The studio's image push button: the factories' sizes and their missing
// image, the touch-down click after the TouchDown handlers (also on plain
// engine buttons, as the scene-file reader builds them), the sound switch,
// and the press zoom around the original touch-up scale.
#include "QFButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameApp.h"
#include "demo_fixture.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/Scene.h"

namespace {

using demo_test::DemoEnv;
using kite::ControlButton;
using kite::Size;
using kite::Vec2;
using EventType = kite::Control::EventType;

// Builds buttons, sends them simulated touches and compares what the audio log, the message log
// and the button's own state say afterwards. The fixture installs the click and runs an empty
// scene before each test body. A test then adds a button through place(), which also records how
// many clicks had been heard at each TouchDown, and steps frames so that the touch takes effect.
// Comparing that record with clicks() tells a missing touch from a missing sound and fixes their
// order. The file name and size here must describe the same picture, as the size checks compare
// against both.
constexpr const char* kImage = "wisp_window_button.png";  // 96 x 32
const Size kImageSize(96, 32);

bool endsWith(const std::string& text, const std::string& tail) {
  // The length test must come first: the sizes are unsigned, so a 5-character text with a
  // 10-character tail would wrap the subtraction and compare() would throw out_of_range.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class QFButtonTest : public ::testing::Test {
 protected:
  QFButtonTest() {
    env.h.writeResource("button.mp3", "click");
    // Installed before any test body runs, so a test that needs the state without a click has to
    // take the hook out again itself.
    QFButton::installTouchDownClick();
    scene = env.h.runScene(kite::Scene::create());
  }

  std::vector<kite::AudioCall> clicks() const {
    std::vector<kite::AudioCall> out;
    // Other effects are left out by file name. Only the end of the path is compared, so a
    // directory in front of the name does not matter.
    for (const kite::AudioCall& c : env.audio->callsNamed("playEffect"))
      if (endsWith(c.file, "button.mp3")) out.push_back(c);
    return out;
  }

  // Adds `b` at `at` and records its TouchDown with the clicks heard so far.
  ControlButton* place(ControlButton* b, const Vec2& at, kite::Node* parent = nullptr) {
    b->setPosition(at);
    (parent ? parent : scene)->addChild(b);
    // The handler stores the number of clicks already logged, so an entry of 0 means that it ran
    // before the sound. It captures the fixture, so the button must not be touched once the
    // fixture is gone.
    b->addTargetWithActionForControlEvents(
        nullptr, [this](kite::Object*, EventType) { clicksAtTouchDown.push_back(clicks().size()); },
        EventType::TouchDown);
    return b;
  }

  DemoEnv env;
  kite::Scene* scene = nullptr;
  std::vector<size_t> clicksAtTouchDown;
};

// --- factories ---

TEST_F(QFButtonTest, FactoriesSizeTheButtonToTheImageWhateverTheTitle) {
  struct Case {
    const char* name;
    std::function<QFButton*()> make;
  };
  // The first three rows change only the title and font size, from text wider than the picture to
  // none at all, yet share one expected size. A size taken from the label would fail at least one
  // of them.
  const Case cases[] = {
      {"long title",
       [] { return QFButton::create(kImage, "A title far longer than the image", "ws.ttf", 20); }},
      {"short title", [] { return QFButton::create(kImage, "OK", "kk.ttf", 14); }},
      {"image alone, size 0", [] { return QFButton::create(kImage, "", "ws.ttf", 0); }},
      {"createWithImage", [] { return QFButton::createWithImage(kImage); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per row so that the empty-log check below speaks for this factory call alone.
    env.h.log().clear();
    QFButton* b = c.make();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), kImageSize);
    EXPECT_EQ(b->getPreferredSize(), kImageSize);
    ASSERT_NE(b->getBackgroundSprite(), nullptr);
    EXPECT_EQ(b->getBackgroundSprite()->getOriginalSize(), kImageSize);
    EXPECT_TRUE(b->getTouchDownActiveSound());
    EXPECT_FLOAT_EQ(b->getOriginalTouchUpScale(), 1.0f);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(env.h.log().lines().empty()) << env.h.log().texts().front();
  }
}

TEST_F(QFButtonTest, TitleIsATTFLabelOfTheFontAndSize) {
  QFButton* b = QFButton::create(kImage, "Play", "kk.ttf", 14);
  ASSERT_NE(b, nullptr);
  // The cast checks the label's kind as well as its presence, since getTitleLabel() need not
  // return a kite::Label by its type.
  auto* label = dynamic_cast<kite::Label*>(b->getTitleLabel());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "Play");
  EXPECT_EQ(b->getTitleTTFForState(kite::Control::State::Normal), "kk.ttf");
  EXPECT_FLOAT_EQ(b->getTitleTTFSizeForState(kite::Control::State::Normal), 14);
}

TEST_F(QFButtonTest, MissingImageGivesAWorkingButtonWithAnEmptyBackground) {
  const std::function<QFButton*()> makers[] = {
      [] { return QFButton::create("no_such_button.png", "Go", "ws.ttf", 14); },
      [] { return QFButton::createWithImage("no_such_button.png"); },
  };
  float x = 100;
  for (const auto& make : makers) {
    env.h.log().clear();
    QFButton* b = make();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(env.h.log().contains("no_such_button.png"));
    ASSERT_NE(b->getBackgroundSprite(), nullptr);
    // The background sprite exists but has no picture size, so callers can use the pointer without
    // a null check.
    EXPECT_EQ(b->getBackgroundSprite()->getOriginalSize(), Size());
    // Used unchecked, it still takes touches on its (title-sized) area.
    b->setPreferredSize(Size(60, 30));
    place(b, Vec2(x, 160));
    env.h.tap(Vec2(x, 160));
    // The first button stays in the scene. At x = 100 and 300 the 60-wide buttons cannot overlap,
    // so each tap reaches one of them.
    x += 200;
  }
  // Both totals run over the two makers, one touch each.
  EXPECT_EQ(clicksAtTouchDown.size(), 2u);
  EXPECT_EQ(clicks().size(), 2u);
}

TEST_F(QFButtonTest, MissingFontLeavesTheButtonWithoutATitle) {
  QFButton* b = QFButton::create(kImage, "Go", "no_such_font.ttf", 14);
  ASSERT_NE(b, nullptr);
  // A failed font gives a null label, not an empty one, while the button itself still takes the
  // picture's size.
  EXPECT_EQ(b->getTitleLabel(), nullptr);
  EXPECT_EQ(b->getContentSize(), kImageSize);
  EXPECT_TRUE(env.h.log().contains("no_such_font.ttf"));
}

// --- the click ---

TEST_F(QFButtonTest, ClickPlaysOnceAfterTheTouchDownHandlers) {
  place(QFButton::create(kImage, "OK", "ws.ttf", 14), Vec2(240, 160));
  env.h.touchDown(0, Vec2(240, 160));
  env.h.step(1);
  // The handler ran before the click started.
  EXPECT_EQ(clicksAtTouchDown, (std::vector<size_t>{0}));
  const std::vector<kite::AudioCall> played = clicks();
  // Must stop the test on failure, because played[0] is read next.
  ASSERT_EQ(played.size(), 1u);
  EXPECT_FALSE(played[0].loop);
  EXPECT_FLOAT_EQ(played[0].pitch, 1.0f);
  EXPECT_FLOAT_EQ(played[0].pan, 0.0f);
  EXPECT_FLOAT_EQ(played[0].gain, 1.0f);
  // Moving and releasing make no further sound.
  env.h.touchMove(0, Vec2(245, 160));
  env.h.step(1);
  env.h.touchUp(0, Vec2(245, 160));
  env.h.step(1);
  EXPECT_EQ(clicks().size(), 1u);
}

TEST_F(QFButtonTest, ClickFollowsTheEffectVolume) {
  // Set before the tap because the volume is recorded with the call when the sound starts.
  kite::Audio::shared().setEffectsVolume(0.25f);
  place(QFButton::createWithImage(kImage), Vec2(240, 160));
  env.h.tap(Vec2(240, 160));
  ASSERT_EQ(clicks().size(), 1u);
  EXPECT_FLOAT_EQ(clicks()[0].volume, 0.25f);
}

// Which buttons click: factory-made and plain engine buttons (the kind the
// scene-file reader builds) alike; the switch, set either way, silences one
// button but keeps its TouchDown; a button that cannot take the touch
// neither clicks nor claims it.
TEST_F(QFButtonTest, EveryPushButtonClicksUnlessSwitchedOffOrUnable) {
  enum Kind { Factory, Plain };
  enum Switch { On, OffMember, OffStatic, Hidden, Disabled, HiddenParent };
  // Touch-downs and clicks are separate columns because they differ for the switched-off rows: 1
  // and 0. Hidden and disabled rows expect 0 and 0, so there the touch itself must fail to arrive.
  struct Case {
    const char* name;
    Kind kind;
    Switch state;
    size_t touchDowns;
    size_t clicks;
  };
  const Case cases[] = {
      {"factory", Factory, On, 1, 1},
      {"plain (reader-built)", Plain, On, 1, 1},
      {"factory, sound off", Factory, OffMember, 1, 0},
      {"factory, sound off (static)", Factory, OffStatic, 1, 0},
      {"plain, sound off (static)", Plain, OffStatic, 1, 0},
      {"factory, hidden", Factory, Hidden, 0, 0},
      {"plain, disabled", Plain, Disabled, 0, 0},
      {"factory, hidden parent", Factory, HiddenParent, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.audio->clear();
    clicksAtTouchDown.clear();
    // Each row gets its own parent, so HiddenParent can hide the button without changing the
    // button's own visible flag, and removing the parent clears the spot for the next row.
    kite::Node* parent = kite::Node::create();
    scene->addChild(parent);
    ControlButton* b = nullptr;
    if (c.kind == Factory) {
      b = QFButton::createWithImage(kImage);
    } else {
      b = ControlButton::create();
      b->setPreferredSize(kImageSize);
    }
    ASSERT_NE(b, nullptr);
    place(b, Vec2(240, 160), parent);
    switch (c.state) {
      case On:
        break;
      case OffMember:
        // The cast is valid only because the OffMember row is a Factory one; a Plain row with this
        // state would be undefined behaviour and must use OffStatic.
        static_cast<QFButton*>(b)->setTouchDownActiveSound(false);
        break;
      case OffStatic:
        QFButton::setTouchDownActiveSound(b, false);
        break;
      case Hidden:
        b->setVisible(false);
        break;
      case Disabled:
        b->setEnabled(false);
        break;
      case HiddenParent:
        parent->setVisible(false);
        break;
    }
    // Hiding or disabling does not turn the switch off: those rows still read true although they
    // make no sound.
    EXPECT_EQ(QFButton::getTouchDownActiveSound(b), c.state != OffMember && c.state != OffStatic);
    env.h.touchDown(0, Vec2(240, 160));
    env.h.step(1);
    EXPECT_EQ(clicksAtTouchDown.size(), c.touchDowns);
    EXPECT_EQ(clicks().size(), c.clicks);
    // Has to be read while the finger is still down. It shows whether the button claimed the
    // touch, apart from whether its handler ran.
    EXPECT_EQ(b->isPushed(), c.touchDowns == 1);
    env.h.touchUp(0, Vec2(240, 160));
    env.h.step(1);
    parent->removeFromParent();
  }
}

TEST_F(QFButtonTest, NoClickBeforeTheLaunchInstallsIt) {
  // Undoes the install made by the fixture's constructor.
  ControlButton::setTouchDownHook(nullptr);
  place(QFButton::createWithImage(kImage), Vec2(240, 160));
  env.h.tap(Vec2(240, 160));
  EXPECT_EQ(clicksAtTouchDown.size(), 1u);
  EXPECT_TRUE(clicks().empty());
  // Installing twice still clicks once a touch.
  QFButton::installTouchDownClick();
  QFButton::installTouchDownClick();
  // The first tap was silent, so a total of one click here belongs to this tap; a doubled install
  // would give two.
  env.h.tap(Vec2(240, 160));
  EXPECT_EQ(clicks().size(), 1u);
}

// The launch step is what installs the click, for the reader's buttons too.
TEST(QFButtonLaunchTest, TheLaunchStepInstallsTheClick) {
  // Not a QFButtonTest, whose constructor would install the click and hide a launch that does not.
  DemoEnv env;
  env.h.writeResource("button.mp3", "click");
  GameApp app;
  ASSERT_TRUE(app.onLaunch());
  env.h.step(1);
  ControlButton* plain = ControlButton::create();
  plain->setPreferredSize(kImageSize);
  plain->setPosition(Vec2(240, 160));
  kite::SceneManager::shared().getRunningScene()->addChild(plain);
  // The count below takes every effect, not just the click, so anything played during the launch
  // has to go first.
  env.audio->clear();
  env.h.tap(Vec2(240, 160));
  EXPECT_EQ(env.audio->callsNamed("playEffect").size(), 1u);
}

// --- original touch-up scale ---

TEST_F(QFButtonTest, PressZoomIsRelativeToTheOriginalTouchUpScale) {
  // The expected value is scale times the zoom ratio of 1.1, so 0.8 gives 0.88. Zooming to a fixed
  // 1.1 would pass the first row but fail the others.
  struct Case {
    const char* name;
    bool plain;
    float scale;
    float pressed;
  };
  const Case cases[] = {
      {"factory, default", false, 1.0f, 1.1f},
      {"factory at 0.8", false, 0.8f, 0.88f},
      {"plain at 0.8", true, 0.8f, 0.88f},
      {"factory at 2", false, 2.0f, 2.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlButton* b = nullptr;
    if (c.plain) {
      b = ControlButton::create();
      b->setPreferredSize(kImageSize);
    } else {
      b = QFButton::createWithImage(kImage);
    }
    ASSERT_NE(b, nullptr);
    b->setZoomRatio(1.1f);
    // The node's scale and the original touch-up scale are separate values and both are set; with
    // only the second, the button would start at 1 and not at the row's scale.
    b->setScale(c.scale);
    QFButton::setOriginalTouchUpScale(b, c.scale);
    EXPECT_FLOAT_EQ(QFButton::getOriginalTouchUpScale(b), c.scale);
    place(b, Vec2(240, 160));
    env.h.touchDown(0, Vec2(240, 160));
    env.h.step(6);  // the 0.05 s zoom has run out
    EXPECT_NEAR(b->getScale(), c.pressed, 1e-5);
    env.h.touchUp(0, Vec2(240, 160));
    env.h.step(6);
    // Releasing must return to the row's scale, not to 1.
    EXPECT_NEAR(b->getScale(), c.scale, 1e-5);
    b->removeFromParent();
  }
}

TEST_F(QFButtonTest, MemberAndStaticFormsShareTheProperties) {
  QFButton* b = QFButton::createWithImage(kImage);
  ASSERT_NE(b, nullptr);
  b->setOriginalTouchUpScale(0.5f);
  // The property is the button's base scale under another name, so a change through either form is
  // seen by the other.
  EXPECT_FLOAT_EQ(b->getBaseScale(), 0.5f);
  EXPECT_FLOAT_EQ(QFButton::getOriginalTouchUpScale(b), 0.5f);
  // Setting it leaves the node's own scale alone.
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
  QFButton::setTouchDownActiveSound(b, false);
  EXPECT_FALSE(b->getTouchDownActiveSound());
  EXPECT_FALSE(b->isTouchDownHookEnabled());
  b->setTouchDownActiveSound(true);
  EXPECT_TRUE(QFButton::getTouchDownActiveSound(b));
}

TEST_F(QFButtonTest, StaticFormsOnNoButtonAnswerTheDefaults) {
  EXPECT_TRUE(QFButton::getTouchDownActiveSound(nullptr));
  EXPECT_FLOAT_EQ(QFButton::getOriginalTouchUpScale(nullptr), 1.0f);
  QFButton::setTouchDownActiveSound(nullptr, false);
  QFButton::setOriginalTouchUpScale(nullptr, 2.0f);
  // The setters' messages carry the refused value: false is printed as 0 and 2.0f as 2.
  for (const char* name : {"getTouchDownActiveSound", "setTouchDownActiveSound(0)",
                           "getOriginalTouchUpScale", "setOriginalTouchUpScale(2)"})
    EXPECT_TRUE(env.h.log().contains(std::string(name) + " got no button")) << name;
}

}  // namespace
