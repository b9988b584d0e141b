// The home page's and the complete page's small pages and store messages:
// the settings page (volumes for the process only, nothing stored), the
// how-to-play texts by language, the about page, the bridge messages of the
// store buttons and the share text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWGame.h"
#include "QFAlertView.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "QFLoaderLibrary.h"
#include "VisibleRect.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/Platform.h"
#include "kite/PlatformChannel.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;

// Opens the game on its home page in the given language, with six levels and the first one
// current. The language is set before the scene is created, so that texts built during start-up
// already use it.
struct PagesEnv : PlayEnv {
  explicit PagesEnv(kite::LanguageType language = kite::LanguageType::English) {
    kite::Platform::setCurrentLanguage(language);
    setupQFLoaderLibrary();
    useLevelCount(6);
    setLevel(0);
    h.runScene(EWGame::createScene());
    game = EWGame::getGame();
    // Drops the messages sent while the scene started, so that a test sees those of its own calls.
    kite::PlatformChannel::shared().clearRecord();
  }
  // The language is a process-wide setting, so it is put back for the tests that follow.
  ~PagesEnv() { kite::Platform::setCurrentLanguage(kite::LanguageType::English); }
  // The newest alert shown in parent.
  static QFAlertView* alertIn(const kite::Node* parent) {
    // Each match replaces the one before, so the last alert in child order wins. Null means that
    // the parent has no alert.
    QFAlertView* found = nullptr;
    for (kite::Node* child : parent->getChildren())
      if (auto* alert = dynamic_cast<QFAlertView*>(child)) found = alert;
    return found;
  }
  EWGame* game = nullptr;
};

// The tests call the handlers directly and pass this event; no touch is simulated.
constexpr auto kTap = kite::Control::EventType::TouchUpInside;

bool stored(const char* key) { return kite::Settings::shared().hasKey(key); }

TEST(EWGamePagesTest, SettingsPageLayoutAndItsWindow) {
  PagesEnv env;
  env.game->showSettingsPage(nullptr, kTap);
  QFAlertView* page = env.game->getSettingsPage();
  ASSERT_TRUE(page);
  // The settings page hangs on the home page, while the how-to-play and about alerts are looked up
  // under the game itself.
  EXPECT_EQ(page->getParent(), env.game->getHomeUI());
  EXPECT_EQ(page->getLocalZOrder(), 500);
  ASSERT_TRUE(page->getBgWindow());
  EXPECT_EQ(page->getBgWindow()->getParent(), page);
  EXPECT_EQ(page->getBgWindow()->getTexture(),
            kite::TextureCache::shared().addImage("wisp_setting_base.png"));
  // Gives the page half a second of game time before its buttons are measured.
  env.h.stepSeconds(0.5);
  // Tags 111 and 112 are the music pair and 113 and 114 the effects pair, with ON at x = -27 and
  // OFF at x = 37. The next test taps by the same tags.
  const struct {
    int tag;
    const char* title;
    kite::Vec2 at;
  } buttons[] = {{111, "ON", {-27, 50}},
                 {112, "OFF", {37, 50}},
                 {113, "ON", {-27, -3}},
                 {114, "OFF", {37, -3}},
                 {115, "HOW TO PLAY", {0, -50}}};
  for (const auto& b : buttons) {
    // The lookup is by tag and the cast checks the class, so a missing button and one of another
    // class both stop here.
    auto* button = dynamic_cast<kite::ControlButton*>(page->getChildByTag(b.tag));
    ASSERT_TRUE(button) << b.tag;
    EXPECT_EQ(button->getTitleForState(kite::Control::State::Normal), b.title);
    EXPECT_EQ(button->getTitleTTFForState(kite::Control::State::Normal), "kk.ttf");
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(kite::Control::State::Normal), 20);
    EXPECT_EQ(button->getPosition(), b.at) << b.tag;
  }
}

TEST(EWGamePagesTest, SettingsSwitchTheVolumesAndStoreNothing) {
  PagesEnv env;
  kite::Audio& audio = kite::Audio::shared();
  // Both start values differ from what the ON buttons set, 0.1 and 1.5, so a volume that a tap
  // should leave alone can be told from one that was set again.
  audio.setBackgroundMusicVolume(0.05f);
  audio.setEffectsVolume(0.7f);
  env.game->showSettingsPage(nullptr, kTap);
  QFAlertView* page = env.game->getSettingsPage();
  ASSERT_TRUE(page);
  // The handler is given the tapped button as its sender, and the tag of that button picks the
  // action.
  auto tap = [&](int tag) { env.game->settingsButtonTapped(page->getChildByTag(tag), kTap); };
  auto opacity = [&](int tag) { return page->getChildByTag(tag)->getOpacity(); };
  // The rows build on each other and run in this order on one page. The choice in force has
  // opacity 255 and its partner 150. The first tap, 112, mutes the music and leaves the effects at
  // 0.7, which still shows as ON. The last, 115, changes neither volume nor opacity.
  const struct {
    int tag;
    float music;
    float effects;
    uint8_t musicOn, musicOff, soundOn, soundOff;
  } steps[] = {{112, 0, 0.7f, 150, 255, 255, 150},
               {111, 0.1f, 0.7f, 255, 150, 255, 150},
               {114, 0.1f, 0, 255, 150, 150, 255},
               {113, 0.1f, 1.5f, 255, 150, 255, 150},
               {115, 0.1f, 1.5f, 255, 150, 255, 150}};
  for (const auto& s : steps) {
    tap(s.tag);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), s.music) << s.tag;
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), s.effects) << s.tag;
    EXPECT_EQ(opacity(111), s.musicOn) << s.tag;
    EXPECT_EQ(opacity(112), s.musicOff) << s.tag;
    EXPECT_EQ(opacity(113), s.soundOn) << s.tag;
    EXPECT_EQ(opacity(114), s.soundOff) << s.tag;
  }
  // The volumes changed above, yet neither key exists afterwards, so the choice does not outlast
  // the process.
  EXPECT_FALSE(stored("musicOn"));
  EXPECT_FALSE(stored("soundOn"));
}

TEST(EWGamePagesTest, SettingsOpenedWithTheMusicOffShowOffInForce) {
  PagesEnv env;
  // Set before the page opens, because the page works out which buttons to dim from the volumes at
  // that moment: music at 0 dims ON (111), effects at 1.5 dim OFF (114).
  kite::Audio::shared().setBackgroundMusicVolume(0);
  kite::Audio::shared().setEffectsVolume(1.5f);
  env.game->showSettingsPage(nullptr, kTap);
  QFAlertView* page = env.game->getSettingsPage();
  EXPECT_EQ(page->getChildByTag(111)->getOpacity(), 150);
  EXPECT_EQ(page->getChildByTag(112)->getOpacity(), 255);
  EXPECT_EQ(page->getChildByTag(113)->getOpacity(), 255);
  EXPECT_EQ(page->getChildByTag(114)->getOpacity(), 150);
}

TEST(EWGamePagesTest, HowToPlayTextFontAndSizeByLanguage) {
  // Five languages have their own text in yh.ttf at size 16. German stands for a language without
  // one: it gets the English text in ws.ttf at size 13.
  const struct {
    kite::LanguageType language;
    const char* start;
    const char* font;
    float size;
  } cases[] = {
      {kite::LanguageType::Chinese, "\n-点击下一步对应的形状向前跳\n\n-避免被黑暗追上", "yh.ttf",
       16},
      {kite::LanguageType::Japanese, "\n-次の対応する図形をクリックして", "yh.ttf", 16},
      {kite::LanguageType::French, "\n-Cliquer le dessin du prochain pas", "yh.ttf", 16},
      {kite::LanguageType::Korean, "\n-다음 대응한 이미지”를 클릭하고", "yh.ttf", 16},
      {kite::LanguageType::Spanish, "\n-Haga clic en los siguientes gráficos", "yh.ttf", 16},
      {kite::LanguageType::German,
       "\n-Tap and match the shape of next step to jump forward\n-Avoid", "ws.ttf", 13},
  };
  for (const auto& c : cases) {
    PagesEnv env(c.language);
    env.game->howtoplayButtonTapped(nullptr, kTap);
    QFAlertView* page = PagesEnv::alertIn(env.game);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getLocalZOrder(), 500);
    kite::Label* label = play_test::childOfType<kite::Label>(page);
    ASSERT_TRUE(label);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the full label is printed on failure.
    EXPECT_EQ(label->getString().rfind(c.start, 0), 0u) << label->getString();
    EXPECT_EQ(label->getTTFConfig().fontFilePath, c.font);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, c.size);
    EXPECT_EQ(label->getDimensions(), kite::Size(216, 180));
    EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::Center);
    EXPECT_EQ(label->getLocalZOrder(), 2);
  }
  {
    // The German row compares just the beginning of the English text, so the whole of it is
    // checked once here.
    PagesEnv env(kite::LanguageType::English);
    env.game->howtoplayButtonTapped(nullptr, kTap);
    EXPECT_EQ(play_test::childOfType<kite::Label>(PagesEnv::alertIn(env.game))->getString(),
              "\n-Tap and match the shape of next step to jump forward\n-Avoid being caught up by "
              "darkness.\n-Avoid the dangers.\n-Timing is very important.\n-Jump to the end to "
              "finish the dream.");
  }
}

TEST(EWGamePagesTest, AboutPageShowsOneSocialButtonInChinese) {
  for (bool zh : {false, true}) {
    PagesEnv env(zh ? kite::LanguageType::Chinese : kite::LanguageType::English);
    env.game->showAboutUs(nullptr, kTap);
    QFAlertView* page = PagesEnv::alertIn(env.game);
    ASSERT_TRUE(page);
    kite::Sprite* window = page->getBgWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->getTexture(), kite::TextureCache::shared().addImage("wisp_aboutus_base.png"));
    EXPECT_FLOAT_EQ(window->getScale(), 0.7f);
    // Positions inside the window use its unscaled content size, so the 0.7 scale does not enter
    // into the sums below.
    const float w = window->getContentSize().width;
    const float h = window->getContentSize().height;
    std::vector<QFButton*> buttons;
    std::vector<kite::Label*> labels;
    // Buttons and labels are collected in child order, and the index checks below depend on it.
    for (kite::Node* child : window->getChildren()) {
      if (auto* b = dynamic_cast<QFButton*>(child)) buttons.push_back(b);
      if (auto* l = dynamic_cast<kite::Label*>(child)) labels.push_back(l);
    }
    // Four buttons exist in both languages. The language changes only the position of the first
    // and the visibility of the second.
    ASSERT_EQ(buttons.size(), 4u);
    // Twitter, like us, our games, rate.
    EXPECT_EQ(buttons[0]->getPosition(),
              zh ? kite::Vec2(w / 2, h / 2 - 40) : kite::Vec2(w / 2 - 40, h / 2 - 40));
    // In Chinese the second button is hidden, so the first moves from 40 left of the middle to the
    // middle itself.
    EXPECT_TRUE(buttons[0]->isVisible());
    EXPECT_EQ(buttons[1]->getPosition(), kite::Vec2(w / 2 + 40, h / 2 - 40));
    EXPECT_EQ(buttons[1]->isVisible(), !zh);
    EXPECT_EQ(buttons[2]->getPosition(), kite::Vec2(w / 2 - 50, h / 2 - 90));
    EXPECT_FALSE(buttons[2]->isVisible());
    // This is the same spot that the first button takes in Chinese; the two do not clash because
    // this one is hidden in both languages.
    EXPECT_EQ(buttons[3]->getPosition(), kite::Vec2(w / 2, h / 2 - 40));
    EXPECT_FALSE(buttons[3]->isVisible());
    for (QFButton* b : buttons) EXPECT_EQ(b->getLocalZOrder(), 2);
    ASSERT_EQ(labels.size(), 3u);
    // The first two rows are measured down from the window's top edge, 15 and 35 units, and the
    // last one 25 up from its bottom.
    const struct {
      float size;
      kite::Vec2 at;
      kite::Color4B colour;
    } rows[] = {{13, {w / 2, h - 15}, {255, 255, 255, 255}},
                {15, {w / 2, h - 35}, {255, 243, 62, 255}},
                {11, {w / 2, 25}, {255, 243, 62, 255}}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(labels[i]->getTTFConfig().fontFilePath, "kk.ttf");
      EXPECT_FLOAT_EQ(labels[i]->getTTFConfig().fontSize, rows[i].size);
      EXPECT_EQ(labels[i]->getPosition(), rows[i].at);
      EXPECT_EQ(labels[i]->getTextColor(), rows[i].colour);
    }
  }
}

TEST(EWGamePagesTest, StoreButtonsSendTheirMessagesWithoutParameters) {
  PagesEnv env;
  using Handler = void (EWGame::*)(kite::Object*, kite::Control::EventType);
  // The handler names do not always match the message: the weibo handler sends openTwitter, and
  // the more-apps handler sends the same tslRate as the rate button.
  const struct {
    Handler handler;
    const char* name;
  } cases[] = {
      {&EWGame::fbButtonTapped, "openFacebook"},     {&EWGame::weiboButtonTapped, "openTwitter"},
      {&EWGame::ourAppsButtonTapped, "openOurApps"}, {&EWGame::rateButtonTapped, "tslRate"},
      {&EWGame::showGameCenter, "popRank"},          {&EWGame::moreAppsButtonTapped, "tslRate"},
      {&EWGame::shareButtonTapped, "tslShare"}};
  for (const auto& c : cases) {
    // Cleared for each handler, since the comparison below expects exactly one message in the
    // record.
    kite::PlatformChannel::shared().clearRecord();
    (env.game->*c.handler)(nullptr, kTap);
    // The whole string is compared, so a parameters entry, even an empty one, would fail the test.
    EXPECT_EQ(
        kite::PlatformChannel::shared().sent(),
        std::vector<std::string>{std::string("{\"calling_method_name\":\"") + c.name + "\"}"});
  }
}

TEST(EWGamePagesTest, ShareTextsByOutcomeAndLanguage) {
  // The link is an argument of the text function, so a made-up address is enough here.
  const std::string link = "https://example.test/store";
  // The languages treat a fraction of a percent differently: 0.969 becomes 96% in English, cut
  // off, and 97% in Chinese, rounded. A passed level leaves the progress out of the text, so 0.97
  // does not appear in the last two rows.
  const struct {
    bool passed;
    bool chinese;
    int number;
    float progress;
    std::string text;
  } cases[] = {
      {false, false, 1, 0.969f, "I complete 96% in LEVEL 1 of #Emberway " + link},
      {false, true, 1, 0.969f, "我完成了#Emberway#第1关97%.已被虐哭! " + link},
      {false, false, 12, 0.0f, "I complete 0% in LEVEL 12 of #Emberway " + link},
      {true, false, 3, 0.97f, "I finally pass LEVEL 3 of #Emberway " + link},
      {true, true, 3, 0.97f, "我完成了#Emberway#第3关.已被虐哭! " + link},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EWGame::shareText(c.passed, c.chinese, c.number, c.progress, link), c.text);
}

TEST(EWGamePagesTest, ShareOfTheFirstLevelNamesLevelOne) {
  for (bool passed : {false, true}) {
    PagesEnv env;
    // Showing the complete page as passed is what switches the share to the passed text. Without
    // it the share reports the progress so far, 0% here.
    if (passed) env.game->showGameComplete(true);
    kite::PlatformChannel::shared().clearRecord();
    env.game->shareResultButtonTapped(nullptr, kTap);
    // Unlike the store buttons, a share carries a parameters object holding the text. The current
    // level has index 0 and is named LEVEL 1, so the shown number is the index plus one.
    const std::string expected =
        std::string(R"({"calling_method_name":"share","calling_method_params":{"text":")") +
        (passed ? "I finally pass LEVEL 1 of #Emberway "
                : "I complete 0% in LEVEL 1 of #Emberway ") +
        EWGame::shareAddress() + "\"}}";
    EXPECT_EQ(kite::PlatformChannel::shared().sent(), std::vector<std::string>{expected});
  }
}

}  // namespace
