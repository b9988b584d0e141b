/*
 * Makes an enemy that leaves four half-size copies around its place of death. They are added to
 * both the play node and the scene's list of moving enemies before the base death runs, and
 * without a scene or play node only that base death happens.
 */
#include "NomObjectSpliter.h"

#include "NomGameScene.h"
#include "NomWaveLayout.h"
#include "QFHelper.h"

NomObjectSpliter* NomObjectSpliter::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectSpliter>(size, hp);
}

bool NomObjectSpliter::init(const kite::Size& size, float hp) {
  static const Look look = {NomWaveLayout::kKindSpliter, kCubeImage, kBombImage, kHaloFile,
                            kite::Color3B(211, 72, 252), true,       1.3f,       50};
  return NomObject::init(size, hp) && buildKind(look);
}

void NomObjectSpliter::objectWillDie(NomGameScene* scene) {
  kite::Node* field = scene ? scene->getGamePlayNode() : nullptr;
  if (CanSplit && field) {
    const kite::Vec2 p = getPosition();
    // A spliter that stood still leaves children that stand still.
    const float speed = OriginalSpeed.length();
    // The test avoids dividing by zero. OriginalSpeed (30, 40) has length 50 and gives u = (0.6,
    // 0.8).
    const kite::Vec2 u = speed > 0 ? OriginalSpeed * (1 / speed) : kite::Vec2();
    const float w = MSize.width;
    static const kite::Vec2 kOffsets[] = {kite::Vec2(-10, 10), kite::Vec2(10, 10),
                                          kite::Vec2(-10, -10), kite::Vec2(10, -10)};
    for (const kite::Vec2& offset : kOffsets) {
      NomObjectSpliter* child = create(kite::Size(w / 2, w / 2), kChildHp);
      if (!child) continue;
      // Without this each child would split in turn, with no end.
      child->setCanSplit(false);
      child->setNormalRotatingSpeedPerSecond(kChildTurning);
      const float r1 = QFHelper::random(kChildLeastSpeed, kChildMostSpeed);
      const float r2 = QFHelper::random(kChildLeastSpeed, kChildMostSpeed);
      // Separate draws per axis spread the headings: with u = (0.6, 0.8), draws of 100 and 150
      // give (60, 120).
      child->setOriginalSpeed(kite::Vec2(r1 * u.x, r2 * u.y));
      field->addChild(child, 0);
      child->setPosition(p + offset);
      // This is a local copy, so the grown list must be set back on the scene.
      kite::RefVector<NomObject> enemies = scene->getMovingObjs();
      enemies.pushBack(child);
      scene->setMovingObjs(enemies);
    }
  }
  NomObject::objectWillDie(scene);
}
