/*
 * Builds Chipmunk bodies and shapes and keeps each body in step with the node it belongs to. The
 * factories check their input, work out mass and moment, and attach shapes; edge bodies are static
 * and have no mass. Whether a body is in a world follows from its node's state and is settled in
 * updateMembership, which postpones changes while that world is locked. Places travel both ways,
 * from node to body and back, and the synced fields hold the last agreed state so that one
 * direction does not trigger the other. Body angles are counter-clockwise radians, node rotations
 * clockwise degrees.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "PhysicsGeometry.h"
#include "PhysicsInternal.h"
#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/Physics.h"
#include "kite/Scene.h"

namespace kite {

using physics_internal::kPiDouble;
using physics_internal::toCp;
using physics_internal::toVec2;
namespace geo = physics_geometry;

namespace {

// Points closer than this (design units) are one point.
constexpr float kSamePoint = 1e-4f;

bool validMaterial(const PhysicsMaterial& m, const char* what, bool needsDensity) {
  // Edge shapes pass needsDensity as false, since they carry no mass and their density is not
  // used.
  if (needsDensity && !(geo::isFinite(m.density) && m.density > 0)) {
    log("kite: physics %s: density %g is not a positive finite number", what, m.density);
    return false;
  }
  if (!(geo::isFinite(m.restitution) && m.restitution >= 0) ||
      !(geo::isFinite(m.friction) && m.friction >= 0)) {
    log("kite: physics %s: restitution %g or friction %g is not a finite number >= 0", what,
        m.restitution, m.friction);
    return false;
  }
  return true;
}

bool validOffset(const Vec2& offset, const char* what) {
  if (geo::isFinite(offset)) return true;
  log("kite: physics %s: offset (%g, %g) is not finite", what, offset.x, offset.y);
  return false;
}

bool validBorder(float border, const char* what) {
  if (geo::isFinite(border) && border >= 0) return true;
  log("kite: physics %s: border %g is not a finite number >= 0", what, border);
  return false;
}

bool validMass(double mass, double moment, const char* what) {
  if (std::isfinite(mass) && mass > 0 && std::isfinite(moment) && moment > 0) return true;
  log("kite: physics %s: mass %g or moment %g is not positive", what, mass, moment);
  return false;
}

// Drops repeated neighbours only: a chain may run straight through a point.
std::vector<Vec2> withoutRepeats(const std::vector<Vec2>& points) {
  std::vector<Vec2> out;
  // Compares with the last point kept, not the last one read, so a run of tiny steps yields a new
  // point once it has gone far enough.
  for (const Vec2& p : points)
    if (out.empty() || out.back().distance(p) > kSamePoint) out.push_back(p);
  return out;
}

// Parent-to-world transform of a node, identity at the root.
AffineTransform parentToWorld(const Node* node) {
  const Node* parent = node->getParent();
  return parent ? parent->getNodeToWorldTransform() : AffineTransform::identity();
}

// Bit-for-bit, so that a refused NaN place is seen once, not every frame.
template <class T>
bool sameBits(const T& a, const T& b) {
  // Padding bytes would be compared too, so T must have none. 0 and -0 count as different.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Counter-clockwise radians a transform turns by.
double turnOf(const AffineTransform& t) { return std::atan2(t.b, t.a); }

}  // namespace

// --- shapes ---

PhysicsShape::~PhysicsShape() {
  // Already null when the body freed the solver shape first.
  if (shape_) cpShapeFree(shape_);
}

// --- creation ---

PhysicsBody::~PhysicsBody() {
  // The world retains its bodies, so none is in a world here.
  for (PhysicsShape* shape : shapes_) {
    // Solver shapes point to their body, so they are freed before it. The pointers are cleared
    // because a shape object may be retained elsewhere and outlive this body.
    if (shape->shape_) cpShapeFree(shape->shape_);
    shape->shape_ = nullptr;
    shape->body_ = nullptr;
  }
  if (body_) cpBodyFree(body_);
}

bool PhysicsBody::init(bool dynamic, float mass, float moment) {
  static uint64_t made = 0;
  // Serials start at 1 and rise in order of creation.
  serial_ = ++made;
  dynamic_ = dynamic;
  mass_ = mass;
  moment_ = moment;
  // A static solver body takes no mass, but the values stay in mass_ and moment_ for a later
  // switch to dynamic.
  body_ = dynamic ? cpBodyNew(mass, moment) : cpBodyNewStatic();
  if (!body_) return false;
  cpBodySetUserData(body_, this);
  return true;
}

void PhysicsBody::addShape(cpShape* shape, PhysicsShape::Type type, float area,
                           const PhysicsMaterial& material) {
  // The shape's number is its index in shapes_, read before it is added.
  auto* s = new PhysicsShape(type, area, static_cast<uint32_t>(shapes_.size()));
  s->shape_ = shape;
  s->body_ = this;
  cpShapeSetElasticity(shape, material.restitution);
  cpShapeSetFriction(shape, material.friction);
  cpShapeSetUserData(shape, s);
  shapes_.pushBack(s);
  // The list holds its own reference, so the one from new is given up and the body becomes the
  // owner.
  s->release();
}

// The returned body still holds its first reference; each factory must pass it through finish,
// which autoreleases it.
PhysicsBody* PhysicsBody::make(bool dynamic, double mass, double moment) {
  auto* body = new (std::nothrow) PhysicsBody();
  if (body && body->init(dynamic, static_cast<float>(mass), static_cast<float>(moment)))
    return body;
  log("kite: physics body could not be made");
  delete body;
  return nullptr;
}

PhysicsBody* PhysicsBody::finish(PhysicsBody* body) {
  body->autorelease();
  return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material,
                                       const Vec2& offset) {
  if (!(geo::isFinite(radius) && radius > 0)) {
    log("kite: physics circle: radius %g is not a positive finite number", radius);
    return nullptr;
  }
  if (!validMaterial(material, "circle", true) || !validOffset(offset, "circle")) return nullptr;
  // An inner radius of 0 means a solid disc. Radius 10 at density 1 gives a mass of about 314.16
  // and, with no offset, a moment of mass * 100 / 2, about 15708. An offset raises the moment, as
  // the body turns about its own origin.
  const double area = cpAreaForCircle(0, radius);
  const double mass = material.density * area;
  const double moment = cpMomentForCircle(mass, 0, radius, toCp(offset));
  if (!validMass(mass, moment, "circle")) return nullptr;
  PhysicsBody* body = make(true, mass, moment);
  if (!body) return nullptr;
  body->addShape(cpCircleShapeNew(body->body_, radius, toCp(offset)), PhysicsShape::Type::Circle,
                 static_cast<float>(area), material);
  return finish(body);
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material,
                                    const Vec2& offset) {
  if (!(geo::isFinite(size.width) && geo::isFinite(size.height) && size.width > 0 &&
        size.height > 0)) {
    log("kite: physics box: size %g x %g is not positive and finite", size.width, size.height);
    return nullptr;
  }
  if (!validMaterial(material, "box", true) || !validOffset(offset, "box")) return nullptr;
  // Bounds are relative to the body's origin: size 20 x 10 with offset (5, 0) spans x from -5 to
  // 15 and y from -5 to 5. The same box gives the moment and the shape, so the two agree.
  const cpBB box = cpBBNew(offset.x - size.width / 2.0, offset.y - size.height / 2.0,
                           offset.x + size.width / 2.0, offset.y + size.height / 2.0);
  const double area = static_cast<double>(size.width) * size.height;
  const double mass = material.density * area;
  const double moment = cpMomentForBox2(mass, box);
  if (!validMass(mass, moment, "box")) return nullptr;
  PhysicsBody* body = make(true, mass, moment);
  if (!body) return nullptr;
  body->addShape(cpBoxShapeNew2(body->body_, box, 0), PhysicsShape::Type::Polygon,
                 static_cast<float>(area), material);
  return finish(body);
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count,
                                        const PhysicsMaterial& material, const Vec2& offset) {
  if (!points || count < 0) {
    log("kite: physics polygon: no points (count %d)", count);
    return nullptr;
  }
  return createPolygon(std::vector<Vec2>(points, points + count), material, offset);
}

PhysicsBody* PhysicsBody::createPolygon(const std::vector<Vec2>& points,
                                        const PhysicsMaterial& material, const Vec2& offset) {
  if (!geo::allFinite(points)) {
    log("kite: physics polygon: a point of %zu is not finite", points.size());
    return nullptr;
  }
  if (!validMaterial(material, "polygon", true) || !validOffset(offset, "polygon")) return nullptr;
  std::vector<geo::Polygon> pieces;
  std::string why;
  // Solver polygons must be convex, so the outline is split into pieces that each become a shape
  // on one body.
  if (!geo::decompose(points, &pieces, &why)) {
    log("kite: physics polygon of %zu points refused: %s", points.size(), why.c_str());
    return nullptr;
  }
  double mass = 0, moment = 0;
  std::vector<std::vector<cpVect>> verts;
  std::vector<double> areas;
  for (const geo::Polygon& piece : pieces) {
    std::vector<cpVect> v;
    for (const Vec2& p : piece) v.push_back(toCp(p));
    // The helper returns twice the area, hence the halving.
    const double area = geo::signedArea2(piece) / 2;
    const double m = material.density * area;
    mass += m;
    // Each moment is taken about the body's origin, offset included, so the moments of the pieces
    // can simply be added.
    moment += cpMomentForPoly(m, static_cast<int>(v.size()), v.data(), toCp(offset), 0);
    verts.push_back(std::move(v));
    areas.push_back(area);
  }
  if (!validMass(mass, moment, "polygon")) return nullptr;
  PhysicsBody* body = make(true, mass, moment);
  if (!body) return nullptr;
  // The vertices are stored unshifted; this applies the same offset that the moments above were
  // given.
  const cpTransform shift = cpTransformTranslate(toCp(offset));
  for (size_t i = 0; i < verts.size(); ++i) {
    cpShape* shape =
        cpPolyShapeNew(body->body_, static_cast<int>(verts[i].size()), verts[i].data(), shift, 0);
    body->addShape(shape, PhysicsShape::Type::Polygon, static_cast<float>(areas[i]), material);
  }
  return finish(body);
}

PhysicsBody* PhysicsBody::edges(const std::vector<Vec2>& points, bool closed,
                                const PhysicsMaterial& material, float border) {
  PhysicsBody* body = make(false, 0, 0);
  if (!body) return nullptr;
  const size_t n = points.size();
  // An open line has one segment fewer than points, a closed one the same number, the last running
  // back to point 0. At least one point is needed, or n - 1 would wrap around.
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const Vec2& a = points[i];
    const Vec2& b = points[(i + 1) % n];
    // Neighbours let a shape slide over the joints without catching.
    const Vec2& before = (closed || i > 0) ? points[(i + n - 1) % n] : a;
    // At a free end the segment's own end point stands in for the neighbour. In an open chain of 4
    // points, segment 1 has point 3 after it, while segment 2 gets its own end b.
    const Vec2& after = (closed || i + 2 < n) ? points[(i + 2) % n] : b;
    cpShape* shape = cpSegmentShapeNew(body->body_, toCp(a), toCp(b), border);
    cpSegmentShapeSetNeighbors(shape, toCp(before), toCp(after));
    body->addShape(shape, PhysicsShape::Type::Segment, 0, material);
  }
  return finish(body);
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b,
                                            const PhysicsMaterial& material, float border) {
  if (!geo::isFinite(a) || !geo::isFinite(b) || a.distance(b) <= kSamePoint) {
    log("kite: physics edge segment (%g, %g)-(%g, %g) is not finite or has no length", a.x, a.y,
        b.x, b.y);
    return nullptr;
  }
  if (!validMaterial(material, "edge segment", false) || !validBorder(border, "edge segment"))
    return nullptr;
  return edges({a, b}, false, material, border);
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material,
                                        float border, const Vec2& offset) {
  if (!(geo::isFinite(size.width) && geo::isFinite(size.height) && size.width > 0 &&
        size.height > 0)) {
    log("kite: physics edge box: size %g x %g is not positive and finite", size.width, size.height);
    return nullptr;
  }
  if (!validMaterial(material, "edge box", false) || !validBorder(border, "edge box") ||
      !validOffset(offset, "edge box"))
    return nullptr;
  const float w = size.width / 2, h = size.height / 2;
  return edges(
      {offset + Vec2(-w, -h), offset + Vec2(w, -h), offset + Vec2(w, h), offset + Vec2(-w, h)},
      true, material, border);
}

PhysicsBody* PhysicsBody::createEdgePolygon(const std::vector<Vec2>& points,
                                            const PhysicsMaterial& material, float border) {
  if (!geo::allFinite(points)) {
    log("kite: physics edge polygon: a point of %zu is not finite", points.size());
    return nullptr;
  }
  // The cleaned copy serves only this test. The edges are built from the given points, so points
  // along a straight side are kept.
  if (geo::cleaned(points).size() < 3) {
    log("kite: physics edge polygon of %zu points refused: fewer than 3 distinct, non-collinear "
        "points",
        points.size());
    return nullptr;
  }
  if (!validMaterial(material, "edge polygon", false) || !validBorder(border, "edge polygon"))
    return nullptr;
  // Repeats are dropped between neighbours here and then between end and start: A B C A becomes A
  // B C. The loop closes itself, so a repeated start would make a segment without length.
  std::vector<Vec2> loop = withoutRepeats(points);
  while (loop.size() > 1 && loop.front().distance(loop.back()) <= kSamePoint) loop.pop_back();
  return edges(loop, true, material, border);
}

PhysicsBody* PhysicsBody::createEdgeChain(const std::vector<Vec2>& points,
                                          const PhysicsMaterial& material, float border) {
  if (!geo::allFinite(points)) {
    log("kite: physics edge chain: a point of %zu is not finite", points.size());
    return nullptr;
  }
  // Only neighbours are compared, so a chain that ends where it began keeps both points.
  const std::vector<Vec2> chain = withoutRepeats(points);
  if (chain.size() < 2) {
    log("kite: physics edge chain of %zu points refused: fewer than 2 distinct points",
        points.size());
    return nullptr;
  }
  if (!validMaterial(material, "edge chain", false) || !validBorder(border, "edge chain"))
    return nullptr;
  return edges(chain, false, material, border);
}

// --- kind and motion ---

bool PhysicsBody::typeIsCurrent() const {
  // The solver body can lag behind dynamic_ while a change waits for a locked world.
  return (cpBodyGetType(body_) == CP_BODY_TYPE_DYNAMIC) == dynamic_;
}

void PhysicsBody::applyType() {
  // Chipmunk lets a shape change its body only outside a space, so this does nothing until the
  // body has left its world.
  if (world_ || typeIsCurrent()) return;
  // A fresh solver body avoids re-deriving mass from massless shapes.
  cpBody* old = body_;
  // An infinite moment keeps collisions and forces from turning the body.
  cpBody* fresh =
      dynamic_ ? cpBodyNew(mass_, rotationEnabled_ ? moment_ : INFINITY) : cpBodyNewStatic();
  cpBodySetUserData(fresh, this);
  // Place and angle are carried over but velocity is not, so a body made dynamic starts at rest.
  cpBodySetPosition(fresh, cpBodyGetPosition(old));
  cpBodySetAngle(fresh, cpBodyGetAngle(old));
  // The shapes must move to the new body before the old one is freed.
  for (PhysicsShape* shape : shapes_) cpShapeSetBody(shape->shape_, fresh);
  body_ = fresh;
  cpBodyFree(old);
}

void PhysicsBody::setDynamic(bool dynamic) {
  if (dynamic == dynamic_) return;
  // Edge bodies have mass 0 and so always stay static.
  if (dynamic && !(mass_ > 0)) {
    log("kite: physics body without area cannot become dynamic");
    return;
  }
  dynamic_ = dynamic;
  // In a world the change means leaving, swapping the solver body and joining again, which
  // updateMembership does in that order.
  if (world_)
    updateMembership();
  else
    applyType();
}

void PhysicsBody::setRotationEnable(bool enable) {
  // Remembered for static bodies too, so that applyType can use it when the body turns dynamic.
  rotationEnabled_ = enable;
  if (cpBodyGetType(body_) != CP_BODY_TYPE_DYNAMIC) return;
  cpBodySetMoment(body_, enable ? moment_ : INFINITY);
  // With an infinite moment nothing could slow the spin the body already has, so it is cleared.
  if (!enable) cpBodySetAngularVelocity(body_, 0);
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
  if (!geo::isFinite(velocity)) {
    log("kite: physics setVelocity (%g, %g) is not finite", velocity.x, velocity.y);
    return;
  }
  // Asks the solver body, not dynamic_, since the two differ while a change of kind is pending.
  if (cpBodyGetType(body_) != CP_BODY_TYPE_DYNAMIC) {
    log("kite: physics setVelocity on a static body");
    return;
  }
  cpBodySetVelocity(body_, toCp(velocity));
}

Vec2 PhysicsBody::getVelocity() const {
  if (cpBodyGetType(body_) != CP_BODY_TYPE_DYNAMIC) return Vec2();
  return toVec2(cpBodyGetVelocity(body_));
}

void PhysicsBody::setAngularVelocity(float radiansPerSecond) {
  if (!geo::isFinite(radiansPerSecond)) {
    log("kite: physics setAngularVelocity %g is not finite", radiansPerSecond);
    return;
  }
  if (cpBodyGetType(body_) != CP_BODY_TYPE_DYNAMIC) {
    log("kite: physics setAngularVelocity on a static body");
    return;
  }
  cpBodySetAngularVelocity(body_, radiansPerSecond);
}

float PhysicsBody::getAngularVelocity() const {
  if (cpBodyGetType(body_) != CP_BODY_TYPE_DYNAMIC) return 0;
  return static_cast<float>(cpBodyGetAngularVelocity(body_));
}

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
  if (!geo::isFinite(force) || !geo::isFinite(offset)) {
    log("kite: physics applyForce (%g, %g) at (%g, %g) is not finite", force.x, force.y, offset.x,
        offset.y);
    return;
  }
  if (cpBodyGetType(body_) != CP_BODY_TYPE_DYNAMIC) {
    log("kite: physics applyForce on a static body");
    return;
  }
  // The offset is added without turning it, so it runs along the world's axes even when the body
  // is rotated.
  cpBodyApplyForceAtWorldPoint(body_, toCp(force), cpvadd(cpBodyGetPosition(body_), toCp(offset)));
}

void PhysicsBody::resetForces() {
  cpBodySetForce(body_, cpvzero);
  cpBodySetTorque(body_, 0);
}

Vec2 PhysicsBody::getPosition() const { return toVec2(cpBodyGetPosition(body_)); }

float PhysicsBody::getRotation() const {
  // A quarter turn counter-clockwise, pi / 2, reads as -90.
  return static_cast<float>(-cpBodyGetAngle(body_) * 180.0 / kPiDouble);
}

// --- node and world ---

void PhysicsBody::attachToNode(Node* node) {
  node_ = node;
  orphan_ = false;
  nodeRunning_ = node && node->isRunning();
  // The place is set before the body can join a world, so its shapes enter where the node is.
  if (node_) pushNodeTransform();
  updateMembership();
}

void PhysicsBody::detachFromNode(bool nodeGone) {
  nodeRunning_ = false;
  if (nodeGone) {
    node_ = nullptr;
    orphan_ = false;
  } else {
    // The node pointer is kept for now because the body may have to wait in a locked world;
    // updateMembership clears it once the body is out.
    orphan_ = true;
  }
  updateMembership();
}

void PhysicsBody::nodeRunningChanged(bool running) {
  nodeRunning_ = running;
  if (running) pushNodeTransform();
  updateMembership();
}

void PhysicsBody::nodeMoved() {
  // Moves made by writeBackToNode are ignored; pushing them back would round the solver's doubles
  // to the node's floats.
  if (writingBack_ || !node_) return;
  pushNodeTransform();
}

PhysicsWorld* PhysicsBody::wantedWorld() const {
  // The stored flag and the node itself must both say running, and the node must still name this
  // body as its own.
  if (!node_ || orphan_ || !nodeRunning_ || !node_->isRunning() || node_->getPhysicsBody() != this)
    return nullptr;
  Scene* scene = node_->getScene();
  return scene ? scene->getPhysicsWorld() : nullptr;
}

void PhysicsBody::updateMembership() {
  // Leaving the world may drop the last other reference, so this one keeps the object alive to the
  // end of the method.
  RefPtr<PhysicsBody> keep(this);
  if (world_ && (world_ != wantedWorld() || !typeIsCurrent())) {
    // A locked world cannot lose or gain bodies. The body is deferred with its state unchanged,
    // and a later call decides afresh from the conditions at that time.
    if (world_->isLocked()) {
      world_->defer(this);
      return;
    }
    world_->detach(this);
  }
  if (world_) return;
  if (orphan_) {
    node_ = nullptr;
    orphan_ = false;
  }
  // Placed between leaving and joining, the only point where the solver body may be swapped.
  applyType();
  PhysicsWorld* want = wantedWorld();
  if (!want) return;
  if (want->isLocked()) {
    want->defer(this);
    return;
  }
  want->attach(this);
}

void PhysicsBody::pushNodeTransform() {
  const AffineTransform parent = parentToWorld(node_);
  const Vec2 local = node_->getPosition();
  const Vec2 world = parent.apply(local);
  // The node's clockwise degrees are subtracted from the parent's counter-clockwise turn: a parent
  // turned by pi / 2 and a node rotation of 90 give 0.
  const double angle = turnOf(parent) - node_->getRotation() * kPiDouble / 180.0;
  // Stored before the finite check; after it, a refused place would look changed at each
  // comparison.
  syncedNodePosition_ = local;
  syncedNodeRotation_ = node_->getRotation();
  syncedParent_ = parent;
  if (!geo::isFinite(world) || !std::isfinite(angle)) {
    log("kite: physics body not moved: node place (%g, %g) rotation %g is not finite", world.x,
        world.y, node_->getRotation());
    return;
  }
  cpBodySetPosition(body_, toCp(world));
  cpBodySetAngle(body_, angle);
  // Read back from the body so that the exact comparison in writeBackToNode uses the very values
  // the solver holds.
  const cpVect p = cpBodyGetPosition(body_);
  syncedX_ = p.x;
  syncedY_ = p.y;
  syncedAngle_ = cpBodyGetAngle(body_);
  if (world_ && !dynamic_) {
    // Static shapes are indexed once; a moved one must be re-indexed, which
    // waits while the world steps.
    if (world_->isLocked())
      pushPending_ = true;
    else
      cpSpaceReindexShapesForBody(world_->space_, body_);
  }
}

bool PhysicsBody::nodeTransformChanged() const {
  // The parent's transform is compared too, so a move or turn of an ancestor counts even if the
  // node's own values stay the same.
  return !sameBits(node_->getPosition(), syncedNodePosition_) ||
         !sameBits(node_->getRotation(), syncedNodeRotation_) ||
         !sameBits(parentToWorld(node_), syncedParent_);
}

void PhysicsBody::writeBackToNode() {
  const cpVect p = cpBodyGetPosition(body_);
  const double angle = cpBodyGetAngle(body_);
  // Compared exactly, so a body at rest leaves its node alone and causes no rounding.
  const bool moved = p.x != syncedX_ || p.y != syncedY_;
  const bool turned = angle != syncedAngle_;
  if (!moved && !turned) return;
  // The setters below may run code that lets go of the node, so it is retained until the end.
  RefPtr<Node> node(node_);
  const AffineTransform parent = parentToWorld(node_);
  writingBack_ = true;
  // The solver works in world space, so the parent's inverse brings the place into the space the
  // node's position uses.
  if (moved) node->setPosition(parent.inverse().apply(toVec2(p)));
  // Reverses the formula of pushNodeTransform: an unturned parent and an angle of pi / 2 give -90.
  if (turned) node->setRotation(static_cast<float>((turnOf(parent) - angle) * 180.0 / kPiDouble));
  writingBack_ = false;
  syncedX_ = p.x;
  syncedY_ = p.y;
  syncedAngle_ = angle;
  // A setter may have led to the body being detached or given another node. The synced values then
  // belong to that state and must not be overwritten.
  if (node_ == node.get()) {
    syncedNodePosition_ = node->getPosition();
    syncedNodeRotation_ = node->getRotation();
    syncedParent_ = parent;
  }
}

}  // namespace kite
