/*
 * Turns a list of corners into a fixed physics polygon and a drawing of two layers, the rock and
 * its shadow. The corners are worked out once at build and kept, so drawWithInversed can repaint
 * in the other colour at any time without moving the shadow.
 */
#include "NomRock.h"

#include "QFHelper.h"
#include "kite/DrawNode.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/Random.h"

NomRock* NomRock::create(const std::vector<kite::Vec2>& points) {
  return kite::create<NomRock>(points);
}

bool NomRock::init(const std::vector<kite::Vec2>& corners) {
  if (!kite::Node::init()) return false;
  points = corners;
  initData();
  return true;
}

void NomRock::initData() {
  drawNode = kite::DrawNode::create();
  if (drawNode) addChild(drawNode);
  shapePoints = points;
  kite::PhysicsBody* body = kite::PhysicsBody::createPolygon(
      shapePoints, kite::PhysicsMaterial(kDensity, kRestitution, kFriction));
  if (body) {
    body->setDynamic(false);
    body->setCategoryBitmask(kCategoryMask);
    body->setCollisionBitmask(kCollisionMask);
    body->setContactTestBitmask(kContactMask);
    setPhysicsBody(body);
  } else {
    // A refused polygon is only logged: the rock is still drawn but has no body to hit.
    kite::log("NomRock: no body for a polygon of %zu points", shapePoints.size());
  }
  // Corners on or beyond the screen border stay put, so the shadow never
  // leaves the border.
  shadowPoints.clear();
  for (const kite::Vec2& p : points) {
    kite::Vec2 q = p;
    if (!QFHelper::isPointOutOfBounds(p)) {
      // A draw of 0 moves the corner by -25, 0.5 leaves it in place and 0.75 moves it by 12.5.
      q.x += static_cast<float>(jitterDraw() * 2 * kShadowJitter - kShadowJitter);
      q.y += static_cast<float>(jitterDraw() * 2 * kShadowJitter - kShadowJitter);
    }
    shadowPoints.push_back(q);
  }
  // This must follow the loop above, since it paints from shadowPoints.
  drawWithInversed(false);
  scheduleUpdate();
}

// The divisor is 2 to the power 31, one more than the largest 31-bit value, so 1 is not reached.
double NomRock::jitterDraw() { return static_cast<double>(kite::random::next31()) / 2147483648.0; }

void NomRock::update(float) {}

bool NomRock::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomRock::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomRock::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomRock::drawWithInversed(bool inversed) {
  if (!drawNode) return;
  drawNode->clear();
  const float c = inversed ? 1.0f : 0.0f;
  const kite::Color4F none(0, 0, 0, 0);
  if (shapePoints.size() >= 3)
    drawNode->drawPolygon(shapePoints, kite::Color4F(c, c, c, 1), 0, none);
  // The shadow has the rock's own colour, so it shows only where its corners jut out past the
  // rock.
  if (shadowPoints.size() >= 3)
    drawNode->drawPolygon(shadowPoints, kite::Color4F(c, c, c, kShadowAlpha), 0, none);
}

void NomRock::hideEntity() {
  if (drawNode) drawNode->setVisible(false);
}
