// The tutorial: lines that slide in from the left and out to the right, and
// four tutorial waves, each cleared before the next step plays. The steps'
// call-backs run on the play node and are never cancelled, so a late line
// still replaces an earlier one when its delay ends.
#include <vector>

#include "NomGameScene.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"

namespace {

constexpr float kTitleSize = 20;
constexpr float kLineSize = 22;
constexpr uint8_t kTitleOpacity = 150;
constexpr uint8_t kSkipOpacity = 150;
constexpr float kSkipSize = 20;
// The title takes the level label's place, the skip button the pause button's.
constexpr float kHudInset = 30;
constexpr float kLineSlide = 0.3f;
const kite::Size kLineBox(240, 300);
const kite::Color4B kShadowColour(0, 0, 0, 150);

// One timed event of a step: after `delay` seconds, a line, a wave, or the
// end of the tutorial.
struct TutEvent {
  float delay;
  const char* line;  // null: none
  const char* wave;  // null: none
  bool end;
};

struct TutStep {
  float dy;           // the lines sit at (cx, cy + dy)
  const char* first;  // shown at once; null: none
  std::vector<TutEvent> then;
};

const std::vector<TutStep>& tutSteps() {
  static const std::vector<TutStep> steps = {
      {60,
       "HEY",
       {{3, "THIS IS NOMVALE", nullptr, false},
        {3, "YOU CAN MOVE AROUND WITH YOUR FINGER", nullptr, false},
        {4, "YOU ARE NOT ALONE....", nullptr, false},
        {3, "YOU LIVE BY ABSORBING ENEMIES", nullptr, false},
        {3, "MOVE CLOSE TO ABSORB FROM THE ENEMY", NomGameScene::kTutWaveFiles[0], false},
        {3, "BUT DONT HIT ENEMIES OR THE WALLS", nullptr, false}}},
      {30,
       "GET SCORE FASTER BY ABSORBING MORE AT THE SAME TIME",
       {{1, nullptr, NomGameScene::kTutWaveFiles[1], false}}},
      {-30,
       "SOME ENEMIES HAVE SPECIAL POWERS",
       {{2, "THIS ONE WILL DETONATE OTHERS NEAR BY", nullptr, false},
        {1, nullptr, NomGameScene::kTutWaveFiles[2], false}}},
      {30,
       nullptr,
       {{2, "SOME WILL HIDE THEMSELVES UNTIL YOU FIND THEM", nullptr, false},
        {1, nullptr, NomGameScene::kTutWaveFiles[3], false}}},
      {30,
       nullptr,
       {{1, "THAT IS THE WAY THIS GAME IS", nullptr, false},
        {1.4f, "LET THE GAME BEGIN", nullptr, false},
        {2, nullptr, nullptr, true}}},
  };
  return steps;
}

kite::Vec2 linePosition(float dy) {
  const kite::Vec2 center = VisibleRect::center();
  return kite::Vec2(center.x, center.y + dy);
}

kite::Size shadowOffset() {
  return kite::Platform::targetPlatform() == kite::TargetPlatform::IPad ? kite::Size(0.4f, -0.4f)
                                                                        : kite::Size(1, -1);
}

}  // namespace

static_assert(NomGameScene::kTutStepCount == 5, "the tutorial has five steps");

void NomGameScene::startTut() {
  kite::Audio::shared().playBackgroundMusic(kPreludeMusic, false);
  QFHelper* helper = QFHelper::getInstance();
  const kite::Vec2 center = VisibleRect::center();
  const kite::Vec2 top = VisibleRect::top();
  tutTitleLabel =
      kite::Label::createWithTTF(helper->localizedString("TUTORIAL"), kFont, kTitleSize);
  if (tutTitleLabel) {
    tutTitleLabel->setOpacity(kTitleOpacity);
    tutTitleLabel->enableShadow(kShadowColour, shadowOffset(), 0);
    tutTitleLabel->setPosition(center.x, top.y - kHudInset);
    if (hudNode) hudNode->addChild(tutTitleLabel, kHudItemDepth);
  }
  if (levelLabel) levelLabel->setVisible(false);
  if (scoreLabel) scoreLabel->setVisible(false);
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "tutorial starts");
  loadTut();
  if (pauseButton) pauseButton->setVisible(false);
  skipButton = kite::ControlButton::create(helper->localizedString("SKIP"), kFont, kSkipSize);
  if (skipButton) {
    skipButton->setCascadeOpacityEnabled(true);
    skipButton->setOpacity(kSkipOpacity);
    skipButton->setPosition(VisibleRect::right().x - kHudInset, top.y - kHudInset);
    if (hudNode) hudNode->addChild(skipButton, kHudItemDepth);
    skipButton->addTargetWithActionForControlEvents(this, &NomGameScene::skipTut,
                                                    kite::Control::EventType::TouchUpInside);
  }
}

void NomGameScene::loadTut() {
  waveSpawned = false;
  const std::vector<TutStep>& steps = tutSteps();
  if (tutStep < 0 || tutStep >= static_cast<int>(steps.size())) {
    ++tutStep;
    return;
  }
  const TutStep& step = steps[static_cast<size_t>(tutStep)];
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "tutorial step %d", tutStep);
  const float dy = step.dy;
  if (step.first) showTutLine(step.first, linePosition(dy));
  std::vector<kite::FiniteTimeAction*> chain;
  for (const TutEvent& event : step.then) {
    chain.push_back(kite::DelayTime::create(event.delay));
    chain.push_back(kite::CallFunc::create([this, event, dy] {
      if (event.line) showTutLine(event.line, linePosition(dy));
      if (event.wave) {
        kite::logTagged(kite::LogLevel::Debug, "NomGame", "tutorial wave \"%s\"", event.wave);
        loadWaveFromFile(event.wave);
      }
      if (event.end) finishTut();
    }));
  }
  kite::Node* runner = gamePlayNode ? gamePlayNode : this;
  if (!chain.empty()) runner->runAction(kite::Sequence::create(chain));
  ++tutStep;
}

void NomGameScene::showTutLine(const std::string& key, const kite::Vec2& position) {
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "tutorial line \"%s\"", key.c_str());
  changeTutLabelTo(QFHelper::getInstance()->localizedString(key), position,
                   kite::Color3B(255, 255, 255));
}

void NomGameScene::changeTutLabelTo(const std::string& text, const kite::Vec2& position,
                                    const kite::Color3B& colour) {
  const float cx = VisibleRect::center().x;
  if (tutLabel) {
    tutLabel->runAction(kite::Sequence::create(
        kite::Spawn::create({kite::FadeOut::create(kLineSlide),
                             kite::MoveBy::create(kLineSlide, kite::Vec2(cx, 0))}),
        kite::RemoveSelf::create()));
  }
  tutLabel = kite::Label::createWithTTF(text, kFont, kLineSize, kLineBox,
                                        kite::TextHAlignment::Center, kite::TextVAlignment::Center);
  if (!tutLabel) {
    kite::log("NomGameScene: the tutorial line \"%s\" could not be made", text.c_str());
    return;
  }
  tutLabel->setOpacity(0);
  tutLabel->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
  tutLabel->enableShadow(kShadowColour, shadowOffset(), 0);
  addChild(tutLabel, kTutLabelDepth);
  tutLabel->setPosition(position.x - cx, position.y);
  tutLabel->setTextColor(kite::Color4B(colour, 255));
  tutLabel->runAction(kite::Spawn::create(
      {kite::FadeIn::create(kLineSlide), kite::MoveBy::create(kLineSlide, kite::Vec2(cx, 0))}));
}

void NomGameScene::finishTut() {
  changeTutLabelTo("", linePosition(tutSteps().back().dy), kite::Color3B(255, 255, 255));
  QFHelper* helper = QFHelper::getInstance();
  helper->setIsInTut(false);
  helper->setCountOfThings(QFHelper::kTutWontShowKey, 1);
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "tutorial finished");
  startGame();
}

void NomGameScene::skipTut(kite::Object*, kite::Control::EventType) {
  QFHelper* helper = QFHelper::getInstance();
  helper->setIsInTut(false);
  helper->setCountOfThings(QFHelper::kTutWontShowKey, 1);
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "tutorial skipped");
  replayButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
}
