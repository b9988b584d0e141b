// The end of an attempt: the completion sequence after the goal (dim, jar
// and flying lights, stored progress, the best level reported), the revive
// offer after a death, and the complete page with its home, retry and next
// buttons.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EWGame.h"
#include "PlatformBridge.h"
#include "QFAlertView.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "QFTrigger.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/AnimationManager.h"
#include "kite/Audio.h"
#include "kite/Config.h"
#include "kite/ControlButton.h"
#include "kite/Dictionary.h"
#include "kite/Ease.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"

namespace {

constexpr float kControlsFade = 0.3f;
constexpr float kDimFade = 0.4f;
constexpr uint8_t kDimOpacity = 140;
// The jar's fade in, show and fade out add up to 0.3 + 3.0 + 0.4 = 3.7 s, so it is gone before the
// next-level step runs at 4.0 s. Lengthening any of the three may mean lengthening this one too.
constexpr float kJarStepToNextLevel = 4.0f;
constexpr float kStay2Delay = 3.0f;
constexpr float kStay2Tween = 0.2f;
constexpr float kJarFadeIn = 0.3f;
constexpr float kJarShow = 3.0f;
constexpr float kJarFadeOut = 0.4f;
constexpr float kJarScale = 0.7f;
constexpr int kJarFrontDepth = 99;
constexpr int kMostLights = 5;
const kite::Vec2 kLightStart(17, 250);
constexpr float kPageDimFade = 0.3f;
constexpr float kSceneFade = 0.3f;
constexpr int kFinalLineDepth = 102;
const char* const kLightImage = "wisp_chengxiao_light.png";
const char* const kLegendStar = "wisp_time_star_02.png";
const char* const kRatingStar = "wisp_chengxiao_star.png";
const char* const kPageFont = "ws.ttf";
const char* const kRetryTutorial =
    "Tap at the right one and avoid being traced by darkness. Try again.";
const char* const kFinalLine = "Finally she has found the missing lights.";
const char* const kReviveText = "\nRevive immediately?\n Watch a short video and revive?";
// UTF-8 written as hex escapes, so the text does not depend on the encoding the source file is
// saved in.
const char* const kReviveTextChinese =
    "\n\xE5\x8E\x9F\xE5\x9C\xB0\xE5\xA4\x8D\xE6\xB4\xBB? \n "
    "\xE7\x9C\x8B\xE4\xB8\x80\xE4\xB8\xAA\xE7\x9F\xAD\xE8\xA7\x86\xE9\xA2\x91"
    "\xE5\x8D\xB3\xE5\x8F\xAF\xE5\x8E\x9F\xE5\x9C\xB0\xE5\xA4\x8D\xE6\xB4\xBB!";
const kite::Color3B kReviveTitleColor(251, 234, 4);
// The hazards a revive switches off, and how near a block counts.
constexpr float kHazardAhead = 10.0f;
constexpr float kHazardReach = 40.0f;
constexpr float kBlockReach = 900.0f;
// Triggers this near her count as already set off by her arrival.
constexpr float kTriggerReach = 20.0f;

// Null comes back, after a log line, both when no reader can be made and when the read fails.
// Callers must cope with it: the jar step gives up, while the complete page carries on with an
// empty node.
kite::Node* readSceneFile(const std::string& name, kite::Object* owner) {
  kite::RefPtr<kite::NodeLoaderLibrary> library(kite::NodeLoaderLibrary::shared());
  kite::RefPtr<kite::SceneReader> reader = kite::SceneReader::create(library.get());
  kite::Node* node = reader ? reader->read(name, owner) : nullptr;
  if (!node) kite::log("EWGame: scene file \"%s\" could not be read", name.c_str());
  return node;
}

// The animation manager travels as the node's user object. A null node, an unset user object and
// one of another type all give null, so a non-null result also proves that the node itself is
// non-null.
kite::AnimationManager* managerOf(kite::Node* node) {
  return node ? dynamic_cast<kite::AnimationManager*>(node->getUserObject()) : nullptr;
}

bool chinese() { return kite::Platform::currentLanguage() == kite::LanguageType::Chinese; }

// The format must consume exactly one int. Text beyond 63 characters is cut off by snprintf rather
// than written past the buffer.
std::string formatInt(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// May return null when the label cannot be made, which is why users of page labels test them
// before placing them. The anchor decides which point of the text a later setPosition refers to.
kite::Label* pageLabel(const std::string& text, float size, const kite::Vec2& anchor) {
  kite::Label* label = kite::Label::createWithTTF(text, kPageFont, size);
  if (!label) return nullptr;
  label->setHorizontalAlignment(kite::TextHAlignment::Left);
  label->setAnchorPoint(anchor);
  return label;
}

kite::Label* legendLabel(const std::string& text) {
  kite::Label* label = pageLabel(text, 10, kite::Vec2(0, 0.5f));
  if (label) label->setTextColor(kite::Color4B(255, 255, 255, 255));
  return label;
}

// A row of the star legend: stars at xs, the label at labelX, all at y.
void addLegendRow(kite::Node* legend, float y, const std::vector<float>& xs, float labelX,
                  const std::string& text) {
  kite::Node* row = kite::Node::create();
  if (!row) return;
  // Opacity has to cascade at each level of the tree for a fade on the legend to reach the stars
  // and text, so the row needs it as well as its parent.
  row->setCascadeOpacityEnabled(true);
  legend->addChild(row);
  for (float x : xs) {
    if (kite::Sprite* star = kite::Sprite::create(kLegendStar)) {
      star->setPosition(x, y);
      row->addChild(star);
    }
  }
  if (kite::Label* label = legendLabel(text)) {
    label->setPosition(labelX, y);
    row->addChild(label);
  }
}

}  // namespace

std::string EWGame::levelBestKey(int level) { return formatInt(kKeyLevelBest, level); }

bool EWGame::videoReviveSetting() {
  return kite::Config::shared().getBool(kVideoReviveSetting, false);
}

// Both limits belong to the better rating. With t1 = 30 and t2 = 60, a time of 30 gives 3, 60
// gives 2 and 60.5 gives 1. The last return is reached only when a comparison involves NaN, so the
// result is always 1 to 3, which the word table in layOutPassedPage relies on.
int EWGame::timeRating(float elapsed, float t1, float t2) {
  if (elapsed > t2) return 1;
  if (elapsed > t1 && elapsed <= t2) return 2;
  if (elapsed <= t1) return 3;
  return 1;
}

// The number of lights grows with progress through the game, by one for each quarter of the
// levels. With 12 levels, index 0 gives 1 / 3 + 1 = 1.33, so 1 light, and index 11 gives 12 / 3 +
// 1 = 5.
int EWGame::flyingLightCount(int level, int count) {
  const double n = (level + 1) / (count / 4.0) + 1.0;
  // Written as a negated test so that NaN, from level -1 with a count of 0, is caught along with
  // zero and negative values.
  if (!(n > 0)) return 0;
  const double whole = std::trunc(n);
  // The cap is applied while the value is still a double. A count of 0 can make it infinite, and
  // converting that to int would be undefined.
  return whole > kMostLights ? kMostLights : static_cast<int>(whole);
}

// ---------------------------------------------------------------------------
// Completion sequence

void EWGame::showGameCompleteDelay(float delay) {
  kite::log("show game com delay");
  if (inGameUI) inGameUI->runAction(kite::FadeOut::create(kControlsFade));
  isGameOver = true;
  jumpCount = levelBlockCount;
  kite::Audio& audio = kite::Audio::shared();
  audio.stopBackgroundMusic(false);

  kite::Node* overlay = kite::Node::create();
  if (!overlay) return;
  addChild(overlay, kCompleteOverlayDepth);
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  kite::LayerColor* black =
      kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), screen.width, screen.height);
  if (!black) return;
  overlay->addChild(black);
  black->setOpacity(0);

  kite::Node* figure = hero ? hero->getAnimateNode() : nullptr;
  // A missing hero or a figure without a manager only skips the animation; the music and the
  // dimming below still run.
  if (kite::AnimationManager* manager = managerOf(figure)) {
    manager->runAnimationsForSequenceNamed("end");
    // The delayed callback runs 3 s later, so it holds its own counted reference to the manager
    // instead of a bare pointer.
    kite::RefPtr<kite::AnimationManager> kept(manager);
    figure->runAction(kite::Sequence::create(
        kite::DelayTime::create(kStay2Delay), kite::CallFunc::create([kept] {
          kept->runAnimationsForSequenceNamedTweenDuration("stay_2", kStay2Tween);
        })));
  }
  audio.playBackgroundMusic("transit.mp3", false);

  // This one sequence paces the whole ending. With a delay of 1 s, the dim is complete and the jar
  // appears at 1.4 s, and the next-level step runs at 5.4 s. The next-level step does not depend
  // on the jar: it still comes if the jar scene fails to load.
  black->runAction(kite::Sequence::create(
      kite::DelayTime::create(delay), kite::FadeTo::create(kDimFade, kDimOpacity),
      kite::CallFunc::create([this, overlay] { runJarStep(overlay); }),
      kite::DelayTime::create(kJarStepToNextLevel),
      kite::CallFunc::create([this] { runNextLevelStep(); })));
}

void EWGame::runJarStep(kite::Node* overlay) {
  kite::Node* jar = readSceneFile(kJarScene, this);
  if (!jar) return;
  overlay->addChild(jar, 1);
  jar->setPosition(VisibleRect::center());
  // Cascading is needed for the jar's fades to show on its children. Opacity starts at 0 so that
  // the jar does not flash up before the fade in.
  jar->setCascadeOpacityEnabled(true);
  jar->setOpacity(0);
  if (kite::Node* front = jar->getChildByTag(kTagJarFront))
    jar->reorderChild(front, kJarFrontDepth);

  const QFHelper* helper = QFHelper::getInstance();
  const int level = helper->getCurrentLevel();
  const int count = static_cast<int>(helper->getLevels().size());
  // After the last level the jar stays for the final line.
  if (level + 1 >= count) {
    jar->runAction(kite::Sequence::create(kite::FadeIn::create(kJarFadeIn),
                                          kite::DelayTime::create(kJarShow)));
  } else {
    jar->runAction(kite::Sequence::create(kite::FadeIn::create(kJarFadeIn),
                                          kite::DelayTime::create(kJarShow),
                                          kite::FadeOut::create(kJarFadeOut)));
  }
  jar->setScale(kJarScale);
  flyLightsInto(jar, flyingLightCount(level, count));
}

// Sends count lights along curved paths into the jar. The slots are direct children of the jar
// carrying the slot tag, and their positions are gathered before any light is added to the same
// jar.
void EWGame::flyLightsInto(kite::Node* jar, int count) {
  std::vector<kite::Vec2> slots;
  for (kite::Node* child : jar->getChildren())
    if (child->getTag() == kTagLightSlot) slots.push_back(child->getPosition());
  // Leaving here also protects the slots.size() - 1 below, which would wrap round to a huge index
  // for an empty list.
  if (slots.empty()) {
    kite::log("EWGame: \"%s\" has no light slot: no light flies", kJarScene);
    return;
  }
  const float centerY = VisibleRect::center().y;
  for (int i = 0; i < count; ++i) {
    kite::Sprite* light = kite::Sprite::create(kLightImage);
    if (!light) continue;
    light->setPosition(kLightStart);
    jar->addChild(light, 0);
    const kite::Vec2 start =
        convertToNodeSpace(kite::Vec2(QFHelper::random(-30, 30), 1.5f * centerY));
    // The curve passes through four points: the start, two randomly shifted points at heights 116
    // and 45, and the end in or near a slot. The shifts keep the lights from following one another
    // on the same line.
    std::vector<kite::Vec2> path;
    path.reserve(20);
    path.push_back(start);
    path.emplace_back(QFHelper::random(-30, 30), 116.0f);
    path.emplace_back(QFHelper::random(-18, 18), 45.0f);
    kite::Vec2 end;
    // The first lights take one slot each, in child order. Once there are more lights than slots,
    // the extra ones share a slot picked at random.
    if (static_cast<size_t>(i) < slots.size()) {
      end = slots[static_cast<size_t>(i)];
    } else {
      size_t pick =
          static_cast<size_t>(static_cast<unsigned>(QFHelper::random(0, 1) * slots.size()));
      // The random factor may reach 1, which would index one past the end. With 3 slots, 0.5 gives
      // 1.5 and so slot 1, while 1.0 gives 3 and is pulled back to slot 2.
      if (pick >= slots.size()) pick = slots.size() - 1;
      end = slots[pick];
    }
    // A scatter of up to 5 each way keeps lights that share a slot from lying exactly on top of
    // each other.
    end.x += QFHelper::random(-5, 5);
    end.y += QFHelper::random(-5, 5);
    path.push_back(end);
    light->setScale(0.5f);
    light->setCascadeOpacityEnabled(true);
    // With random values from 0 to 1, the flight lasts 2.0 to 3.8 s, the growth 0.6 to 1.2 s and
    // the fade 0.8 to 1.8 s. Starts are staggered by 0.1 s per light.
    const float move = QFHelper::random(0, 1) * 1.8f + 2.0f;
    const float grow = QFHelper::random(0, 1) * 0.6f + 0.6f;
    const float fade = QFHelper::random(0, 1) + 0.8f;
    light->runAction(kite::Sequence::create(
        kite::DelayTime::create(static_cast<float>(i) * 0.1f),
        kite::Spawn::create(kite::CatmullRomTo::create(move, path),
                            kite::ScaleTo::create(grow, 1.0f), kite::FadeIn::create(fade))));
  }
}

// Records the completed level and then takes one of three ways: the final line after the last
// level, the complete page in the ordinary edition, or straight into the next level in the studio
// edition.
void EWGame::runNextLevelStep() {
  QFHelper* helper = QFHelper::getInstance();
  const int level = helper->getCurrentLevel();
  const int next = level + 1;
  const std::string number = std::to_string(next);
  // The stored value is the highest completed index plus one, so finishing index 0 stores 1.
  // Replaying an older level neither lowers it nor reports a score again.
  if (helper->getCountOfThings(kKeyLatestLevel) < next) {
    kite::RefPtr<kite::Dictionary> params(kite::Dictionary::create());
    helper->logInUmeng("bestLevel", number);
    if (params) params->set("bestLevel", number);
    sendBridgeMessage("reportScore", params.get());
    helper->setCountOfThings(kKeyLatestLevel, next);
  }
  kite::Settings& settings = kite::Settings::shared();
  if (next >= static_cast<int>(helper->getLevels().size())) {
    // The last level gets no complete page on this path, and that page is where layOutPassedPage
    // would store the rating, so it is stored here. A worse time never replaces a better rating.
    const int rating = timeRating(elapsedTime, starTime1, starTime2);
    const std::string key = levelRateKey(level);
    if (rating > helper->getCountOfThings(key)) helper->setCountOfThings(key, rating);
    // The final line's panel is raised above the completion overlay.
    showDialog("\n\n" + helper->localizedString(kFinalLine), true);
    if (dialogNode) reorderChild(dialogNode, kFinalLineDepth);
    // The next start begins with the opening story; the current index stays
    // on the last level, so the final line's tap starts the ending.
    settings.setIntegerForKey(QFHelper::kCurrentLevelKey, 0);
    return;
  }
  if (!helper->getQuillfenVersion()) {
    showGameComplete(true);
    return;
  }
  // The studio edition goes straight on: enterLevel records the level and
  // makes the next play scene.
  settings.setIntegerForKey(QFHelper::kCurrentLevelKey, next);
  enterLevel(next, true);
}

// ---------------------------------------------------------------------------
// Complete page

void EWGame::showGameComplete(bool passed) {
  // Hazards may still reach a death after the goal; one page per layer.
  if (completePage) {
    kite::log("EWGame: showGameComplete(%s): the complete page is already shown",
              passed ? "true" : "false");
    return;
  }
  kite::log("show game com");
  isGameOver = true;
  QFHelper* helper = QFHelper::getInstance();
  // Must be read before the current level is advanced below, so that the advert message carries
  // the level just played.
  const int played = helper->getCurrentLevel();
  if (kite::RefPtr<kite::Dictionary> params = kite::Dictionary::create()) {
    params->set("lv", std::to_string(played));
    params->set("pass", passed ? "1" : "0");
    sendBridgeMessage("showFullScreenAds", params.get());
  }
  if (passed) {
    // From here on a passed page has the next level as the current one. Code that needs the level
    // just played subtracts one, as the attempts label, the rating and the retry button do.
    const int next = played + 1;
    if (helper->getCountOfThings(kKeyLatestLevel) < next)
      helper->setCountOfThings(kKeyLatestLevel, next);
    kite::Settings::shared().setIntegerForKey(QFHelper::kCurrentLevelKey, next);
    helper->setCurrentLevel(next);
    // The retry button reads this to learn whether the current level has been advanced and must be
    // stepped back.
    levelNotPassed = false;
  }
  saveBlock = nullptr;
  canInteractGame = false;

  completePage = kite::Node::create();
  if (!completePage) return;
  addChild(completePage, kCompletePageDepth);
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  if (kite::LayerColor* dim =
          kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), screen.width, screen.height)) {
    completePage->addChild(dim, 0, kTagPageDim);
    dim->setOpacity(0);
    // The dim layer claims and swallows touches, so that the game behind it does not react. The
    // page is added above the layer, at depth 1 against 0, to keep its own buttons in front.
    if (kite::TouchListener* listener = kite::TouchListener::create()) {
      listener->setSwallowTouches(true);
      listener->onTouchBegan = [](kite::Touch*, kite::Event*) { return true; };
      kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim);
    }
    dim->runAction(kite::FadeTo::create(kPageDimFade, kDimOpacity));
  }

  timeStarNode = kite::Node::create();
  kite::Node* page = readSceneFile(kPageScene, this);
  // An empty node stands in for an unreadable page scene, so the legend, labels and rating can
  // still be shown. The button lookups then simply find nothing.
  if (!page) page = kite::Node::create();
  if (!page) return;
  if (timeStarNode) {
    timeStarNode->setCascadeOpacityEnabled(true);
    timeStarNode->setPosition(VisibleRect::right().x / 2 - 110, -VisibleRect::top().y / 2);
    page->addChild(timeStarNode);
    buildStarLegend(timeStarNode);
  }

  // The fraction is cut, not rounded: 0.876 shows as 87%. On a failed page this whole number is
  // also what is compared with the stored best and saved.
  const int percent = static_cast<int>(calculateCurrentProgress() * 100);
  // After a pass, the attempts belong to the level before the current one, since the current level
  // has already moved on.
  const int attemptsLevel = passed ? helper->getCurrentLevel() - 1 : helper->getCurrentLevel();
  kite::Label* progress = pageLabel(formatInt(" %d%%", percent), 40, kite::Vec2(0, 0.5f));
  kite::Label* time =
      pageLabel(helper->localizedString("Time") + ": " + convertSecondsToTimeString(elapsedTime),
                20, kite::Vec2(0, 0.5f));
  kite::Label* attempts =
      pageLabel(helper->localizedString("Attempts") + "# " +
                    std::to_string(helper->getCountOfThings(levelAttemptsKey(attemptsLevel))),
                20, kite::Vec2(0, 0.5f));
  for (kite::Label* label : {progress, time, attempts})
    if (label) page->addChild(label);

  page->setTag(kTagPage);
  completePage->addChild(page, 1);
  helper->fixButtonSizes(page);
  // The page must be attached and in place before the convertToNodeSpace calls below. They turn
  // screen points into page points, and moving the page afterwards would shift everything placed
  // with them.
  page->setPosition(VisibleRect::center());

  if (kite::Node* placed = page->getChildByTag(kTagPagePlaced)) {
    placed->setAnchorPoint(kite::Vec2(0, 1));
    placed->setPosition(page->convertToNodeSpace(kite::Vec2(115, 110)));
  }
  if (progress) progress->setPosition(page->convertToNodeSpace(kite::Vec2(105, 135)));
  if (time) time->setPosition(page->convertToNodeSpace(kite::Vec2(115, 95)));
  if (attempts) attempts->setPosition(page->convertToNodeSpace(kite::Vec2(115, 65)));

  if (passed) {
    layOutPassedPage(page, progress);
  } else {
    layOutFailedPage(page, progress, percent);
  }
  bindPageButtons(page);
}

// The rows list the conditions from best to least: three stars for the first time limit, two for
// the second and one for completing the level. They use the same starTime1 and starTime2 that
// timeRating is given, so the legend follows any change of the limits.
void EWGame::buildStarLegend(kite::Node* legend) {
  const float top = VisibleRect::top().y;
  const QFHelper* helper = QFHelper::getInstance();
  addLegendRow(legend, top - 15, {15, 25, 35}, 45, "<" + convertSecondsToTimeString(starTime1));
  addLegendRow(legend, top - 25, {15, 25}, 45, "<" + convertSecondsToTimeString(starTime2));
  addLegendRow(legend, top - 35, {15}, 25, "100% " + helper->localizedString("Complete"));
}

// Runs after showGameComplete has advanced the current level. The progress label is reused here:
// it moves up by 60 and shows a word of praise in place of the percentage.
void EWGame::layOutPassedPage(kite::Node* page, kite::Label* progress) {
  const QFHelper* helper = QFHelper::getInstance();
  const int rating = timeRating(elapsedTime, starTime1, starTime2);
  if (progress) {
    progress->setPosition(progress->getPosition() + kite::Vec2(0, 60));
    if (chinese()) {
      kite::TTFConfig config = progress->getTTFConfig();
      config.fontSize -= 5;
      progress->setTTFConfig(config);
    }
    static const char* const kWords[] = {"Good!", "Great!", "Perfect!"};
    // The rating runs from 1 to 3, so subtracting one picks a valid word: 1 gives "Good!" and 3
    // gives "Perfect!".
    progress->setString(helper->localizedString(kWords[rating - 1]));
  }
  for (int i = 0; i < rating; ++i) {
    kite::Sprite* star = kite::Sprite::create(kRatingStar);
    if (!star) continue;
    page->addChild(star);
    star->setPosition(page->convertToNodeSpace(kite::Vec2(135 + 50.0f * i, 145)));
    star->setScale(0);
    // Stars pop up one after another, 0.2 s apart and 0.3 s each, so with three stars the last one
    // settles at 0.7 s. The ease makes each overshoot its full size a little before coming to
    // rest.
    star->runAction(
        kite::Sequence::create(kite::DelayTime::create(static_cast<float>(i) * 0.2f),
                               kite::EaseBackOut::create(kite::ScaleTo::create(0.3f, 1.0f))));
  }
  // The current level is already the next one, so the rating belongs under the index before it.
  const int played = helper->getCurrentLevel() - 1;
  const std::string key = levelRateKey(played);
  if (rating > helper->getCountOfThings(key))
    QFHelper::getInstance()->setCountOfThings(key, rating);

  const kite::Vec2 top = VisibleRect::top();
  const kite::Vec2 right = VisibleRect::right();
  const kite::Vec2 centre = VisibleRect::center();
  // The places are screen points, converted to page points in the loop. A button absent from the
  // scene is skipped.
  const struct {
    int tag;
    kite::Vec2 at;
  } places[] = {{kTagPageShare, kite::Vec2(65, top.y - 65)},
                {kTagPageHome, kite::Vec2(65, centre.y)},
                {kTagPageRetry, kite::Vec2(65, 65)},
                {kTagPageNext, kite::Vec2(right.x - 65, 60)}};
  for (const auto& place : places)
    if (kite::Node* button = page->getChildByTag(place.tag))
      button->setPosition(page->convertToNodeSpace(place.at));
  // The level now current is the next one; it starts without a marker.
  kite::Settings::shared().setStringForKey(EWHero::lastPosKey(helper->getCurrentLevel()), "");
}

// Here the current level is still the one that was failed. A stored rating above 0 means it has
// been passed before; the page then shows stars instead of a percentage and records no new best.
void EWGame::layOutFailedPage(kite::Node* page, kite::Label* progress, int percent) {
  QFHelper* helper = QFHelper::getInstance();
  const int level = helper->getCurrentLevel();
  const int rate = helper->getCountOfThings(levelRateKey(level));
  const int best = helper->getCountOfThings(levelBestKey(level));
  // Equalling the best is not a record. With a best of 40, reaching 55 is one and reaching 40 is
  // not; a first death at 0% against a best of 0 is not either.
  const bool record = best < percent && rate <= 0;

  kite::Vec2 at;
  if (progress) {
    const kite::Size size = progress->getContentSize();
    // The progress label is anchored at the middle of its left edge, so half its height down is
    // its bottom edge. The added line is anchored at its bottom left, which lines up the two
    // bottoms. A label 60 wide and 40 high gives an offset of (67, -20).
    at = progress->getPosition() + kite::Vec2(size.width + 7, -size.height / 2);
  }
  if (record) {
    if (kite::Label* line =
            pageLabel(helper->localizedString("NEW RECORD!"), 20, kite::Vec2(0, 0))) {
      line->setPosition(at);
      page->addChild(line);
      line->runAction(kite::RepeatForever::create(
          kite::Sequence::create(kite::FadeTo::create(0.8f, 130), kite::FadeIn::create(0.8f))));
    }
    helper->setCountOfThings(levelBestKey(level), percent);
  } else {
    std::string text = helper->localizedString("BEST") + ": ";
    // For a level passed before, the text stops after the colon and the small stars follow it,
    // starting where the text ends and spaced 25 apart.
    if (rate <= 0) text += formatInt("%d%%", best);
    if (kite::Label* line = pageLabel(text, 20, kite::Vec2(0, 0))) {
      line->setPosition(at);
      page->addChild(line);
      const float after = at.x + line->getContentSize().width;
      for (int k = 0; k < rate; ++k) {
        kite::Sprite* star = kite::Sprite::create(kRatingStar);
        if (!star) continue;
        star->setScale(0.4f);
        star->setAnchorPoint(kite::Vec2(0, 0));
        star->setPosition(after + 25.0f * k, at.y);
        page->addChild(star);
      }
    }
  }

  kite::Settings& settings = kite::Settings::shared();
  const std::string lastPos = EWHero::lastPosKey(level);
  // Decides what happens to the stored position marker. The studio edition stores the latest one
  // after each failure. Otherwise a level already passed has its marker cleared, a record stores a
  // new one, and a failure without a record leaves the earlier marker alone, so it keeps matching
  // the best attempt.
  if (helper->getQuillfenVersion()) {
    settings.setStringForKey(lastPos, EWHero::formatLastPos(heroLastPos));
  } else if (rate > 0) {
    settings.setStringForKey(lastPos, "");
  } else if (record) {
    settings.setStringForKey(lastPos, EWHero::formatLastPos(heroLastPos));
  }

  const kite::Vec2 top = VisibleRect::top();
  const kite::Vec2 right = VisibleRect::right();
  // There is no next level to offer after a failure, and the retry button takes the corner that
  // the next button has on a passed page.
  if (kite::Node* next = page->getChildByTag(kTagPageNext)) next->setVisible(false);
  const struct {
    int tag;
    kite::Vec2 at;
  } places[] = {{kTagPageShare, kite::Vec2(65, top.y - 65)},
                {kTagPageHome, kite::Vec2(65, 65)},
                {kTagPageRetry, kite::Vec2(right.x - 65, 60)}};
  for (const auto& place : places)
    if (kite::Node* button = page->getChildByTag(place.tag))
      button->setPosition(page->convertToNodeSpace(place.at));
}

void EWGame::bindPageButtons(kite::Node* page) {
  using Handler = void (EWGame::*)(kite::Object*, kite::Control::EventType);
  const struct {
    int tag;
    Handler handler;
  } bindings[] = {{kTagPageHome, &EWGame::completePageHomeButtonTapped},
                  {kTagPageRetry, &EWGame::completePageRetryButtonTapped},
                  {kTagPageNext, &EWGame::completePageNextButtonTapped},
                  {kTagPageShare, &EWGame::shareResultButtonTapped}};
  for (const auto& b : bindings) {
    // The cast gives null both for a missing child and for one that is not a control button, so
    // either is logged and the remaining buttons are still bound.
    auto* button = dynamic_cast<kite::ControlButton*>(page->getChildByTag(b.tag));
    if (!button) {
      kite::log("EWGame: \"%s\" has no button with tag %d", kPageScene, b.tag);
      continue;
    }
    button->addTargetWithActionForControlEvents(this, b.handler,
                                                kite::Control::EventType::TouchUpInside);
  }
}

// Lets one tap act per page, so a quick second tap cannot start another scene change. A tap
// refused because the dim layer is still fading does not set the flag, so the player can simply
// tap again.
bool EWGame::takePageTap(bool waitForDim) {
  if (completePageButtonActed || !completePage) return false;
  if (waitForDim) {
    kite::Node* dim = completePage->getChildByTag(kTagPageDim);
    if (dim && dim->getNumberOfRunningActions() > 0) return false;
  }
  completePageButtonActed = true;
  return true;
}

void EWGame::completePageHomeButtonTapped(kite::Object* /*sender*/,
                                          kite::Control::EventType /*event*/) {
  saveBlock = nullptr;
  if (!takePageTap(true)) return;
  // The current level is left as it is, so after a pass the new scene is made with the next level
  // as the current one.
  kite::Scene* scene = createScene();
  if (!scene) return;
  kite::SceneManager::shared().replaceSceneWithFade(scene, kSceneFade);
  if (EWGame* next = getGame()) next->setShouldEnterHomeFirst(true);
}

void EWGame::completePageRetryButtonTapped(kite::Object* /*sender*/,
                                           kite::Control::EventType /*event*/) {
  saveBlock = nullptr;
  if (hero) hero->setVisible(false);
  if (!takePageTap(true)) return;
  QFHelper* helper = QFHelper::getInstance();
  // After a pass the current level is one too far: having passed index 3 it is 4, and it goes back
  // to 3 here. This must come after takePageTap, or repeated taps would step back several levels,
  // and before createScene.
  if (!levelNotPassed) helper->setCurrentLevel(helper->getCurrentLevel() - 1);
  kite::Scene* scene = createScene();
  if (!scene) return;
  EWGame* next = getGame();
  if (next) next->setShouldHideFirstDialog(true);
  kite::SceneManager::shared().replaceSceneWithFade(scene, kSceneFade);
  // Only the first two levels, index 0 and 1, show the hint again.
  if (next && helper->getCurrentLevel() <= 1)
    next->showTutWord(helper->localizedString(kRetryTutorial));
}

void EWGame::completePageNextButtonTapped(kite::Object* /*sender*/,
                                          kite::Control::EventType /*event*/) {
  saveBlock = nullptr;
  const QFHelper* helper = QFHelper::getInstance();
  // Tested before takePageTap, so a tap with no level left does not use up the single allowed tap,
  // and home and retry keep working.
  if (helper->getCurrentLevel() >= helper->levelCount()) return;
  // Unlike home and retry, this button does not wait for the dim layer to finish fading.
  if (!takePageTap(false)) return;
  if (kite::Scene* scene = createScene())
    kite::SceneManager::shared().replaceSceneWithFade(scene, kSceneFade);
}

// ---------------------------------------------------------------------------
// Revive offer

void EWGame::showPreGameCompleteRelife() {
  // The excluded level is given as a number counted from 1, while the current level is an index
  // counted from 0.
  const int number = QFHelper::getInstance()->getCurrentLevel() + 1;
  // The offer is made at most once per layer, since reviveUsed is set by the first video that
  // counts. When it is not made, the failed page follows at once.
  if (reviveUsed || number == kNoReviveLevelNumber || !videoReviveEnabled) {
    showGameComplete(false);
    return;
  }
  const float width = 0.6f * VisibleRect::right().x;
  reviveAlert = QFAlertView::createEmpty(kite::Size(width, 200));
  if (!reviveAlert) {
    kite::log("EWGame: the revive offer could not be made");
    showGameComplete(false);
    return;
  }
  reviveAlert->setCancaleCallBack([this](kite::Object* sender) { reviveTappedNo(sender); });
  QFButton* ok = QFButton::create("wisp_window_button.png",
                                  QFHelper::getInstance()->localizedString("OK"), "ws.ttf", 13);
  if (ok) {
    reviveAlert->addChild(ok, 2);
    ok->setTitleColorForState(kReviveTitleColor, kite::Control::State::Normal);
    ok->setPosition(0, -35);
  }
  const bool zh = chinese();
  if (kite::Label* message = kite::Label::createWithTTF(zh ? kReviveTextChinese : kReviveText,
                                                        zh ? "yh.ttf" : "ws.ttf", 15)) {
    message->setHorizontalAlignment(kite::TextHAlignment::Center);
    // The width is cut to a whole number: a visible right edge at 480 gives an alert 288 wide and
    // a text width of 259 instead of 259.2.
    message->setDimensions(static_cast<float>(static_cast<int>(0.9f * width)), 140);
    message->setPosition(0, 10);
    reviveAlert->addChild(message, 2);
  }
  reviveAlert->showInNode(this);
  kite::log("EWGame: show revive offer (level %d)", number);
  if (ok)
    ok->addTargetWithActionForControlEvents(this, &EWGame::reviveTappedYes,
                                            kite::Control::EventType::TouchUpInside);
}

// Accepting only asks for the video. The alert stays up and reviveAlert stays set until
// videoWatchDone gets the reply, which then decides between the revive and the failed page.
void EWGame::reviveTappedYes(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  sendBridgeMessage(kVideoMessage);
  addReplyHandler(kVideoGroup, kVideoMessage, &EWGame::videoWatchDone, this);
}

// The alert has gone by now; a video reply still on its way is dropped.
void EWGame::reviveTappedNo(kite::Object* /*sender*/) {
  reviveAlert = nullptr;
  showGameComplete(false);
}

// A non-null reviveAlert means that the offer is still open. A reply without data counts as a
// video not watched and leads to the failed page; a reply with data uses up the revive.
void EWGame::videoWatchDone(kite::Node* /*node*/, kite::Dictionary* data) {
  removeReplyHandlers(kVideoGroup);
  if (!reviveAlert) {
    kite::log("EWGame: \"%s\" reply after the revive offer closed: dropped", kVideoMessage);
    return;
  }
  reviveAlert->dismissWithAnimation(true);
  reviveAlert = nullptr;
  if (!data) {
    showGameComplete(false);
    return;
  }
  // Set before the attempt, so a revive that finds no block counts as used as well.
  reviveUsed = true;
  darknessStarted = false;
  if (!reviveHero()) {
    kite::log("EWGame: revive: no block to stand on near (%.1f, %.1f)",
              hero ? hero->getPositionX() : 0.0f, hero ? hero->getPositionY() : 0.0f);
    showGameComplete(false);
  }
}

// Puts her back on a block and returns false if there is none, leaving the caller to show the
// failed page. The block is looked for in order: the one she stands on, the one she was heading
// for, then the nearest active one.
bool EWGame::reviveHero() {
  if (!hero || !levelNode) return false;
  // When a falling block caused the death, the block is restored first, to its saved place and
  // full opacity, and she goes to the position saved with it. Otherwise she starts from where she
  // died.
  if (lastDropAndDieBlock) {
    lastDropAndDieBlock->removeChildByTag(kTagFallArt);
    lastDropAndDieBlock->setOpacity(255);
    lastDropAndDieBlock->setPosition(lastDropBlockPos);
    lastDropAndDieBlock->setVisible(true);
    hero->setPosition(lastDropHeroPos);
  } else {
    hero->setPosition(hero->getDeadPos());
  }
  if (!hero->getStandingBlock()) {
    hero->setStandingBlock(hero->getNextStandingBlock());
    hero->setNextStandingBlock(nullptr);
  }
  // Blocks and hazards are compared in the level node's coordinates, so her position has to be
  // converted from her own parent's.
  const kite::Vec2 h = convertBetween(hero->getParent(), levelNode, hero->getPosition());
  EWBlock* nearest = nullptr;
  // Called even when a standing block is known, because it also disarms the hazards nearby;
  // without that she could die again right after the revive. The nearest block is used only as the
  // last resort.
  switchOffHazardsAround(h, &nearest);
  if (nearest && !hero->getStandingBlock()) {
    nearest->setBlockActive(true);
    hero->setStandingBlock(nearest);
    nearest->onLanded();
  }
  EWBlock* block = hero->getStandingBlock();
  if (!block) return false;
  kite::Vec2 p = convertBetween(levelNode, hero->getParent(), block->getPosition());
  // Half the block's height plus half her body sets her feet on the block's top. With the block at
  // y 100, a height of 40 and a body of 30, she is placed at 135.
  p.y += block->getBlockSize().height / 2 + heroBodyHeight() / 2;
  hero->setPosition(p);
  // Control and life are given back only once a block is certain, so a failed revive leaves her
  // dead and the input as it was.
  canInteractGame = true;
  hero->setIsDead(false);
  hero->setVisible(true);
  hero->setScale(1.0f);
  isCameraFollowingHero = true;
  return true;
}

// The horizontal tests are one-sided: a hazard anywhere behind h counts
// when it is also near. Triggers around h stay quiet until she leaves them.
void EWGame::switchOffHazardsAround(const kite::Vec2& h, EWBlock** nearest) {
  // Blocks at 900 or more are not considered. The distance shrinks with each closer block found,
  // and of two equally near the earlier child wins. With no match *nearest is left untouched, so
  // the caller must set it to null first.
  float nearestDistance = kBlockReach;
  // A copy of the child list, so the walk stays valid even if one of the calls below adds or
  // removes a child.
  const kite::RefVector<kite::Node> children = levelNode->getChildren();
  for (kite::Node* child : children) {
    if (auto* crash = dynamic_cast<EWCrashingBoom*>(child)) {
      // This hazard is measured from its original position, not its present one, whereas the stab
      // below is measured from where it is now.
      const kite::Vec2 o = crash->getOriginalPosition();
      // With both at the same height, a hazard 30 behind her gives -30 and a distance of 30, so it
      // is switched off. One 30 ahead fails the first test and stays active.
      if (o.x - h.x < kHazardAhead && o.distance(h) < kHazardReach) {
        crash->setIsActive(false);
        crash->stopAllActions();
        crash->setVisible(false);
      }
    } else if (auto* stab = dynamic_cast<EWGroundStab*>(child)) {
      const kite::Vec2 p = stab->getPosition();
      if (p.x - h.x < kHazardAhead && p.distance(h) < kHazardReach) {
        stab->setIsActive(false);
        stab->stopAllActions();
        stab->setVisible(false);
      }
    }
    const float d = child->getPosition().distance(h);
    auto* block = dynamic_cast<EWBlock*>(child);
    if (block && d < nearestDistance && block->getBlockActive()) {
      *nearest = block;
      nearestDistance = d;
    }
    if (auto* trigger = dynamic_cast<QFTrigger*>(child))
      if (d < kTriggerReach) trigger->setHasStarted(true);
  }
}
