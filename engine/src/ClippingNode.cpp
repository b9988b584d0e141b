#include "kite/ClippingNode.h"

#include <vector>

#include "GLContext.h"
#include "GLHeaders.h"
#include "kite/DrawContext.h"
#include "kite/GLProgram.h"
#include "kite/Log.h"
#include "kite/Renderer.h"

namespace kite {

namespace {

// Stencil bit of the innermost clipping node being drawn; -1 outside all.
int gLayer = -1;

const char* kAlphaTestFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_alphaValue;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  vec4 c = v_color * texture2D(u_texture, v_texCoord);
  if (c.a <= u_alphaValue) discard;
  gl_FragColor = c;
}
)";

GLProgram* alphaTestProgram() {
  static RefPtr<GLProgram> program =
      GLProgram::createWithByteArrays(GLProgram::defaultVertexSource(), kAlphaTestFragment);
  return program.get();
}

int stencilBits() {
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  return bits;
}

// Children of layer `layer` pass where its bit and every enclosing bit are set.
void testAgainstLayer(int layer) {
  const GLuint mask = (1u << layer) | ((1u << layer) - 1);
  glStencilFunc(GL_EQUAL, static_cast<GLint>(mask), mask);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilMask(0);
}

}  // namespace

ClippingNode::~ClippingNode() = default;

ClippingNode* ClippingNode::create() { return kite::create<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* node = new (std::nothrow) ClippingNode();
  if (node && node->init(stencil)) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
  setStencil(stencil);
  return true;
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil_.get() == stencil) return;
  RefPtr<Node> old = stencil_;
  stencil_ = stencil;
  if (isRunning()) {
    if (old && old->isRunning()) old->onExit();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
  }
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
  if (stencil_ && stencil_->isRunning()) stencil_->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  Node::cleanup();
  if (stencil_) stencil_->cleanup();
}

void ClippingNode::visit(DrawContext& context) {
  if (!isVisible()) return;
  context.pushNode(*this);
  if (!stencil_ || !stencil_->isVisible()) {
    // An empty stencil covers nothing.
    if (inverted_) visitContents(context);
  } else if (!context.getRenderer() || GLContext::currentGeneration() == 0) {
    visitContents(context);
  } else {
    drawClipped(context);
  }
  context.pop();
}

void ClippingNode::drawClipped(DrawContext& context) {
  context.flush();  // what came before is drawn unclipped, and the target is bound
  const int layer = gLayer + 1;
  if (layer >= stencilBits() || layer >= 31) {
    static bool logged = false;  // once: it would repeat every frame
    if (!logged)
      log("kite: clipping nodes nested %d deep exceed the stencil buffer; drawn unclipped",
          layer + 1);
    logged = true;
    visitContents(context);
    return;
  }
  const GLuint bit = 1u << layer;
  glEnable(GL_STENCIL_TEST);
  // Clear this layer's bit: to 1 when inverted (the stencil then clears it).
  glStencilMask(bit);
  glClearStencil(inverted_ ? 0xff : 0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glClearStencil(0);
  // The stencil's fragments all fail the test, and failing writes the bit.
  glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
  glStencilOp(inverted_ ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  drawStencil(context);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  testAgainstLayer(layer);
  gLayer = layer;
  visitContents(context);
  context.flush();
  gLayer = layer - 1;
  if (gLayer >= 0) {
    testAgainstLayer(gLayer);
  } else {
    glDisable(GL_STENCIL_TEST);
    glStencilMask(~0u);
  }
}

void ClippingNode::drawStencil(DrawContext& context) {
  // The stencil is recorded on its own and drawn with the alpha test in place
  // of its nodes' programs.
  std::vector<DrawBatch> batches;
  std::vector<Vertex> vertices;
  {
    DrawContext recorder(nullptr, context.getTarget());
    recorder.pushTransform(context.getTransform());
    stencil_->visit(recorder);
    batches = recorder.pendingBatches();
    vertices = recorder.pendingVertices();
  }
  if (batches.empty()) return;
  GLProgram* test = alphaThreshold_ < 1.f ? alphaTestProgram() : nullptr;
  if (test) test->setUniformFloat("u_alphaValue", alphaThreshold_);
  for (DrawBatch& b : batches) {
    b.program = test;
    b.uniforms = test ? test->getUniforms() : nullptr;
  }
  context.getRenderer()->submit(context.getTarget(), vertices, batches);
}

}  // namespace kite
