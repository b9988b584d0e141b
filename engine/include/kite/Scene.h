// Scene, Layer and LayerColor: the roots and full-view containers of the
// graph. Both ignore the anchor for position and take the visible size.
#pragma once

#include "kite/Node.h"

namespace kite {

class Scene : public Node {
 public:
  Scene() = default;
  static Scene* create();
  bool init() override;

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
