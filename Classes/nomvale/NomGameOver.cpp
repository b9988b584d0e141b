// Game over and the restarts: the dimmed play area with the final score (twice
// the run's score), the shared best score, the three buttons that only talk
// to the platform side, and the tap that replays.
#include <climits>
#include <string>

#include "NomGameScene.h"
#include "PauseMenu.h"
#include "PlatformBridge.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "SafeFormat.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Config.h"
#include "kite/Dictionary.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"

namespace {

// Builds the end-of-run panel and handles its taps. showGameOver lays a touch-swallowing dim over
// the play area, settles the best score before making the labels that depend on it, then creates
// the buttons and ties them to their handlers. A label or button that cannot be made is skipped
// and the rest still appears. A replay tap and the pause menu's home button both end in restart,
// which fades to a new scene instead of resetting this one.
constexpr uint8_t kDimStartAlpha = 170;
constexpr uint8_t kDimOpacity = 210;
constexpr float kDimFade = 0.4f;
constexpr float kTitleInset = 80;
constexpr float kTitleSize = 40;
constexpr float kFinalScoreSize = 80;
constexpr float kFinalScoreRise = 50;
constexpr float kBestRowDrop = 30;
constexpr float kBestTextSize = 14;
constexpr float kBestScoreSize = 17;
constexpr float kBestGap = 10;
constexpr float kTryAgainY = 90;
constexpr float kTryAgainSize = 18;
constexpr float kStripHeight = 60;
constexpr float kButtonSpacing = 80;
// The buttons' row sits this share of the visible height below the centre.
constexpr float kButtonRowDrop = 100.0f / 567.0f;
const kite::Color3B kNewRecordColour(242, 21, 127);
const kite::Color3B kGameOverColour(244, 223, 49);
const kite::Color3B kBestScoreColour(226, 16, 84);
const kite::Color4B kStripColour(244, 223, 49, 30);
constexpr const char* kRankImage = "nomva_button_rank.png";
constexpr const char* kShareImage = "nomva_button_share.png";
constexpr const char* kRateImage = "nomva_chengxiao_rate.png";
constexpr const char* kDefaultChineseTitle = "吞噬谷";
constexpr const char* kDefaultStorePage =
    "https://play.google.com/store/apps/details?id=com.quillfen.nomvale";
constexpr const char* kDefaultStorePageOther = "https://apps.apple.com/app/nomvale/id0000000000";

// Returns null when the label cannot be made, so callers test the result before placing it.
// Without a panel the label is still returned, but attached to nothing.
kite::Label* panelLabel(kite::Node* panel, const std::string& text, float size, int depth) {
  kite::Label* label = kite::Label::createWithTTF(text, NomGameScene::kFont, size);
  if (!label) {
    kite::log("NomGameScene: the game-over label \"%s\" could not be made", text.c_str());
    return nullptr;
  }
  if (panel) panel->addChild(label, depth);
  return label;
}

void setTextColour(kite::Label* label, const kite::Color3B& colour) {
  if (label) label->setTextColor(kite::Color4B(colour, 255));
}

// The doubled score, kept in range.
int finalScoreOf(int score) {
  // Doubled as long long because the int product could overflow: a score of 1,500,000,000 gives
  // 3,000,000,000, which is cut to INT_MAX, 2,147,483,647.
  const long long doubled = 2LL * score;
  if (doubled > INT_MAX) return INT_MAX;
  if (doubled < INT_MIN) return INT_MIN;
  return static_cast<int>(doubled);
}

}  // namespace

void NomGameScene::showGameOver() {
  const kite::Vec2 center = VisibleRect::center();
  const kite::Vec2 top = VisibleRect::top();
  const kite::Vec2 right = VisibleRect::right();
  const kite::Size screen = VisibleRect::getVisibleRect().size;

  // Takes every touch: the play area and its pause button get none any more.
  if (kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, kDimStartAlpha),
                                                       screen.width, screen.height)) {
    if (kite::TouchListener* listener = kite::TouchListener::create()) {
      listener->setSwallowTouches(true);
      listener->onTouchBegan = [this](kite::Touch* touch, kite::Event*) {
        kite::log("%s", PauseMenu::kTouchLog);
        // Only touches below kReplayAreaTop replay. Higher ones are still claimed by the return
        // value, so they do not fall through to the game.
        if (touch->getLocation().y < kReplayAreaTop)
          replayButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
        return true;
      };
      kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim);
    }
    addChild(dim, kGameOverDimDepth);
    // The layer starts from nothing and fades up to kDimOpacity, so the alpha it was created with
    // does not show.
    dim->setOpacity(0);
    dim->runAction(kite::FadeTo::create(kDimFade, kDimOpacity));
  }

  const int finalScore = finalScoreOf(score);
  // Read before the store below. When the stored best stands, this is the value shown; on a new
  // record finalScore replaces it.
  int best = PauseMenu::storedBest();
  kite::Node* panel = kite::Node::create();
  if (panel) addChild(panel, kGameOverPanelDepth);
  QFHelper* helper = QFHelper::getInstance();
  // Compares and stores in one call, and its result picks the title's text and colour, the
  // report's content and the best score on show.
  const bool newRecord = PauseMenu::storeBestIfHigher(finalScore);
  kite::Label* title =
      panelLabel(panel, helper->localizedString(newRecord ? "NEW RECORD" : "GAME OVER"), kTitleSize,
                 kGameOverTitleDepth);
  setTextColour(title, newRecord ? kNewRecordColour : kGameOverColour);
  kite::RefPtr<kite::Dictionary> params(kite::Dictionary::create());
  if (newRecord) {
    best = finalScore;
    if (params) params->set("best", std::to_string(finalScore));
  }
  // Sent after every run, but "best" is filled in only for a new record.
  sendBridgeMessage("reportScore", params.get());
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "game over: score %d, final %d, best %d%s",
                  score, finalScore, best, newRecord ? " (new record)" : "");
  // The ad request waits kGameOverAdsDelay seconds, so the panel is up before it goes out. The
  // callback captures nothing and so does not depend on this scene's members.
  runAction(kite::Sequence::create(
      kite::DelayTime::create(kGameOverAdsDelay),
      kite::CallFunc::create([] { sendBridgeMessage("showFullScreenAds"); })));

  if (title) title->setPosition(center.x, top.y - kTitleInset);
  if (kite::Label* final = panelLabel(panel, std::to_string(finalScore), kFinalScoreSize, 0))
    final->setPosition(center.x, center.y + kFinalScoreRise);
  const float rowY = center.y - kBestRowDrop;
  kite::Label* bestText =
      panelLabel(panel, helper->localizedString("YOUR BEST SCORE IS"), kBestTextSize, 0);
  // The width is needed to place the score beside the text. It counts as 0 when the text could not
  // be made, so the score still gets a position.
  const float bestTextWidth = bestText ? bestText->getContentSize().width : 0;
  // Text and score are both anchored at their left edge. With the centre at 160, a text width of
  // 120 and a gap of 10, the text starts at 90 and ends at 210, and the score starts at 220.
  const float bestTextX = center.x - bestTextWidth / 2 - kBestGap;
  if (bestText) {
    bestText->setAnchorPoint(kite::Vec2(0, 0.5f));
    bestText->setPosition(bestTextX, rowY);
  }
  if (kite::Label* bestScore = panelLabel(panel, std::to_string(best), kBestScoreSize, 0)) {
    setTextColour(bestScore, kBestScoreColour);
    bestScore->setAnchorPoint(kite::Vec2(0, 0.5f));
    bestScore->setPosition(bestTextX + bestTextWidth + kBestGap, rowY);
  }
  const kite::Vec2 tryAgainAt(center.x, kTryAgainY);
  if (kite::Label* tryAgain = panelLabel(panel, helper->localizedString("TAP TO TRY AGAIN"),
                                         kTryAgainSize, kTapToTryAgainDepth)) {
    setTextColour(tryAgain, kGameOverColour);
    tryAgain->setPosition(tryAgainAt);
  }
  if (kite::LayerColor* strip = kite::LayerColor::create(kStripColour, right.x, kStripHeight)) {
    // With the anchor point in force and set to the middle, the strip is centred on the same point
    // as the "try again" text instead of starting there.
    strip->setIgnoreAnchorPointForPosition(false);
    strip->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    strip->setPosition(tryAgainAt);
    if (panel) panel->addChild(strip, 0);
  }

  // Kept in members because updateGameOverButtonsPosition places them from there; it skips null
  // buttons, so they must be created before it is called.
  rankButton = QFButton::create(kRankImage, "", kFont, 0);
  shareButton = QFButton::create(kShareImage, "", kFont, 0);
  rateButton = QFButton::create(kRateImage, "", kFont, 0);
  for (QFButton* button : {rankButton, shareButton, rateButton})
    if (button && panel) panel->addChild(button, 0);
  if (rateButton)
    rateButton->addTargetWithActionForControlEvents(this, &NomGameScene::rateButtonTapped,
                                                    kite::Control::EventType::TouchUpInside);
  updateGameOverButtonsPosition();
  if (shareButton)
    shareButton->addTargetWithActionForControlEvents(this, &NomGameScene::shareButtonTapped,
                                                     kite::Control::EventType::TouchUpInside);
  if (rankButton)
    rankButton->addTargetWithActionForControlEvents(this, &NomGameScene::rankButtonTapped,
                                                    kite::Control::EventType::TouchUpInside);
}

void NomGameScene::updateGameOverButtonsPosition() {
  const kite::Vec2 center = VisibleRect::center();
  // The drop grows with the screen: with the visible top at 567 the row lies 100 below the centre,
  // and at 1134 it lies 200 below.
  const float y0 = center.y - VisibleRect::top().y * kButtonRowDrop;
  if (rankButton) rankButton->setPosition(center.x - kButtonSpacing, y0);
  if (shareButton) shareButton->setPosition(center.x, y0);
  if (rateButton) rateButton->setPosition(center.x + kButtonSpacing, y0);
}

std::string NomGameScene::shareText() const {
  const kite::Config& config = kite::Config::shared();
  const bool chinese = kite::Platform::currentLanguage() == kite::LanguageType::Chinese;
  // Only the Chinese title can be changed through the config. Every other language gets the fixed
  // kGameTitle.
  const std::string title =
      chinese ? config.getString(kChineseTitleSetting, kDefaultChineseTitle) : kGameTitle;
  // Any platform other than Android takes the second store page setting. Both have a built-in
  // default for when the config holds no value.
  const std::string page = kite::Platform::targetPlatform() == kite::TargetPlatform::Android
                               ? config.getString(kStorePageSetting, kDefaultStorePage)
                               : config.getString(kStorePageOtherSetting, kDefaultStorePageOther);
  // The values are passed in the order score, title, page, so the localized text has to match that
  // order and those types.
  return SafeFormat::format(QFHelper::getInstance()->localizedString(kShareTextKey),
                            {score, title, page});
}

void NomGameScene::shareButtonTapped(kite::Object*, kite::Control::EventType) {
  kite::RefPtr<kite::Dictionary> params(kite::Dictionary::create());
  // Without a dictionary there is no text to hand over, so no share request is sent.
  if (!params) return;
  params->set("word", shareText());
  sendBridgeMessage("popShare", params.get());
}

void NomGameScene::rankButtonTapped(kite::Object*, kite::Control::EventType) {
  sendBridgeMessage("popRank");
}

void NomGameScene::rateButtonTapped(kite::Object*, kite::Control::EventType) {
  sendBridgeMessage("popRate");
}

void NomGameScene::replayButtonTapped(kite::Object*, kite::Control::EventType) { restart(); }

void NomGameScene::backToHomeTapped(kite::Object*, kite::Control::EventType) { restart(); }

void NomGameScene::restart() const {
  kite::Scene* scene = createScene();
  // If no scene could be made, the current one stays on show.
  if (!scene) return;
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "new scene on the home screen");
  kite::SceneManager::shared().replaceSceneWithFade(scene, kRestartFade, kite::Color3B::black());
}
