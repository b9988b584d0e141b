// Physics: rigid bodies on nodes, one world per scene, stepped in phase (f) of
// the frame by the frame's dt times the world's speed (0 freezes it: no
// motion, no contacts). Built on the Chipmunk2D solver, which stays behind
// this header. It does not offer joints, ray or region queries, sleeping or
// debug drawing.
//
// Bodies and nodes: a body is given to a node (Node::setPhysicsBody) and is
// in the world while its node is in the running tree of a scene made with a
// world. Its origin is the node's position (the anchor point) taken through
// the parent's world transform, and its shapes are given relative to it; they
// are fixed when the body is made and do not follow later scale changes.
// Setting a node's position or rotation moves its body at once (a dynamic
// body keeps its velocity); moving an ancestor moves the body before the next
// step. After each step dynamic bodies write their position and rotation back
// to their nodes. Rotations: nodes turn clockwise in degrees, bodies
// counter-clockwise in radians; the conversion is done here.
//
// Filtering: each body has a category, a collision and a contact-test bit
// mask. Two bodies are reported to the contact listeners when the category
// of each meets the contact-test mask of the other; they push each other
// apart when the category of each meets the collision mask of the other and,
// for a reported pair, every begin call-back answered true. Reports are per
// pair of bodies: several shapes touching at once make one begin and one
// separate. Separate is reported for every reported pair that stops
// touching, whatever begin answered, and when a body leaves the world or is
// replaced while touching.
//
// Safety: begin runs inside the step and its answer decides the pair at
// once. Changes to the world's structure made while the world is stepping or
// reporting (bodies added, removed, replaced or switched between dynamic and
// static, nodes removed) are applied right after; the nodes concerned stay
// alive until then. A node moved during a step moves its body right after the
// step. The nodes of a reported pair and the listener's node are retained
// around each call-back.
//
// Refused input (NaN or infinite values, sizes or radii that are not
// positive, polygons with fewer than 3 distinct non-collinear points or that
// cross themselves, bodies without mass) logs one line and yields null or
// leaves the value unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "kite/Geometry.h"
#include "kite/Object.h"

struct cpBody;
struct cpShape;
struct cpSpace;
struct cpArbiter;

namespace kite {

class Node;
class PhysicsBody;
class PhysicsWorld;

struct PhysicsMaterial {
  float density = 0.1f;
  float restitution = 0.5f;
  float friction = 0.5f;
  constexpr PhysicsMaterial() = default;
  constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
      : density(density_), restitution(restitution_), friction(friction_) {}
};

// One convex piece of a body. A concave polygon or an edge chain makes
// several.
class PhysicsShape : public Object {
 public:
  enum class Type { Circle, Polygon, Segment };
  ~PhysicsShape() override;
  Type getType() const { return type_; }
  // Null once the body is gone.
  PhysicsBody* getBody() const { return body_; }
  // Area (0 for segments) in square units.
  float getArea() const { return area_; }

 private:
  friend class PhysicsBody;
  friend class PhysicsWorld;
  PhysicsShape(Type type, float area, uint32_t index) : type_(type), area_(area), index_(index) {}
  Type type_;
  float area_;
  // Place among its body's shapes: with the body's serial, the order in
  // which contacts are reported.
  uint32_t index_;
  PhysicsBody* body_ = nullptr;
  cpShape* shape_ = nullptr;
};

class PhysicsBody : public Object {
 public:
  static constexpr uint32_t kAllBits = 0xFFFFFFFFu;

  // Dynamic bodies, centred on `offset` from the body's origin.
  static PhysicsBody* createCircle(float radius,
                                   const PhysicsMaterial& material = PhysicsMaterial(),
                                   const Vec2& offset = Vec2());
  static PhysicsBody* createBox(const Size& size,
                                const PhysicsMaterial& material = PhysicsMaterial(),
                                const Vec2& offset = Vec2());
  // A simple polygon in either winding; concave ones are split into convex
  // pieces. Dynamic until setDynamic(false).
  static PhysicsBody* createPolygon(const std::vector<Vec2>& points,
                                    const PhysicsMaterial& material = PhysicsMaterial(),
                                    const Vec2& offset = Vec2());
  static PhysicsBody* createPolygon(const Vec2* points, int count,
                                    const PhysicsMaterial& material = PhysicsMaterial(),
                                    const Vec2& offset = Vec2());
  // Static edges of thickness `border` (a segment radius).
  static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                        const PhysicsMaterial& material = PhysicsMaterial(),
                                        float border = 1);
  static PhysicsBody* createEdgeBox(const Size& size,
                                    const PhysicsMaterial& material = PhysicsMaterial(),
                                    float border = 1, const Vec2& offset = Vec2());
  // Closed outline through the points.
  static PhysicsBody* createEdgePolygon(const std::vector<Vec2>& points,
                                        const PhysicsMaterial& material = PhysicsMaterial(),
                                        float border = 1);
  // Open line through the points.
  static PhysicsBody* createEdgeChain(const std::vector<Vec2>& points,
                                      const PhysicsMaterial& material = PhysicsMaterial(),
                                      float border = 1);

  ~PhysicsBody() override;

  Node* getNode() const { return node_; }
  // The world the body is in, or null.
  PhysicsWorld* getWorld() const { return world_; }
  const RefVector<PhysicsShape>& getShapes() const { return shapes_; }
  PhysicsShape* getFirstShape() const { return shapes_.front(); }

  // Switching needs mass: edge bodies cannot become dynamic.
  void setDynamic(bool dynamic);
  bool isDynamic() const { return dynamic_; }
  void setRotationEnable(bool enable);
  bool isRotationEnabled() const { return rotationEnabled_; }
  float getMass() const { return mass_; }

  // World units per second; static bodies have none.
  void setVelocity(const Vec2& velocity);
  Vec2 getVelocity() const;
  // Counter-clockwise radians per second.
  void setAngularVelocity(float radiansPerSecond);
  float getAngularVelocity() const;
  // Acts during the next step only, at `offset` from the origin (world
  // directions).
  void applyForce(const Vec2& force, const Vec2& offset = Vec2());
  void resetForces();

  // World position of the origin and clockwise rotation in degrees.
  Vec2 getPosition() const;
  float getRotation() const;

  void setCategoryBitmask(uint32_t bits) { category_ = bits; }
  uint32_t getCategoryBitmask() const { return category_; }
  void setCollisionBitmask(uint32_t bits) { collision_ = bits; }
  uint32_t getCollisionBitmask() const { return collision_; }
  void setContactTestBitmask(uint32_t bits) { contactTest_ = bits; }
  uint32_t getContactTestBitmask() const { return contactTest_; }

 private:
  friend class Node;
  friend class PhysicsWorld;
  PhysicsBody() = default;
  // Node's side of the bond.
  void attachToNode(Node* node);
  // The node dropped the body (it still names the node until it has left
  // the world, so that separations are reported) or is being destroyed.
  void detachFromNode(bool nodeGone);
  // The node entered (`true`) or left or was cleaned up (`false`).
  void nodeRunningChanged(bool running);
  void nodeMoved();
  bool init(bool dynamic, float mass, float moment);
  void addShape(cpShape* shape, PhysicsShape::Type type, float area,
                const PhysicsMaterial& material);
  // A bare body (null with a log line on failure); finish() autoreleases it.
  static PhysicsBody* make(bool dynamic, double mass, double moment);
  static PhysicsBody* finish(PhysicsBody* body);
  static PhysicsBody* edges(const std::vector<Vec2>& points, bool closed,
                            const PhysicsMaterial& material, float border);
  PhysicsWorld* wantedWorld() const;
  void updateMembership();
  // Rebuilds the solver body with the wanted type; only outside a world.
  void applyType();
  bool typeIsCurrent() const;
  void pushNodeTransform();
  void writeBackToNode();
  bool nodeTransformChanged() const;

  cpBody* body_ = nullptr;
  // Bodies are numbered as they are made: contacts are reported in that
  // order, never in the solver's, which follows addresses.
  uint64_t serial_ = 0;
  RefVector<PhysicsShape> shapes_;
  Node* node_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  bool dynamic_ = true;
  bool rotationEnabled_ = true;
  bool nodeRunning_ = false;
  bool orphan_ = false;
  bool writingBack_ = false;
  bool pushPending_ = false;
  float mass_ = 0;
  float moment_ = 0;
  uint32_t category_ = kAllBits;
  uint32_t collision_ = kAllBits;
  uint32_t contactTest_ = 0;
  // What the body and node agreed on last, to see who moved since.
  Vec2 syncedNodePosition_;
  float syncedNodeRotation_ = 0;
  AffineTransform syncedParent_;
  double syncedX_ = 0, syncedY_ = 0, syncedAngle_ = 0;
};

class PhysicsContact {
 public:
  enum class EventCode { Begin, Separate };
  PhysicsShape* getShapeA() const { return a_.get(); }
  PhysicsShape* getShapeB() const { return b_.get(); }
  EventCode getEventCode() const { return code_; }

 private:
  friend class PhysicsWorld;
  PhysicsContact(PhysicsShape* a, PhysicsShape* b, EventCode code) : a_(a), b_(b), code_(code) {}
  RefPtr<PhysicsShape> a_, b_;
  EventCode code_;
};

// Hears the contacts of the world of its node's scene, while the node is
// active (running and not paused). Bound with PhysicsWorld::addContactListener;
// removed with its node's cleanup or destruction.
class ContactListener : public Object {
 public:
  ContactListener() = default;
  static ContactListener* create();
  bool init() { return true; }
  // Answers whether the pair may collide; every listener is asked and all
  // must agree.
  std::function<bool(PhysicsContact&)> onContactBegin;
  std::function<void(PhysicsContact&)> onContactSeparate;
  Node* getNode() const { return node_; }

 private:
  friend class PhysicsWorld;
  Node* node_ = nullptr;
  bool registered_ = false;
};

class PhysicsWorld : public Object {
 public:
  PhysicsWorld() = default;
  static PhysicsWorld* create();
  bool init();
  ~PhysicsWorld() override;

  void setGravity(const Vec2& gravity);
  Vec2 getGravity() const { return gravity_; }
  // Multiplies the frame's dt; 0 freezes the world.
  void setSpeed(float speed);
  float getSpeed() const { return speed_; }
  // The bodies in the world, in the order they joined.
  const RefVector<PhysicsBody>& getAllBodies() const { return bodies_; }
  // Stepping or reporting: structure changes wait until it is done.
  bool isLocked() const { return locked_ > 0; }

  // One step of `frameDt` times the speed (the frame loop calls this for
  // the running scene).
  void step(double frameDt);

  // Listeners are kept in the order they were added.
  static void addContactListener(ContactListener* listener, Node* node);
  static void removeContactListener(ContactListener* listener);
  static void removeContactListenersForNode(Node* node);

 private:
  friend class PhysicsBody;
  friend struct PhysicsCallbacks;
  struct PairState {
    int touching = 0;
    bool answer = true;
  };
  struct Separation {
    RefPtr<PhysicsShape> a, b;
    RefPtr<PhysicsBody> bodyA, bodyB;
  };
  static bool reportsBefore(const PhysicsShape* a, const PhysicsShape* b);
  bool begin(cpArbiter* arbiter);
  void separate(cpArbiter* arbiter);
  // The separations the solver found since the last call, reported in body
  // and shape order.
  void reportSeparations();
  bool report(PhysicsShape* a, PhysicsShape* b, PhysicsContact::EventCode code);
  void attach(PhysicsBody* body);
  void detach(PhysicsBody* body);
  void defer(PhysicsBody* body);
  void flushDeferred();
  void syncBeforeStep();
  void syncAfterStep();

  cpSpace* space_ = nullptr;
  Vec2 gravity_{0, -98};
  float speed_ = 1;
  int locked_ = 0;
  bool flushing_ = false;
  bool tearingDown_ = false;
  RefVector<PhysicsBody> bodies_;
  // Bodies whose membership or type changed while locked, with their nodes.
  std::vector<std::pair<RefPtr<PhysicsBody>, RefPtr<Node>>> deferred_;
  std::vector<Separation> separations_;
  // Reported pairs now touching, keyed by the two bodies in address order.
  std::map<std::pair<const PhysicsBody*, const PhysicsBody*>, PairState> pairs_;
};

}  // namespace kite
