/*
 * Builds scenes and full-view layers, and ties a layer's touch listener to the time it is on
 * stage. The factories here allocate, run a bool init, then either autorelease the object or
 * delete it. Scenes and layers take the visible size known when init runs. A layer keeps one
 * listener object, which is registered on entry or when touch is switched on while running, and
 * removed on exit or when touch is switched off.
 */
#include "kite/Scene.h"

#include "kite/DrawContext.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/SceneManager.h"

namespace kite {

Scene::Scene() = default;

Scene::~Scene() = default;

Scene* Scene::create() { return kite::create<Scene>(); }

Scene* Scene::createWithPhysics() {
  auto* scene = new (std::nothrow) Scene();
  if (scene && scene->initWithPhysics()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

// The base init runs first, so a scene without a world is refused as a whole and
// createWithPhysics() returns null.
bool Scene::initWithPhysics() {
  if (!init()) return false;
  physicsWorld_ = PhysicsWorld::create();
  if (!physicsWorld_) {
    log("kite: the physics world of a new scene could not be made");
    return false;
  }
  return true;
}

bool Scene::init() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(SceneManager::shared().getVisibleSize());
  return true;
}

Layer* Layer::create() { return kite::create<Layer>(); }

bool Layer::init() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(SceneManager::shared().getVisibleSize());
  return true;
}

// Bound per entry rather than once: a removal with cleanup takes the
// node's listeners away, and the layer may be added again.
void Layer::onEnter() {
  Node::onEnter();
  if (touchEnabled_) bindTouchListener();
}

// The listener goes before the base class runs its exit, the reverse of the order in onEnter().
void Layer::onExit() {
  unbindTouchListener();
  Node::onExit();
}

// Off stage only the flag changes; onEnter() reads it later and binds then.
void Layer::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
  if (!enabled)
    unbindTouchListener();
  else if (isRunning())
    bindTouchListener();
}

// May be called repeatedly: the listener is made once and kept, and it is added only while no node
// holds it. Switching touch on twice therefore registers it once.
void Layer::bindTouchListener() {
  if (!touchListener_) {
    touchListener_ = TouchListener::create();
    if (!touchListener_) {
      log("kite: the touch listener of a layer (tag %d) could not be made", getTag());
      return;
    }
    // A swallowing listener that claims a touch keeps it from those behind. The default
    // onTouchBegan() returns false, so a plain layer claims nothing.
    touchListener_->setSwallowTouches(true);
    // The dispatcher retains the node around each call and drops the
    // listeners of a node that dies, so `this` is valid whenever these run.
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  }
  if (!touchListener_->getNode())
    SceneManager::shared().getEventDispatcher().addTouchListener(touchListener_.get(), this);
}

void Layer::unbindTouchListener() {
  if (touchListener_)
    SceneManager::shared().getEventDispatcher().removeListener(touchListener_.get());
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }

void Layer::onTouchMoved(Touch*, Event*) {}

void Layer::onTouchEnded(Touch*, Event*) {}

void Layer::onTouchCancelled(Touch*, Event*) {}

LayerColor* LayerColor::create() { return kite::create<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
  auto* layer = new (std::nothrow) LayerColor();
  if (layer && layer->initWithColor(color)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* layer = new (std::nothrow) LayerColor();
  if (layer && layer->initWithColor(color, width, height)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

// Transparent black, so a layer made without a colour fills the view but shows nothing until it is
// given one.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  const Size s = SceneManager::shared().getVisibleSize();
  return initWithColor(color, s.width, s.height);
}

// Layer::init() sets the content size to the visible size, so the requested size must be set after
// it or it would be lost. The alpha goes to the node's opacity, apart from the RGB part.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::draw(DrawContext& context) {
  const Size& s = getContentSize();
  if (s.width <= 0 || s.height <= 0) return;
  context.drawSolidQuad(Rect(0, 0, s.width, s.height), context.getDisplayedColor4B());
}

}  // namespace kite
