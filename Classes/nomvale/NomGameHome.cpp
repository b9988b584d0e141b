// Home screen, settings alert and about alert.
#include "NomGameScene.h"
#include "PlatformBridge.h"
#include "QFAlertView.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"

namespace {

// The oversize and the drift belong together: at 1.2 times the view a centred background has a
// tenth of the view to spare on each side, which is as far as kDriftShare lets it move. On a view
// 320 wide that is a 384 wide picture and 32 either way. A larger drift alone would uncover an
// edge.
constexpr float kBackgroundOversize = 1.2f;
constexpr float kDriftShare = 0.1f;
constexpr float kDriftTime = 15;
constexpr float kDriftPause = 1;
constexpr int kDriftBackgrounds = 5;
constexpr float kTapTextSize = 10;
constexpr float kTapTextY = 80;
constexpr float kCornerInset = 30;
constexpr float kTopBand = 80;
constexpr float kHomeFadeTime = 0.2f;
constexpr float kAlertWidthShare = 0.6f;
constexpr float kAlertHeight = 150;
constexpr float kSwitchSize = 20;
constexpr float kSocialSize = 20;
constexpr uint8_t kSwitchOn = 255;
constexpr uint8_t kSwitchOff = 100;

bool isChinese() { return kite::Platform::currentLanguage() == kite::LanguageType::Chinese; }

std::string tr(const char* key) { return QFHelper::getInstance()->localizedString(key); }

// Falls back to an empty sprite when the picture is missing, so callers can place and add the
// result without a null test.
kite::Sprite* homeSprite(const char* image) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) {
    kite::log("NomGameScene: no home image %s", image);
    sprite = kite::Sprite::create();
  }
  return sprite;
}

// Shows a setting through both the title and the opacity. The button may be null, because the
// alert is also filled when one of its buttons could not be made.
void setSwitch(kite::ControlButton* button, const std::string& title, bool on) {
  if (!button) return;
  button->setTitleForState(title, kite::Control::State::Normal);
  button->setOpacity(on ? kSwitchOn : kSwitchOff);
}

}  // namespace

// Builds the home screen under a single node, homeLayer, so that beginPlay() can fade and remove
// it as a whole. gamePlayNode must exist already. Music that is already playing is left to run on.
void NomGameScene::setupBeforeGameUIs() {
  kite::Audio& audio = kite::Audio::shared();
  if (!audio.isBackgroundMusicPlaying()) audio.playBackgroundMusic(kPreludeMusic, false);
  const kite::Vec2 centre = VisibleRect::center();
  const float right = VisibleRect::right().x;
  const float top = VisibleRect::top().y;

  homeLayer = kite::Node::create();
  const kite::Size oversize(right * kBackgroundOversize, top * kBackgroundOversize);
  homeBackground1 = homeSprite(kHomeBackground1);
  homeBackground2 = homeSprite(kHomeBackground2);
  homeBackground3 = homeSprite(kHomeBackground3);
  // The first background lies in front and the third at the back. moveHomeLayers() moves the first
  // two and the third stands still behind them.
  const int depths[] = {4, 3, 2};
  kite::Sprite* backgrounds[] = {homeBackground1, homeBackground2, homeBackground3};
  for (int i = 0; i < 3; ++i) {
    QFHelper::scaleToSize(backgrounds[i], oversize);
    backgrounds[i]->setPosition(centre);
    homeLayer->addChild(backgrounds[i], depths[i]);
  }
  moveHomeLayers();
  // Lets the fade in beginPlay() reach the pictures, the label and the buttons; without it only
  // the bare node would fade.
  homeLayer->setCascadeOpacityEnabled(true);
  gamePlayNode->addChild(homeLayer, kHomeLayerDepth);

  kite::Sprite* logo = homeSprite(kHomeLogo);
  logo->setPosition(centre);
  homeLayer->addChild(logo, kHomeItemDepth);
  // The hero is a child of gamePlayNode, not of homeLayer, so it stays when the home screen is
  // removed. homeLayer is not moved from its parent's origin, so the logo's position can be used
  // for the hero as it is.
  if (mainCharObj) {
    const float dx = isChinese() ? kHeroOnLogoChineseX : kHeroOnLogoX;
    mainCharObj->setPosition(logo->getPosition() + kite::Vec2(dx, 0));
  }

  if (kite::Label* tap = kite::Label::createWithTTF(tr(kTapToPlayKey), kFont, kTapTextSize)) {
    tap->setColor(kite::Color3B(244, 223, 49));
    tap->setPosition(kite::Vec2(centre.x, kTapTextY));
    homeLayer->addChild(tap, kHomeItemDepth);
  }
  if (QFButton* settings = QFButton::create(kSettingsImage, "", kFont, 0)) {
    settings->setPosition(kite::Vec2(kCornerInset, top - kCornerInset));
    settings->addTargetWithActionForControlEvents(this, &NomGameScene::showHomeLayerSettings,
                                                  kite::Control::EventType::TouchUpInside);
    homeLayer->addChild(settings, kHomeItemDepth);
  }
  if (QFButton* about = QFButton::create(kAboutImage, "", kFont, 0)) {
    about->setPosition(kite::Vec2(right - kCornerInset, top - kCornerInset));
    about->addTargetWithActionForControlEvents(this, &NomGameScene::aboutButtonTapped,
                                               kite::Control::EventType::TouchUpInside);
    homeLayer->addChild(about, kHomeItemDepth);
  }

  // An invisible layer over the whole view carries the touch listener, which ties the listener to
  // a node that leaves together with homeLayer.
  kite::LayerColor* touchLayer = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), right, top);
  if (!touchLayer) return;
  touchLayer->setPosition(kite::Vec2(0, 0));
  homeLayer->addChild(touchLayer, kHomeTouchDepth);
  kite::TouchListener* listener = kite::TouchListener::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](kite::Touch* touch, kite::Event*) {
    return homeTouchBegan(touch);
  };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, touchLayer);
}

// Sends the two front backgrounds to new random places and calls itself again through the first
// one's sequence, every 16 s: 15 of drift and 1 of rest. The second has no callback and simply
// waits for the next round. Once play has begun, the test at the top ends the chain.
void NomGameScene::moveHomeLayers() {
  if (isPlaying || !homeBackground1 || !homeBackground2) return;
  // Picks a number from 0 to 4 for the next background: a draw of half the range gives 2.5, cut to
  // 2.
  const int n = static_cast<int>(kite::random::next31() / 2147483648.0 * kDriftBackgrounds);
  updateBgWithNumbersBeingAbsorb(n);
  const kite::Vec2 centre = VisibleRect::center();
  const float dx = kDriftShare * VisibleRect::right().x;
  const float dy = kDriftShare * VisibleRect::top().y;
  kite::Vec2 targets[2];
  for (kite::Vec2& target : targets) {
    const float x = QFHelper::random(-dx, dx);
    const float y = QFHelper::random(-dy, dy);
    // Targets are measured from the centre, not from where the picture is now, so the drift cannot
    // add up past the spare edge.
    target = centre + kite::Vec2(x, y);
  }
  homeBackground1->runAction(kite::Sequence::create(
      kite::MoveTo::create(kDriftTime, targets[0]), kite::DelayTime::create(kDriftPause),
      kite::CallFunc::create([this]() { moveHomeLayers(); })));
  homeBackground2->runAction(kite::MoveTo::create(kDriftTime, targets[1]));
}

bool NomGameScene::homeTouchBegan(kite::Touch* touch) {
  kite::log("touch menu");
  // The settings and about buttons sit 30 below the top, within this band of 80, so a touch near
  // them does not start play. The isPlaying test stops a second tap during the fade from starting
  // it again.
  if (touch->getLocation().y < VisibleRect::top().y - kTopBand && !isPlaying) beginPlay();
  // Touches that start nothing are claimed too, and the listener swallows them, so they do not
  // reach what lies behind the home screen.
  return true;
}

// Turns the home screen into the running game, for a tap as well as for the how-to-play button. It
// does not test isPlaying itself; both callers do so before calling. hudNode and the level and
// score labels must have been made by now.
void NomGameScene::beginPlay() {
  // Set first, because it blocks further starts and the background drift while homeLayer is still
  // fading.
  isPlaying = true;
  if (mainCharObj) gamePlayNode->reorderChild(mainCharObj, kHeroPlayingDepth);
  hudNode->setVisible(true);
  startGame();
  if (homeLayer) {
    homeLayer->runAction(
        kite::Sequence::create(kite::FadeOut::create(kHomeFadeTime), kite::RemoveSelf::create()));
  }
}

void NomGameScene::startGame() {
  // The tutorial takes the place of the normal start: the waves, the play music and the labels
  // below are left alone while the flag is set.
  if (QFHelper::getInstance()->getIsInTut()) {
    kite::logTagged(kite::LogLevel::Debug, kLogTag, "play starts with the tutorial");
    startTut();
    return;
  }
  if (pauseButton) pauseButton->setVisible(true);
  if (tutTitleLabel) tutTitleLabel->setVisible(false);
  if (skipButton) {
    skipButton->removeFromParent();
    // Cleared with the removal, so a later start does not touch a button that is gone.
    skipButton = nullptr;
  }
  levelLabel->setVisible(true);
  scoreLabel->setVisible(true);
  scoreLabel->setOpacity(kScoreOpacity);
  levelLabel->setOpacity(kLevelOpacity);
  kite::Audio::shared().playBackgroundMusic(bgmTrackFor(0), false);
  lastBgmTime = QFHelper::getInstance()->currentTime();
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "play starts with the waves");
  nextWave();
}

// Builds a new alert at each opening. The two switches get tags because updateHomeSettings() finds
// them that way; the how-to-play button never changes and goes without one.
void NomGameScene::showHomeLayerSettings(kite::Object*, kite::Control::EventType) {
  settingsAlert =
      QFAlertView::createEmpty(kite::Size(VisibleRect::right().x * kAlertWidthShare, kAlertHeight));
  if (!settingsAlert) {
    kite::log("NomGameScene: the settings alert could not be made");
    return;
  }
  struct Entry {
    const char* key;
    int tag;
    kite::Vec2 position;
    void (NomGameScene::*handler)(kite::Object*, kite::Control::EventType);
  };
  const Entry entries[] = {
      {kMusicOnText, kTagMusicSwitch, kite::Vec2(0, 40), &NomGameScene::homeLayerMusicTapped},
      {kSoundOnText, kTagSoundSwitch, kite::Vec2(0, 0), &NomGameScene::homeLayerSoundTapped},
      {kHowToPlayText, kite::Node::kInvalidTag, kite::Vec2(0, -40), &NomGameScene::showHint},
  };
  for (const Entry& entry : entries) {
    kite::ControlButton* button = kite::ControlButton::create(tr(entry.key), kFont, kSwitchSize);
    if (!button) continue;
    if (entry.tag != kite::Node::kInvalidTag) {
      button->setTag(entry.tag);
      // The switch is dimmed through the button's opacity, and the title has to follow it.
      button->setCascadeOpacityEnabled(true);
    }
    button->setPosition(entry.position);
    button->addTargetWithActionForControlEvents(this, entry.handler,
                                                kite::Control::EventType::TouchUpInside);
    settingsAlert->addChild(button, kAlertItemDepth);
  }
  settingsAlert->showInNode(this);
  // The switches were made with their "on" texts, so the stored settings must be applied to them
  // now.
  updateHomeSettings();
}

// Brings both the volumes and the alert's switches in line with the stored settings. A setting
// that was never stored counts as on.
void NomGameScene::updateHomeSettings() {
  const kite::Settings& settings = kite::Settings::shared();
  const bool musicOn = settings.getBoolForKey(kMusicOnKey, true);
  const bool soundOn = settings.getBoolForKey(kSoundOnKey, true);
  kite::Audio& audio = kite::Audio::shared();
  QFHelper* helper = QFHelper::getInstance();
  // Off means volume 0; the music is not stopped, so switching it on again needs no restart.
  audio.setBackgroundMusicVolume(musicOn ? helper->getMaxBackgroundVolume() : 0);
  audio.setEffectsVolume(soundOn ? helper->getMaxSoundEffectVolume() : 0);
  // The volumes are already set at this point, so the method also works with no alert open.
  if (!settingsAlert) return;
  setSwitch(settingsAlert->getChildByTag<kite::ControlButton>(kTagMusicSwitch),
            tr(musicOn ? kMusicOnText : kMusicOffText), musicOn);
  setSwitch(settingsAlert->getChildByTag<kite::ControlButton>(kTagSoundSwitch),
            tr(soundOn ? kSoundOnText : kSoundOffText), soundOn);
}

void NomGameScene::homeLayerMusicTapped(kite::Object*, kite::Control::EventType) {
  kite::Settings& settings = kite::Settings::shared();
  // The default must be the one updateHomeSettings() reads with: a missing key counts as on, so
  // the first tap stores false.
  settings.setBoolForKey(kMusicOnKey, !settings.getBoolForKey(kMusicOnKey, true));
  updateHomeSettings();
}

void NomGameScene::homeLayerSoundTapped(kite::Object*, kite::Control::EventType) {
  kite::Settings& settings = kite::Settings::shared();
  settings.setBoolForKey(kSoundOnKey, !settings.getBoolForKey(kSoundOnKey, true));
  updateHomeSettings();
}

void NomGameScene::showHint(kite::Object*, kite::Control::EventType) {
  // A second tap while the alert slides out would start play twice.
  if (isPlaying) return;
  // The flag must be set before beginPlay(), because startGame() reads it to choose between the
  // tutorial and the waves.
  QFHelper::getInstance()->setIsInTut(true);
  if (settingsAlert) settingsAlert->dismissWithAnimation(true);
  beginPlay();
}

// Uses the same empty alert as the settings but gives it its own window picture and four picture
// buttons.
void NomGameScene::aboutButtonTapped(kite::Object*, kite::Control::EventType) {
  aboutAlert =
      QFAlertView::createEmpty(kite::Size(VisibleRect::right().x * kAlertWidthShare, kAlertHeight));
  if (!aboutAlert) {
    kite::log("NomGameScene: the about alert could not be made");
    return;
  }
  // The alert's own window is taken out first, or it would show together with the new one.
  if (kite::Sprite* old = aboutAlert->getBgWindow()) old->removeFromParent();
  kite::Sprite* window = homeSprite(kAboutWindowImage);
  aboutAlert->setBgWindow(window);
  aboutAlert->addChild(window);
  struct Entry {
    const char* image;
    kite::Vec2 position;
    void (NomGameScene::*handler)(kite::Object*, kite::Control::EventType);
  };
  const Entry entries[] = {
      {kFacebookImage, kite::Vec2(-50, -40), &NomGameScene::fbButtonTapped},
      {kTwitterImage, kite::Vec2(40, -40), &NomGameScene::weiboButtonTapped},
      {kOurAppsImage, kite::Vec2(-50, -90), &NomGameScene::ourAppsButtonTapped},
      {kRateImage, kite::Vec2(60, -90), &NomGameScene::rateButtonTapped},
  };
  const bool chinese = isChinese();
  for (const Entry& entry : entries) {
    QFButton* button = QFButton::create(entry.image, "", kFont, kSocialSize);
    if (!button) continue;
    button->addTargetWithActionForControlEvents(this, entry.handler,
                                                kite::Control::EventType::TouchUpInside);
    aboutAlert->addChild(button, kAlertItemDepth);
    button->setPosition(entry.position);
    // In Chinese the first button of the upper row is hidden and the second moves from x 40 to the
    // middle, so the row does not look lopsided. The entries are told apart by their handlers.
    if (chinese && entry.handler == &NomGameScene::fbButtonTapped) button->setVisible(false);
    if (chinese && entry.handler == &NomGameScene::weiboButtonTapped) {
      button->setPosition(kite::Vec2(0, -40));
    }
  }
  aboutAlert->showInNode(this);
}

// Like the two handlers after it, this only sends a message to the platform side and leaves the
// about alert open.
void NomGameScene::fbButtonTapped(kite::Object*, kite::Control::EventType) {
  sendBridgeMessage(kFacebookMessage);
}

void NomGameScene::weiboButtonTapped(kite::Object*, kite::Control::EventType) {
  // The message is the same in every language; only the button's place changes.
  sendBridgeMessage(kTwitterMessage);
}

void NomGameScene::ourAppsButtonTapped(kite::Object*, kite::Control::EventType) {
  sendBridgeMessage(kOurAppsMessage);
}
