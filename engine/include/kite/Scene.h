// Scene, Layer and LayerColor: the roots and full-view containers of the
// graph. Both ignore the anchor for position and take the visible size.
// A layer can switch on its own touch handling: one touch at a time at the
// layer's scene-graph priority, swallowing what it claims, through its
// overridable touch members.
#pragma once

#include "kite/EventDispatcher.h"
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
  void onEnter() override;
  void onExit() override;

  // Off by default. While on, a swallowing one-touch listener bound to the
  // layer hands its calls to the members below; it is bound from entry to
  // exit (or from switching on while running), so a paused or not running
  // layer gets nothing. Switching off unbinds it at once: a touch the layer
  // had claimed gets no more calls.
  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }

  // began answers whether the layer claims the touch (by default it does
  // not); the others reach the layer only for touches it claimed. By
  // default they do nothing.
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

 private:
  void bindTouchListener();
  void unbindTouchListener();

  bool touchEnabled_ = false;
  RefPtr<TouchListener> touchListener_;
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
