/*
 * Hides an enemy while the hero is out of reach and shows it again within reach. The Cube's
 * visibility and its count of running actions serve as the state, so the per-frame step and a
 * timed reveal share the dot without extra flags.
 */
#include "NomObjectNinja.h"

#include "NomWaveLayout.h"
#include "kite/Actions.h"
#include "kite/Sprite.h"

NomObjectNinja* NomObjectNinja::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectNinja>(size, hp);
}

bool NomObjectNinja::init(const kite::Size& size, float hp) {
  static const Look look = {NomWaveLayout::kKindNinja,   kCubeImage, kBombImage, kHaloFile,
                            kite::Color3B(43, 162, 239), true,       1.3f,       50};
  return NomObject::init(size, hp) && buildKind(look);
}

void NomObjectNinja::updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) {
  NomObject::updateMoveWithAbsorbingObj(hero, dt, n);
  if (!Cube) return;
  const float g = getGlueRatio(hero);
  // Requiring no running action keeps the fade from restarting every frame and lets a reveal play
  // to its end.
  if (g == 0 && Cube->isVisible() && Cube->getNumberOfRunningActions() == 0) {
    Cube->setOpacity(255);
    Cube->setVisible(true);
    Cube->runAction(kite::Sequence::create(kite::FadeOut::create(kFadeTime), kite::Hide::create()));
  } else if (g > 0 && !Cube->isVisible()) {
    Cube->setOpacity(255);
    Cube->setVisible(true);
  }
  if (!shadow) return;
  // The shadow is a separate node, so it must be hidden and faded along with the dot.
  shadow->setVisible(Cube->isVisible());
  if (Cube->getNumberOfRunningActions() > 0) shadow->setOpacity(Cube->getOpacity());
}

void NomObjectNinja::revealNinjaForDur(float seconds) {
  if (!Cube) return;
  Cube->setOpacity(0);
  Cube->setVisible(true);
  // With 2 seconds asked for, the dot is hidden again after 0.2 + 2 + 0.2 = 2.4 seconds.
  Cube->runAction(kite::Sequence::create(kite::FadeIn::create(kFadeTime),
                                         kite::DelayTime::create(seconds),
                                         kite::FadeOut::create(kFadeTime), kite::Hide::create()));
}
