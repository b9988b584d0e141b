// The Quibbly play layer: its scene, the build, the start tap, the
// vegetables' flights, the answers and the answer timer.
#include "QuibGame.h"

#include <string>

#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Clock.h"
#include "kite/ControlButton.h"
#include "kite/Ease.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/ProgressTimer.h"
#include "kite/Random.h"
#include "kite/Sprite.h"

// A picture's place here is the vegetable's index and its sprite's tag. Answers compare tags, not
// pictures, so a picture listed twice would count as two different vegetables.
const char* const QuibGame::kVegetableImages[kVegetableCount] = {
    "qb_carrots.png",  "qb_potato.png",  "qb_tomato.png",   "qb_broccoli.png", "qb_onions.png",
    "qb_cucumber.png", "qb_cabbage.png", "qb_eggplant.png", "qb_peppers.png",  "qb_pumpkin.png"};

namespace {

constexpr float kVegetableRise = 20;
constexpr float kFrontDrop = 20;
constexpr float kPromptY = 115;
constexpr float kPromptSize = 20;
constexpr float kPromptWidthShare = 0.9f;
constexpr float kPromptHeight = 120;
constexpr float kTapToStartY = 120;
constexpr float kTapToStartSize = 18;
constexpr float kPulseScale = 1.2f;
constexpr float kPulseTime = 0.4f;
constexpr float kTapToStartDelay = 0.7f;
constexpr float kShortFade = 0.2f;
constexpr float kHudFade = 0.1f;
constexpr float kStartSize = 26;
constexpr float kTimeOutSize = 30;
constexpr float kOutlineWidth = 3;
constexpr float kStartGrow = 1.3f;
constexpr float kStartHold = 0.5f;
constexpr float kLabelHold = 0.4f;
constexpr float kTimeOutGrow = 0.8f;
constexpr float kFirstScale = 2.0f;
constexpr float kFirstGrow = 0.4f;
constexpr float kFirstFade = 0.3f;
constexpr float kFlightScale = 1.5f;
// Part of a flight spent on scaling: in a flight of 0.6 s the size is final after 0.42 s, and the
// rest is movement alone.
constexpr float kScaleShare = 0.7f;
constexpr float kEaseRate = 2.0f;
// Chance that the next vegetable repeats the last one outright, before a free draw gets its turn.
constexpr double kKeepChance = 0.5;
constexpr float kMarkHold = 0.1f;
constexpr float kScoreSize = 30;
constexpr float kButtonInset = 80;
constexpr float kButtonY = 80;
const kite::Color4B kBlack(0, 0, 0, 255);
const kite::Color4B kWhite(255, 255, 255, 255);
const kite::Color4B kScoreColor(40, 194, 188, 255);

std::string translated(const char* key) { return QFHelper::getInstance()->localizedString(key); }

// Adds a picture to parent at a point in the parent's space. Null, after a log line, when the
// picture cannot be made; the parent is then unchanged, and callers that go on to use the sprite
// must test for it.
kite::Sprite* addSprite(kite::Node* parent, const std::string& image, const kite::Vec2& at,
                        int depth) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) {
    kite::log("QuibGame: picture \"%s\" could not be made", image.c_str());
    return nullptr;
  }
  sprite->setPosition(at);
  parent->addChild(sprite, depth);
  return sprite;
}

void playOnce(const char* sound) { kite::Audio::shared().playEffect(sound); }

}  // namespace

// Rows run from slow to fast, with scoreReq strictly rising: winAtButton() moves up one row at
// most per answer and relies on that. Row 0 holds until the score is 1, row 1 until it is 3. The
// last row has no successor, so its scoreReq of 25 changes nothing.
std::vector<LevelInfo> QuibGame::levelTable() {
  return {{1, 0.6f, 3.0f},   {3, 0.55f, 2.7f}, {5, 0.5f, 2.5f},   {7, 0.45f, 2.2f}, {9, 0.4f, 2.0f},
          {12, 0.35f, 1.5f}, {15, 0.3f, 1.3f}, {20, 0.25f, 1.2f}, {25, 0.2f, 1.0f}};
}

// Keeps the low 32 bits and reads them as a signed number, without a narrowing cast of a value
// that does not fit. 2147483647 stays as it is, 2147483648 becomes -2147483648 and 4294967295
// becomes -1.
int32_t QuibGame::seedFromMillis(int64_t millis) {
  const uint32_t bits = static_cast<uint32_t>(static_cast<uint64_t>(millis));
  return bits < 0x80000000u ? static_cast<int32_t>(bits)
                            : static_cast<int32_t>(bits - 0x80000000u) + INT32_MIN;
}

kite::Scene* QuibGame::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("QuibGame: the play scene could not be made");
    return nullptr;
  }
  // Without the layer the scene is still returned, only empty; null means that the scene itself
  // failed.
  if (QuibGame* layer = QuibGame::create()) scene->addChild(layer);
  return scene;
}

QuibGame* QuibGame::create() { return kite::create<QuibGame>(); }

bool QuibGame::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

// Sets up a run in an order that counts: the level table, the seed and the picture names must be
// ready before changeQuibs(), which reads a row and draws the first vegetable.
void QuibGame::initData() {
  levels = levelTable();
  currentLevelIndex = 0;
  const kite::TimeValue now = kite::Clock::shared().now();
  // Seconds and microseconds joined to milliseconds: 5 s and 250000 microseconds give 5250.
  const int32_t seed = seedFromMillis(now.seconds * 1000 + now.microseconds / 1000);
  kite::random::seed(seed);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "seed %d", static_cast<int>(seed));

  const kite::Vec2 centre = VisibleRect::center();
  const kite::Size view(VisibleRect::right().x, VisibleRect::top().y);
  if (kite::Sprite* back = addSprite(this, kBackImage, centre, kBackgroundDepth))
    QFHelper::scaleToSize(back, view);
  if (kite::Sprite* front = addSprite(
          this, kFrontImage, kite::Vec2(centre.x, centre.y - kFrontDrop), kBackgroundDepth))
    QFHelper::scaleToSize(front, view);

  vegetableImages.assign(kVegetableImages, kVegetableImages + kVegetableCount);

  // Cut down to whole units: a visible width of 375 gives 337.5 and so 337.
  const float promptWidth =
      static_cast<float>(static_cast<unsigned>(VisibleRect::right().x * kPromptWidthShare));
  promptLabel = kite::Label::createWithTTF(translated(kRememberKey), kFont, kPromptSize,
                                           kite::Size(promptWidth, kPromptHeight),
                                           kite::TextHAlignment::Center);
  if (promptLabel) {
    promptLabel->setPosition(centre.x, kPromptY);
    promptLabel->setTextColor(kBlack);
    addChild(promptLabel, kLabelDepth);
  }

  tapToStartLabel = kite::Label::createWithTTF(translated(kTapToStartKey), kFont, kTapToStartSize);
  if (tapToStartLabel) {
    tapToStartLabel->setPosition(centre.x, kTapToStartY);
    tapToStartLabel->setTextColor(kBlack);
    addChild(tapToStartLabel, kLabelDepth);
    tapToStartLabel->runAction(kite::RepeatForever::create(kite::Sequence::create(
        kite::ScaleTo::create(kPulseTime, kPulseScale), kite::ScaleTo::create(kPulseTime, 1.0f))));
    // Transparent from the start, the label pulses unseen for 0.7 s and then fades in; the pulse
    // changes only the scale, so the two actions do not disturb each other.
    tapToStartLabel->setOpacity(0);
    tapToStartLabel->runAction(kite::Sequence::create(kite::DelayTime::create(kTapToStartDelay),
                                                      kite::FadeIn::create(kShortFade)));
  }

  // These must be set before changeQuibs(): with no current vegetable it only adds the first one
  // and leaves the state waiting, which is what the start tap looks for.
  currentVegetable = nullptr;
  previousVegetable = nullptr;
  state = kStateWaiting;
  score = 0;
  setuInGameUI();
  changeQuibs();
  setTouchEnabled(true);
  scheduleUpdate();
}

void QuibGame::setuInGameUI() {
  const float right = VisibleRect::right().x;
  const float top = VisibleRect::top().y;
  hudNode = kite::Node::create();
  if (!hudNode) {
    kite::log("QuibGame: the controls' node could not be made");
    return;
  }
  // The children follow this node's opacity, so the single fade-in in playStart() brings up the
  // whole set of controls.
  hudNode->setCascadeOpacityEnabled(true);
  hudNode->setOpacity(0);
  addChild(hudNode, kLabelDepth);

  addSprite(hudNode, kTimeImage, kite::Vec2(50, top - 70), 0);
  if (kite::Sprite* bar = kite::Sprite::create(kTimeBarImage)) {
    timeBar = kite::ProgressTimer::create(bar);
  } else {
    kite::log("QuibGame: picture \"%s\" could not be made", kTimeBarImage);
  }
  if (timeBar) {
    timeBar->setPosition(53, top - 73);
    timeBar->setType(kite::ProgressTimer::Type::Radial);
    timeBar->setReverseDirection(true);
    timeBar->setVisible(false);
    hudNode->addChild(timeBar);
  }

  yesButton = QFButton::create(kYesImage, "", kFont, 0);
  noButton = QFButton::create(kNoImage, "", kFont, 0);
  const struct {
    kite::ControlButton* button;
    kite::Vec2 at;
    void (QuibGame::*handler)(kite::Object*, kite::Control::EventType);
  } buttons[] = {
      {yesButton, kite::Vec2(right - kButtonInset, kButtonY), &QuibGame::trueButtonTapped},
      {noButton, kite::Vec2(kButtonInset, kButtonY), &QuibGame::falseButtonTapped}};
  // A button that could not be made is skipped here, and the other one still works.
  for (const auto& b : buttons) {
    if (!b.button) continue;
    b.button->setPosition(b.at);
    b.button->addTargetWithActionForControlEvents(this, b.handler,
                                                  kite::Control::EventType::TouchUpInside);
    b.button->setVisible(false);
    hudNode->addChild(b.button);
  }

  const kite::Vec2 scoreAt(right - 60, top - 70);
  addSprite(hudNode, kScoreCircleImage, scoreAt, 0);
  scoreLabel = kite::Label::createWithTTF("0", kFont, kScoreSize);
  if (scoreLabel) {
    scoreLabel->setPosition(scoreAt);
    scoreLabel->setTextColor(kScoreColor);
    hudNode->addChild(scoreLabel);
  }
}

void QuibGame::onEnter() {
  kite::Layer::onEnter();
  enterOnlineParams();
}

void QuibGame::onExit() {
  leaveOnlineParams();
  kite::Layer::onExit();
}

bool QuibGame::onTouchBegan(kite::Touch*, kite::Event*) {
  if (state == kStateWaiting) startTapped();
  // Never claimed, so the buttons still get every touch.
  return false;
}

void QuibGame::onTouchMoved(kite::Touch*, kite::Event*) {}

void QuibGame::onTouchEnded(kite::Touch*, kite::Event*) {}

// Returns a label in the middle of the screen at scale 0, unseen until the caller runs a growing
// action on it. On null the caller must take its next step directly, since no action will do it:
// startTapped() and timeOut() both do so.
kite::Label* QuibGame::addOutlinedLabel(const std::string& text, float size) {
  kite::Label* label = kite::Label::createWithTTF(text, kFont, size);
  if (!label) return nullptr;
  label->enableOutline(kWhite, kOutlineWidth);
  label->setTextColor(kBlack);
  label->setPosition(VisibleRect::center());
  label->setScale(0);
  addChild(label, kLabelDepth);
  return label;
}

void QuibGame::startTapped() {
  // Leaving the waiting state first makes further touches do nothing, so the start sequence runs
  // once. The flying state also holds the answer timer and the buttons back until playStart().
  state = kStateFlying;
  playOnce(kReadySound);
  kite::Label* label = addOutlinedLabel(kStartText, kStartSize);
  if (!label) {
    playStart();
    return;
  }
  // Play starts 1.3 + 0.5 = 1.8 s after the tap, while the label still shows; its hold and fade
  // then run on over the game.
  label->runAction(kite::Sequence::create(
      kite::EaseBackOut::create(kite::ScaleTo::create(kStartGrow, 1.0f)),
      kite::DelayTime::create(kStartHold), kite::CallFunc::create([this] { playStart(); }),
      kite::DelayTime::create(kLabelHold), kite::FadeOut::create(kShortFade)));
}

void QuibGame::playStart() {
  kite::Audio::shared().playEffect(kClockSound, true);
  if (timeBar) timeBar->setVisible(true);
  changeQuibs();
  // Set after changeQuibs(), which puts the state to flying. In this first round the timer and the
  // answers thus run from the start of the flight; in later rounds they wait for
  // vegetableArrived().
  state = kStateAnswering;
  if (hudNode) hudNode->runAction(kite::FadeIn::create(kHudFade));
  if (yesButton) yesButton->setVisible(true);
  if (noButton) noButton->setVisible(true);
  if (tapToStartLabel) tapToStartLabel->runAction(kite::FadeOut::create(kHudFade));
  if (promptLabel) promptLabel->setString(translated(kMatchKey));
}

// Scales a 31-bit number by 2 to the power 31, giving a value from 0 up to but not including 1.
double QuibGame::draw() { return static_cast<double>(kite::random::next31()) / 2147483648.0; }

// With ten vegetables a draw of 0.37 gives 3.7 and so index 3. The upper bound is checked as well,
// so the result is an index into the table whatever the draw.
int QuibGame::drawIndex() {
  const int index = static_cast<int>(draw() * kVegetableCount);
  return index < kVegetableCount ? index : kVegetableCount - 1;
}

kite::Sprite* QuibGame::makeVegetable(int index) {
  kite::Sprite* sprite = kite::Sprite::create(vegetableImages[static_cast<size_t>(index)]);
  if (!sprite) {
    kite::log("QuibGame: vegetable picture \"%s\" could not be made",
              vegetableImages[static_cast<size_t>(index)].c_str());
    return nullptr;
  }
  // The tag is the vegetable's identity: the answer handlers compare it, and bringNextVegetable()
  // reads it to repeat a vegetable.
  sprite->setTag(index);
  ++vegetablesMade;
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "vegetable %d is index %d", vegetablesMade,
                  index);
  return sprite;
}

// Starts a round with the pace of the current row: the timer goes back to zero and takes the row's
// limit. Later rounds must send the old vegetable away before they bring the next, because
// bringNextVegetable() reads the tag of previousVegetable, which sendVegetableAway() sets.
void QuibGame::changeQuibs() {
  const LevelInfo& row = levels[static_cast<size_t>(currentLevelIndex)];
  kite::logTagged(kite::LogLevel::Debug, kLogTag,
                  "flying dur is %f,timeLimit is %f,flying dur is %f,currentLevelIndex %d,score "
                  "req %d",
                  row.flyingDur, row.timeLimit, row.flyingDur, currentLevelIndex, row.scoreReq);
  elapsed = 0;
  timeLimit = row.timeLimit;
  if (!currentVegetable) {
    addFirstVegetable();
    return;
  }
  sendVegetableAway();
  bringNextVegetable(row);
}

void QuibGame::addFirstVegetable() {
  const kite::Vec2 centre = VisibleRect::center();
  currentVegetable = makeVegetable(drawIndex());
  // With currentVegetable still null, the next changeQuibs() comes back here and tries again.
  if (!currentVegetable) return;
  currentVegetable->setPosition(centre.x, centre.y + kVegetableRise);
  currentVegetable->setOpacity(0);
  currentVegetable->setScale(kFirstScale);
  addChild(currentVegetable, kVegetableDepth);
  currentVegetable->runAction(
      kite::Spawn::create(kite::EaseBounceOut::create(kite::ScaleTo::create(kFirstGrow, 1.0f)),
                          kite::FadeIn::create(kFirstFade)));
}

// The vegetable from two rounds ago is removed here, so at most two are on the layer. The outgoing
// one stays as previousVegetable after it has left the screen, because the answer needs its tag.
void QuibGame::sendVegetableAway() {
  if (previousVegetable) previousVegetable->removeFromParent();
  previousVegetable = currentVegetable;
  state = kStateFlying;
  const float flight = levels[static_cast<size_t>(currentLevelIndex)].flyingDur;
  const float y = VisibleRect::center().y + kVegetableRise;
  previousVegetable->runAction(kite::EaseOut::create(
      kite::Spawn::create(
          kite::MoveTo::create(flight, kite::Vec2(-previousVegetable->getContentSize().width, y)),
          kite::ScaleTo::create(kScaleShare * flight, kFlightScale)),
      kEaseRate));
}

void QuibGame::bringNextVegetable(const LevelInfo& row) {
  int index = previousVegetable->getTag();
  // A draw below 0.5 keeps the index. Otherwise a free draw among ten can still hit the same one,
  // so a match comes up with a chance of 0.5 + 0.5 * 0.1 = 0.55.
  if (draw() >= kKeepChance) index = drawIndex();
  kite::Sprite* next = makeVegetable(index);
  // Without its picture the outgoing vegetable stays the one shown.
  if (!next) {
    currentVegetable = previousVegetable;
    previousVegetable = nullptr;
    state = kStateAnswering;
    return;
  }
  currentVegetable = next;
  const kite::Vec2 centre = VisibleRect::center();
  const float y = centre.y + kVegetableRise;
  // Starts a full width beyond the right edge and takes the same flyingDur as the outgoing
  // vegetable, so one arrives as the other is gone.
  next->setPosition(VisibleRect::right().x + next->getContentSize().width, y);
  next->setScale(kFlightScale);
  addChild(next, kVegetableDepth);
  playOnce(kSwitchSound);
  next->runAction(kite::Sequence::create(
      kite::EaseIn::create(
          kite::Spawn::create(kite::MoveTo::create(row.flyingDur, kite::Vec2(centre.x, y)),
                              kite::ScaleTo::create(kScaleShare * row.flyingDur, 1.0f)),
          kEaseRate),
      kite::CallFunc::create([this] { vegetableArrived(); })));
}

void QuibGame::vegetableArrived() {
  // A flight that ends after the run is over (or timed out) leaves it so.
  if (state == kStateFlying) state = kStateAnswering;
}

void QuibGame::update(float dt) {
  // Time counts only while an answer is awaited, so flights cost the player nothing once the first
  // round is past.
  if (state == kStateAnswering) {
    elapsed += dt;
    if (elapsed >= timeLimit) timeOut();
  }
  // Runs from 100 down: 0.75 s of a 3 s limit leaves 75. The test for a limit above 0 keeps the
  // division valid.
  if (timeBar && timeLimit > 0) timeBar->setPercentage((1 - elapsed / timeLimit) * 100);
  if (scoreLabel) scoreLabel->setString(std::to_string(score));
}

void QuibGame::timeOut() {
  // Set first: update() then stops counting and cannot time out again, and the buttons ignore taps
  // while the label grows for 0.8 s before gameOver().
  state = kStateTimedOut;
  playOnce(kTimeUpSound);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "time out after %.2f s", elapsed);
  kite::Label* label = addOutlinedLabel(translated(kTimeOutKey), kTimeOutSize);
  if (!label) {
    gameOver();
    return;
  }
  label->runAction(kite::Sequence::create(
      kite::EaseBackOut::create(kite::ScaleTo::create(kTimeOutGrow, 1.0f)),
      kite::CallFunc::create([this] { gameOver(); }), kite::DelayTime::create(kLabelHold),
      kite::FadeOut::create(kShortFade)));
}

// The player says that this vegetable equals the one before. A tap counts only in the answering
// state and with two vegetables to compare; before the first change there is no previous one.
void QuibGame::trueButtonTapped(kite::Object*, kite::Control::EventType) {
  if (state != kStateAnswering || !currentVegetable || !previousVegetable) return;
  winAtButton(currentVegetable->getTag() == previousVegetable->getTag(), yesButton);
}

// The opposite claim under the same conditions, so for each pair exactly one of the two buttons is
// right.
void QuibGame::falseButtonTapped(kite::Object*, kite::Control::EventType) {
  if (state != kStateAnswering || !currentVegetable || !previousVegetable) return;
  winAtButton(currentVegetable->getTag() != previousVegetable->getTag(), noButton);
}

void QuibGame::addMark(kite::ControlButton* button, bool right) {
  if (!button) return;
  const char* image = right ? kRightMarkImage : kWrongMarkImage;
  const kite::Size size = button->getContentSize();
  kite::Sprite* mark = addSprite(button, image, kite::Vec2(size.width / 2, size.height / 2), 0);
  if (!mark) return;
  mark->setTag(kMarkTag);
  // The right mark removes itself after 0.1 + 0.2 = 0.3 s, clearing the button for the next round;
  // the wrong mark gets no action and stays.
  if (right)
    mark->runAction(kite::Sequence::create(kite::DelayTime::create(kMarkHold),
                                           kite::FadeOut::create(kShortFade),
                                           kite::RemoveSelf::create()));
}

// Settles one answer. A wrong one ends the run with the score as it stands; a right one adds a
// point, may move up a row and starts the next round.
void QuibGame::winAtButton(bool win, kite::ControlButton* button) {
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "%s answer at score %d", win ? "right" : "wrong",
                  score);
  if (!win) {
    playOnce(kWrongSound);
    addMark(button, false);
    gameOver();
    return;
  }
  playOnce(kRightSound);
  ++score;
  const int last = static_cast<int>(levels.size()) - 1;
  // Tested with the new score and before changeQuibs(), so the next flight already has the new
  // pace: the first right answer makes the score 1, which meets row 0 and brings in row 1 with
  // 0.55 s and 2.7 s. At the last row the index stays.
  if (score >= levels[static_cast<size_t>(currentLevelIndex)].scoreReq && currentLevelIndex < last)
    ++currentLevelIndex;
  addMark(button, true);
  changeQuibs();
}
