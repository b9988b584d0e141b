/*
 * Makes an enemy that swells as its HP ratio drops and whose death dooms its neighbours. Both
 * overrides lean on the base methods: growth is added after the base HP update, the blast before
 * the base death.
 */
#include "NomObjectBoom.h"

#include "NomGameScene.h"
#include "NomWaveLayout.h"
#include "kite/Actions.h"

NomObjectBoom* NomObjectBoom::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectBoom>(size, hp);
}

bool NomObjectBoom::init(const kite::Size& size, float hp) {
  static const Look look = {NomWaveLayout::kKindBoom,    kCubeImage, kBombImage, kHaloFile,
                            kite::Color3B(246, 72, 103), true,       10,         128};
  return NomObject::init(size, hp) && buildKind(look);
}

void NomObjectBoom::updateHPWithRatio(float ratio) {
  NomObject::updateHPWithRatio(ratio);
  // The negated test turns away NaN as well as negative ratios.
  if (!Cube || !(ratio >= 0)) return;
  // Ratio 1 gives baseCubeScale and 0.25 gives 1.75 times it; the floor only acts above 1.99.
  const float m = 2 - ratio;
  Cube->setScale((m < kLeastGrowth ? kLeastGrowth : m) * baseCubeScale);
}

void NomObjectBoom::objectWillDie(NomGameScene* scene) {
  const float radius = MSize.width * kBlastFactor / 2;
  if (Halo) Halo->setVisible(true);
  if (scene) {
    for (NomObject* other : scene->getMovingObjs()) {
      if (other == this || !other->getParent()) continue;
      if (other->getPosition().distance(getPosition()) >= radius) continue;
      // Only the HP is zeroed, so each victim dies by its own objectWillDie, and a caught boom
      // blasts in turn.
      other->runAction(
          kite::Sequence::create(kite::DelayTime::create(kBlastDelay),
                                 kite::CallFunc::create([other] { other->setHP(0); })));
    }
  }
  NomObject::objectWillDie(scene);
}
