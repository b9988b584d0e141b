/*
 * Implements the node of the scene tree: its children and components, the enter and exit walks,
 * transforms, inherited colour and opacity, and drawing. A parent holds references to its
 * children, while a child has a plain pointer back, so unlinking must clear parent_. Adding goes
 * through canAdopt and insertChild; removal runs onExit, then the optional cleanup. Actions,
 * timers and listeners live in the managers of SceneManager, filed under the node. Hooks may
 * change the tree while it is walked, so the enter and exit walks use copied lists and recheck
 * each entry.
 */
#include "kite/Node.h"

#include <algorithm>
#include <cmath>

#include "GraphCheck.h"
#include "kite/Action.h"
#include "kite/Component.h"
#include "kite/DrawContext.h"
#include "kite/GLProgram.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

namespace kite {

Node::Node() = default;

Node::~Node() {
#ifdef KITE_SANITIZE
  if (running_) graph_check::nodeStoppedRunning();
#endif
  // The world must not report about a node that is going.
  PhysicsWorld::removeContactListenersForNode(this);
  if (physicsBody_) physicsBody_->detachFromNode(true);
  // A child can outlive this node if something else holds it, and must not walk up into freed
  // memory.
  for (Node* child : children_) child->parent_ = nullptr;
  // A node being destroyed lets its components go without their hooks.
  for (Component* c : components_) c->owner_ = nullptr;
  // The managers know this node by its address, so their entries have to go before the memory
  // does.
  SceneManager& sm = SceneManager::shared();
  sm.getActionManager().removeAllActionsFromTarget(this);
  sm.getScheduler().unscheduleAllForTarget(this);
  sm.getEventDispatcher().removeListenersForNode(this);
}

Node* Node::create() { return kite::create<Node>(); }

bool Node::init() { return true; }

// --- tree ---

void Node::addChild(Node* child) {
  // Checked here as well as in canAdopt, because the call below reads the child's fields first.
  if (!child) {
    log("kite: addChild got a null child");
    return;
  }
  addChild(child, child->localZ_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
  if (!child) {
    log("kite: addChild got a null child");
    return;
  }
  addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!canAdopt(child)) return;
  // Set only after canAdopt agrees, so a refused child is unchanged, and before insertChild, so
  // onEnter sees the new tag.
  child->tag_ = tag;
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!canAdopt(child)) return;
  child->name_ = name;
  insertChild(child, localZOrder);
}

bool Node::canAdopt(const Node* child) const {
  if (!child) {
    log("kite: addChild got a null child");
    return false;
  }
  if (child->parent_) {
    log("kite: addChild: node (tag %d, name '%s') already has a parent", child->tag_,
        child->name_.c_str());
    return false;
  }
  // Adopting itself or an ancestor would close a loop that every upward walk
  // (getScene, transforms) would follow forever.
  for (const Node* n = this; n; n = n->parent_) {
    // The child has no parent at this point, so a match means it is the root of the tree this node
    // is in.
    if (n == child) {
      log("kite: addChild: node (tag %d, name '%s') cannot be added to itself or a descendant",
          child->tag_, child->name_.c_str());
      return false;
    }
  }
  return true;
}

void Node::insertChild(Node* child, int localZOrder) {
  children_.pushBack(child);
  child->parent_ = this;
  child->localZ_ = localZOrder;
  drawOrderChanged();
  // Runs last because onEnter reads parent_ and may look at its siblings. Under a node that is not
  // running, the child waits for this node's own onEnter.
  if (running_) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
  // Searches direct children only; with duplicate tags the one earliest in the list wins.
  for (Node* c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // Null when the topmost node is not a Scene, as in a tree not yet added to one.
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) {
    log("kite: removeChild got a null child");
    return;
  }
  long index = children_.indexOf(child);
  // A node that is not a child here is ignored without a log line.
  if (index < 0) return;
  detachChild(static_cast<size_t>(index), cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
  // Keeps the child alive through its hooks and the erase, either of which may drop the last other
  // reference.
  RefPtr<Node> child(children_.at(index));
  // Not tied to this node's own state: during an exit walk this node has
  // already stopped running while the child still runs.
  if (child->running_) child->onExit();
  // Without cleanup the child keeps its actions and timers, so it can be added again and carry on.
  if (cleanup) child->cleanup();
  // The exit hooks may have moved things around: look the child up again.
  long now = children_.indexOf(child.get());
  // If a hook has already removed the child, the index is -1 and parent_ is left alone, since it
  // may name a new parent by now.
  if (now >= 0) {
    child->parent_ = nullptr;
    children_.erase(static_cast<size_t>(now));
    drawOrderChanged();
  }
}

void Node::removeChildByTag(int tag, bool cleanup) {
  Node* child = getChildByTag(tag);
  if (!child) {
    log("kite: removeChildByTag: no child with tag %d", tag);
    return;
  }
  removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  Node* child = getChildByName(name);
  if (!child) {
    log("kite: removeChildByName: no child named '%s'", name.c_str());
    return;
  }
  removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // The copy holds the children while the list is emptied first. A child added by one of the hooks
  // below therefore stays in the new list.
  RefVector<Node> old = children_;
  children_.clear();
  drawOrderChanged();
  for (Node* child : old) {
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // parent_ stays set through the hooks, so onExit can still reach the scene, and addChild
    // refuses the child until this point.
    if (child->parent_ == this) child->parent_ = nullptr;
  }
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child) {
    log("kite: reorderChild got a null child");
    return;
  }
  // Another node's child is left as it is, without a log line.
  if (child->parent_ != this) return;
  child->localZ_ = localZOrder;
  drawOrderChanged();
}

void Node::setLocalZOrder(int z) {
  localZ_ = z;
  drawOrderChanged();
}

std::vector<Node*> Node::childrenInDrawOrder() const {
  // Plain pointers, valid only while the children stay in place. Equal depths keep their list
  // order: A, B and C at depths 0, 1 and 0 come out as A, C, B.
  std::vector<Node*> out(children_.begin(), children_.end());
  const auto byDepth = [](const Node* a, const Node* b) { return a->localZ_ < b->localZ_; };
  // Usually already in order (one depth): skip the sort's buffer then.
  if (!std::is_sorted(out.begin(), out.end(), byDepth))
    std::stable_sort(out.begin(), out.end(), byDepth);
  return out;
}

// --- life cycle ---

void Node::onEnter() {
  // A child added below a frozen node starts frozen too, as freezeSubtree reached only the
  // children present at the time.
  if (parent_) frozen_ = parent_->frozen_;
#ifdef KITE_SANITIZE
  if (!running_) graph_check::nodeStartedRunning();
#endif
  // Set before the children enter, so a child added by a hook is entered by insertChild at once;
  // the running_ test in the loop then keeps it from entering twice.
  running_ = true;
  enteredFrame_ = currentFrame();
  if (!parent_) drawOrderChanged();  // a tree starts its run: a new running scene
  if (physicsBody_) physicsBody_->nodeRunningChanged(true);
  RefVector<Node> kids = children_;
  for (Node* child : kids)
    if (child->parent_ == this && !child->running_) child->onEnter();
  // Entering clears an earlier pause, before the components' hooks run.
  resume();
  RefVector<Component> components = components_;
  for (Component* c : components)
    if (c->owner_ == this) c->onEnter();
}

void Node::onExit() {
  // Components leave first, while the node still counts as running, mirroring onEnter where they
  // come last.
  RefVector<Component> components = components_;
  for (Component* c : components)
    if (c->owner_ == this) c->onExit();
#ifdef KITE_SANITIZE
  if (running_) graph_check::nodeStoppedRunning();
#endif
  running_ = false;
  // A node taken out of a frozen subtree must not carry the freeze to its next place.
  frozen_ = false;
  if (!parent_) drawOrderChanged();
  if (physicsBody_) physicsBody_->nodeRunningChanged(false);
  // The copy lets hooks remove siblings; the test below skips a child that has been detached or
  // has already stopped.
  RefVector<Node> kids = children_;
  for (Node* child : kids)
    if (child->parent_ == this && child->running_) child->onExit();
}

void Node::freezeSubtree() {
  frozen_ = true;
  for (Node* child : children_) child->freezeSubtree();
}

// Drops actions, timers and listeners for the whole subtree but leaves the tree links alone.
// Children are copied because the loop calls into them.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  SceneManager::shared().getEventDispatcher().removeListenersForNode(this);
  PhysicsWorld::removeContactListenersForNode(this);
  if (physicsBody_) physicsBody_->nodeRunningChanged(false);
  RefVector<Node> kids = children_;
  for (Node* child : kids) child->cleanup();
}

// --- geometry ---

AffineTransform Node::getNodeToParentTransform() const {
  // Reading right to left, a point is shifted by the anchor, scaled, skewed, rotated and then
  // moved to the position. For a 100 x 40 node with a centred anchor, scale 2 and position (200,
  // 100), the origin goes to (-50, -20), (-100, -40) and at last (100, 60).
  const Vec2 ap = getAnchorPointInPoints();
  Vec2 pos = position_;
  // Cancels the anchor shift at the end, so position_ names the lower left corner of an unscaled,
  // unrotated node, while scaling and rotation still turn about the anchor.
  if (ignoreAnchor_) pos += ap;
  AffineTransform t = AffineTransform::translation(pos.x, pos.y);
  // Negated: rotation_ counts in the opposite direction to AffineTransform::rotation.
  if (rotation_ != 0) t = t * AffineTransform::rotation(-degreesToRadians(rotation_));
  if (skewX_ != 0 || skewY_ != 0) {
    AffineTransform skew;
    skew.b = std::tan(degreesToRadians(skewY_));
    skew.c = std::tan(degreesToRadians(skewX_));
    t = t * skew;
  }
  if (scaleX_ != 1 || scaleY_ != 1) t = t * AffineTransform::scaling(scaleX_, scaleY_);
  if (ap.x != 0 || ap.y != 0) t = t * AffineTransform::translation(-ap.x, -ap.y);
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor is multiplied on the left, nearest first, so the node's own transform applies to
  // a point before its parents' do.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // Measured from the anchor: with a centred anchor on a 100 x 40 node, (60, 20) becomes (10, 0).
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// Returns false and leaves nodePoint untouched when this node or an ancestor is flattened, for
// instance by a scale of 0.
bool Node::tryConvertToNodeSpace(const Vec2& worldPoint, Vec2& nodePoint) const {
  // Each link is checked on its own: a product can round away from zero.
  for (const Node* n = this; n; n = n->parent_)
    if (!n->getNodeToParentTransform().isInvertible()) return false;
  const AffineTransform world = getNodeToWorldTransform();
  if (!world.isInvertible()) return false;
  nodePoint = world.inverse().apply(worldPoint);
  return true;
}

bool Node::containsWorldPoint(const Vec2& worldPoint) const {
  const Rect content(Vec2(), getContentSize());  // lazy content size (labels)
  Vec2 local;
  // The area test comes first, so an empty node contains no point, not even its own origin.
  return content.hasArea() && tryConvertToNodeSpace(worldPoint, local) &&
         content.containsPoint(local);
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect(
      Rect(Vec2(), getContentSize()));  // lazy content size (labels)
}

// --- appearance ---

uint8_t Node::getDisplayedOpacity() const {
  // The parent's flag decides, level by level, so the chain ends at the first ancestor that does
  // not cascade. Opacity 128 under a parent shown at 128 gives 64.
  if (!parent_ || !parent_->cascadeOpacity_) return opacity_;
  return static_cast<uint8_t>(opacity_ * parent_->getDisplayedOpacity() / 255);
}

Color3B Node::getDisplayedColor() const {
  if (!parent_ || !parent_->cascadeColor_) return color_;
  // Fetched once for the three channels, since each call walks up the tree.
  const Color3B p = parent_->getDisplayedColor();
  return Color3B(static_cast<uint8_t>(color_.r * p.r / 255),
                 static_cast<uint8_t>(color_.g * p.g / 255),
                 static_cast<uint8_t>(color_.b * p.b / 255));
}

void Node::setUserObject(Object* o) { userObject_ = o; }

// --- physics ---

void Node::setPhysicsBody(PhysicsBody* body) {
  if (body == physicsBody_.get()) return;
  // A body counts as taken only if the node it names also names it back.
  if (body && body->getNode() && body->getNode()->getPhysicsBody() == body) {
    log("kite: setPhysicsBody: the body already belongs to a node (tag %d)",
        body->getNode()->getTag());
    return;
  }
  // Holds the old body until it is detached. The new one is stored first, so call-backs during the
  // detach already see it on this node.
  RefPtr<PhysicsBody> old = physicsBody_;
  physicsBody_ = body;
  if (old) {
    // Motion carries over only between two dynamic bodies.
    if (body && body->isDynamic() && old->isDynamic()) body->setVelocity(old->getVelocity());
    old->detachFromNode(false);
  }
  // The old body's separation call-backs may have replaced it again.
  if (body && physicsBody_.get() == body) body->attachToNode(this);
}

void Node::bodyFollowsNode() {
  if (physicsBody_) physicsBody_->nodeMoved();
}

// --- actions ---

Action* Node::runAction(Action* action) {
  if (!action) {
    log("kite: runAction got a null action");
    return nullptr;
  }
  SceneManager::shared().getActionManager().addAction(action, this);
  return action;
}

void Node::stopAllActions() {
  SceneManager::shared().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  if (!action) {
    log("kite: stopAction got a null action");
    return;
  }
  SceneManager::shared().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
  SceneManager::shared().getActionManager().removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
  SceneManager::shared().getActionManager().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
  return SceneManager::shared().getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
  return SceneManager::shared().getActionManager().numberOfRunningActions(this);
}

// --- step and timers ---

void Node::scheduleUpdate() {
  // One scheduler entry serves both update() and the components; this flag records whether
  // update() itself was asked for.
  updateScheduled_ = true;
  SceneManager::shared().getScheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
  if (!updateScheduled_) return;
  updateScheduled_ = false;
  // Components keep the node's step entry.
  if (components_.empty()) SceneManager::shared().getScheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
  schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(TimerCallback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  if (!callback) {
    log("kite: schedule '%s' got no callback", key.c_str());
    return;
  }
  SceneManager::shared().getScheduler().schedule(this, key, std::move(callback), interval, repeat,
                                                 delay);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
  if (!callback) {
    log("kite: scheduleOnce '%s' got no callback", key.c_str());
    return;
  }
  // With interval and repeat both 0, the delay is the only wait before the single call.
  SceneManager::shared().getScheduler().schedule(this, key, std::move(callback), 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
  SceneManager::shared().getScheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
  return SceneManager::shared().getScheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
  // Must be cleared along with the entry: a component added later schedules the node again, and
  // runStep would then call update() unasked.
  updateScheduled_ = false;
  SceneManager::shared().getScheduler().unscheduleAllForTarget(this);
}

// --- pause ---

void Node::pause() { paused_ = true; }

void Node::resume() { paused_ = false; }

void Node::visit(DrawContext& context) {
  // Hides the whole subtree, since children are visited only from here.
  if (!visible_) return;
  // Push and pop have to stay paired around the contents, so that siblings drawn next do not
  // inherit this node's state.
  context.pushNode(*this);
  visitContents(context);
  context.pop();
}

void Node::visit() {
  DrawContext* context = DrawContext::current();
  if (!context) {
    log("kite: visit() with no drawing target (begin a render texture first)");
    return;
  }
  visit(*context);
}

void Node::visitContents(DrawContext& context) {
  // A leaf needs no order list.
  if (children_.empty()) {
    draw(context);
    return;
  }
  const std::vector<Node*> order = childrenInDrawOrder();
  size_t i = 0;
  // Negative depths lie behind the node's own drawing: children at -1, 0 and 2 give -1, the node,
  // 0, 2.
  for (; i < order.size() && order[i]->localZ_ < 0; ++i) order[i]->visit(context);
  draw(context);
  for (; i < order.size(); ++i) order[i]->visit(context);
}

void Node::draw(DrawContext&) {}

void Node::setGLProgram(GLProgram* program) { glProgram_ = program; }

GLProgram* Node::getGLProgram() const { return glProgram_.get(); }

// --- components ---

bool Node::addComponent(Component* component) {
  if (!component) {
    log("kite: addComponent got a null component");
    return false;
  }
  if (component->owner_) {
    log("kite: addComponent: component '%s' already has an owner", component->getName().c_str());
    return false;
  }
  // Names must be unique within a node, but several components may have none.
  if (!component->getName().empty() && getComponent(component->getName())) {
    log("kite: addComponent: the node already has a component named '%s'",
        component->getName().c_str());
    return false;
  }
  // onAdd or onEnter may remove the component again; this keeps it alive until the end.
  RefPtr<Component> keep(component);
  components_.pushBack(component);
  component->owner_ = this;
  SceneManager::shared().getScheduler().scheduleUpdate(this);
  component->onAdd();
  // Checks the owner again because onAdd may have taken the component off; the result is true even
  // then.
  if (running_ && component->owner_ == this) component->onEnter();
  return true;
}

Component* Node::getComponent(const std::string& name) const {
  for (Component* c : components_)
    if (c->getName() == name) return c;
  return nullptr;
}

bool Node::removeComponent(const std::string& name) {
  Component* c = getComponent(name);
  return c && removeComponent(c);
}

bool Node::removeComponent(Component* component) {
  if (!component || component->owner_ != this || !components_.contains(component)) return false;
  RefPtr<Component> keep(component);
  // The hooks run while owner_ is still set, so they can reach the node.
  if (running_) component->onExit();
  component->onRemove();
  component->owner_ = nullptr;
  components_.eraseObject(component);
  // The step entry goes only when neither a component nor update() needs it.
  if (components_.empty() && !updateScheduled_)
    SceneManager::shared().getScheduler().unscheduleUpdate(this);
  return true;
}

void Node::removeAllComponents() {
  // A copy, because removeComponent erases from components_. One already removed by another's hook
  // is simply refused.
  RefVector<Component> all = components_;
  for (Component* c : all) removeComponent(c);
}

void Node::runStep(float dt) {
  if (updateScheduled_) update(dt);
  // Tested after update(), which may itself have added or removed components.
  if (components_.empty()) return;
  // Copied so that a step may change the list; a component added during the loop gets its first
  // step in a later call.
  RefVector<Component> components = components_;
  for (Component* c : components) {
    // A node removed or paused by a step gets no further call in this phase.
    if (!isActive()) return;
    if (c->owner_ == this && c->isEnabled()) c->update(dt);
  }
}

}  // namespace kite
