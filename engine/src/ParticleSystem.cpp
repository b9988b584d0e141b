/*
 * Simulates and draws a particle emitter described by a dictionary of base values and variances.
 * Each update first emits the particles that are due, then ages and moves the living ones, and
 * draw turns the survivors into textured quads. Random choices are made once, at a particle's
 * birth, as start values and per-second changes; later steps only apply them. A particle stores
 * its offset from the emitter and the emitter's place at birth, which are combined when drawn.
 * Stopping ends emission only, so living particles run out their time.
 */
#include "kite/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "kite/FileUtils.h"
#include "kite/Image.h"
#include "kite/Log.h"
#include "kite/Random.h"
#include "kite/TextureCache.h"

namespace kite {

namespace {

// A missing key gives the fallback, 0 unless the caller names another, so a definition may leave
// keys out.
float number(const ValueMap& d, const char* key, float fallback = 0) {
  auto it = d.find(key);
  return it == d.end() ? fallback : it->second.asFloat();
}

// Uniform in [-1, 1) from the shared generator.
float spread() { return static_cast<float>(random::nextDouble() * 2.0 - 1.0); }

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Adds the channel to the prefix: "startColor" reads "startColorRed" and so on. The fallback
// covers alpha too, so with 0 a missing alpha means transparent.
Color4F colorOf(const ValueMap& d, const std::string& prefix, float fallback) {
  return Color4F(number(d, (prefix + "Red").c_str(), fallback),
                 number(d, (prefix + "Green").c_str(), fallback),
                 number(d, (prefix + "Blue").c_str(), fallback),
                 number(d, (prefix + "Alpha").c_str(), fallback));
}

Color4F varied(const Color4F& c, const Color4F& var) {
  // The four draws go into named locals because C++ leaves the order of argument evaluation open;
  // this way a given random sequence always gives the same colour.
  const float r = clamp01(c.r + var.r * spread());
  const float g = clamp01(c.g + var.g * spread());
  const float b = clamp01(c.b + var.b * spread());
  const float a = clamp01(c.a + var.a * spread());
  return Color4F(r, g, b, a);
}

ParticleSystem::PositionType positionTypeOf(const Value& v) {
  using Type = ParticleSystem::PositionType;
  if (v.type() == Value::Type::String) {
    const std::string& s = v.asString();
    if (s == "free") return Type::Free;
    if (s == "relative") return Type::Relative;
    if (s == "grouped") return Type::Grouped;
  }
  // A string that is none of the three names also arrives here and is judged by its integer value.
  switch (v.asInt()) {
    case 0:
      return Type::Free;
    case 1:
      return Type::Relative;
    case 2:
      return Type::Grouped;
    default:
      break;
  }
  log("kite: particle positionType '%s' unknown; using free", v.asString().c_str());
  return Type::Free;
}

// A soft white dot, for systems without an image.
Texture2D* dotTexture() {
  // Built on first use and then held by the static pointer, so all systems without an image share
  // one texture.
  static RefPtr<Texture2D> dot = [] {
    constexpr int kSide = 32;
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    image->initWithSize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // Maps pixel centres to -1..1: column 0 gives 0.5 / 32 * 2 - 1 = -0.96875 and column 31
        // gives 0.96875. Alpha falls evenly from the centre to 0 at distance 1, and the corners
        // beyond that are clamped to 0.
        const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
        const float a = clamp01(1.f - std::sqrt(dx * dx + dy * dy));
        image->setPixel(x, y, Color4B(255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))));
      }
    return RefPtr<Texture2D>(Texture2D::createWithImage(image.get()));
  }();
  return dot.get();
}

uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); }

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& definitionFile) {
  auto* system = new (std::nothrow) ParticleSystem();
  if (system && system->initWithFile(definitionFile)) {
    system->autorelease();
    return system;
  }
  // A system that failed to initialise was never autoreleased, so it is deleted directly; deleting
  // null does nothing.
  delete system;
  return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
  auto* system = new (std::nothrow) ParticleSystem();
  if (system && system->initWithTotalParticles(count)) {
    system->autorelease();
    return system;
  }
  delete system;
  return nullptr;
}

bool ParticleSystem::initWithTotalParticles(int count) {
  if (count <= 0) {
    log("kite: particle system for %d particles refused", count);
    return false;
  }
  totalParticles_ = count;
  // Space for the full count is taken now, so emitting up to it does not move the particles in
  // memory.
  particles_.reserve(static_cast<size_t>(count));
  active_ = true;
  return true;
}

bool ParticleSystem::initWithFile(const std::string& definitionFile) {
  FileUtils& files = FileUtils::shared();
  const std::string path = files.fullPathForFilename(definitionFile);
  if (path.empty()) {
    log("kite: particle definition '%s' not found", definitionFile.c_str());
    return false;
  }
  const ValueMap dictionary = files.getValueMapFromFile(path);
  if (dictionary.empty()) return false;  // logged by the reader
  const size_t slash = path.rfind('/');
  // The directory keeps its slash, "fx/fire.plist" giving "fx/", so that loadTexture can append a
  // file name directly.
  return initWithDictionary(dictionary,
                            slash == std::string::npos ? "" : path.substr(0, slash + 1));
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& directory) {
  // The cast drops the fraction, so 0.5 becomes 0 and is refused.
  const int count = static_cast<int>(number(d, "maxParticles"));
  if (count <= 0) {
    log("kite: particle definition has maxParticles %d; needs at least 1", count);
    return false;
  }
  // Must come before the fields below, as the default emission rate uses totalParticles_.
  if (!initWithTotalParticles(count)) return false;
  duration_ = number(d, "duration", kDurationInfinity);
  // Only type 1 selects radius mode; every other number means gravity.
  mode_ = static_cast<int>(number(d, "emitterType")) == 1 ? Mode::Radius : Mode::Gravity;
  auto type = d.find("positionType");
  positionType_ = type == d.end() ? PositionType::Free : positionTypeOf(type->second);

  life_ = number(d, "particleLifespan");
  lifeVar_ = number(d, "particleLifespanVariance");
  // Without a rate, the full count is spread over one lifespan: 100 particles living 2 s give 50 a
  // second. A lifespan of 0 gives rate 0, at which emit does nothing.
  emissionRate_ = number(d, "emissionRate", life_ > 0 ? totalParticles_ / life_ : 0.f);
  angle_ = number(d, "angle");
  angleVar_ = number(d, "angleVariance");
  setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
  posVar_ = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
  startSize_ = number(d, "startParticleSize");
  startSizeVar_ = number(d, "startParticleSizeVariance");
  // A missing end size stores a marker that makes initParticle keep each particle at its start
  // size.
  endSize_ = number(d, "finishParticleSize", kStartSizeEqualToEndSize);
  endSizeVar_ = number(d, "finishParticleSizeVariance");
  startSpin_ = number(d, "rotationStart");
  startSpinVar_ = number(d, "rotationStartVariance");
  endSpin_ = number(d, "rotationEnd");
  endSpinVar_ = number(d, "rotationEndVariance");
  startColor_ = colorOf(d, "startColor", 0);
  startColorVar_ = colorOf(d, "startColorVariance", 0);
  endColor_ = colorOf(d, "finishColor", 0);
  endColorVar_ = colorOf(d, "finishColorVariance", 0);

  gravity_ = Vec2(number(d, "gravityx"), number(d, "gravityy"));
  speed_ = number(d, "speed");
  speedVar_ = number(d, "speedVariance");
  radialAccel_ = number(d, "radialAcceleration");
  radialAccelVar_ = number(d, "radialAccelVariance");
  tangentialAccel_ = number(d, "tangentialAcceleration");
  tangentialAccelVar_ = number(d, "tangentialAccelVariance");
  auto dir = d.find("rotationIsDir");
  rotationIsDir_ = dir != d.end() && dir->second.asBool();

  // Particles start at maxRadius and travel to minRadius. If minRadius is missing, the marker
  // keeps the radius constant.
  startRadius_ = number(d, "maxRadius");
  startRadiusVar_ = number(d, "maxRadiusVariance");
  endRadius_ = number(d, "minRadius", kStartRadiusEqualToEndRadius);
  endRadiusVar_ = number(d, "minRadiusVariance");
  rotatePerSecond_ = number(d, "rotatePerSecond");
  rotatePerSecondVar_ = number(d, "rotatePerSecondVariance");

  BlendFunc blend;
  blend.src = static_cast<uint32_t>(number(d, "blendFuncSource", BlendFunc::kSrcAlpha));
  blend.dst =
      static_cast<uint32_t>(number(d, "blendFuncDestination", BlendFunc::kOneMinusSrcAlpha));
  // Draw passes colours that are not multiplied by their alpha, so the source factor has to bring
  // alpha in for a fading particle to add less.
  if (blend.src == BlendFunc::kOne) blend.src = BlendFunc::kSrcAlpha;
  blend_ = blend;
  loadTexture(d, directory);
  return true;
}

void ParticleSystem::loadTexture(const ValueMap& d, const std::string& directory) {
  // Cleared first, so that every early return below leaves no texture and textureToDraw falls back
  // to the dot.
  texture_.reset();
  auto it = d.find("textureFileName");
  const std::string name = it == d.end() ? "" : it->second.asString();
  if (name.empty()) return;
  FileUtils& files = FileUtils::shared();
  // The name comes from the definition file: it may not leave the search
  // paths, not even from the definition's own directory.
  const std::string refusal = FileUtils::dataNameProblem(name);
  if (!refusal.empty()) {
    log("kite: particle texture '%s' refused: %s", name.c_str(), refusal.c_str());
    return;
  }
  // A file beside the definition wins over one of the same name elsewhere; otherwise the name is
  // looked up as it stands.
  if (!directory.empty() && !FileUtils::isAbsolutePath(name) && files.isFileExist(directory + name))
    texture_ = TextureCache::shared().addImage(directory + name);
  else
    texture_ = TextureCache::shared().addImage(name);  // a miss is logged by the cache
}

void ParticleSystem::setTotalParticles(int count) {
  totalParticles_ = std::max(count, 0);
  // A smaller limit drops the surplus particles at once, from the end of the list.
  if (particles_.size() > static_cast<size_t>(totalParticles_))
    particles_.resize(static_cast<size_t>(totalParticles_));
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

void ParticleSystem::stopSystem() {
  active_ = false;
  // Elapsed time is moved to the end as well, so the system reads as finished until resetSystem
  // starts it again.
  elapsed_ = duration_;
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
}

// The result is stored in startPos at birth and read back by drawPosition. Both must treat a
// position type alike: world space for free, the parent's space for relative, and nothing for
// grouped.
Vec2 ParticleSystem::emitterOrigin() const {
  switch (positionType_) {
    case PositionType::Free:
      return convertToWorldSpace(Vec2());
    case PositionType::Relative:
      return getPosition();
    case PositionType::Grouped:
      break;
  }
  return Vec2();
}

Vec2 ParticleSystem::drawPosition(const Particle& p) const {
  switch (positionType_) {
    // Where the emitter was, seen from where the system is now.
    case PositionType::Free:
      // Born with the emitter at world (100, 0) and drawn after an unrotated system moved to (130,
      // 0), the start lies at (-30, 0) in node space, so the particle stays where it was in the
      // world.
      return p.pos + convertToNodeSpace(p.startPos);
    case PositionType::Relative:
      // Both points are in the parent's space, so particles follow the parent's moves but not the
      // system's own.
      return p.pos + (p.startPos - getPosition());
    case PositionType::Grouped:
      break;
  }
  return p.pos;
}

void ParticleSystem::update(float dt) {
  // Emission comes first, so a new particle is aged and moved by this frame's dt as well.
  emit(dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive > 0) {
      advance(p, dt);
      ++i;
    } else {
      // The last particle fills the gap, which avoids shifting the rest. The index stays put so
      // that the moved particle is also updated in this frame.
      p = particles_.back();
      particles_.pop_back();
    }
  }
  // Kept as the last step: removal may drop the final reference to this system, so no member may
  // be touched afterwards.
  if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
  }
}

void ParticleSystem::emit(double dt) {
  if (!active_ || emissionRate_ <= 0) return;
  const double rate = 1.0 / emissionRate_;
  // A full system adds no time, so waiting for a free slot builds up no backlog of particles.
  if (!isFull()) emitCounter_ += dt;
  // One particle each `rate` seconds; the epsilon lets 1/60 s frames add up.
  while (!isFull() && emitCounter_ >= rate - 1e-9) {
    addParticle();
    // Subtracting keeps the remainder for the next frame: at 50 a second, a frame of 0.05 s emits
    // two particles and leaves 0.01 s.
    emitCounter_ -= rate;
  }
  elapsed_ += dt;
  // Like an action: done in the first frame that reaches the duration.
  if (duration_ != kDurationInfinity && elapsed_ >= duration_ - 1e-6) stopSystem();
}

void ParticleSystem::addParticle() {
  particles_.emplace_back();
  initParticle(particles_.back());
}

void ParticleSystem::initParticle(Particle& p) {
  // A negative life becomes 0, and update then removes the particle in the frame that made it.
  p.timeToLive = std::max(0.f, life_ + lifeVar_ * spread());
  const float ttl = p.timeToLive;
  const float px = sourcePosition_.x + posVar_.x * spread();
  const float py = sourcePosition_.y + posVar_.y * spread();
  p.pos = Vec2(px, py);
  p.startPos = emitterOrigin();

  const Color4F start = varied(startColor_, startColorVar_);
  const Color4F end = varied(endColor_, endColorVar_);
  p.color = start;
  // Changes are stored per second: red going from 1 to 0 over 2 s gives -0.5. A life of 0 would
  // divide by zero, so it gets no change.
  p.deltaColor = ttl > 0 ? Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl,
                                   (end.b - start.b) / ttl, (end.a - start.a) / ttl)
                         : Color4F(0, 0, 0, 0);
  p.size = std::max(0.f, startSize_ + startSizeVar_ * spread());
  if (endSize_ == kStartSizeEqualToEndSize) {
    p.deltaSize = 0;
  } else {
    const float endSize = std::max(0.f, endSize_ + endSizeVar_ * spread());
    p.deltaSize = ttl > 0 ? (endSize - p.size) / ttl : 0;
  }
  const float startSpin = startSpin_ + startSpinVar_ * spread();
  const float endSpin = endSpin_ + endSpinVar_ * spread();
  p.rotation = startSpin;
  p.deltaRotation = ttl > 0 ? (endSpin - startSpin) / ttl : 0;

  // One angle serves both modes: the launch direction under gravity, the starting place on the
  // circle in radius mode.
  const float a = degreesToRadians(angle_ + angleVar_ * spread());
  if (mode_ == Mode::Gravity) {
    const float speed = speed_ + speedVar_ * spread();
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = radialAccel_ + radialAccelVar_ * spread();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * spread();
    // Directions are counter-clockwise and rotations clockwise, hence the minus: a particle flying
    // straight up gets -90. This sets the starting rotation only.
    if (rotationIsDir_) p.rotation = -radiansToDegrees(p.dir.angle());
  } else {
    const float startRadius = startRadius_ + startRadiusVar_ * spread();
    const float endRadius = endRadius_ == kStartRadiusEqualToEndRadius
                                ? startRadius
                                : endRadius_ + endRadiusVar_ * spread();
    p.radius = startRadius;
    p.deltaRadius = ttl > 0 ? (endRadius - startRadius) / ttl : 0;
    p.angle = a;
    // Holds radians per second despite its name, because advance adds it to an angle in radians.
    p.degreesPerSecond = degreesToRadians(rotatePerSecond_ + rotatePerSecondVar_ * spread());
  }
}

void ParticleSystem::advance(Particle& p, float dt) const {
  if (mode_ == Mode::Gravity) {
    // Positions are offsets from the emitter, so this points away from it. The tangential
    // direction is that vector turned 90 degrees counter-clockwise: (1, 0) gives (0, 1).
    const Vec2 radial = p.pos.normalized();
    const Vec2 tangential(-radial.y, radial.x);
    const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
    // Velocity changes before position: from rest with an acceleration of -100, a step of 0.1 s
    // gives speed -10 and already moves the particle by -1.
    p.dir += accel * dt;
    p.pos += p.dir * dt;
  } else {
    p.angle += p.degreesPerSecond * dt;
    p.radius += p.deltaRadius * dt;
    // Both parts are negated, so angle 0 lies at (-radius, 0). The position is worked out anew
    // each step and replaces the one set at birth.
    p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
  }
  // Channels may leave 0..1 here; byte clamps them when drawing.
  p.color.r += p.deltaColor.r * dt;
  p.color.g += p.deltaColor.g * dt;
  p.color.b += p.deltaColor.b * dt;
  p.color.a += p.deltaColor.a * dt;
  p.size = std::max(0.f, p.size + p.deltaSize * dt);
  p.rotation += p.deltaRotation * dt;
}

std::vector<Vec2> ParticleSystem::getParticlePositions() const {
  std::vector<Vec2> out;
  out.reserve(particles_.size());
  for (const Particle& p : particles_) out.push_back(drawPosition(p));
  return out;
}

Texture2D* ParticleSystem::textureToDraw() { return texture_ ? texture_.get() : dotTexture(); }

void ParticleSystem::draw(DrawContext& context) {
  if (particles_.empty()) return;
  const uint8_t opacity = context.getDisplayedOpacity();
  const Color3B tint = context.getDisplayedColor();
  vertices_.clear();
  vertices_.reserve(particles_.size() * 6);
  // Quad corners bl, br, tl, tr and their texture coordinates (v = 0 at the top).
  static const Vec2 kCorner[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
  static const Vec2 kUv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  // Two triangles per quad, bl-br-tl and tl-br-tr, sharing the diagonal; this is why six vertices
  // are reserved for each particle.
  static const int kOrder[6] = {0, 1, 2, 2, 1, 3};
  for (const Particle& p : particles_) {
    if (p.size <= 0) continue;
    const Vec2 at = drawPosition(p);
    const float turn = -degreesToRadians(p.rotation);  // clockwise degrees
    // Cosine and sine already carry the size, so corners at 0.5 give a quad p.size wide. With size
    // 10 and no turn, the top right corner lies at (+5, +5).
    const float c = std::cos(turn) * p.size, s = std::sin(turn) * p.size;
    // The node's colour scales the colour channels and its opacity only alpha. Products are taken
    // as int, so 200 * 128 / 255 gives 100 without overflow.
    const Color4B color(static_cast<uint8_t>(byte(p.color.r) * tint.r / 255),
                        static_cast<uint8_t>(byte(p.color.g) * tint.g / 255),
                        static_cast<uint8_t>(byte(p.color.b) * tint.b / 255),
                        static_cast<uint8_t>(byte(p.color.a) * opacity / 255));
    for (int k : kOrder) {
      Vertex v;
      v.x = at.x + kCorner[k].x * c - kCorner[k].y * s;
      v.y = at.y + kCorner[k].x * s + kCorner[k].y * c;
      v.u = kUv[k].x;
      v.v = kUv[k].y;
      v.color = color;
      vertices_.push_back(v);
    }
  }
  context.drawTriangles(vertices_, textureToDraw(), blend_, getGLProgram());
}

}  // namespace kite
