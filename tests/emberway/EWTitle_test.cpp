// The Emberway title layer on the demo resources: its backdrop strips and
// their drift, the black bars, the logo with the translated name, the
// credit, the second image and the loading animation with their depths,
// places and start opacities; the intro's timeline; the tap's two ways on;
// the rate prompt once every level is passed; the promotion pop-up that
// holds the intro; and a title built without any of its art.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWGame.h"
#include "EWLogoScene.h"
#include "EWOpenAnimationLayer.h"
#include "EWPromo.h"
#include "QFAlertView.h"
#include "QFInfiniteScrollNode.h"
#include "QFLoadingNode.h"
#include "VisibleRect.h"
#include "kite/Label.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using play_test::childOfType;
using play_test::PlayEnv;

kite::SceneManager& scenes() { return kite::SceneManager::shared(); }
kite::Scene* running() { return scenes().getRunningScene(); }

// A frame whose visible area (480 x 360) is taller than the design's, so
// that places taken from the visible top differ from fixed numbers.
testing_support::HarnessOptions tallFrame(int language = 0) {
  testing_support::HarnessOptions options;
  options.frame = kite::Size(960, 720);
  options.language = language;
  return options;
}

kite::Node* childAtDepth(const kite::Node* parent, int depth) {
  for (kite::Node* child : parent->getChildren())
    if (child->getLocalZOrder() == depth) return child;
  return nullptr;
}

bool shows(const kite::Node* node, const char* image) {
  const auto* sprite = dynamic_cast<const kite::Sprite*>(node);
  return sprite && sprite->getTexture() &&
         sprite->getTexture() == kite::TextureCache::shared().addImage(image);
}

struct TitleEnv : PlayEnv {
  explicit TitleEnv(testing_support::HarnessOptions options = tallFrame()) : PlayEnv(options) {
    useLevelCount(6);
  }
  EWLogoScene* run() {
    h.runScene(EWLogoScene::createScene());
    return childOfType<EWLogoScene>(running());
  }
};

TEST(EWTitleLayoutTest, BackdropStripsInTheirOrderDepthsAndTags) {
  TitleEnv env;
  EWLogoScene* title = env.run();
  ASSERT_TRUE(title);
  kite::Node* backdrop = title->getBackdropNode();
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(backdrop->getParent(), title);
  EXPECT_EQ(backdrop->getLocalZOrder(), -1);
  EXPECT_EQ(backdrop->getPosition(), kite::Vec2(0, 50));
  EXPECT_TRUE(backdrop->isCascadeColorEnabled());
  struct Row {
    const char* image;
    int depth;
    int tag;
  };
  const Row rows[] = {
      {"wisp_scene_forest_05.png", 7, 35},  {"wisp_scene_forest_04.png", 8, 40},
      {"wisp_scene_forest_03.png", 9, 45},  {"wisp_scene_forest_02.png", 10, 50},
      {"wisp_scene_forest_01.png", 11, 55}, {"wisp_scene_forest_06.png", 6, 30},
      {"wisp_scene_forest_07.png", 5, 25},  {"wisp_scene_forest_08.png", 4, 20},
      {"wisp_scene_forest_09.png", 3, 15},  {"wisp_scene_forest_01wisp_scene_forest_10.png", 2, 10},
      {"wisp_scene_forest_11.png", 1, 5},   {"wisp_scene_stone.png", 15, 70},
      {"wisp_scene_fog_02.png", 14, -5},    {"wisp_scene_fog_01.png", 13, -6},
  };
  ASSERT_EQ(backdrop->getChildrenCount(), 14u);
  for (size_t i = 0; i < 14; ++i) {
    SCOPED_TRACE(rows[i].image);
    auto* strip = dynamic_cast<QFInfiniteScrollNode*>(backdrop->getChildren().at(i));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->getLocalZOrder(), rows[i].depth);
    EXPECT_EQ(strip->getTag(), rows[i].tag);
    ASSERT_EQ(strip->getTiles().size(), 2u);
    EXPECT_TRUE(shows(strip->getTiles().at(0), rows[i].image));
    // Scale 1.0 at a content scale factor of 2.
    EXPECT_FLOAT_EQ(strip->getTiles().at(0)->getScale(), 1.0f);
  }
}

TEST(EWTitleLayoutTest, BarsLogoCreditSecondImageAndLoadingAnimation) {
  TitleEnv env;
  EWLogoScene* title = env.run();
  ASSERT_TRUE(title);
  const float top = 360;
  ASSERT_FLOAT_EQ(VisibleRect::top().y, top);

  kite::Node* bars = title->getBarsNode();
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->getLocalZOrder(), 31);
  EXPECT_EQ(bars->getPosition(), kite::Vec2(0, 0));
  ASSERT_EQ(bars->getChildrenCount(), 2u);
  const float barY[] = {top - 60, 60 - top};
  for (size_t i = 0; i < 2; ++i) {
    auto* bar = dynamic_cast<kite::LayerColor*>(bars->getChildren().at(i));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getPosition(), kite::Vec2(0, barY[i]));
    EXPECT_EQ(bar->getContentSize(), kite::Size(480, top));
    EXPECT_EQ(bar->getColor(), kite::Color3B::black());
    EXPECT_EQ(bar->getOpacity(), 255);
  }

  kite::Node* logo = childAtDepth(title, 32);
  ASSERT_TRUE(logo);
  EXPECT_TRUE(shows(logo, "wisp_logo_05.png"));
  EXPECT_EQ(logo->getPosition(), kite::Vec2(240, top / 2));
  EXPECT_EQ(logo->getOpacity(), 0);
  EXPECT_EQ(logo->getChildrenCount(), 0u);  // English: no name under it

  kite::Node* second = childAtDepth(title, 36);
  ASSERT_TRUE(second);
  EXPECT_TRUE(shows(second, "wisp_logo_04.png"));
  EXPECT_EQ(second->getPosition(), kite::Vec2(240, 30));
  EXPECT_EQ(second->getOpacity(), 0);

  // The credit sits in the top bar, 10 units from the right edge and above
  // the bar's lower edge, and stays hidden outside the studio edition.
  kite::Node* credit = childAtDepth(title, 37);
  ASSERT_TRUE(credit);
  EXPECT_TRUE(shows(credit, "wisp_logo_03.png"));
  const kite::Size size = credit->getContentSize();
  ASSERT_GT(size.width, 0);
  EXPECT_EQ(credit->getPosition(),
            kite::Vec2(480 - size.width / 2 - 10, top - 60 + size.height / 2 + 10));
  EXPECT_EQ(credit->getOpacity(), 0);
  EXPECT_FALSE(credit->isVisible());

  kite::Node* loading = childAtDepth(title, 40);
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->getPosition(), kite::Vec2(240, 30));
  EXPECT_EQ(loading->getOpacity(), 0);
  EXPECT_TRUE(loading->isCascadeOpacityEnabled());
  EXPECT_GT(loading->getChildrenCount(), 0u);

  EXPECT_FALSE(childOfType<EWPromo>(title));
  EXPECT_FALSE(childOfType<QFAlertView>(title));
  EXPECT_TRUE(title->isTouchEnabled());
  EXPECT_TRUE(title->isUpdateScheduled());
}

// In Chinese, French, Spanish, Korean and Japanese the translated name
// stands under the logo, its right end at the logo's; not in the others.
TEST(EWTitleLayoutTest, TranslatedNameUnderTheLogo) {
  struct Case {
    int language;
    bool named;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, true},  {5, true},
                        {8, true},  {9, true}, {4, false}, {11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TitleEnv env(tallFrame(c.language));
    EWLogoScene* title = env.run();
    ASSERT_TRUE(title);
    kite::Node* logo = childAtDepth(title, 32);
    ASSERT_TRUE(logo);
    if (!c.named) {
      EXPECT_EQ(logo->getChildrenCount(), 0u);
      continue;
    }
    ASSERT_EQ(logo->getChildrenCount(), 1u);
    auto* name = dynamic_cast<kite::Label*>(logo->getChildren().at(0));
    ASSERT_TRUE(name);
    const std::string translated = QFHelper::getInstance()->localizedString("Emberway");
    EXPECT_NE(translated, "Emberway");
    EXPECT_EQ(name->getString(), translated);
    EXPECT_NE(name->getTTFConfig().fontFilePath.find("ws.ttf"), std::string::npos);
    EXPECT_FLOAT_EQ(name->getFontSize(), 15);
    EXPECT_EQ(name->getTextColor(), kite::Color4B(0, 0, 0, 255));
    EXPECT_EQ(name->getPosition(),
              kite::Vec2(logo->getContentSize().width - name->getContentSize().width / 2, -15));
    // It fades in with the logo.
    EXPECT_TRUE(logo->isCascadeOpacityEnabled());
    EXPECT_EQ(name->getDisplayedOpacity(), 0);
    env.h.stepSeconds(3.1);
    EXPECT_EQ(name->getDisplayedOpacity(), 255);
  }
}

TEST(EWTitleLayoutTest, ChineseCreditIsTheStudioLine) {
  TitleEnv env(tallFrame(1));
  EWLogoScene* title = env.run();
  ASSERT_TRUE(title);
  auto* credit = dynamic_cast<kite::Label*>(childAtDepth(title, 37));
  ASSERT_TRUE(credit);
  EXPECT_EQ(credit->getString(), "Quillfen工作室作品");
  EXPECT_FLOAT_EQ(credit->getFontSize(), 15);
  EXPECT_FALSE(credit->isVisible());
}

// Positive tags move tag / 100 units to the left a frame; the fog strips
// and nodes of other classes stay.
TEST(EWTitleBackdropTest, StripsDriftByTheirTagEveryFrame) {
  TitleEnv env;
  EWLogoScene* title = env.run();
  ASSERT_TRUE(title);
  kite::Node* backdrop = title->getBackdropNode();
  kite::Node* other = kite::Node::create();
  other->setTag(50);
  backdrop->addChild(other);
  std::vector<float> before;
  for (kite::Node* child : backdrop->getChildren()) {
    auto* strip = dynamic_cast<QFInfiniteScrollNode*>(child);
    before.push_back(strip ? strip->getTiles().at(0)->getPositionX() : child->getPositionX());
  }
  env.h.step(60);
  title->updateBackground(-2.0f);  // as two more frames
  for (size_t i = 0; i < before.size(); ++i) {
    kite::Node* child = backdrop->getChildren().at(i);
    SCOPED_TRACE(child->getTag());
    auto* strip = dynamic_cast<QFInfiniteScrollNode*>(child);
    if (!strip) {
      EXPECT_FLOAT_EQ(child->getPositionX(), before[i]);
      continue;
    }
    const float moved = strip->getTiles().at(0)->getPositionX() - before[i];
    const float expected = strip->getTag() > 0 ? -62.0f * strip->getTag() / 100 : 0.0f;
    EXPECT_NEAR(moved, expected, 1e-3);
  }
}

// Opacities along the intro, counted from the layer's entry.
TEST(EWTitleIntroTest, LogoLoadingAnimationAndSecondImageFollowTheIntro) {
  TitleEnv env;
  EWLogoScene* title = env.run();
  ASSERT_TRUE(title);
  kite::Node* logo = childAtDepth(title, 32);
  kite::Node* second = childAtDepth(title, 36);
  kite::Node* credit = childAtDepth(title, 37);
  kite::Node* loading = childAtDepth(title, 40);
  ASSERT_TRUE(logo && second && credit && loading);
  struct Moment {
    double at;
    int logo, credit, loading, second;
    bool locked;
  };
  const Moment moments[] = {
      {0.95, 0, 0, 0, 0, true},        {2.0, 127, 0, 0, 0, true},
      {3.02, 255, 17, 0, 0, true},     {3.2, 255, 170, 0, 0, true},
      {3.45, 255, 255, 127, 0, true},  {3.65, 255, 255, 255, 0, true},
      {6.25, 255, 255, 255, 0, true},  {6.45, 255, 255, 127, 0, true},
      {6.8, 255, 255, 0, 127, true},   {7.08, 255, 255, 0, 246, true},
      {7.12, 255, 255, 0, 255, false},
  };
  double now = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.at);
    env.h.stepSeconds(m.at - now);
    now = m.at;
    EXPECT_NEAR(logo->getOpacity(), m.logo, 10);
    EXPECT_NEAR(credit->getOpacity(), m.credit, 10);
    EXPECT_NEAR(loading->getOpacity(), m.loading, 10);
    EXPECT_NEAR(second->getOpacity(), m.second, 10);
    EXPECT_EQ(title->isTouchLocked(), m.locked);
  }
}

// The tap reads the stored level through the launch's range check: a level
// of the list is entered at once through the loading overlay; 0, absent, or
// outside the list plays the opening story.
TEST(EWTitleTapTest, StoredLevelOrTheOpeningStory) {
  struct Case {
    const char* what;
    bool stored;
    int level;
    bool story;
  };
  const Case cases[] = {
      {"absent", false, 0, true}, {"0", true, 0, true},   {"5", true, 5, false},
      {"1", true, 1, false},      {"-1", true, -1, true}, {"6 of 6", true, 6, true},
      {"100", true, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TitleEnv env;
    if (c.stored) kite::Settings::shared().setIntegerForKey(QFHelper::kCurrentLevelKey, c.level);
    EWLogoScene* title = env.run();
    ASSERT_TRUE(title);
    kite::Scene* scene = running();
    env.h.stepSeconds(7.2);
    env.h.tap(kite::Vec2(240, 160));
    ASSERT_TRUE(scenes().isInTransition());
    EXPECT_EQ(scenes().getTransitionColor(), kite::Color3B::black());
    int frames = 0;
    while (scenes().isInTransition() && frames < 100) {
      env.h.step();
      ++frames;
    }
    EXPECT_NE(running(), scene);
    if (c.story) {
      EXPECT_NEAR(frames, 36, 2);  // 0.6 s
      EXPECT_TRUE(childOfType<EWOpenAnimationLayer>(running()));
      EXPECT_FALSE(childOfType<QFLoadingNode>(running()));
    } else {
      EXPECT_NEAR(frames, 6, 2);  // 0.1 s
      EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), c.level);
      EXPECT_TRUE(childOfType<QFLoadingNode>(running()));
      EXPECT_FALSE(childOfType<EWOpenAnimationLayer>(running()));
    }
  }
}

// Every time a title is built with every level passed, the rate prompt is
// asked for; a negative stored count counts as no level passed.
TEST(EWTitleRateTest, RatePromptOnlyOnceEveryLevelIsPassed) {
  struct Case {
    const char* what;
    bool stored;
    int latest;
    bool prompt;
  };
  const Case cases[] = {{"absent", false, 0, false},
                        {"-1", true, -1, false},
                        {"5 of 6", true, 5, false},
                        {"6 of 6", true, 6, true},
                        {"7 of 6", true, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TitleEnv env;
    if (c.stored) QFHelper::getInstance()->setCountOfThings(EWGame::kKeyLatestLevel, c.latest);
    EWLogoScene* title = env.run();
    ASSERT_TRUE(title);
    QFAlertView* alert = childOfType<QFAlertView>(title);
    EXPECT_EQ(alert != nullptr, c.prompt);
    if (alert) {
      EXPECT_EQ(alert->getLocalZOrder(), QFAlertView::kShowDepth);
    }
  }
}

TEST(EWTitleMusicTest, HomeMusicLoopsOnEveryEntry) {
  TitleEnv env;
  EWLogoScene* title = env.run();
  ASSERT_TRUE(title);
  auto plays = env.audio->callsNamed("playMusic");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_NE(plays[0].file.find("home.mp3"), std::string::npos);
  EXPECT_TRUE(plays[0].loop);
  // Taken out and put back: it enters again and plays again.
  kite::RefPtr<EWLogoScene> keep(title);
  kite::Node* parent = title->getParent();
  title->removeFromParentAndCleanup(false);
  parent->addChild(title);
  plays = env.audio->callsNamed("playMusic");
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_NE(plays[1].file.find("home.mp3"), std::string::npos);
}

// With the show-promotion flag the pop-up opens over the title at once and
// the flag is cleared; the intro stands still while it is open and runs
// whole after it has closed; the backdrop drifts all along.
TEST(EWTitlePromoTest, PopUpHoldsTheIntroUntilItCloses) {
  TitleEnv env;
  QFHelper::getInstance()->setShowPromoAtStart(true);
  EWLogoScene* title = env.run();
  ASSERT_TRUE(title);
  EXPECT_FALSE(QFHelper::getInstance()->getShowPromoAtStart());
  EWPromo* promo = childOfType<EWPromo>(title);
  ASSERT_TRUE(promo);
  EXPECT_EQ(promo->getLocalZOrder(), 999);
  EXPECT_EQ(title->getChildren().back(), promo);
  kite::Node* logo = childAtDepth(title, 32);
  QFInfiniteScrollNode* stone = nullptr;
  for (kite::Node* child : title->getBackdropNode()->getChildren())
    if (child->getTag() == 70) stone = dynamic_cast<QFInfiniteScrollNode*>(child);
  ASSERT_TRUE(logo && stone);
  const float stoneX = stone->getTiles().at(0)->getPositionX();

  env.h.stepSeconds(9);
  EXPECT_TRUE(title->isTouchLocked());
  EXPECT_EQ(logo->getOpacity(), 0);
  EXPECT_TRUE(logo->isPaused());
  EXPECT_FALSE(title->isPaused());
  EXPECT_NEAR(stone->getTiles().at(0)->getPositionX() - stoneX, -0.7f * 60 * 9, 1);

  env.h.tap(kite::Vec2(240, 200));  // the picture's upper part
  env.h.stepSeconds(0.45);
  EXPECT_FALSE(childOfType<EWPromo>(title));
  EXPECT_FALSE(logo->isPaused());
  env.h.stepSeconds(7.0);
  EXPECT_TRUE(title->isTouchLocked());
  EXPECT_EQ(logo->getOpacity(), 255);
  env.h.stepSeconds(0.2);
  EXPECT_FALSE(title->isTouchLocked());
}

// A package without any of the title's art: each missing piece is logged,
// and the intro still opens the title for its tap.
TEST(EWTitleMissingArtTest, TitleWithoutItsArtStillUnlocks) {
  testing_support::Harness h;
  QFHelper::resetForTesting();
  kite::RecordingAudioBackend& audio = kite::Audio::shared().useRecordingBackend();
  h.writeResource("lv.plist", play_test::levelList(2));
  h.runScene(EWLogoScene::createScene());
  EWLogoScene* title = childOfType<EWLogoScene>(running());
  ASSERT_TRUE(title);
  EXPECT_TRUE(h.log().contains("wisp_logo_05.png"));
  EXPECT_TRUE(h.log().contains("wisp_loading"));
  h.stepSeconds(7.2);
  EXPECT_FALSE(title->isTouchLocked());
  // No music file: nothing is played and nothing is said about it.
  EXPECT_TRUE(audio.callsNamed("playMusic").empty());
  EXPECT_FALSE(h.log().contains("home.mp3"));
  QFHelper::resetForTesting();
}

}  // namespace
