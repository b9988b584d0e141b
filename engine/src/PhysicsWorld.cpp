/*
 * Steps the Chipmunk space and keeps nodes, bodies and contact events in line with it. Each frame
 * the hook calls step on the running scene's world: node transforms go into the solver, one or
 * more sub-steps run, and dynamic bodies are written back to their nodes. Begin contacts are
 * answered inside the solver's call-back, while separations are queued and reported after each
 * sub-step. locked_ counts the nested stretches in which deferred body changes must wait;
 * flushDeferred applies them once it is back at zero. One listener list serves all worlds, and
 * report picks out those whose scene uses this world.
 */
#include <algorithm>
#include <cmath>

#include "PhysicsInternal.h"
#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/Physics.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

namespace kite {

using physics_internal::toCp;

namespace {

// Longest solver step; a faster world takes several per frame.
constexpr double kMaxStep = 1.0 / 60 + 1e-9;
// A frame that needs more still covers its whole time, in longer steps: 1/60 s at speed 10 asks
// for 10 steps and gets 8 of about 0.021 s.
constexpr int kMaxStepsPerFrame = 8;
// Rounds of deferred changes applied after one step before giving up on a
// handler that keeps making new ones.
constexpr int kMaxFlushRounds = 1000;

RefVector<ContactListener>& listeners() {
  // Never destroyed: nodes released at exit still unregister here.
  static auto* all = new RefVector<ContactListener>();
  return *all;
}

std::pair<const PhysicsBody*, const PhysicsBody*> keyOf(const PhysicsBody* a,
                                                        const PhysicsBody* b) {
  // begin and separate may see a pair in either order, so the key is sorted. std::less gives a
  // total order even for unrelated pointers, which a plain < does not promise.
  return std::less<const PhysicsBody*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

PhysicsShape* shapeOf(cpShape* shape) {
  return static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
}

}  // namespace

// The solver hands over pairs in an order that depends on where the shapes
// live in memory; a contact names the shape of the older body first.
bool PhysicsWorld::reportsBefore(const PhysicsShape* a, const PhysicsShape* b) {
  // Equal shapes compare false both ways, as the sort in reportSeparations requires.
  const uint64_t sa = a->body_->serial_, sb = b->body_->serial_;
  return sa != sb ? sa < sb : a->index_ < b->index_;
}

namespace {}  // namespace

// The solver's call-backs reach the world through its user data.
struct PhysicsCallbacks {
  static cpBool begin(cpArbiter* arbiter, cpSpace*, cpDataPointer data) {
    return static_cast<PhysicsWorld*>(data)->begin(arbiter) ? cpTrue : cpFalse;
  }
  static void separate(cpArbiter* arbiter, cpSpace*, cpDataPointer data) {
    static_cast<PhysicsWorld*>(data)->separate(arbiter);
  }
};

// --- listeners ---

ContactListener* ContactListener::create() { return kite::create<ContactListener>(); }

// A listener is bound to one node at a time; it has to be removed before it can be bound again.
void PhysicsWorld::addContactListener(ContactListener* listener, Node* node) {
  if (!listener || !node) {
    log("kite: physics addContactListener got a null %s", listener ? "node" : "listener");
    return;
  }
  if (listener->registered_) {
    log("kite: physics addContactListener: the listener is already bound");
    return;
  }
  listener->node_ = node;
  listener->registered_ = true;
  listeners().pushBack(listener);
}

void PhysicsWorld::removeContactListener(ContactListener* listener) {
  if (!listener || !listener->registered_) return;
  // The fields are cleared before the erase, which may drop the last reference. A report already
  // under way skips the listener because of this flag.
  listener->registered_ = false;
  listener->node_ = nullptr;
  listeners().eraseObject(listener);
}

void PhysicsWorld::removeContactListenersForNode(Node* node) {
  RefVector<ContactListener>& all = listeners();
  if (all.empty()) return;
  // removeContactListener erases from the shared list, so the loop runs over a copy.
  RefVector<ContactListener> copy = all;
  for (ContactListener* l : copy)
    if (l->node_ == node) removeContactListener(l);
}

// --- world ---

PhysicsWorld* PhysicsWorld::create() { return kite::create<PhysicsWorld>(); }

bool PhysicsWorld::init() {
  space_ = cpSpaceNew();
  if (!space_) return false;
  cpSpaceSetUserData(space_, this);
  cpSpaceSetGravity(space_, toCp(gravity_));
  cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space_);
  handler->beginFunc = &PhysicsCallbacks::begin;
  handler->separateFunc = &PhysicsCallbacks::separate;
  handler->userData = this;
  // Phase (f): the running scene's world only; a fade's outgoing scene is
  // frozen and not stepped.
  SceneManager::shared().setPhysicsHook([](double dt) {
    // The hook captures no world and looks up the current one on each call, so it cannot hold on
    // to a destroyed world.
    Scene* scene = SceneManager::shared().getRunningScene();
    if (PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr) world->step(dt);
  });
  return true;
}

PhysicsWorld::~PhysicsWorld() {
  // Nothing is reported while the world goes: its nodes may be half gone.
  tearingDown_ = true;
  // The copy holds the bodies until the space has been freed; by then their world_ is null.
  RefVector<PhysicsBody> bodies = bodies_;
  for (PhysicsBody* body : bodies) {
    for (PhysicsShape* shape : body->shapes_) cpSpaceRemoveShape(space_, shape->shape_);
    cpSpaceRemoveBody(space_, body->body_);
    body->world_ = nullptr;
    body->pushPending_ = false;
  }
  bodies_.clear();
  deferred_.clear();
  separations_.clear();
  pairs_.clear();
  if (space_) cpSpaceFree(space_);
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
  if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
    log("kite: physics setGravity (%g, %g) is not finite", gravity.x, gravity.y);
    return;
  }
  gravity_ = gravity;
  cpSpaceSetGravity(space_, toCp(gravity));
}

void PhysicsWorld::setSpeed(float speed) {
  // Zero is accepted and pauses the world, since step then returns at once.
  if (!(std::isfinite(speed) && speed >= 0)) {
    log("kite: physics setSpeed %g is not a finite number >= 0", speed);
    return;
  }
  speed_ = speed;
}

void PhysicsWorld::step(double frameDt) {
  // A handler calling step from inside a step gets no nested one. The negated comparisons also
  // turn away NaN.
  if (locked_ || !(speed_ > 0) || !(frameDt > 0)) return;
  // A handler may release the last outside reference to the world during the step.
  RefPtr<PhysicsWorld> keep(this);
  syncBeforeStep();
  double left = frameDt * speed_;
  // The slack in kMaxStep keeps rounding from turning a plain 1/60 s frame into two steps. A frame
  // of 1/30 s at speed 1 gives 2.
  const int steps = std::min(kMaxStepsPerFrame, static_cast<int>(std::ceil(left / kMaxStep)));
  // A handler may set the speed to 0, which drops the rest of the frame. Another positive speed
  // counts from the next frame, because left is already scaled.
  for (int i = 0; i < steps && speed_ > 0; ++i) {
    ++locked_;
    cpSpaceStep(space_, left / (steps - i));
    reportSeparations();
    --locked_;
    left -= left / (steps - i);
  }
  // Positions are written back before deferred changes are applied, and both wait until the lock
  // is released.
  syncAfterStep();
  flushDeferred();
}

void PhysicsWorld::syncBeforeStep() {
  // Ancestors may have moved since: bodies go where their nodes now are.
  RefVector<PhysicsBody> bodies = bodies_;
  for (PhysicsBody* body : bodies)
    if (body->world_ == this && body->node_ && body->nodeTransformChanged())
      body->pushNodeTransform();
}

void PhysicsWorld::syncAfterStep() {
  RefVector<PhysicsBody> bodies = bodies_;
  for (PhysicsBody* body : bodies) {
    if (body->world_ != this) continue;
    // Chipmunk does not allow reindexing while it steps, so flagged bodies are reindexed here,
    // once the sub-steps are over.
    if (body->pushPending_) {
      body->pushPending_ = false;
      cpSpaceReindexShapesForBody(space_, body->body_);
    }
    // Only dynamic bodies move their nodes; for the others the node stays the source of the
    // position.
    if (body->dynamic_ && body->node_) body->writeBackToNode();
  }
}

// --- membership ---

void PhysicsWorld::attach(PhysicsBody* body) {
  // A body that already belongs to a world, this one included, is left as it is.
  if (body->world_) return;
  body->world_ = this;
  bodies_.pushBack(body);
  // The transform is set before the shapes are added, so they enter the space where the node is.
  if (body->node_) body->pushNodeTransform();
  cpSpaceAddBody(space_, body->body_);
  for (PhysicsShape* shape : body->shapes_) cpSpaceAddShape(space_, shape->shape_);
}

void PhysicsWorld::detach(PhysicsBody* body) {
  if (body->world_ != this) return;
  // Separation handlers run below and may release the body or the world.
  RefPtr<PhysicsBody> keep(body);
  RefPtr<PhysicsWorld> self(this);
  // Removing a shape reports the separation of every pair it was in.
  ++locked_;
  // Chipmunk forbids removals while it steps, so detach must not run inside cpSpaceStep. The body
  // keeps its world_ until the separations have been reported.
  for (PhysicsShape* shape : body->shapes_) cpSpaceRemoveShape(space_, shape->shape_);
  cpSpaceRemoveBody(space_, body->body_);
  reportSeparations();
  --locked_;
  body->world_ = nullptr;
  body->pushPending_ = false;
  bodies_.eraseObject(body);
  // The solver keeps no separation for two static bodies: forget them here.
  for (auto it = pairs_.begin(); it != pairs_.end();)
    it = (it->first.first == body || it->first.second == body) ? pairs_.erase(it) : std::next(it);
  // Inside an outer lock or flush this returns at once, and the outer call picks up the entries
  // later.
  flushDeferred();
}

// A body is queued once however many changes it has. The entry also holds its current node, so
// both live until the flush.
void PhysicsWorld::defer(PhysicsBody* body) {
  for (const auto& entry : deferred_)
    if (entry.first.get() == body) return;
  deferred_.emplace_back(RefPtr<PhysicsBody>(body), RefPtr<Node>(body->node_));
}

void PhysicsWorld::flushDeferred() {
  if (flushing_ || locked_) return;
  RefPtr<PhysicsWorld> keep(this);
  flushing_ = true;
  for (int round = 0; !deferred_.empty(); ++round) {
    if (round == kMaxFlushRounds) {
      log("kite: physics gave up on %zu body changes that keep making new ones", deferred_.size());
      deferred_.clear();
      break;
    }
    // Taking the batch out lets updateMembership queue new entries while the loop runs; they form
    // the next round. The clear is there because a moved-from container has no guaranteed
    // contents.
    auto batch = std::move(deferred_);
    deferred_.clear();
    for (auto& entry : batch) entry.first->updateMembership();
  }
  flushing_ = false;
}

// --- contacts ---

bool PhysicsWorld::begin(cpArbiter* arbiter) {
  if (tearingDown_) return false;
  cpShape *sa, *sb;
  cpArbiterGetShapes(arbiter, &sa, &sb);
  PhysicsShape* a = shapeOf(sa);
  PhysicsShape* b = shapeOf(sb);
  PhysicsBody* ba = a ? a->getBody() : nullptr;
  PhysicsBody* bb = b ? b->getBody() : nullptr;
  if (!ba || !bb) return false;
  // Both bodies must accept each other: categories 1 and 2 collide only if the first one's mask
  // contains 2 and the second one's contains 1. The contact masks are tested separately, so a pair
  // can be reported without colliding, or collide unreported.
  const bool collide = (ba->category_ & bb->collision_) && (bb->category_ & ba->collision_);
  const bool reported = (ba->category_ & bb->contactTest_) && (bb->category_ & ba->contactTest_);
  if (!reported) return collide;
  // Marks the shape pair as counted, so that its separation is too.
  cpArbiterSetUserData(arbiter, this);
  const auto key = keyOf(ba, bb);
  auto it = pairs_.find(key);
  if (it != pairs_.end()) {
    // Another shape pair of the same two bodies is only counted and takes over the first answer.
    // With two shapes on one floor, touching goes from 1 to 2, and only the drop back to 0 reports
    // a separation.
    ++it->second.touching;
    return collide && it->second.answer;
  }
  // The entry exists before the handlers run. They may cause it to be erased, so it is looked up
  // again before the answer is stored.
  pairs_[key] = PairState{1, true};
  if (reportsBefore(b, a)) std::swap(a, b);
  const bool answer = report(a, b, PhysicsContact::EventCode::Begin);
  it = pairs_.find(key);
  if (it != pairs_.end()) it->second.answer = answer;
  return collide && answer;
}

void PhysicsWorld::separate(cpArbiter* arbiter) {
  if (tearingDown_ || cpArbiterGetUserData(arbiter) != this) return;
  // The same arbiter can begin again when the shapes meet again; a leftover mark would then count
  // a contact that begin did not.
  cpArbiterSetUserData(arbiter, nullptr);
  cpShape *sa, *sb;
  cpArbiterGetShapes(arbiter, &sa, &sb);
  PhysicsShape* a = shapeOf(sa);
  PhysicsShape* b = shapeOf(sb);
  if (!a || !b || !a->getBody() || !b->getBody()) return;
  auto it = pairs_.find(keyOf(a->getBody(), b->getBody()));
  if (it == pairs_.end() || --it->second.touching > 0) return;
  pairs_.erase(it);
  if (reportsBefore(b, a)) std::swap(a, b);
  // Handlers are not called from inside the solver's call-back. The references keep shapes and
  // bodies alive until the queue is reported.
  separations_.push_back({RefPtr<PhysicsShape>(a), RefPtr<PhysicsShape>(b),
                          RefPtr<PhysicsBody>(a->getBody()), RefPtr<PhysicsBody>(b->getBody())});
}

void PhysicsWorld::reportSeparations() {
  if (separations_.empty()) return;
  // Handlers may cause further separations; these go into the emptied queue and leave this batch
  // alone.
  std::vector<Separation> batch = std::move(separations_);
  separations_.clear();
  // Ordering by the first shape, then the second, makes the sequence independent of memory
  // addresses.
  std::stable_sort(batch.begin(), batch.end(), [](const Separation& x, const Separation& y) {
    if (x.a.get() != y.a.get()) return reportsBefore(x.a.get(), y.a.get());
    return x.b.get() != y.b.get() && reportsBefore(x.b.get(), y.b.get());
  });
  for (const Separation& s : batch)
    if (s.a->getBody() && s.b->getBody())
      report(s.a.get(), s.b.get(), PhysicsContact::EventCode::Separate);
}

// Every eligible listener is called even after one has refused; a single false from a begin
// handler makes the answer false. Without handlers the answer is true.
bool PhysicsWorld::report(PhysicsShape* a, PhysicsShape* b, PhysicsContact::EventCode code) {
  PhysicsBody* ba = a->getBody();
  PhysicsBody* bb = b->getBody();
  // A body whose node is gone has nobody to tell.
  if (!ba || !bb || !ba->node_ || !bb->node_) return true;
  RefPtr<PhysicsBody> keepA(ba), keepB(bb);
  RefPtr<Node> nodeA(ba->node_), nodeB(bb->node_);
  RefPtr<PhysicsWorld> self(this);
  PhysicsContact contact(a, b, code);
  // Handlers may add or remove listeners. One added now waits for the next contact, and one
  // removed is caught by the registered_ test.
  std::vector<RefPtr<ContactListener>> snapshot(listeners().begin(), listeners().end());
  bool answer = true;
  // A counter, not a flag: inside a step it goes from 1 to 2 and back, so the step stays locked.
  ++locked_;
  for (const RefPtr<ContactListener>& listener : snapshot) {
    if (!listener->registered_) continue;
    Node* node = listener->node_;
    if (!node || !node->isActive()) continue;
    Scene* scene = node->getScene();
    if (!scene || scene->getPhysicsWorld() != this) continue;
    RefPtr<Node> keepNode(node);
    if (code == PhysicsContact::EventCode::Begin) {
      if (listener->onContactBegin && !listener->onContactBegin(contact)) answer = false;
    } else if (listener->onContactSeparate) {
      listener->onContactSeparate(contact);
    }
  }
  --locked_;
  return answer;
}

}  // namespace kite
