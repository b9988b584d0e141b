/*
 * Runs one stone of the play field: it dresses itself by its tag, carries the heroine's jump onto
 * it and settles what her landing causes. willLand plans the arc and ends it with onLanded, or, on
 * a bouncer with a block above, goes through bounceOn to the upper block's onLanded. onLanded
 * updates the play layer's records, acts on special tags and may hand one queued tap back to that
 * layer. onEnter does its set-up once, so the tag and the start flag must be set before the first
 * entry.
 */
#include "EWBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EWGame.h"
#include "EWGroundStab.h"
#include "EWHero.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/AnimationManager.h"
#include "kite/Audio.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Random.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"
#include "kite/Value.h"

namespace {

constexpr float kMinArc = 10.0f;
constexpr float kShortJump = 0.2f;
constexpr float kLongJump = 0.4f;
constexpr float kLongJumpExtraArc = 20.0f;
constexpr float kClimbArcCap = 40.0f;
constexpr float kClimbSpeed = 80.0f;
// At 80 units a second these limits are met at height differences of 32 and 48 units; between them
// the climb time follows the height.
constexpr float kClimbMin = 0.4f;
constexpr float kClimbMax = 0.6f;
constexpr float kDip = 5.0f;
constexpr float kFallTime = 0.6f;
constexpr float kLightReach = 20.0f;
const kite::Vec2 kLightPos(17, 48);

// A draw in [0, 1) of the one seeded generator.
float unitDraw() { return static_cast<float>(kite::random::next31()) / 2147483648.0f; }

// standard: the engine's own node kinds only; otherwise the registered
// classes as well.
kite::Node* readScene(const std::string& name, kite::Object* owner, bool standard) {
  kite::RefPtr<kite::NodeLoaderLibrary> library(standard ? kite::NodeLoaderLibrary::newDefault()
                                                         : kite::NodeLoaderLibrary::shared());
  kite::RefPtr<kite::SceneReader> reader = kite::SceneReader::create(library.get());
  kite::Node* node = reader ? reader->read(name, owner) : nullptr;
  if (!node) kite::log("EWBlock: scene file \"%s\" could not be read", name.c_str());
  return node;
}

// The animation manager is looked for in the node's user object. A null node or another kind of
// object gives null, which lets runSequence take either without a check by its caller.
kite::AnimationManager* managerOf(kite::Node* node) {
  return node ? dynamic_cast<kite::AnimationManager*>(node->getUserObject()) : nullptr;
}

void runSequence(kite::Node* node, const std::string& name) {
  if (kite::AnimationManager* m = managerOf(node)) m->runAnimationsForSequenceNamed(name);
}

// The dip is timed to the end of a jump of length d: for d = 0.2 it waits 0.18 s, then goes down
// and up in 0.02 s each. It therefore ends 0.1 d after the jump, with no net movement.
kite::FiniteTimeAction* dip(float d) {
  return kite::Sequence::create(kite::DelayTime::create(0.9f * d),
                                kite::MoveBy::create(0.1f * d, kite::Vec2(0, -kDip)),
                                kite::MoveBy::create(0.1f * d, kite::Vec2(0, kDip)));
}

}  // namespace

EWBlock::JumpPlan EWBlock::planJump(const kite::Vec2& from, const kite::Vec2& target,
                                    const kite::Size& size) {
  JumpPlan plan;
  // A drop arcs as high as the fall is deep, while a level or upward jump gets the least arc.
  plan.height = std::max(from.y - target.y, kMinArc);
  plan.duration = kShortJump;
  plan.sequence = "jump";
  if (std::fabs(target.x - from.x) > 1.5f * size.width) {
    plan.height += kLongJumpExtraArc;
    plan.duration = kLongJump;
    plan.sequence = "big_jump";
  }
  // This test comes second so that a large height difference overrides the long-jump timing. From
  // (0, 0) to (100, 60) with 40 x 40 blocks, the long jump sets arc 30 and 0.4 s; the climb keeps
  // arc 30, and 60 / 80 = 0.75 s is clamped to 0.6 s.
  if (std::fabs(target.y - from.y) > size.height / 2) {
    plan.height = std::min(plan.height, kClimbArcCap);
    plan.duration = std::clamp(std::fabs(from.y - target.y) / kClimbSpeed, kClimbMin, kClimbMax);
    plan.sequence = "big_jump";
  }
  return plan;
}

EWBlock* EWBlock::create() {
  EWBlock* block = new EWBlock();
  if (block->init() && block->initData()) {
    block->autorelease();
    return block;
  }
  kite::log("EWBlock: create() failed");
  block->release();
  return nullptr;
}

// This path does not run initData, so the block neither cascades colour nor schedules its update.
EWBlock* EWBlock::create(const std::string& name) {
  EWBlock* block = new EWBlock();
  if (block->init(name)) {
    block->autorelease();
    return block;
  }
  kite::log("EWBlock: create(\"%s\") failed", name.c_str());
  block->release();
  return nullptr;
}

bool EWBlock::init() { return kite::Node::init(); }
bool EWBlock::init(const std::string&) { return kite::Node::init(); }

bool EWBlock::initData() {
  setCascadeColorEnabled(true);
  scheduleUpdate();
  return true;
}

void EWBlock::onEnter() {
  kite::Node::onEnter();
  // A node can enter more than once; the guard keeps the art and the light from being added again.
  if (hasEntered) return;
  game = EWGame::getGame();
  hasEntered = true;
  // This has to run before the marker test below, because an arrow it adds carries the marker tag
  // and so keeps the block from getting a light.
  updateType();
  if (!isStartBlock && !getChildByTag(kTagMarker) && getTag() != kTagBouncer) {
    buildLight();
    // The draw is cut down to 0, 1 or 2 and only 1 leaves the light visible, so about one block in
    // three shows it.
    if (coin && static_cast<int>(unitDraw() * 3) != 1) coin->setVisible(false);
  }
}

void EWBlock::onExit() { kite::Node::onExit(); }

void EWBlock::buildLight() {
  kite::Node* light = readScene("wisp_little_light", this, true);
  coin = kite::Node::create();
  coin->setCascadeOpacityEnabled(true);
  coin->setPosition(kLightPos);
  if (light) {
    light->setCascadeOpacityEnabled(true);
    coin->addChild(light);
  }
  addChild(coin);
}

void EWBlock::hideLight() {
  if (coin) coin->setVisible(false);
}

// Gives the height 30 units above the visible top, in this block's own space, where the light's
// path is laid out.
float EWBlock::aboveTopInBlockSpace(float worldX) const {
  return convertToNodeSpace(kite::Vec2(worldX, VisibleRect::top().y + 30)).y;
}

void EWBlock::update(float) {
  // A light with a running action is already flying off, so the flight is not started a second
  // time.
  if (!game || !coin || !coin->isVisible() || coin->getNumberOfRunningActions() > 0) return;
  EWGame* current = EWGame::getGame();
  if (!current || !current->getCanInteractGame()) return;
  EWHero* hero = game->getHero();
  if (!hero) return;
  // The light and the heroine have different parents, so both points are brought into world space
  // before the distance is taken.
  const kite::Vec2 lightPoint = convertToWorldSpace(coin->getPosition());
  const kite::Vec2 heroPoint =
      EWGame::convertBetween(hero->getParent(), nullptr, hero->getPosition());
  if (lightPoint.distance(heroPoint) >= kLightReach) return;
  const float top = aboveTopInBlockSpace(lightPoint.x);
  std::vector<kite::Vec2> path{kite::Vec2(0, 0)};
  // The points are relative to the light's start and rise by thirds: a top of 300 gives heights of
  // 100, 200 and 300, each with its own sideways draw.
  for (int j = 1; j <= 3; ++j) path.emplace_back(QFHelper::random(-30, 30), top * j / 3);
  // The fade ends at 1.5 + 1.4 = 2.9 s, just before the 3 s flight does, so the light is gone
  // before it stops moving.
  coin->runAction(kite::Spawn::create(
      kite::CatmullRomBy::create(3.0f, path),
      kite::Sequence::create(kite::DelayTime::create(1.5f), kite::FadeOut::create(1.4f))));
}

bool EWBlock::onAssignCustomProperty(kite::Object*, const std::string& name,
                                     const kite::Value& value) {
  if (name == "type") {
    type = value.asString();
    return true;
  }
  if (name == "ss") {
    (void)value.asString();  // accepted; the block has no use for it
    return true;
  }
  return false;
}

bool EWBlock::onAssignMemberVariable(kite::Object*, const std::string&, kite::Node*) {
  return false;
}

bool EWBlock::onTouchBegan(kite::Touch*, kite::Event*) { return false; }
void EWBlock::onTouchMoved(kite::Touch*, kite::Event*) {}
void EWBlock::onTouchEnded(kite::Touch*, kite::Event*) {}

void EWBlock::updateType() {
  const int tag = getTag();
  if (tag == kTagBouncer) {
    if (kite::Node* up = readScene("wisp_up", this, true)) {
      up->setCascadeOpacityEnabled(true);
      up->setScale(0.8f);
      up->setPosition(18, 56);
      addChild(up, -1);
      upNode = up;
    }
    isBouncer = true;
    hideLight();
  }
  // A block that already has a marker child is passed over, so a second call does not add a second
  // arrow.
  if ((tag == kTagArrowLeft || tag == kTagArrowRight) && !getChildByTag(kTagMarker)) {
    isDirectionBlock = true;
    if (kite::Node* arrow = readScene("wisp_return", this, true)) {
      arrow->setCascadeOpacityEnabled(true);
      if (kite::Node* inner = arrow->getChildByTag(kTagArrowInner))
        inner->setCascadeOpacityEnabled(true);
      arrow->setPosition(blockSize.width / 2, blockSize.height - 6);
      if (tag == kTagArrowRight) arrow->setScale(-1, 1);
      addChild(arrow, -1, kTagMarker);
    }
  }
}

bool EWBlock::changeToStartStone() {
  kite::Sprite* cube = dynamic_cast<kite::Sprite*>(getChildByTag(kTagCube));
  // The cube is checked before anything is changed, so a failed call leaves the block as it was.
  if (!cube) {
    kite::log("EWBlock: changeToStartStone: block (tag %d) has no cube child (tag 1)", getTag());
    return false;
  }
  hideLight();
  cube->setTexture("wisp_cube_start.png");
  if (getChildByTag(kTagMarker)) removeChildByTag(kTagMarker);
  isStartBlock = true;
  // With this flag onLanded turns the heroine by the tag: left for a left-arrow tag, right for any
  // other.
  isDirectionBlock = true;
  return true;
}

void EWBlock::changeToEndStone() {
  hideLight();
  if (kite::Node* light = readScene("wisp_endpoint_light", this, false)) {
    light->setPosition(blockSize.width / 2, 1.5f * blockSize.height);
    addChild(light);
  }
  if (kite::Sprite* sign = kite::Sprite::create("wisp_endpoint.png")) {
    sign->setAnchorPoint(kite::Vec2(0.5f, 0));
    sign->setPosition(blockSize.width / 2, blockSize.height - 10);
    // The sign takes the marker tag, so a block made an end stone before its first entry gets no
    // light of its own in onEnter.
    addChild(sign, -1, kTagMarker);
  }
}

void EWBlock::initWithType() {
  // Any type other than "1" or "2", the empty one included, gets the red cube.
  const char* file = type == "1"   ? "wisp_cube_blue.png"
                     : type == "2" ? "wisp_cube_yellow.png"
                                   : "wisp_cube_red.png";
  blockBody = kite::Sprite::create(file);
  if (blockBody) addChild(blockBody);
}

void EWBlock::willOutLand() {
  if (game && game->getHero()) game->getHero()->setStandingBlock(nullptr);
  // Spikes riding on a block threaten her only until she leaves it.
  if (kite::Node* parent = getParent()) {
    for (kite::Node* sibling : parent->getChildren()) {
      auto* spike = dynamic_cast<EWGroundStab*>(sibling);
      if (spike && spike->getAttachToNode() == this) spike->setIsActive(false);
    }
  }
}

// Starts the heroine's move onto this block and returns at once; the landing itself is settled
// later by the call-back at the end of her action sequence. A bouncer with a block above sends her
// on to that block, and every other case is a single jump.
void EWBlock::willLand() {
  if (!game) game = EWGame::getGame();
  EWHero* hero = game ? game->getHero() : nullptr;
  if (!hero) {
    kite::log("EWBlock: willLand: no heroine to land (tag %d)", getTag());
    return;
  }
  // Without a body sprite the rectangle is empty, and her height then adds nothing to the landing
  // point.
  const kite::Rect body =
      hero->getSpriteBody() ? hero->getSpriteBody()->getBoundingBox() : kite::Rect();
  // Her jump moves her within her own parent's space, so the block's position is converted to that
  // space first.
  const kite::Vec2 p = EWGame::convertBetween(getParent(), hero->getParent(), getPosition());
  hero->setNextStandingBlock(this);
  // A dip outlasts its jump, so one from the last landing may still be running; its relative moves
  // would shift her off the new arc.
  hero->stopActionByTag(kTagHeroDip);

  // A bouncer with nothing above it takes her as a plain block would, so she
  // never hangs in the air.
  EWBlock* upper = isBouncer ? findUpperBlock() : nullptr;
  // onLanded reads this flag to let a bouncer that took her as a plain block replay a queued tap.
  landedAsPlain = isBouncer && !upper;
  if (landedAsPlain)
    kite::log("EWBlock: willLand: bouncer at (%.1f, %.1f) has no block above it; landing on it",
              getPositionX(), getPositionY());
  if (!upper) {
    // Her position ends half a block plus half her body above the block's: heights of 40 and 60
    // put it 50 units up.
    const kite::Vec2 target = p + kite::Vec2(0, blockSize.height / 2 + body.size.height / 2);
    const JumpPlan plan = planJump(hero->getPosition(), target, blockSize);
    if (kite::AnimationManager* m = managerOf(hero->getAnimateNode())) {
      m->setSpeed(2.0f);
      m->runAnimationsForSequenceNamed(plan.sequence);
    }
    // The call-back holds a reference, so the block stays alive until the jump's action is
    // released, even if it leaves the scene meanwhile.
    kite::RefPtr<EWBlock> self(this);
    hero->runAction(kite::Sequence::create(
        kite::EaseSineInOut::create(kite::JumpTo::create(plan.duration, target, plan.height, 1)),
        kite::CallFunc::create([self] { self->onLanded(); })));
    kite::Action* heroDip = hero->runAction(dip(plan.duration));
    heroDip->setTag(kTagHeroDip);
    kite::Action* blockDip = runAction(dip(plan.duration));
    blockDip->setTag(kTagBlockDip);
    return;
  }

  const kite::Vec2 target = p + kite::Vec2(0, blockSize.height / 2 + body.size.height / 2 + 9);
  // The rise is the offset above the upper block, not the distance between the blocks. It also
  // sets the time of the last move: 50 / 100 = 0.5 s is cut to 0.3 s, and a rise of 20 takes 0.2
  // s.
  const float rise = upper->getBlockSize().height / 2 + body.size.height / 2;
  const kite::Vec2 end = EWGame::convertBetween(upper->getParent(), hero->getParent(),
                                                upper->getPosition() + kite::Vec2(0, rise));
  runSequence(hero->getAnimateNode(), "big_jump");
  kite::RefPtr<EWBlock> self(this);
  kite::RefPtr<EWBlock> up(upper);
  // The bouncer's own onLanded does not run on this route: bounceOn does its record-keeping at the
  // touch, and the upper block's onLanded finishes the landing and clears the next standing block.
  hero->runAction(kite::Sequence::create(kite::JumpTo::create(0.2f, target, kMinArc, 1),
                                         kite::CallFunc::create([self] { self->bounceOn(); }),
                                         kite::DelayTime::create(0.1f),
                                         kite::MoveTo::create(std::min(rise / 100, 0.3f), end),
                                         kite::CallFunc::create([up] { up->onLanded(); })));
}

void EWBlock::bounceOn() {
  if (game) {
    game->setHeroLastPos(getPosition());
    // The list is copied, extended and set back. Nothing here looks for duplicates, so a block
    // touched twice is added twice.
    kite::RefVector<EWBlock> visited = game->getHeroHasBeenOnBlocks();
    visited.pushBack(this);
    game->setHeroHasBeenOnBlocks(visited);
  }
  runSequence(upNode, "go");
  kite::Audio::shared().playEffect("bounce.mp3", false, 1, 0, 1);
}

EWBlock* EWBlock::findUpperBlock() const {
  EWGame* layer = game ? game : EWGame::getGame();
  if (!layer) return nullptr;
  // The first match in list order is returned, whatever its distance. With a width of 40 a block
  // matches if it is less than 10 units off in x and strictly higher, which also rules out this
  // block itself.
  for (EWBlock* c : layer->getAllBlocksInCurrentLevel())
    if (std::fabs(c->getPositionX() - getPositionX()) < blockSize.width / 4 &&
        c->getPositionY() > getPositionY())
      return c;
  return nullptr;
}

void EWBlock::onLanded() {
  if (!game) game = EWGame::getGame();
  EWHero* hero = game ? game->getHero() : nullptr;
  if (hero) {
    hero->setNextStandingBlock(nullptr);
    // The fall does not end the method: the landing art and records below still follow, but an
    // inactive block replays no tap.
    if (!blockActive) {
      // She falls off: taps stop and queued ones are dropped with her.
      hero->stopAllActions();
      game->setIsCameraFollowingHero(false);
      game->setCanInteractGame(false);
      game->setTapSeq("");
      // The reference keeps the heroine alive through the fall, until die() has been called on
      // her.
      kite::RefPtr<EWHero> fallen(hero);
      hero->runAction(kite::Sequence::create(
          kite::EaseIn::create(
              kite::MoveBy::create(kFallTime, kite::Vec2(0, -VisibleRect::top().y)), 2.0f),
          kite::CallFunc::create([fallen] {
            kite::log("die from block not active");
            fallen->die();
          })));
    }
  }
  // A start block gets no landing art and, below, is not recorded as her last position or as
  // visited.
  if (!isStartBlock) addLandingArt();
  if (hero) hero->setStandingBlock(this);
  if (game && !isStartBlock) {
    game->setHeroLastPos(getPosition());
    kite::RefVector<EWBlock> visited = game->getHeroHasBeenOnBlocks();
    visited.pushBack(this);
    game->setHeroHasBeenOnBlocks(visited);
  }
  const int tag = getTag();
  if (tag == kTagSpawner && game)
    game->createFlyingBoomAtY(getPositionY() + blockSize.height / 2 + 20, "normal");
  if (tag == kTagCheckpoint && game) game->setSaveBlock(this);
  if (isDirectionBlock && hero) hero->turnRight(tag != kTagArrowLeft);
  if (tag == kTagGoal) {
    kite::Audio::shared().playEffect("reach_end.mp3", false, 1, 0, 1);
    if (game) {
      game->setCanInteractGame(false);
      game->showGameCompleteDelay(1.5f);
    }
    addGoalLights();
  } else if ((!isBouncer || landedAsPlain) && blockActive) {
    // A tap is replayed only where she comes to rest: not on the goal, not on an inactive block,
    // and on a bouncer only if it took her as a plain block.
    replayQueuedTap();
  }
  landedAsPlain = false;
  if (hero) hero->setIsJumping(false);
}

// Tries one queued tap for each landing and leaves the rest for later ones. With "213" the shape
// is '2' - '0' = 2; if it is accepted "13" remains, and if it is refused the whole queue is
// dropped and the wrong count goes up by one.
void EWBlock::replayQueuedTap() {
  if (!game) return;
  const std::string seq = game->getTapSeq();
  if (seq.empty()) return;
  EWGame* current = EWGame::getGame();
  const int shape = seq[0] - '0';
  if (current && current->colorButtonTappedAsType(shape)) {
    // The queue is read again because the tap just handled may have changed it. The min keeps the
    // start within an emptied string, where substr(1) would throw std::out_of_range.
    game->setTapSeq(game->getTapSeq().substr(std::min<size_t>(1, game->getTapSeq().size())));
    game->setWrongInputTimes(0);
  } else {
    game->setWrongInputTimes(game->getWrongInputTimes() + 1);
    game->setTapSeq("");
  }
}

void EWBlock::addLandingArt() {
  if (kite::Node* right = readScene("wisp_cude_right", this, false)) {
    right->setPosition(18, 31);
    if (type == "2")
      if (kite::Sprite* overlay =
              dynamic_cast<kite::Sprite*>(right->getChildByTag(kTagCubeOverlay)))
        overlay->setTexture("wisp_cube_complete_01.png");
    addChild(right);
  }
  kite::Sprite* flash = kite::Sprite::create("wisp_jump_light.png");
  // A blank sprite stands in for a picture that cannot be read, so the calls below have an object
  // to work on. The flash removes itself after 0.1 + 0.2 s.
  if (!flash) flash = kite::Sprite::create();
  flash->setAnchorPoint(kite::Vec2(0.5f, 0));
  flash->setPosition(19, 36);
  flash->setOpacity(0);
  flash->runAction(kite::Sequence::create(kite::FadeIn::create(0.1f),
                                          kite::EaseIn::create(kite::FadeOut::create(0.2f), 1.0f),
                                          kite::RemoveSelf::create()));
  addChild(flash);
}

void EWBlock::addGoalLights() {
  const float top = convertToNodeSpace(kite::Vec2(0, VisibleRect::top().y + 30)).y;
  // The seven lights start 0.1 s apart, the last one 0.6 s after the first.
  for (int i = 0; i < 7; ++i) {
    kite::Node* holder = kite::Node::create();
    holder->setCascadeOpacityEnabled(true);
    holder->setPosition(kLightPos);
    holder->setScale(0);
    if (kite::Node* light = readScene("wisp_little_light", this, true)) holder->addChild(light);
    std::vector<kite::Vec2> path{kite::Vec2(0, 0)};
    for (int j = 1; j <= 3; ++j) {
      // C++ leaves the order of evaluating arguments open, so x is drawn in its own statement to
      // fix the order of the two draws.
      const float x = QFHelper::random(-30, 30);
      path.emplace_back(x, top * j / 3 + 15 * unitDraw());
    }
    // The last point is raised further: with a top of 300 it lies between 325 and 340.
    path.back().y += 25;
    // The path takes at least 2 s, longer than the scaling (at most 1.2 s) or the fade-in (at most
    // 1.8 s), so the final fade-out starts when the flight ends.
    const float pathTime = 2.0f + 1.8f * unitDraw();
    const float scaleTime = 0.6f + 0.6f * unitDraw();
    const float fadeTime = 0.8f + unitDraw();
    holder->runAction(kite::Sequence::create(
        kite::DelayTime::create(0.1f * i),
        kite::Spawn::create(kite::CatmullRomBy::create(pathTime, path),
                            kite::ScaleTo::create(scaleTime, 1), kite::FadeIn::create(fadeTime)),
        kite::FadeOut::create(0.5f)));
    addChild(holder);
  }
}

std::vector<EWBlock*> EWBlock::findNextBlock() const {
  std::vector<EWBlock*> found;
  // A bouncer leads only to the block above it; with none there the result is empty, although
  // willLand would then let her land on the bouncer itself.
  if (isBouncer) {
    if (EWBlock* up = findUpperBlock()) found.push_back(up);
    return found;
  }
  // The play layer's search from this block: rightwards only from a
  // right-arrow block, over every block, with no reach limit.
  EWGame* layer = game ? game : EWGame::getGame();
  if (!layer) return found;
  return EWGame::searchNextBlocks(layer->getAllBlocksInCurrentLevel(), getPosition(),
                                  getTag() == kTagArrowRight ? 1.0f : -1.0f, false);
}
