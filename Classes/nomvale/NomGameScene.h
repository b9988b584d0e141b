// Minimal stand-in for the Nomvale game layer: createScene() gives the scene
// with its gravity-free physics world and an empty game layer, so that the
// pages leading to the game have somewhere to go. The game is not built yet.
#pragma once

#include "kite/Scene.h"

namespace kite {
class PhysicsWorld;
}

class NomGameScene : public kite::Layer {
 public:
  // A new scene with a physics world of gravity (0, 0) holding a new game
  // layer, to which the scene's world is handed.
  static kite::Scene* createScene();
  static NomGameScene* create();
  bool init() override;

  void setPhysicsWorld(kite::PhysicsWorld* world) { world_ = world; }
  kite::PhysicsWorld* getPhysicsWorld() const { return world_; }

 private:
  // Owned by the scene; the layer lives inside it.
  kite::PhysicsWorld* world_ = nullptr;
};
