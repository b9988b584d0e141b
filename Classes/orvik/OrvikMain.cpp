/*
 * Plays the game from the drawn picture: the pixels beside the dot, not the shapes of the pieces,
 * decide whether it is on the path. init() builds the layers and starts two clocks, update() for
 * each frame and updateLabel() on its interval. update() stocks the stack of pieces, scrolls it,
 * samples the picture and may call endRun(). Touches move the dot and set isStarted, which
 * releases scrolling and scoring; isOver stops scoring and keeps endRun() from running twice.
 * Child pointers stay null when an image fails, so they are tested before use.
 */
#include "OrvikMain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PlatformBridge.h"
#include "SafeFormat.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Menu.h"
#include "kite/MenuItem.h"
#include "kite/Random.h"
#include "kite/Renderer.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"

// This is what the sampler takes for off the path, so red, green and blue must each stay above
// kWhiteAbove or leaving the path would go unnoticed.
const kite::Color4B OrvikMain::kBackgroundColor(255, 255, 255, 255);
const kite::Color4B OrvikMain::kBottomColor(0, 0, 0, 255);
const kite::Color4B OrvikMain::kTopBarColor(0, 0, 0, 150);
const kite::Color4B OrvikMain::kLabelColor(255, 255, 255, 200);
const kite::Color3B OrvikMain::kOffPathTint(255, 0, 0);
const kite::Color3B OrvikMain::kOnPathTint(255, 255, 255);

namespace {

constexpr const char* kLogTag = "OrvikMain";
constexpr const char* kSystemFont = "Helvetica";

}  // namespace

kite::Scene* OrvikMain::createScene() {
  kite::Scene* scene = kite::Scene::create();
  OrvikMain* layer = create();
  if (!scene || !layer) {
    kite::log("OrvikMain: the scene could not be made");
    return nullptr;
  }
  scene->addChild(layer);
  return scene;
}

OrvikMain* OrvikMain::create() { return kite::create<OrvikMain>(); }

// The handler was registered with `this`, so it has to go before the object does; a later reply
// would otherwise call into a destroyed scene.
OrvikMain::~OrvikMain() { removeReplyHandlers(kBridgeGroup); }

bool OrvikMain::init() {
  if (!Layer::init()) return false;
  pathSpeed = kPathSpeed;
  offPathFrames = 0;
  setTouchEnabled(true);
  makePadAndDot();
  const kite::Size visible = VisibleRect::getVisibleRect().size;
  if (kite::LayerColor* background = kite::LayerColor::create(kBackgroundColor)) {
    background->setPosition(0, 0);
    addChild(background, kBackgroundDepth);
  }
  makeTopBar();
  scheduleUpdate();
  schedule(&OrvikMain::updateLabel, kLabelInterval);
  makeBottom();
  // Needs makeTopBar() to have run. The label sits at y 100 / 2 - 40 = 10 within the bar, below
  // the score at 50.
  if (topBar) {
    const int best = kite::Settings::shared().getIntegerForKey(kBestKey, 0);
    kite::Label* bestLabel = kite::Label::createWithSystemFont(
        SafeFormat::format(kBestFormat, {best}), kSystemFont, kBestSize);
    if (bestLabel) {
      bestLabel->setPosition(visible.width / 2, kTopBarHeight / 2 - kBestDrop);
      bestLabel->setTextColor(kLabelColor);
      topBar->addChild(bestLabel, kLabelDepth);
    }
  }
  makeTestButton();
  addReplyHandler(kBridgeGroup, kReplyMessage, &OrvikMain::callBackFromNativeResponse, this);
  return true;
}

void OrvikMain::makePadAndDot() {
  const float w = VisibleRect::right().x;
  touchPad = kite::Sprite::create(kTouchPadImage);
  if (!touchPad) {
    kite::log("OrvikMain: the touch pad \"%s\" could not be made", kTouchPadImage);
    return;
  }
  touchPad->setPosition(w / 2, touchPad->getContentSize().height / 2 + kPadLift);
  addChild(touchPad, kPadDepth);
  dot = kite::Sprite::create(kDotImage);
  if (!dot) {
    kite::log("OrvikMain: the dot \"%s\" could not be made", kDotImage);
    return;
  }
  // Measured from the pad's upper edge, which is its centre plus half its height; without a pad no
  // dot is made.
  dot->setPosition(
      w / 2, touchPad->getPosition().y + touchPad->getContentSize().height / 2 + kDotAbovePad);
  addChild(dot, kDotDepth);
}

void OrvikMain::makeTopBar() {
  const kite::Size visible = VisibleRect::getVisibleRect().size;
  kite::LayerColor* bar = kite::LayerColor::create(kTopBarColor, visible.width, kTopBarHeight);
  // Without a bar, topBar and scoreLabel both stay null; the score is still counted, just not
  // shown.
  if (!bar) return;
  bar->setPosition(0, visible.height - kTopBarHeight);
  addChild(bar, kTopBarDepth);
  topBar = bar;
  scoreLabel = kite::Label::createWithSystemFont("0", kSystemFont, kScoreMadeSize);
  if (!scoreLabel) return;
  scoreLabel->setSystemFontSize(kScoreSize);
  scoreLabel->setPosition(visible.width / 2, kTopBarHeight / 2);
  scoreLabel->setTextColor(kLabelColor);
  bar->addChild(scoreLabel, kLabelDepth);
}

void OrvikMain::makeBottom() {
  const float w = VisibleRect::right().x;
  // Depth 4 lies above the pieces (1) and below the pad (5), so pieces scrolling down vanish
  // behind this strip while the pad stays visible.
  if (kite::LayerColor* bottom = kite::LayerColor::create(kBottomColor, w, kBottomHeight)) {
    bottom->setPosition(0, 0);
    addChild(bottom, kBottomDepth);
  }
}

void OrvikMain::makeTestButton() {
  testButton =
      kite::MenuItemImage::create(kTestButtonImage, kTestButtonImage,
                                  [this](kite::Object* sender) { testButtonTapped(sender); });
  if (!testButton) {
    kite::log("OrvikMain: the test button \"%s\" could not be made", kTestButtonImage);
    return;
  }
  testButton->setPosition(kButtonX, kButtonY);
  if (kite::Menu* menu = kite::Menu::createWithItem(testButton)) addChild(menu, kMenuDepth);
}

bool OrvikMain::onTouchBegan(kite::Touch* touch, kite::Event*) {
  if (!touch || !touchPad) return false;
  const kite::Vec2 p = convertToNodeSpace(touch->getLocation());
  // A touch that starts outside the pad is refused and does not start the run.
  if (!touchPad->getBoundingBox().containsPoint(p)) return false;
  moveDotTo(p.x);
  if (!isStarted) kite::logTagged(kite::LogLevel::Debug, kLogTag, "started at x %.1f", p.x);
  isStarted = true;
  return true;
}

void OrvikMain::onTouchMoved(kite::Touch* touch, kite::Event*) {
  if (!touch || !touchPad) return;
  const kite::Vec2 p = convertToNodeSpace(touch->getLocation());
  // Outside the pad the dot keeps its last x, so a finger sliding off cannot drag it beyond the
  // pad's width.
  if (touchPad->getBoundingBox().containsPoint(p)) moveDotTo(p.x);
}

void OrvikMain::moveDotTo(float x) {
  if (dot) dot->setPosition(x, dot->getPosition().y);
}

// `paths` must exist already. The edge is turned into a centre: a piece 400 high with its lower
// edge at 300 is placed at y 500 and ends at 700.
kite::Sprite* OrvikMain::addPathPiece(const char* image, float lowerEdge) {
  kite::Sprite* piece = kite::Sprite::create(image);
  if (!piece) {
    kite::log("OrvikMain: the path piece \"%s\" could not be made", image);
    return nullptr;
  }
  piece->setPosition(VisibleRect::right().x / 2, lowerEdge + piece->getContentSize().height / 2);
  addChild(piece, kPathDepth);
  paths->pushBack(piece);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "path piece \"%s\" at y %.1f", image,
                  piece->getPosition().y);
  return piece;
}

void OrvikMain::updatePathsContainer() {
  if (!paths) {
    paths = std::make_unique<kite::RefVector<kite::Sprite>>();
    if (touchPad)
      addPathPiece(kFirstPathImage,
                   touchPad->getPosition().y + touchPad->getContentSize().height / 2);
  }
  // At most one random piece is added per call, so the stack fills over several frames: two pieces
  // after the first call, counting the opening one, then one more each time up to five.
  if (paths->size() < kMaxPaths) {
    const double r = static_cast<double>(kite::random::next31()) / 2147483648.0;
    // Truncation plus 1 gives 1 to 23 for r in [0, 1): r = 0.5 makes 11.5, cut to 11, hence image
    // 12. The min below keeps the number within the images.
    const int d = 1 + static_cast<int>(std::fabs(r * kPathImageCount));
    char image[64];
    std::snprintf(image, sizeof image, kPathImageFormat, std::min(d, kPathImageCount));
    float lowerEdge =
        touchPad ? touchPad->getPosition().y + touchPad->getContentSize().height / 2 : 0;
    if (!paths->empty()) {
      // Stacked on the last piece's current upper edge, so the pieces join without a gap however
      // far they have scrolled.
      const kite::Sprite* last = paths->back();
      lowerEdge = last->getPosition().y + last->getContentSize().height / 2;
    }
    addPathPiece(image, lowerEdge);
  }
  // A piece wholly below the view leaves the list and the scene.
  for (size_t i = 0; i < paths->size();) {
    kite::Sprite* piece = paths->at(i);
    const kite::Rect box = piece->getBoundingBox();
    // The index moves on only when nothing is erased, because erasing shifts the next piece into
    // slot i. A piece whose upper edge is exactly 0 stays.
    if (box.getMaxY() < 0) {
      piece->removeFromParent();
      paths->erase(i);
    } else {
      ++i;
    }
  }
}

void OrvikMain::update(float dt) {
  // Must come first: it creates the list that the loop below dereferences.
  updatePathsContainer();
  // Movement is scaled by the frame time: at 300 units a second, a frame of 1/60 s moves each
  // piece down by 5.
  if (isStarted)
    for (kite::Sprite* piece : *paths)
      piece->setPosition(piece->getPosition().x, piece->getPosition().y - pathSpeed * dt);
  const bool offPath = samplesWhite();
  // A single frame on the path sets the count back to 0, so short touches of the edge do not add
  // up.
  offPathFrames = offPath ? offPathFrames + 1 : 0;
  if (offPath && offPathFrames > kOffPathFramesAllowed) {
    if (dot) dot->setColor(kOffPathTint);
    // True only on the sixth frame of a streak, so a long streak is logged once rather than every
    // frame.
    if (offPathFrames == kOffPathFramesAllowed + 1)
      kite::logTagged(kite::LogLevel::Debug, kLogTag, "off the path for %d frames at x %.1f",
                      offPathFrames, dot ? dot->getPosition().x : 0.f);
    if (!isOver) endRun();
  } else if (dot) {
    dot->setColor(kOnPathTint);
  }
}

bool OrvikMain::samplesWhite() const {
  if (!dot) return false;
  const kite::Vec2 p = dot->getPosition();
  // Both samples lie outside the dot's box so that the dot's own pixels are not read. A dot 40
  // wide at x 320 is sampled at x 299 and x 341, the latter 5 units higher.
  const float w = dot->getBoundingBox().size.width;
  const kite::Color4B left = readPixelAt(p.x - w / 2 - kSampleGap, p.y);
  const kite::Color4B right = readPixelAt(p.x + w / 2 + kSampleGap, p.y + kRightSampleRise);
  return isWhite(left) || isWhite(right);
}

void OrvikMain::endRun() {
  kite::Settings& settings = kite::Settings::shared();
  const int best = settings.getIntegerForKey(kBestKey, 0);
  // An equal score is not written again.
  const bool higher = score > best;
  if (higher) {
    settings.setIntegerForKey(kBestKey, score);
    settings.flush();
  }
  isOver = true;
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "run over: score %d, best %d%s", score,
                  higher ? score : best, higher ? " (stored)" : "");
}

kite::Color4B OrvikMain::readPixelAt(float x, float y) {
  const kite::Renderer* renderer = kite::Renderer::shared();
  // Transparent black is not white, so without a renderer the dot never counts as off the path.
  if (!renderer) return kite::Color4B(0, 0, 0, 0);
  const kite::View* view = kite::SceneManager::shared().getView();
  const float scale = view ? view->getScale() : 1.f;
  // Truncated in units first, then in pixels; clamped into the buffer.
  const auto toPixel = [scale](float units, int size) {
    // With scale 1.5, x 299.7 becomes 299, then 448.5, then pixel 448. Clamping is done in double,
    // before the cast, because converting a value out of int's range is undefined. The size must
    // be at least 1 to keep the bounds in order.
    const double px = std::trunc(static_cast<double>(std::trunc(units)) * scale);
    return static_cast<int>(std::clamp(px, 0.0, static_cast<double>(size - 1)));
  };
  return renderer->readFramePixel(toPixel(x, renderer->getFrameWidth()),
                                  toPixel(y, renderer->getFrameHeight()));
}

bool OrvikMain::isWhite(const kite::Color4B& pixel) {
  // The comparison is strict, so 200 is not white and 201 is; alpha plays no part.
  return pixel.r > kWhiteAbove && pixel.g > kWhiteAbove && pixel.b > kWhiteAbove;
}

void OrvikMain::updateLabel(float) {
  // One point per tick of 0.1 s: about 32 after 3.2 s of play. The text is rewritten on each tick,
  // also before the start and after the end.
  if (isStarted && !isOver) ++score;
  if (scoreLabel) scoreLabel->setString(SafeFormat::format(kScoreFormat, {score}));
}

void OrvikMain::testButtonTapped(kite::Object*) {
  kite::log("hey");
  sendBridgeMessage(kTestMessage);
}

void OrvikMain::callBackFromNativeResponse(kite::Node*, kite::Dictionary*) {
  if (!testButton) return;
  // The target is taken from the current scale, so replies compound: 1 grows to 1.4, then to 1.96.
  // A reply during a running growth starts from the scale reached so far.
  testButton->runAction(kite::ScaleTo::create(kButtonGrowTime,
                                              testButton->getScaleX() * kButtonGrowth,
                                              testButton->getScaleY() * kButtonGrowth));
}

void OrvikMain::menuCloseCallback(kite::Object*) { kite::SceneManager::shared().stopFrameLoop(); }
