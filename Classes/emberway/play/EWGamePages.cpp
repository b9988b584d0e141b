// The small pages and store messages of the home page and the complete
// page: settings (music and sound for the running process only), how to
// play, about, rank, rate and the share of an attempt's result.
#include <cstdio>
#include <string>
#include <vector>

#include "EWGame.h"
#include "PlatformBridge.h"
#include "QFAlertView.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Audio.h"
#include "kite/Config.h"
#include "kite/ControlButton.h"
#include "kite/Dictionary.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/Sprite.h"

namespace {

const char* const kSettingsWindow = "wisp_setting_base.png";
const char* const kAboutWindow = "wisp_aboutus_base.png";
const char* const kPageButtonFont = "kk.ttf";
// The choice in force is drawn fully opaque and the other one is dimmed, which is the only sign of
// the current setting on the page.
constexpr uint8_t kChoiceInForce = 255;
constexpr uint8_t kChoiceAside = 150;
const kite::Color3B kAboutYellow(255, 243, 62);
constexpr float kAboutScale = 0.7f;
constexpr int kAboutButtonDepth = 2;
const char* const kShareAddressAndroid =
    "https://play.google.com/store/apps/details?id=com.quillfen.emberway";
const char* const kShareAddressOther = "https://apps.apple.com/app/emberway/id0000000000";

kite::LanguageType language() { return kite::Platform::currentLanguage(); }

// One row of rules with its own font and size, because the languages need different glyphs and the
// texts differ in length.
struct HowToPlay {
  kite::LanguageType language;
  const char* text;
  const char* font;
  float size;
};

// The rules by language, tried in this order; English for any other.
const HowToPlay kHowToPlay[] = {
    {kite::LanguageType::Chinese,
     "\n-点击下一步对应的形状向前跳\n\n-避免被黑暗追上\n\n-躲避路途上的障碍\n\n-"
     "把握好时机对于过关非常重要\n\n-跳到终点完成梦境",
     "yh.ttf", 16},
    {kite::LanguageType::Japanese,
     "\n-次の対応する図形をクリックして彼女を導いてください。\n\n-"
     "正しい形状を選択する共に暗闇の追いかけを回避してください。",
     "yh.ttf", 16},
    {kite::LanguageType::French,
     "\n-Cliquer le dessin du prochain pas pour lui guider.\n\n-Cliquer la forme correcte et "
     "éviter d’être poursuit par la nuit.",
     "yh.ttf", 16},
    {kite::LanguageType::Korean,
     "\n-다음 대응한 이미지”를 클릭하고 그녀에 안내를 해 주세요.\n\n-"
     "임흑에게 따라잡지 않도록 정확한 이미지를 클릭하세요. ",
     "yh.ttf", 16},
    {kite::LanguageType::Spanish,
     "\n-Haga clic en los siguientes gráficos correspondientes para guiarla.\n\n-Haga clic en el "
     "gráfico correcto y evitar la oscuridad de atrapar.",
     "yh.ttf", 16},
};
const HowToPlay kHowToPlayEnglish = {
    kite::LanguageType::English,
    "\n-Tap and match the shape of next step to jump forward\n-Avoid being caught up by "
    "darkness.\n-Avoid the dangers.\n-Timing is very important.\n-Jump to the end to finish the "
    "dream.",
    "ws.ttf", 13};

// Returns a reference into tables that last as long as the program, so the caller may keep it. The
// first row with the language wins, and a language without a row gets English.
const HowToPlay& howToPlayFor(kite::LanguageType lang) {
  for (const HowToPlay& entry : kHowToPlay)
    if (entry.language == lang) return entry;
  return kHowToPlayEnglish;
}

// printf into a text of any length.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  // The first pass writes nothing and only measures. The length leaves out the closing zero, hence
  // the extra place in the buffer: "LEVEL 12" measures 8 and needs 9. An empty result or a
  // formatting error gives an empty string.
  const int length = std::snprintf(nullptr, 0, pattern, args...);
  if (length <= 0) return std::string();
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::snprintf(text.data(), text.size(), pattern, args...);
  // The length is passed explicitly so that the closing zero does not become part of the string.
  return std::string(text.data(), static_cast<size_t>(length));
}

// Swaps the alert's window for the picture, keeping the alert's origin.
kite::Sprite* replaceWindow(QFAlertView* alert, const char* picture) {
  // The old window leaves the alert before the new one is set, so the two are never shown
  // together.
  if (kite::Sprite* old = alert->getBgWindow()) old->removeFromParent();
  kite::Sprite* window = kite::Sprite::create(picture);
  if (!window) {
    kite::log("EWGame: page window \"%s\" missing", picture);
    // A blank sprite stands in for a missing picture, so that callers still have a window to put
    // their content in. The result is null only if even that fails.
    window = kite::Sprite::create();
  }
  alert->setBgWindow(window);
  if (window) alert->addChild(window);
  return window;
}

// Dims one button of a pair and lights the other. If either is missing nothing changes, since
// showSettingsPage skips a button that could not be made.
void setChoiceOpacity(QFAlertView* page, int onTag, int offTag, bool on) {
  auto* onButton = page->getChildByTag(onTag);
  auto* offButton = page->getChildByTag(offTag);
  if (!onButton || !offButton) return;
  // The caption and background are parts inside the button, so its opacity has to be passed down
  // to reach them.
  onButton->setCascadeOpacityEnabled(true);
  offButton->setCascadeOpacityEnabled(true);
  onButton->setOpacity(on ? kChoiceInForce : kChoiceAside);
  offButton->setOpacity(on ? kChoiceAside : kChoiceInForce);
}

// Looks the key up in the translations and places the label at the given point. A null result
// means the label could not be made, so callers test it before adding it.
kite::Label* aboutLabel(const std::string& key, float size, const kite::Vec2& at) {
  kite::Label* label = kite::Label::createWithTTF(QFHelper::getInstance()->localizedString(key),
                                                  kPageButtonFont, size);
  if (label) label->setPosition(at);
  return label;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings and how to play

void EWGame::showSettingsPage(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  // The page is kept in a member because the button handlers refresh it later through
  // updateSettingsPage.
  settingsPage = QFAlertView::createEmpty(kite::Size(200, 130));
  if (!settingsPage) {
    kite::log("EWGame: the settings page could not be made");
    return;
  }
  replaceWindow(settingsPage, kSettingsWindow);
  const QFHelper* helper = QFHelper::getInstance();
  // Tag, caption and place of each button. The handlers tell the buttons apart by tag alone, since
  // both pairs carry the same ON and OFF captions.
  const struct {
    int tag;
    const char* title;
    kite::Vec2 at;
  } buttons[] = {{kTagMusicOn, "ON", kite::Vec2(-27, 50)},
                 {kTagMusicOff, "OFF", kite::Vec2(37, 50)},
                 {kTagSoundOn, "ON", kite::Vec2(-27, -3)},
                 {kTagSoundOff, "OFF", kite::Vec2(37, -3)},
                 {kTagHowToPlay, "HOW TO PLAY", kite::Vec2(0, -50)}};
  for (const auto& b : buttons) {
    kite::ControlButton* button =
        kite::ControlButton::create(helper->localizedString(b.title), kPageButtonFont, 20);
    // A button that cannot be made is left out and the rest of the page still works.
    if (!button) continue;
    button->setTag(b.tag);
    button->setPosition(b.at);
    settingsPage->addChild(button);
    // HOW TO PLAY opens another page, while the four switches share one handler that reads the
    // sender's tag.
    if (b.tag == kTagHowToPlay) {
      button->addTargetWithActionForControlEvents(this, &EWGame::howtoplayButtonTapped,
                                                  kite::Control::EventType::TouchUpInside);
    } else {
      button->addTargetWithActionForControlEvents(this, &EWGame::settingsButtonTapped,
                                                  kite::Control::EventType::TouchUpInside);
    }
  }
  // The pairs are dimmed before the page appears, so it opens showing the present volumes. The
  // buttons must already be children, as they are looked up by tag.
  updateSettingsPage();
  settingsPage->showInNode(homeUI ? homeUI : this);
}

// The stored switches are left alone: the choice lasts for this process.
void EWGame::settingsButtonTapped(kite::Object* sender, kite::Control::EventType /*event*/) {
  // The sender arrives as a plain object, and only a node has a tag to switch on.
  auto* button = dynamic_cast<kite::Node*>(sender);
  if (!button) return;
  kite::Audio& audio = kite::Audio::shared();
  const QFHelper* helper = QFHelper::getInstance();
  // A switch is nothing more than a volume: ON restores the maximum given by the helper and OFF
  // sets 0. Music and effects are independent of each other.
  switch (button->getTag()) {
    case kTagMusicOn:
      audio.setBackgroundMusicVolume(helper->getMaxBackgroundVolume());
      break;
    case kTagMusicOff:
      audio.setBackgroundMusicVolume(0);
      break;
    case kTagSoundOn:
      audio.setEffectsVolume(helper->getMaxSoundEffectVolume());
      break;
    case kTagSoundOff:
      audio.setEffectsVolume(0);
      break;
    default:
      break;
  }
  kite::log("EWGame: settings: music volume %.2f, effect volume %.2f",
            audio.getBackgroundMusicVolume(), audio.getEffectsVolume());
  // The buttons are redrawn from the audio object and not from the tap, so the page shows what is
  // really set.
  updateSettingsPage();
}

// Does nothing until a settings page has been made. Each pair is read from its volume, where any
// value other than 0 counts as on, so a music volume of 0.3 lights ON and dims OFF.
void EWGame::updateSettingsPage() {
  if (!settingsPage) return;
  const kite::Audio& audio = kite::Audio::shared();
  setChoiceOpacity(settingsPage, kTagMusicOn, kTagMusicOff, audio.getBackgroundMusicVolume() != 0);
  setChoiceOpacity(settingsPage, kTagSoundOn, kTagSoundOff, audio.getEffectsVolume() != 0);
}

// Builds a page half as wide as the visible area's right edge and puts the rules for the current
// language in its middle. Without the label the page is still shown, only empty.
void EWGame::howtoplayButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  const HowToPlay& rules = howToPlayFor(language());
  const float right = VisibleRect::right().x;
  QFAlertView* page = QFAlertView::createEmpty(kite::Size(right * 0.5f, 180));
  if (!page) {
    kite::log("EWGame: the how-to-play page could not be made");
    return;
  }
  if (kite::Label* label = kite::Label::createWithTTF(rules.text, rules.font, rules.size)) {
    label->setHorizontalAlignment(kite::TextHAlignment::Center);
    // The double cast drops the fraction, so the text box is a whole number of units wide: a right
    // edge of 568 gives 255.6 and then 255. That is narrower than the page, which is 284 wide, and
    // leaves a margin on both sides.
    label->setDimensions(static_cast<float>(static_cast<int>(right * 0.45f)), 180);
    label->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    // With the anchor in the middle, (0, 0) centres the text on the page's origin.
    label->setPosition(0, 0);
    page->addChild(label, 2);
  }
  page->showInNode(this);
}

// ---------------------------------------------------------------------------
// About

void EWGame::showAboutUs(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  const float right = VisibleRect::right().x;
  QFAlertView* page = QFAlertView::createEmpty(kite::Size(right * 0.6f, 150));
  if (!page) {
    kite::log("EWGame: the about page could not be made");
    return;
  }
  // Everything below is added to this window and placed in its coordinates, so without a window
  // there is no page to show.
  kite::Sprite* window = replaceWindow(page, kAboutWindow);
  if (!window) return;
  const kite::Size size = window->getContentSize();
  // Positions are taken from the picture's own size: the captions and logo hang from the upper
  // edge by h minus a distance, and the thanks line sits 25 above the lower edge.
  const float w = size.width;
  const float h = size.height;
  // Chinese changes the layout: the like button is hidden, and the button beside it takes the
  // middle.
  const bool zh = language() == kite::LanguageType::Chinese;
  const QFHelper* helper = QFHelper::getInstance();

  if (kite::Sprite* logo = kite::Sprite::create("wisp_about_us_quillfen.png")) {
    logo->setPosition(w / 2, h - 85);
    window->addChild(logo);
  }
  QFButton* twitter = QFButton::create("wisp_aboutus_twitter.png", "", kPageButtonFont, 20);
  QFButton* like = QFButton::create("wisp_about_us_likeus.png", "", kPageButtonFont, 20);
  QFButton* ourGames = QFButton::create("wisp_aboutus_button.png",
                                        helper->localizedString("OUR GAMES"), kPageButtonFont, 15);
  const bool smallRate =
      language() == kite::LanguageType::French || language() == kite::LanguageType::Spanish;
  QFButton* rate = QFButton::create("wisp_aboutus_button.png", helper->localizedString("RATE"),
                                    kPageButtonFont, smallRate ? 14 : 20);
  if (kite::Label* by = aboutLabel("DEVELOPED BY", 13, kite::Vec2(w / 2, h - 15)))
    window->addChild(by);
  if (kite::Label* studio = aboutLabel("QUILLFEN STUDIO", 15, kite::Vec2(w / 2, h - 35))) {
    studio->setTextColor(kite::Color4B(kAboutYellow, 255));
    window->addChild(studio);
  }
  if (kite::Label* thanks = aboutLabel("THANK YOU FOR PLAYING", 11, kite::Vec2(w / 2, 25))) {
    thanks->setTextColor(kite::Color4B(kAboutYellow, 255));
    window->addChild(thanks);
  }

  using Handler = void (EWGame::*)(kite::Object*, kite::Control::EventType);
  // Keeps each button with its place and handler, so that one loop can do the wiring. With a
  // window 300 wide the first button stands at x = 110, or at 150 for Chinese, where it has the
  // row to itself.
  const struct {
    QFButton* button;
    kite::Vec2 at;
    Handler handler;
  } buttons[] = {
      {twitter, zh ? kite::Vec2(w / 2, h / 2 - 40) : kite::Vec2(w / 2 - 40, h / 2 - 40),
       &EWGame::weiboButtonTapped},
      {like, kite::Vec2(w / 2 + 40, h / 2 - 40), &EWGame::fbButtonTapped},
      {ourGames, kite::Vec2(w / 2 - 50, h / 2 - 90), &EWGame::ourAppsButtonTapped},
      {rate, kite::Vec2(w / 2 + 50, h / 2 - 90), &EWGame::rateButtonTapped},
  };
  for (const auto& b : buttons) {
    // Creation may have failed for a button; its row is then skipped and the others keep their
    // places.
    if (!b.button) continue;
    b.button->setPosition(b.at);
    // The depth of 2 keeps the buttons above the labels and the logo, which were added at the
    // default depth.
    window->addChild(b.button, kAboutButtonDepth);
    b.button->addTargetWithActionForControlEvents(this, b.handler,
                                                  kite::Control::EventType::TouchUpInside);
  }
  if (zh && like) like->setVisible(false);
  // Scaling the window shrinks its children with it, so the positions above can stay in unscaled
  // picture units.
  window->setScale(kAboutScale);
  if (ourGames) ourGames->setVisible(false);
  if (rate) {
    rate->setVisible(false);
    rate->setPosition(w / 2, h / 2 - 40);
  }
  page->showInNode(this);
}

// Like the handlers that follow, this only passes a named message to the platform side and changes
// no state of the layer. The names are a contract with the receiver, so a change here needs the
// same change there.
void EWGame::fbButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage("openFacebook");
}

// The button wears the twitter picture and the message is openTwitter for every language, whatever
// the method is called.
void EWGame::weiboButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage("openTwitter");
}

void EWGame::ourAppsButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage("openOurApps");
}

void EWGame::rateButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage("tslRate");
}

// ---------------------------------------------------------------------------
// Rank, rate and share

void EWGame::showGameCenter(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  // This message carries no parameters; of the messages sent in these handlers, only the one from
  // shareResultButtonTapped does.
  sendBridgeMessage("popRank");
}

void EWGame::moreAppsButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage("tslRate");
}

void EWGame::shareButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage("tslShare");
}

// The configuration may replace the address for either platform group, and the built-in constant
// applies when it has no entry. Every platform other than Android shares the second setting.
std::string EWGame::shareAddress() {
  const kite::Config& config = kite::Config::shared();
  if (kite::Platform::targetPlatform() == kite::TargetPlatform::Android)
    return config.getString(kShareAddressSetting, kShareAddressAndroid);
  return config.getString(kShareAddressOtherSetting, kShareAddressOther);
}

// Builds the message from its arguments alone, without reading the layer's state. A passed level
// names only its number; a failed one also gives the share of the level that was reached, with
// progress running from 0 to 1.
std::string EWGame::shareText(bool passed, bool chinese, int number, float progress,
                              const std::string& address) {
  // The pointer is valid because address outlives the format calls, which copy its characters into
  // their result.
  const char* link = address.c_str();
  if (passed) {
    return chinese ? format("我完成了#Emberway#第%d关.已被虐哭! %s", number, link)
                   : format("I finally pass LEVEL %d of #Emberway %s", number, link);
  }
  // The two languages treat the fraction differently: a progress of 0.456 becomes 45.6, which the
  // Chinese text rounds to 46 and the English one cuts to 45.
  const float percent = progress * 100;
  if (chinese)
    return format("我完成了#Emberway#第%d关%.0f%%.已被虐哭! %s", number,
                  static_cast<double>(percent), link);
  return format("I complete %d%% in LEVEL %d of #Emberway %s", static_cast<int>(percent), number,
                link);
}

// On a passed page the current level index already names the next level,
// which is the played level's number counted from 1.
void EWGame::shareResultButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  // calculateCurrentProgress stops at 0.97, so the text for a failed attempt never claims the
  // whole level.
  const float progress = calculateCurrentProgress();
  const int index = QFHelper::getInstance()->getCurrentLevel();
  const bool passed = !levelNotPassed;
  // For the fifth level the index is 4 while it is being played. After a failure 4 + 1 gives 5,
  // and after a pass the index has already moved on to 5 and is used unchanged.
  const int number = passed ? index : index + 1;
  const std::string text = shareText(passed, language() == kite::LanguageType::Chinese, number,
                                     progress, shareAddress());
  // The reference held here keeps the dictionary alive until the bridge call has returned.
  kite::RefPtr<kite::Dictionary> params(kite::Dictionary::create());
  if (!params) return;
  params->set("text", text);
  sendBridgeMessage("share", params.get());
}
