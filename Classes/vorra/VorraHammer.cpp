/*
 * Builds one obstacle row out of sprites and tests points against it. init stores the gap, then
 * initData adds two arms and calls addLine twice for the swaying lines and their heads. Building
 * fills the part pointers that collideWithPos reads. A tested point goes through world space into
 * the row's space for arms and lines, and into a line's own space for its head.
 */
#include "VorraHammer.h"

#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/Sprite.h"

const kite::Color3B VorraHammer::kTint(166, 166, 166);

namespace {

kite::Sprite* makeSprite(const char* image) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) kite::log("VorraHammer: picture \"%s\" could not be made", image);
  return sprite;
}

// From -30 to +30, a pause, and back: 2.7 s a sway, forever.
kite::Action* sway() {
  return kite::RepeatForever::create(kite::Sequence::create(
      kite::EaseSineInOut::create(
          kite::RotateTo::create(VorraHammer::kSwayTurnTime, VorraHammer::kSwayAngle)),
      kite::DelayTime::create(VorraHammer::kSwayPause),
      kite::EaseSineInOut::create(
          kite::RotateTo::create(VorraHammer::kSwayTurnTime, -VorraHammer::kSwayAngle))));
}

}  // namespace

VorraHammer* VorraHammer::create(float gap, float gapX) {
  return kite::create<VorraHammer>(gap, gapX);
}

bool VorraHammer::init(float gap, float gapX) {
  if (!kite::Node::init()) return false;
  // Stored before initData, which reads them once: a later setM_gap or setM_gapX changes the
  // number but moves no part.
  m_gap = gap;
  m_gapX = gapX;
  return initData();
}

bool VorraHammer::initData() {
  const float width = VisibleRect::right().x;
  const float armY = -kArmThickness / 2;
  kite::Sprite* leftArm = makeSprite(kArmImage);
  kite::Sprite* rightArm = makeSprite(kArmImage);
  if (!leftArm || !rightArm) return false;

  leftArm->setAnchorPoint(kite::Vec2(0, 0));
  // With gapX 85 and a visible width of 320 the arm starts at -235, so a picture 320 wide ends at
  // 85, the gap's left edge.
  leftArm->setPosition(m_gapX - width, armY);
  addChild(leftArm);
  leftLongBody = leftArm;
  leftHammer = addLine(m_gapX - kLineInset, &leftHammerHead);

  // Flipped about its left-bottom anchor, the arm runs leftwards from its position: with a gap of
  // 150 as well, from 555 back to 235, the gap's right edge.
  rightArm->setScaleX(-1);
  rightArm->setScaleY(1);
  rightArm->setAnchorPoint(kite::Vec2(0, 0));
  rightArm->setPosition(m_gapX + m_gap + width, armY);
  addChild(rightArm);
  rightLongBody = rightArm;
  rightHammer = addLine(m_gapX + m_gap + kLineInset, &rightHammerHead);
  if (!leftHammer || !rightHammer) return false;

  setCascadeColorEnabled(true);
  setColor(kTint);
  return true;
}

kite::Node* VorraHammer::addLine(float x, kite::Node** head) {
  kite::Sprite* line = makeSprite(kLineImage);
  kite::Sprite* hammer = makeSprite(kHeadImage);
  if (!line || !hammer) return nullptr;
  line->setAnchorPoint(kite::Vec2(0.5f, 1));
  line->setPosition(x, -kArmThickness / 2);
  // The sway turns to absolute angles, +30 first, so starting at -30 makes the first sweep the
  // same 60 degrees as the later ones.
  line->setRotation(-kSwayAngle);
  addChild(line);
  line->runAction(sway());
  hammer->setPosition(line->getContentSize().width / 2, -hammer->getContentSize().height / 2);
  // A grandchild: the row's colour does not reach it.
  hammer->setColor(kTint);
  line->addChild(hammer);
  *head = hammer;
  return line;
}

void VorraHammer::update(float) {}

bool VorraHammer::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void VorraHammer::onTouchMoved(kite::Touch*, kite::Event*) {}

void VorraHammer::onTouchEnded(kite::Touch*, kite::Event*) {}

kite::Rect VorraHammer::hitBoxAround(const kite::Vec2& point) {
  return kite::Rect(point.x - kHitBoxSide / 2, point.y - kHitBoxSide / 2, kHitBoxSide, kHitBoxSide);
}

bool VorraHammer::boxesTouch(const kite::Rect& a, const kite::Rect& b) {
  return a.intersectsRect(b);
}

bool VorraHammer::headTouches(const kite::Node* line, const kite::Node* head,
                              const kite::Vec2& world) {
  if (!line || !head) return false;
  // The head's bounding box is in its parent's space, the line's, so the point has to be taken
  // there too; this undoes the line's rotation.
  return boxesTouch(hitBoxAround(line->convertToNodeSpace(world)), head->getBoundingBox());
}

bool VorraHammer::collideWithPos(const kite::Vec2& point) const {
  const kite::Node* parent = getParent();
  const kite::Vec2 world = parent ? parent->convertToWorldSpace(point) : point;
  const kite::Rect box = hitBoxAround(convertToNodeSpace(world));
  for (const kite::Node* part : {leftLongBody, rightLongBody, leftHammer, rightHammer})
    if (part && boxesTouch(box, part->getBoundingBox())) return true;
  return headTouches(leftHammer, leftHammerHead, world) ||
         headTouches(rightHammer, rightHammerHead, world);
}
