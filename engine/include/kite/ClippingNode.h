// ClippingNode: draws its children only where its stencil node draws (or,
// inverted, only where it does not), through the GL stencil buffer. The
// stencil is not a child: it is drawn in the clipping node's space, is not
// shown, and enters, exits and is cleaned up with the clipping node.
//
// Alpha threshold: with the default of 1 every pixel the stencil's nodes
// cover counts, transparent ones included (a sprite clips by its whole
// rectangle); below 1, stencil pixels whose drawn alpha is <= the threshold
// do not count, so a soft-edged image clips by its shape. Without a
// (visible) stencil nothing is drawn, or, inverted, the children are drawn
// unclipped. Clipping nodes nest (one stencil bit a level, up to the
// buffer's depth; deeper ones draw unclipped with a log line). Without a
// live GL context the children are recorded unclipped.
#pragma once

#include "kite/Node.h"

namespace kite {

class ClippingNode : public Node {
 public:
  ClippingNode() = default;
  ~ClippingNode() override;
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  bool init() override;
  virtual bool init(Node* stencil);

  Node* getStencil() const { return stencil_.get(); }
  // The stencil enters or exits with the change when the clipping node runs.
  void setStencil(Node* stencil);
  // 0..1; see the file comment.
  float getAlphaThreshold() const { return alphaThreshold_; }
  void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
  bool isInverted() const { return inverted_; }
  void setInverted(bool inverted) { inverted_ = inverted; }

  void onEnter() override;
  void onExit() override;
  void cleanup() override;

  using Node::visit;
  void visit(DrawContext& context) override;

 private:
  void drawClipped(DrawContext& context);
  void drawStencil(DrawContext& context);

  RefPtr<Node> stencil_;
  float alphaThreshold_ = 1.f;
  bool inverted_ = false;
};

}  // namespace kite
