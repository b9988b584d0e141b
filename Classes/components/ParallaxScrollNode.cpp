/*
 * Keeps one ParallaxScrollOffset record for each sprite added with a ratio, and moves the sprites
 * by walking those records. The adding methods funnel into the six-argument addChild, which places
 * the sprite and stores its record. The velocity updates convert to points a second and hand each
 * record to step(), which moves the sprite and wraps it once it has left the window.
 * updateWithYPosition instead sets y outright from the placed position, so it overrides vertical
 * movement made by step().
 */
#include "ParallaxScrollNode.h"

#include <cmath>

#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace {

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// A null ends the list here, while addInfiniteScrollWithObjects skips nulls and carries on with
// the sprites after them.
std::vector<kite::Node*> upToFirstNull(const std::vector<kite::Node*>& sprites) {
  std::vector<kite::Node*> taken;
  for (kite::Node* s : sprites) {
    if (!s) break;
    taken.push_back(s);
  }
  return taken;
}

}  // namespace

ParallaxScrollNode* ParallaxScrollNode::create() { return kite::create<ParallaxScrollNode>(); }

bool ParallaxScrollNode::init() {
  if (!kite::Layer::init()) return false;
  // Read once: step() goes on comparing with this size even if the window size changes later.
  range = kite::SceneManager::shared().getWinSize();
  return true;
}

void ParallaxScrollNode::addChild(kite::Node* sprite, int z, const kite::Vec2& ratio,
                                  const kite::Vec2& position, const kite::Vec2& scrollOffset,
                                  const kite::Vec2& relVelocity) {
  if (!sprite) {
    kite::log("ParallaxScrollNode: addChild without a sprite");
    return;
  }
  sprite->setAnchorPoint(kite::Vec2(0, 0));
  // Making the record also sets the sprite's position. Adding the same sprite twice would leave
  // two records, and step() would then move it twice a frame.
  scrollOffsets.pushBack(
      ParallaxScrollOffset::scrollWithNode(sprite, ratio, position, scrollOffset, relVelocity));
  kite::Layer::addChild(sprite, z);
}

void ParallaxScrollNode::addChild(kite::Node* sprite, int z, const kite::Vec2& ratio,
                                  const kite::Vec2& position, const kite::Vec2& scrollOffset) {
  addChild(sprite, z, ratio, position, scrollOffset, kite::Vec2::zero());
}

void ParallaxScrollNode::removeChild(kite::Node* child, bool cleanup) {
  // Runs backwards because erase() shifts the later records down; a forward loop would skip the
  // one after each match. The test i-- > 0 stops the unsigned index at 0 and copes with an empty
  // list.
  for (size_t i = scrollOffsets.size(); i-- > 0;)
    if (scrollOffsets.at(i)->getTheChild() == child) scrollOffsets.erase(i);
  kite::Layer::removeChild(child, cleanup);
}

void ParallaxScrollNode::addInfiniteScrollWithObjects(const std::vector<kite::Node*>& sprites,
                                                      int z, const kite::Vec2& ratio,
                                                      const kite::Vec2& position,
                                                      const kite::Vec2& direction,
                                                      const kite::Vec2& relVelocity,
                                                      const kite::Vec2& spacing) {
  // The whole set's length must be known before the first sprite is added, since each record gets
  // it as its wrap distance. With direction (1, 0), spacing 10 and widths 100 and 150, total.width
  // is 270.
  kite::Size total;
  for (kite::Node* s : sprites) {
    if (!s) continue;
    total.width += s->getContentSize().width + direction.x * spacing.x;
    total.height += s->getContentSize().height + direction.y * spacing.y;
  }
  kite::Vec2 current = position;
  for (kite::Node* s : sprites) {
    if (!s) continue;
    addChild(s, z, ratio, current, kite::Vec2(total.width, total.height), relVelocity);
    // In that example the second sprite starts 110 right of the first. When the first has gone to
    // x = -100 the second is at 10 and ends at 160, so a wrap by 270 puts the first at 170, again
    // 10 behind its neighbour. Sprites jump only when wholly outside, so a set shorter than the
    // window plus its widest sprite leaves an empty stretch.
    current = current + kite::Vec2(direction.x * (s->getContentSize().width + spacing.x),
                                   direction.y * (s->getContentSize().height + spacing.y));
  }
}

void ParallaxScrollNode::addInfiniteScrollWithObjects(const std::vector<kite::Node*>& sprites,
                                                      int z, const kite::Vec2& ratio,
                                                      const kite::Vec2& position,
                                                      const kite::Vec2& direction,
                                                      const kite::Vec2& relVelocity) {
  addInfiniteScrollWithObjects(sprites, z, ratio, position, direction, relVelocity,
                               kite::Vec2::zero());
}

void ParallaxScrollNode::addInfiniteScrollWithObjects(const std::vector<kite::Node*>& sprites,
                                                      int z, const kite::Vec2& ratio,
                                                      const kite::Vec2& position,
                                                      const kite::Vec2& direction) {
  addInfiniteScrollWithObjects(sprites, z, ratio, position, direction, kite::Vec2::zero(),
                               kite::Vec2::zero());
}

void ParallaxScrollNode::addInfiniteScrollXWithZ(int z, const kite::Vec2& ratio,
                                                 const kite::Vec2& position,
                                                 const std::vector<kite::Node*>& sprites) {
  addInfiniteScrollWithObjects(upToFirstNull(sprites), z, ratio, position, kite::Vec2(1, 0));
}

void ParallaxScrollNode::addInfiniteScrollYWithZ(int z, const kite::Vec2& ratio,
                                                 const kite::Vec2& position,
                                                 const std::vector<kite::Node*>& sprites) {
  addInfiniteScrollWithObjects(upToFirstNull(sprites), z, ratio, position, kite::Vec2(0, 1));
}

// Expects velocity already in points a second; only the record's own velocity is still in units
// and is scaled here.
void ParallaxScrollNode::step(ParallaxScrollOffset* record, const kite::Vec2& velocity, float dt) {
  kite::Node* sprite = record->getTheChild();
  const kite::Vec2 v = velocity + record->getRelVelocity() * kPointsPerUnit;
  const kite::Vec2 ratio = record->getRatio();
  // The ratio applies to the sum of both velocities. A layer velocity of -64, an own velocity of
  // -1 unit (-32), a ratio of 0.5 and dt 0.5 give a move of -24 points.
  const kite::Vec2 move(v.x * dt * ratio.x, v.y * dt * ratio.y);
  sprite->setPosition(sprite->getPosition() + move);

  const kite::Vec2 p = sprite->getPosition();
  const kite::Size& size = sprite->getContentSize();
  const kite::Vec2 wrap = record->getScrollOffset();
  // Wraps only on the side the sprite is moving towards, so one placed outside and still on its
  // way in is left alone. The jump goes against the movement by the distance's absolute value:
  // moving right in a window 480 wide, x = 490 with a wrap of 270 becomes 220. At most one jump is
  // made per axis and step, and a wrap of 0 leaves the sprite where it is.
  if ((move.x < 0 && p.x + size.width < 0) || (move.x > 0 && p.x > range.width))
    sprite->setPositionX(p.x - sign(move.x) * std::fabs(wrap.x));
  if ((move.y < 0 && p.y + size.height < 0) || (move.y > 0 && p.y > range.height))
    sprite->setPositionY(sprite->getPosition().y - sign(move.y) * std::fabs(wrap.y));
}

void ParallaxScrollNode::updateWithVelocity(const kite::Vec2& velocity, float dt) {
  const kite::Vec2 v = velocity * kPointsPerUnit;
  for (ParallaxScrollOffset* record : scrollOffsets) step(record, v, dt);
}

void ParallaxScrollNode::updateWithVelocityWithCertainZ(const kite::Vec2& velocity, float dt,
                                                        int z) {
  const kite::Vec2 v = velocity * kPointsPerUnit;
  for (ParallaxScrollOffset* record : scrollOffsets)
    if (record->getTheChild()->getLocalZOrder() == z) step(record, v, dt);
}

void ParallaxScrollNode::updateWithYPosition(float y, float) {
  for (ParallaxScrollOffset* record : scrollOffsets) {
    kite::Node* sprite = record->getTheChild();
    // Set from the placed position, not the current one, so repeated calls do not add up: placed
    // at 100 with ratio 0.5, y = 50 gives 125 every time. x is left to the velocity updates.
    sprite->setPositionY(record->getOrigPosition().y + y * record->getRatio().y);
  }
}
