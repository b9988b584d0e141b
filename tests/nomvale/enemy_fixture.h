// Shared set-up of the Nomvale enemy, wave, rock and liner tests: a running
// game (home screen, hero at (240, 200), edge walls) with helpers that put
// enemies on its play node, with or without joining the scene's live list.
#pragma once

#include <cmath>
#include <string>

#include "NomGameScene.h"
#include "NomObject.h"
#include "kite/Physics.h"
#include "nom_fixture.h"

namespace nom_test {

struct EnemyEnv {
  EnemyEnv() : game(env.runGame()) {}

  NomHero* hero() const { return game->getMainCharObj(); }
  kite::Node* field() const { return game->getGamePlayNode(); }

  // Adds the enemy to the play node at p; live: it also joins movingObjs,
  // so that the scene steps it.
  template <class T>
  T* place(T* enemy, const kite::Vec2& p, bool live = false) {
    field()->addChild(enemy, 0);
    enemy->setPosition(p);
    if (live) {
      kite::RefVector<NomObject> all = game->getMovingObjs();
      all.pushBack(enemy);
      game->setMovingObjs(all);
    }
    return enemy;
  }

  void step(int frames = 1) { env.h.step(frames); }

  NomEnv env;
  NomGameScene* game;
};

inline bool finite(const kite::Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace nom_test
