// Node: the scene graph's element. Keeps children in insertion order (the
// order logic walks and look-ups search); depth only decides drawing and touch
// priority. Owns its place in the frame loop: actions, per-frame step, timers
// and pause all live here and are forwarded to the scene manager's parts.
// Drawing is done by content-node subclasses through draw().
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kite/Geometry.h"
#include "kite/Object.h"

namespace kite {

class Action;
class Component;
class Scene;
class DrawContext;
class GLProgram;
class PhysicsBody;

class Node : public Object {
 public:
  static constexpr int kInvalidTag = -1;

  Node();
  ~Node() override;
  static Node* create();
  virtual bool init();

  // --- tree ---
  // Every form refuses (with a log line) a null child, one that has a
  // parent, and this node or any of its ancestors.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  // First match in child order.
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  template <class T>
  T* getChildByTag(int tag) const {
    return dynamic_cast<T*>(getChildByTag(tag));
  }
  const RefVector<Node>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  // The scene at the root of this node's tree, or null.
  Scene* getScene() const;

  // A running child that is removed gets its exit, also when this node is
  // in its own exit walk.
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  // Depth changes drawing and touch order only, never the child list.
  virtual void reorderChild(Node* child, int localZOrder);
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZ_; }
  // Children sorted for drawing: by depth, then insertion (stable).
  std::vector<Node*> childrenInDrawOrder() const;
  // Changes with everything that can move a node in draw order anywhere: a
  // child added or removed, a depth change, a tree starting or ending its
  // run. Orders derived from the tree (touch priority) are cached against it.
  static uint64_t drawOrderVersion() { return drawOrderVersion_; }

  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }

  // --- life cycle ---
  // Enters children in child order, then resumes this node. Subclasses call
  // the base first.
  virtual void onEnter();
  virtual void onExit();
  // Stops actions, timers and listeners of the whole subtree.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // --- geometry ---
  virtual void setPosition(const Vec2& p) {
    position_ = p;
    bodyFollowsNode();
    onTransformChanged();
  }
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  virtual void setAnchorPoint(const Vec2& a) { anchor_ = a; }
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const {
    const Size& size = getContentSize();
    return {anchor_.x * size.width, anchor_.y * size.height};
  }
  // --- lazy content size (labels): begin ---
  virtual void setContentSize(const Size& s) {
    contentSize_ = s;
    contentSizeStale_ = false;
  }
  // A stale size is computed (refreshContentSize) on this first read.
  const Size& getContentSize() const {
    if (contentSizeStale_) const_cast<Node*>(this)->refreshContentSize();
    return contentSize_;
  }
  // --- lazy content size (labels): end ---
  virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  virtual void setScaleX(float s) { scaleX_ = s; }
  virtual void setScaleY(float s) { scaleY_ = s; }
  // The x scale; the two are assumed equal.
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Clockwise degrees.
  virtual void setRotation(float degrees) {
    rotation_ = degrees;
    bodyFollowsNode();
    onTransformChanged();
  }
  float getRotation() const { return rotation_; }
  void setSkewX(float degrees) { skewX_ = degrees; }
  void setSkewY(float degrees) { skewY_ = degrees; }
  float getSkewX() const { return skewX_; }
  float getSkewY() const { return skewY_; }
  // When on, the position places the node's bottom-left corner.
  void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // The same, relative to the anchor point.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  // Hit tests go through these. A node whose transform, or an ancestor's, is
  // singular (a scale of 0) has no inside: the conversion fails, leaving
  // `nodePoint` as it was, and the node contains no point.
  bool tryConvertToNodeSpace(const Vec2& worldPoint, Vec2& nodePoint) const;
  // Whether the world point lies in the content rectangle (0, 0, w, h),
  // edges included; a rectangle of no area contains nothing.
  bool containsWorldPoint(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  // Axis-aligned box of the transformed content rectangle, in parent space.
  Rect getBoundingBox() const;

  // --- appearance ---
  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(const Color3B& c) { color_ = c; }
  const Color3B& getColor() const { return color_; }
  // A cascading node passes its displayed opacity or colour to its children.
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  uint8_t getDisplayedOpacity() const;
  Color3B getDisplayedColor() const;

  // --- user slots ---
  void setUserObject(Object* o);
  Object* getUserObject() const { return userObject_.get(); }
  void setUserData(void* d) { userData_ = d; }
  void* getUserData() const { return userData_; }

  // --- physics ---
  // The body is in the world of the node's scene while the node runs. A
  // replaced body leaves the world; a dynamic replacement takes its velocity.
  void setPhysicsBody(PhysicsBody* body);
  PhysicsBody* getPhysicsBody() const { return physicsBody_.get(); }

  // --- actions ---
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- per-frame step and timers ---
  void scheduleUpdate();
  void unscheduleUpdate();
  bool isUpdateScheduled() const { return updateScheduled_; }
  virtual void update(float dt);

  using TimerCallback = std::function<void(float)>;
  // Fires every `interval` seconds (first one interval from now), forever.
  void schedule(TimerCallback callback, float interval, const std::string& key);
  // Fires `repeat` + 1 times, the first after `delay` seconds.
  void schedule(TimerCallback callback, float interval, unsigned repeat, float delay,
                const std::string& key);
  void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
  template <class T>
  void schedule(void (T::*method)(float), float interval) {
    schedule([this, method](float dt) { (static_cast<T*>(this)->*method)(dt); }, interval,
             keyOf(method));
  }
  template <class T>
  void scheduleOnce(void (T::*method)(float), float delay) {
    scheduleOnce([this, method](float dt) { (static_cast<T*>(this)->*method)(dt); }, delay,
                 keyOf(method));
  }
  template <class T>
  void unschedule(void (T::*method)(float)) {
    unschedule(keyOf(method));
  }
  template <class T>
  bool isScheduled(void (T::*method)(float)) const {
    return isScheduled(keyOf(method));
  }
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();

  // --- pause: halts actions, timers, step and listeners of this node only ---
  virtual void pause();
  virtual void resume();
  bool isPaused() const { return paused_; }
  // Running, not paused and not in the outgoing scene of a fade: what every
  // dispatch checks.
  bool isActive() const { return running_ && !paused_ && !frozen_; }

  // --- drawing ---
  // Draws the subtree in draw order: children of negative depth, this node,
  // then the rest; an invisible node hides its subtree. Nodes that draw
  // their children differently (clipping) override it; an override hides
  // visit() below, so it adds `using Node::visit;`.
  virtual void visit(DrawContext& context);
  // Visits into the current drawing target (a render texture between its
  // begin and end); logged and ignored when there is none.
  void visit();
  // Draws this node's own content, in node space.
  virtual void draw(DrawContext& context);

  // Program of the nodes that draw (null: the renderer's default). Sprite
  // and the other content nodes draw through it.
  virtual void setGLProgram(GLProgram* program);
  virtual GLProgram* getGLProgram() const;

  // --- components (see Component.h) ---
  // False (logged) for null, a component that has an owner, or a name
  // already taken here. Components step in phase (d), after the node's own
  // update, in the order added, while the node is active; they stop with
  // unscheduleAllCallbacks and cleanup, like the node's own step.
  bool addComponent(Component* component);
  // First component with the name, or null.
  Component* getComponent(const std::string& name) const;
  bool removeComponent(const std::string& name);
  bool removeComponent(Component* component);
  void removeAllComponents();
  const RefVector<Component>& getComponents() const { return components_; }

  // The scheduler's phase (d) call: update() when scheduled, then the
  // components' steps.
  void runStep(float dt);

  // Frame in which the node last entered: it first runs in the frame after.
  uint64_t enteredFrame() const { return enteredFrame_; }

 protected:
  // Hook for nodes whose position or rotation feeds another system; a
  // physics body has already followed when it runs.
  virtual void onTransformChanged() {}
  // --- lazy content size (labels): begin ---
  // A node whose size is costly to compute (a label's layout) marks it
  // stale instead; the next read calls refreshContentSize(), which sets it
  // (setContentSize clears the mark).
  void markContentSizeStale() { contentSizeStale_ = true; }
  bool isContentSizeStale() const { return contentSizeStale_; }
  virtual void refreshContentSize() { contentSizeStale_ = false; }
  // --- lazy content size (labels): end ---
  // The walk of visit() after its visibility test and push: children of
  // negative depth, draw(), the rest.
  void visitContents(DrawContext& context);

  template <class M>
  static std::string keyOf(M method) {
    std::string key(sizeof method, '\0');
    std::memcpy(&key[0], &method, sizeof method);
    return "m:" + key;
  }

 private:
  static void drawOrderChanged() { ++drawOrderVersion_; }
  // Null, parented, this node or one of its ancestors: logged, false.
  bool canAdopt(const Node* child) const;
  void insertChild(Node* child, int localZOrder);
  // Moves the physics body to where the node now is.
  void bodyFollowsNode();
  void detachChild(size_t index, bool cleanup);
  // The scene manager freezes the outgoing scene of a fade; a node entering
  // under a frozen parent is frozen too, and exiting thaws it.
  friend class SceneManager;
  void freezeSubtree();
  // Kept by the dispatcher, so that a node without listeners (most of them)
  // is passed over without a search when it goes.
  friend class EventDispatcher;
  unsigned listenerCount_ = 0;

  static inline uint64_t drawOrderVersion_ = 0;

  // Laid out by use: what every dispatch, step and transform pass reads of
  // a node (reference count and state, tree links, geometry) fills its
  // first two cache lines; what only drawing and look-ups read comes after.
  bool running_ = false;
  bool paused_ = false;
  bool updateScheduled_ = false;
  bool frozen_ = false;
  int localZ_ = 0;
  uint64_t enteredFrame_ = 0;
  Node* parent_ = nullptr;
  RefVector<Node> children_;

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  bool contentSizeStale_ = false;  // lazy content size (labels)
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  float skewX_ = 0, skewY_ = 0;
  bool ignoreAnchor_ = false;
  bool visible_ = true;
  RefPtr<PhysicsBody> physicsBody_;

  int tag_ = kInvalidTag;
  std::string name_;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;

  RefPtr<Object> userObject_;
  RefPtr<GLProgram> glProgram_;
  RefVector<Component> components_;
  void* userData_ = nullptr;
};

}  // namespace kite
