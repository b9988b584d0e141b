// The end of a Quibbly run: game over, the save-me alert and its countdown,
// the online parameters, the game-over panel and its buttons, and the pause
// handlers.
#include <string>

#include "GameOverPanel.h"
#include "PauseMenu.h"
#include "PlatformBridge.h"
#include "QFAlertView.h"
#include "QFHelper.h"
#include "QuibGame.h"
#include "QuibMain.h"
#include "QuibPopShop.h"
#include "SafeFormat.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Config.h"
#include "kite/ControlButton.h"
#include "kite/Ease.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

// The colour is defined here because a Color4B object, unlike the plain numbers and strings of the
// class, is not initialised in the header.
const kite::Color4B QuibGame::kShadowColor(204, 172, 38, 255);

namespace {

// These fallbacks serve shareText when the settings hold no title or store page of their own.
constexpr const char* kDefaultChineseTitle = "Quibbly";
constexpr const char* kDefaultStorePage =
    "https://play.google.com/store/apps/details?id=com.quillfen.quibbly";
constexpr const char* kDefaultStorePageOther = "https://apps.apple.com/app/quibbly/id0000000000";
constexpr float kAlertLabelDrop = 15;
constexpr int kAlertCarrotDepth = 5;
const kite::Vec2 kAlertCarrotAt(0, 90);
constexpr float kNoSaveDelay = 0.5f;
constexpr float kCountdownSize = 100;
constexpr float kCountdownOutline = 5;
constexpr float kWindowGrow = 0.2f;
constexpr float kCountFirstDelay = 0.1f;
constexpr float kCountGrow = 0.2f;
constexpr float kCountHold = 0.8f;
constexpr float kCountSwell = 0.1f;
constexpr float kCountSwellScale = 1.5f;
constexpr float kGoHold = 0.2f;
constexpr float kCountEnd = 0.2f;
constexpr float kCountEndScale = 0.8f;
constexpr float kAdsDelay = 1.0f;
constexpr float kHomeFadeDelay = 1.2f;
constexpr float kButtonFade = 0.2f;
const kite::Size kScoreShadow(2, -2);
const kite::Size kBestShadow(1.5f, -1.5f);
const kite::Color4B kBlack(0, 0, 0, 255);
const kite::Color4B kWhite(255, 255, 255, 255);

bool isAndroid() { return kite::Platform::targetPlatform() == kite::TargetPlatform::Android; }

std::string translated(const char* key) { return QFHelper::getInstance()->localizedString(key); }

// Sets the countdown label's text.
kite::CallFuncN* showText(const char* text) {
  // The lambda keeps the bare pointer, not a copy of the text, so callers must pass something that
  // outlives the action; the countdown passes string literals. The node handed in is the one that
  // runs the sequence, and the cast leaves any node other than a label alone.
  return kite::CallFuncN::create([text](kite::Node* node) {
    if (kite::Label* label = dynamic_cast<kite::Label*>(node)) label->setString(text);
  });
}

}  // namespace

// --- online parameters ---

void QuibGame::enterOnlineParams() {
  // Each entry starts from an empty dictionary, so parameters of an earlier visit do not linger
  // and letsSaveMe finds no shop offer until a reply has come.
  onlineParams = kite::Dictionary::create();
  // On Android gameOver goes straight to the panel, past the carrot shop that reads these
  // parameters.
  if (isAndroid()) return;
  runAction(kite::Sequence::create(
      kite::DelayTime::create(kOnlineParamsDelay), kite::CallFunc::create([this] {
        // The handler is registered before the request goes out, so a reply that comes back at
        // once still finds it.
        addReplyHandler(kReplyGroup, kOnlineParamsReply, &QuibGame::receiveOnlinParams, this);
        sendBridgeMessage(kOnlineParamsMessage);
      })));
}

// The handler is bound to this layer, so it must be gone before the layer is; this also covers
// leaving while the reply is still outstanding.
void QuibGame::leaveOnlineParams() { removeReplyHandlers(kReplyGroup); }

void QuibGame::receiveOnlinParams(kite::Node*, kite::Dictionary* data) {
  // One reply is taken per request: the handler goes first, whatever the data. A null reply leaves
  // the dictionary from enterOnlineParams in place.
  removeReplyHandlers(kReplyGroup);
  if (data) setonlineParams(data);
}

// --- game over and the save-me ---

void QuibGame::gameOver() {
  // A second call while the run is already over ends here, so the sound, the alert and the panel
  // do not come twice.
  if (state == kStateOver) return;
  // Stopping comes before playing; the other way round would silence the game-over sound as well.
  kite::Audio::shared().stopAllEffects();
  kite::Audio::shared().playEffect(kGameOverSound);
  state = kStateOver;
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "game over at score %d", score);
  if (isAndroid()) {
    showGameOver();
  } else {
    showSaveMeAlert();
  }
}

void QuibGame::showSaveMeAlert() {
  // The count is read afresh at each showing, so an alert that returns after the shop has the
  // current number. With 2 carrots and untranslated texts the message is "Save me? (Cost 1
  // carrot)", then "Remaining 2" on a second line.
  const int carrots = QFHelper::getInstance()->getCountOfThings(kCarrotsKey);
  const std::string message =
      translated(kSaveMeKey) + "\n" + SafeFormat::format(translated(kRemainingKey), {carrots});
  QFAlertView* alert = QFAlertView::createWithMessage(
      message, true, [this](kite::Object* sender) { letsSaveMe(sender); },
      [this](kite::Object* sender) { dontSaveMe(sender); });
  // Without the alert the player would have neither choice to tap and the run would hang, so it
  // ends as if the save had been declined.
  if (!alert) {
    kite::log("QuibGame: the save-me alert could not be made; the panel shows");
    showGameOver();
    return;
  }
  if (kite::Label* label = alert->getLabel())
    label->setPosition(label->getPosition().x, label->getPosition().y - kAlertLabelDrop);
  if (kite::Sprite* carrot = kite::Sprite::create(kAlertCarrotImage)) {
    carrot->setPosition(kAlertCarrotAt);
    alert->addChild(carrot, kAlertCarrotDepth);
  }
  alert->showInNode(this);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "save me? %d carrots", carrots);
}

// Spends a carrot and resumes the run, or opens the shop when there is none. Nothing is spent on
// the shop path: closing the shop leads through shopBack to a new alert, where the player must
// choose again.
void QuibGame::letsSaveMe(kite::Object*) {
  QFHelper* helper = QFHelper::getInstance();
  if (helper->getCountOfThings(kCarrotsKey) <= 0) {
    // The offer needs the key to be present with exactly the "yes" value. A missing key counts as
    // no, so before the reply arrives the shop opens without the offer.
    const bool offer = onlineParams && onlineParams->has(kShowShopOptionsKey) &&
                       onlineParams->getString(kShowShopOptionsKey) == kShowShopOptionsYes;
    QuibPopShop* shop =
        QuibPopShop::create([this](kite::Node* sender) { shopBack(sender); }, offer);
    if (!shop) {
      kite::log("QuibGame: the carrot shop could not be made");
      // Going back to the alert leaves the player the choice to decline, which still leads to the
      // panel.
      showSaveMeAlert();
      return;
    }
    addChild(shop, kShopDepth);
    kite::logTagged(kite::LogLevel::Debug, kLogTag, "no carrot: the shop opens (offer %s)",
                    offer ? "yes" : "no");
    return;
  }
  // The check above guarantees at least one carrot, so the count cannot drop below zero: 1 becomes
  // 0, and the next save opens the shop.
  helper->changeCountOfThings(kCarrotsKey, -1);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "saved: %d carrots left",
                  helper->getCountOfThings(kCarrotsKey));
  // The answer marks of the lost round come off both buttons. The search yields one child at a
  // time, so it repeats until no child with the tag is left; a single removal would leave a second
  // mark behind.
  for (kite::ControlButton* button : {yesButton, noButton}) {
    if (!button) continue;
    while (kite::Node* mark = button->getChildByTag(kMarkTag)) mark->removeFromParent();
  }
  // The next vegetable is brought before the countdown, so that the pause taken in
  // resumeAfter3Counts also holds what this call sets in motion.
  changeQuibs();
  resumeAfter3Counts();
}

void QuibGame::dontSaveMe(kite::Object*) {
  // The panel follows half a second after the tap; this call itself returns at once.
  runAction(kite::Sequence::create(kite::DelayTime::create(kNoSaveDelay),
                                   kite::CallFunc::create([this] { showGameOver(); })));
}

// Whether or not carrots were bought, the alert returns with the new count; buying alone does not
// save the run.
void QuibGame::shopBack(kite::Node*) { showSaveMeAlert(); }

void QuibGame::resumeAfter3Counts() {
  // The whole tree under the layer holds still, however deep; what was
  // paused already stays paused afterwards.
  const PauseMenu::PausedPlay paused = PauseMenu::pausePlay(this);
  const kite::Vec2 centre = VisibleRect::center();
  kite::Sprite* window = kite::Sprite::create(kCountdownWindowImage);
  // The window is only decoration: if it cannot be made, the countdown runs without it.
  if (window) {
    window->setPosition(centre.x - 5, centre.y - 5);
    window->setScale(0);
    addChild(window, kCountdownWindowDepth);
    window->runAction(kite::EaseBounceOut::create(kite::ScaleTo::create(kWindowGrow, 1.0f)));
  } else {
    kite::log("QuibGame: picture \"%s\" could not be made", kCountdownWindowImage);
  }
  // The fade runs seconds after this function has returned, so a counted reference keeps the
  // window alive until then. It may hold null, which fadeWindow checks.
  kite::RefPtr<kite::Sprite> heldWindow(window);
  // The record of paused nodes is captured by value because the callback outlives this function's
  // locals. It must be the very record from pausePlay, or nodes that were paused before would
  // start moving.
  auto resume = kite::CallFunc::create([this, paused] {
    PauseMenu::resumePlay(this, paused);
    kite::logTagged(kite::LogLevel::Debug, kLogTag, "play goes on");
  });
  auto fadeWindow = kite::CallFunc::create([heldWindow] {
    if (heldWindow) heldWindow->runAction(kite::FadeOut::create(kCountEnd));
  });
  kite::Label* label = kite::Label::createWithTTF("3", kFont, kCountdownSize);
  if (!label) {
    kite::log("QuibGame: the countdown label could not be made");
    runAction(kite::Sequence::create(kite::DelayTime::create(4.0f), resume));
    return;
  }
  label->enableOutline(kWhite, kCountdownOutline);
  label->setTextColor(kBlack);
  label->setPosition(centre);
  label->setScale(0);
  addChild(label, kCountdownLabelDepth);
  // The text changes at the peak of each swell, then shrinks back to full size. "3" takes 0.1 +
  // 0.2 + 0.8 + 0.1 = 1.2 s, "2" and "1" take 1.1 s each, so "GO" appears at 3.4 s. After 0.2 s of
  // growing and 0.2 s of hold, label and window fade together for 0.2 s, and the play resumes at
  // 4.0 s. The resume must stay last, or the play would move behind the countdown.
  label->runAction(kite::Sequence::create(
      {kite::DelayTime::create(kCountFirstDelay),
       kite::EaseBounceOut::create(kite::ScaleTo::create(kCountGrow, 1.0f)),
       kite::DelayTime::create(kCountHold), kite::ScaleTo::create(kCountSwell, kCountSwellScale),
       showText("2"), kite::ScaleTo::create(kCountGrow, 1.0f), kite::DelayTime::create(kCountHold),
       kite::ScaleTo::create(kCountSwell, kCountSwellScale), showText("1"),
       kite::ScaleTo::create(kCountGrow, 1.0f), kite::DelayTime::create(kCountHold),
       kite::ScaleTo::create(kCountSwell, kCountSwellScale), showText("GO"),
       kite::ScaleTo::create(kCountGrow, 1.0f), kite::DelayTime::create(kGoHold),
       kite::Spawn::create(
           kite::EaseBackOut::create(kite::ScaleTo::create(kCountEnd, kCountEndScale)),
           kite::FadeOut::create(kCountEnd), fadeWindow),
       resume}));
}

// --- the game-over panel ---

void QuibGame::showGameOver() {
  // The last step of a run, reached directly from gameOver on Android, after a declined save, or
  // when the alert fails. The shared GameOverPanel builds the panel from these options; the look
  // special to this game is applied to what it returns.
  GameOverPanel::Options options;
  options.score = score;
  // The score text is finished here, for instance "SCORE : 12", while the best goes over as a bare
  // format, since its number is known only inside show and comes back in shown.best.
  options.scoreText = SafeFormat::format(translated(kScoreTextKey), {score});
  options.scoreColor = kite::Color3B::white();
  options.bestKey = PauseMenu::kBestKey;
  options.bestFormat = translated(kBestTextKey);
  options.scoreMessage = kReportScoreMessage;
  options.adsDelay = kAdsDelay;
  options.scoreSize = GameOverPanel::kLabelSize;
  options.handlers.replay = PauseMenu::handler(this, &QuibGame::replayButtonTapped);
  options.handlers.share = PauseMenu::handler(this, &QuibGame::shareButtonTapped);
  options.handlers.rank = PauseMenu::handler(this, &QuibGame::rankButtonTapped);
  options.handlers.rate = PauseMenu::handler(this, &QuibGame::rateButtonTapped);
  options.handlers.home = PauseMenu::handler(this, &QuibGame::backToHomeTapped);
  const GameOverPanel::Shown shown = GameOverPanel::show(this, options);
  panel = shown.panel;
  panelScoreLabel = shown.scoreLabel;
  panelBestLabel = shown.bestLabel;
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "panel: score %d, best %d%s", score, shown.best,
                  shown.newBest ? " (new best)" : "");
  // The three members have been set by now, to null if need be, so the getters do not return a
  // stale panel.
  if (!panel) return;
  styleLabel(shown.scoreLabel, kScoreShadow);
  styleLabel(shown.bestLabel, kBestShadow);
  GameOverPanel::revealNewBestStamp(panel, shown.newBest);
  // The shared panel fades the other buttons in; home comes between rate
  // and replay.
  if (kite::Node* home = panel->getChildByTag(GameOverPanel::kHomeTag)) {
    // The button is made transparent at once; without this it would stand fully visible through
    // the delay of 1.2 s and then jump to the start of its fade.
    home->setOpacity(0);
    home->runAction(kite::Sequence::create(kite::DelayTime::create(kHomeFadeDelay),
                                           kite::FadeIn::create(kButtonFade)));
  }
  popInPanel();
}

void QuibGame::styleLabel(kite::Label* label, const kite::Size& shadowOffset) {
  // The labels come straight from the shared panel, and either may be null even when the panel
  // exists.
  if (!label) return;
  // This replaces the size passed in the options with kPanelLabelSize, so a change to the label
  // size belongs here.
  label->setTTFConfig(kite::TTFConfig(kFont, kPanelLabelSize));
  label->setTextColor(kWhite);
  label->enableShadow(kShadowColor, shadowOffset, 0);
}

void QuibGame::popInPanel() { GameOverPanel::popInChildren(panel); }

// Two independent choices make the text: the language picks the title and the platform picks the
// store page. A Chinese Android device gets the Chinese title from the settings with the Android
// page; any other language uses kTitle, which has no setting.
std::string QuibGame::shareText() const {
  const kite::Config& config = kite::Config::shared();
  const std::string title = kite::Platform::currentLanguage() == kite::LanguageType::Chinese
                                ? config.getString(kChineseTitleSetting, kDefaultChineseTitle)
                                : std::string(kTitle);
  const std::string page = isAndroid()
                               ? config.getString(kStorePageSetting, kDefaultStorePage)
                               : config.getString(kStorePageOtherSetting, kDefaultStorePageOther);
  return GameOverPanel::shareText(score, title, page);
}

void QuibGame::shareButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendShare(shareText());
}

void QuibGame::rateButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendRate();
}

void QuibGame::rankButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendRank();
}

// Serves both the home button of the panel and that of the pause menu.
void QuibGame::backToHomeTapped(kite::Object*, kite::Control::EventType) {
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "home");
  // If no scene can be made, the present one stays on screen, but the message for the ads still
  // goes out.
  if (kite::Scene* scene = QuibMain::createScene())
    kite::SceneManager::shared().replaceSceneWithFade(scene, kSceneFade, kite::Color3B::black());
  sendBridgeMessage(kAdsMessage);
}

void QuibGame::replayButtonTapped(kite::Object*, kite::Control::EventType) {
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "replay");
  // A replay builds a whole new scene, so score, level and state start from their initial values
  // and need no reset here. If it fails, the panel stays and can be tapped again.
  if (kite::Scene* scene = createScene())
    kite::SceneManager::shared().replaceSceneWithFade(scene, kSceneFade, kite::Color3B::black());
}

// --- the pause menu: no control opens it; the handlers are there ---

void QuibGame::pauseButtonTapped(kite::Object*, kite::Control::EventType) {
  PauseMenu::Options options;
  options.musicVolume = 0.5f;
  options.effectsVolume = 1.0f;
  PauseMenu* menu = PauseMenu::kept(pauseControl, this, options);
  if (!menu) return;
  // The handlers are matched by position: music, sound, home, continue. A swapped pair would still
  // compile, as all have the same type.
  const PauseMenu::Handlers handlers{PauseMenu::handler(this, &QuibGame::musicButtonTapped),
                                     PauseMenu::handler(this, &QuibGame::soundButtonTapped),
                                     PauseMenu::handler(this, &QuibGame::backToHomeTapped),
                                     PauseMenu::handler(this, &QuibGame::continueButtonTapped)};
  menu->open(handlers);
}

void QuibGame::musicButtonTapped(kite::Object* sender, kite::Control::EventType) {
  // The member is held as a plain Object, so PauseMenu::in gives the typed menu. It is null until
  // a menu has been made, hence the check here and in the two handlers below.
  if (pauseControl) PauseMenu::in(pauseControl)->switchMusic(sender);
}

void QuibGame::soundButtonTapped(kite::Object* sender, kite::Control::EventType) {
  if (pauseControl) PauseMenu::in(pauseControl)->switchSound(sender);
}

void QuibGame::continueButtonTapped(kite::Object*, kite::Control::EventType) {
  if (pauseControl) PauseMenu::in(pauseControl)->close();
}
