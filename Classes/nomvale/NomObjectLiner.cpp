/*
 * Makes an enemy that points along its flight and carries a stretched shadow. The base step runs
 * first each frame; the shadow scale and, out of the hero's reach, the rotation are then
 * overwritten.
 */
#include "NomObjectLiner.h"

#include <cmath>

#include "NomWaveLayout.h"
#include "kite/Physics.h"
#include "kite/Sprite.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

NomObjectLiner* NomObjectLiner::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectLiner>(size, hp);
}

bool NomObjectLiner::init(const kite::Size& size, float hp) {
  static const Look look = {NomWaveLayout::kKindLiner,   kCubeImage, kBombImage, kHaloFile,
                            kite::Color3B(254, 215, 49), true,       1.3f,       50};
  return NomObject::init(size, hp) && buildKind(look) && placeShadow();
}

bool NomObjectLiner::placeShadow() {
  if (!shadow) return true;
  const float h = cubeBox().height;
  // A box 40 high puts the shadow at (0, -10); the negative y scale flips it.
  shadow->setPosition(0, -h / 4);
  shadow->setScale(h / kBuildShadowWidthDivisor, -h / kShadowLengthDivisor);
  return true;
}

void NomObjectLiner::updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) {
  NomObject::updateMoveWithAbsorbingObj(hero, dt, n);
  const float h = cubeBox().height;
  if (shadow) shadow->setScale(h / kShadowWidthDivisor, -h / kShadowLengthDivisor);
  kite::PhysicsBody* body = getPhysicsBody();
  // Within reach the ratio is positive, and the rotation set by the base step stands.
  if (getGlueRatio(hero) <= 0 && body) {
    const kite::Vec2 v = body->getVelocity();
    setRotation(std::atan2(v.y, v.x) * 180 / kPi);
  }
}
