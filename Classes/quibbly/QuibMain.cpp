/*
 * Builds and runs the home screen: pictures, buttons, the carrot count and the way into the game.
 * Creation goes through init to initData, whose steps build on one another, and ends with the
 * entrance animation; a timer then makes chosen buttons pulse in turn. On entering, except on
 * Android, the layer asks the platform bridge for online parameters, and their reply decides
 * whether the carrot window shows its shop options. Taps either change the scene, send a bridge
 * message or pass to the carrot window object, which shares the stored carrot count with this
 * screen.
 */
#include "QuibMain.h"

#include "PlatformBridge.h"
#include "QFHelper.h"
#include "QuibGame.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Config.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

const kite::Color4B QuibMain::kUpperColor(227, 192, 43, 255);
const kite::Color4B QuibMain::kCarrotCountColor(239, 85, 16, 255);
const kite::Vec2 QuibMain::kCarrotCountPosition(30, 22);

namespace {

constexpr const char* kTag = "QuibMain";
constexpr const char* kDefaultStorePage =
    "https://play.google.com/store/apps/details?id=com.quillfen.quibbly";

using Event = kite::Control::EventType;

bool isAndroid() { return kite::Platform::targetPlatform() == kite::TargetPlatform::Android; }

// A sprite of the image at the position and depth in parent; null (logged)
// when the image cannot be read.
kite::Sprite* addSprite(kite::Node* parent, const char* image, const kite::Vec2& position,
                        int depth) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) {
    kite::logTagged(kite::LogLevel::Warn, kTag, "the image \"%s\" cannot be read", image);
    return nullptr;
  }
  sprite->setPosition(position);
  parent->addChild(sprite, depth);
  return sprite;
}

}  // namespace

kite::Scene* QuibMain::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::logTagged(kite::LogLevel::Warn, kTag, "the home scene could not be made");
    return nullptr;
  }
  // If the layer cannot be made, the caller still gets a scene, though an empty one.
  if (QuibMain* layer = QuibMain::create()) scene->addChild(layer);
  return scene;
}

QuibMain* QuibMain::create() { return kite::create<QuibMain>(); }

bool QuibMain::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

void QuibMain::initData() {
  buildArtwork();
  // The gift comes before the label, which reads the count once when it is made; in the other
  // order a first start would show the count from before the gift.
  giveFirstCarrots();
  addCarrotLabel();
  // Some of these may be null when their image failed; hintOneButton skips such entries.
  hintButtons({playButton, leaderButton, rateButton});
  if (isAndroid()) {
    // The buttons are hidden, not removed: the carrot button still carries the count label, and
    // the leader button keeps its turn in the hint cycle, which passes unseen.
    if (carrotButton) carrotButton->setVisible(false);
    if (leaderButton) leaderButton->setVisible(false);
  }
  // This comes last because it animates just the children present at the time of the call.
  runEntrance();
}

void QuibMain::addCarrotLabel() {
  const int carrots = QFHelper::getInstance()->getCountOfThings(kHeartKey);
  kite::logTagged(kite::LogLevel::Debug, kTag, "home screen: %d carrots", carrots);
  carrotLabel = kite::Label::createWithTTF(std::to_string(carrots), kFont, kCarrotCountSize);
  if (!carrotLabel || !carrotButton) {
    carrotLabel = nullptr;  // never kept by a parent
    return;
  }
  // The position is in the button's own coordinates. As its child, the label moves, scales and
  // hides together with the button.
  carrotLabel->setPosition(kCarrotCountPosition);
  carrotLabel->setTextColor(kCarrotCountColor);
  carrotButton->addChild(carrotLabel);
}

void QuibMain::buildArtwork() {
  const kite::Vec2 centre = VisibleRect::center();
  const float right = VisibleRect::right().x;
  const float top = VisibleRect::top().y;
  // The right and top edges double as the view's width and height, which takes the view to begin
  // at (0, 0).
  if (kite::Sprite* background = addSprite(this, kBackgroundImage, centre, 1))
    QFHelper::scaleToSize(background, kite::Size(right, top));
  addSprite(this, kLogoImage, kite::Vec2(centre.x, top - 100), 3);
  // The strip starts at mid-height and is just as high, so it covers the upper half: in a view 960
  // high it runs from 480 to 960.
  if (kite::LayerColor* upper = kite::LayerColor::create(kUpperColor, right, centre.y)) {
    upper->setPosition(0, centre.y);
    addChild(upper, 2);
  }
  addSprite(this, kPictureImage, kite::Vec2(centre.x, centre.y + 80), 2);
  playButton =
      addButton(kPlayImage, kite::Vec2(centre.x, centre.y - 90), 3, &QuibMain::playButtonTapped);
  leaderButton =
      addButton(kLeaderImage, kite::Vec2(centre.x, 50), 1, &QuibMain::gameCenterButtonTapped);
  rateButton = addButton(kRateImage, kite::Vec2(right - 50, 50), 1, &QuibMain::infoButtonTapped);
  addButton(kShareImage, kite::Vec2(50, 50), 1, &QuibMain::shareButtonTapped);
  carrotButton =
      addButton(kCarrotImage, kite::Vec2(right - 40, top - 30), 5, &QuibMain::carrotButtonTapped);
}

QFButton* QuibMain::addButton(const char* image, const kite::Vec2& position, int depth,
                              void (QuibMain::*handler)(kite::Object*, kite::Control::EventType)) {
  QFButton* button = QFButton::create(image, "", kFont, 0);
  // A null return is stored by the callers as it is, so later uses of a button must check for it.
  if (!button) return nullptr;
  button->addTargetWithActionForControlEvents(this, handler, Event::TouchUpInside);
  button->setPosition(position);
  addChild(button, depth);
  return button;
}

void QuibMain::giveFirstCarrots() const {
  QFHelper* helper = QFHelper::getInstance();
  // The stored count under kFirstEnterKey serves as a flag: anything but zero means the gift has
  // been given, on this or an earlier start.
  if (helper->getCountOfThings(kFirstEnterKey) != 0) return;
  // The flag is set before the carrots, so a stop between the two could lose the gift but not give
  // it twice. The gift sets the count and does not add to it.
  helper->setCountOfThings(kFirstEnterKey, 1);
  helper->setCountOfThings(kHeartKey, kFirstCarrots);
  kite::logTagged(kite::LogLevel::Debug, kTag, "first start: %d carrots", kFirstCarrots);
}

void QuibMain::runEntrance() {
  // A node stretched unevenly to the view shows at once; the others pop up
  // in turn to their own scale (1, or the background's even stretch).
  int i = 0;
  for (kite::Node* child : getChildren()) {
    // The scale is remembered before it is set to 0, since it is the target of the pop. The
    // comparison may be exact because an evenly scaled node has the same value on both axes.
    const float own = child->getScaleX();
    if (own == child->getScaleY()) {
      child->setScale(0);
      child->runAction(kite::Sequence::create(
          kite::DelayTime::create(i * kEntranceStep),
          kite::EaseBackOut::create(kite::ScaleTo::create(kEntrancePop, own))));
    }
    // Nodes that do not pop are counted too. If the first child is the unevenly stretched
    // background, the second still waits one full step.
    ++i;
  }
}

void QuibMain::hintButtons(const std::vector<QFButton*>& buttons) {
  hintedButtons = buttons;
  schedule(&QuibMain::hintOneButton, kHintInterval);
  // Starting over at 0 keeps the index inside the new list, which may be shorter than the one
  // before.
  hintIndex = 0;
}

void QuibMain::hintOneButton(float) {
  // Besides the access below, this protects the remainder at the end, which would divide by zero
  // for an empty list.
  if (hintedButtons.empty()) return;
  if (QFButton* button = hintedButtons[static_cast<size_t>(hintIndex)]) {
    // An earlier pulse or entrance pop is cut off so that two scalings do not fight over the
    // button. It is not left half grown, as the new sequence ends at scale 1.
    button->stopAllActions();
    button->runAction(kite::Sequence::create(
        kite::ScaleTo::create(kHintStep, kHintScale), kite::ScaleTo::create(kHintStep, 1),
        kite::ScaleTo::create(kHintStep, kHintScale), kite::ScaleTo::create(kHintStep, 1)));
  }
  // With three buttons the turns go 0, 1, 2, 0; a null entry uses up its turn without a pulse.
  hintIndex = (hintIndex + 1) % static_cast<int>(hintedButtons.size());
}

// The argument is not used, so checkPopButtons can call this directly with 0.
void QuibMain::refreshHearsLabel(float) {
  if (carrotLabel)
    carrotLabel->setString(std::to_string(QFHelper::getInstance()->getCountOfThings(kHeartKey)));
}

// --- entering, leaving and the online parameters ---

void QuibMain::onEnter() {
  kite::Layer::onEnter();
  // The dictionary is empty until a reply comes, and offersShopOptions reads a missing entry as
  // yes, so the options are offered meanwhile.
  params = kite::Dictionary::create();
  // On Android the carrot button is hidden, and its tap is what reads these parameters.
  if (isAndroid()) return;
  runAction(kite::Sequence::create(kite::DelayTime::create(kParamsDelay),
                                   kite::CallFunc::create([this] { askForParams(); })));
}

void QuibMain::askForParams() {
  // The handler must be in place before the message is sent, or an immediate reply would be lost.
  addReplyHandler(kParamsGroup, QFHelper::kOnlineParamsReply, &QuibMain::receiveOnlinParams, this);
  sendBridgeMessage(QFHelper::kGetOnlineParamsMessage);
}

void QuibMain::onExit() {
  // No reply may reach a home screen that has gone.
  removeReplyHandlers(kParamsGroup);
  kite::Layer::onExit();
}

void QuibMain::receiveOnlinParams(kite::Node*, kite::Dictionary* data) {
  // The first reply ends the listening, even one without data; in that case the empty dictionary
  // from onEnter stays in use.
  removeReplyHandlers(kParamsGroup);
  if (!data) {
    kite::logTagged(kite::LogLevel::Debug, kTag, "online parameters: none in the reply");
    return;
  }
  params = data;
  kite::logTagged(kite::LogLevel::Debug, kTag, "online parameters: %zu, shop options %s",
                  data->size(), offersShopOptions() ? "offered" : "not offered");
}

bool QuibMain::offersShopOptions() const {
  const kite::Value* value = params ? params->get(kShopOptionsParam) : nullptr;
  // Only a value that is present and differs from kYes withholds the options; an absent entry or a
  // null dictionary offers them.
  return !value || params->getString(kShopOptionsParam) == kYes;
}

std::string QuibMain::shareText() {
  const bool chinese = kite::Platform::currentLanguage() == kite::LanguageType::Chinese;
  // The page is appended with nothing in between, so both share texts must end with whatever
  // separates them from it.
  return std::string(chinese ? kShareTextChinese : kShareText) +
         kite::Config::shared().getString(kStorePageSetting, kDefaultStorePage);
}

// --- the buttons ---

void QuibMain::playButtonTapped(kite::Object*, Event) {
  kite::logTagged(kite::LogLevel::Debug, kTag, "play");
  kite::SceneManager::shared().replaceScene(QuibGame::createScene());
}

void QuibMain::gameCenterButtonTapped(kite::Object*, Event) { sendBridgeMessage(kPopRankMessage); }

void QuibMain::infoButtonTapped(kite::Object*, Event) { sendBridgeMessage(kPopRateMessage); }

void QuibMain::shareButtonTapped(kite::Object*, Event) {
  // The local reference keeps the dictionary alive during the send and lets go of it when the
  // function returns.
  kite::RefPtr<kite::Dictionary> word = kite::Dictionary::create();
  word->set(kWordParam, shareText());
  sendBridgeMessage(kPopShareMessage, word.get());
}

void QuibMain::carrotButtonTapped(kite::Object*, Event) {
  kite::logTagged(kite::LogLevel::Debug, kTag, "carrot window");
  // The offer is worked out at each tap, so a reply that arrives later takes effect the next time
  // the window is opened.
  carrots.open(this, offersShopOptions());
}

// --- the carrot window ---

void QuibMain::rateToGetHeartButtonTapped(kite::Object*, Event) { carrots.rate(); }

void QuibMain::shareToGetHeartButtonTapped(kite::Object*, Event) {
  carrots.share(this, shareText());
}

void QuibMain::shareDoneCallBack(kite::Node*, kite::Dictionary*) { carrots.shareDone(); }

void QuibMain::popShopButtonTapped(kite::Object*, Event) { carrots.close(); }

void QuibMain::checkPopButtons() {
  // The count on the home screen is brought up to date first, as it may have changed while the
  // window was open.
  refreshHearsLabel(0);
  carrots.checkPopButtons();
}

void QuibMain::showAddingHeart(int count) { carrots.showAddingHeart(count); }
