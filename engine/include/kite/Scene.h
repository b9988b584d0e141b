// Scene, Layer and LayerColor: the roots and full-view containers of the
// graph. Both ignore the anchor for position and take the visible size.
#pragma once

#include "kite/Node.h"

namespace kite {

class PhysicsWorld;

class Scene : public Node {
 public:
  Scene();
  ~Scene() override;
  static Scene* create();
  bool init() override;
  // A scene with its own physics world (gravity (0, -98), speed 1).
  static Scene* createWithPhysics();
  virtual bool initWithPhysics();
  // Null for a scene made without physics.
  PhysicsWorld* getPhysicsWorld() const { return physicsWorld_.get(); }

 private:
  RefPtr<PhysicsWorld> physicsWorld_;
};

class Layer : public Node {
 public:
  Layer() = default;
  static Layer* create();
  bool init() override;
};

// A layer filled with one colour; its opacity is the colour's alpha.
class LayerColor : public Layer {
 public:
  LayerColor() = default;
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool init() override;
  virtual bool initWithColor(const Color4B& color);
  virtual bool initWithColor(const Color4B& color, float width, float height);

  void draw(DrawContext& context) override;
};

}  // namespace kite
