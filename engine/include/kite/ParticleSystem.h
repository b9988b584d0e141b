// ParticleSystem: a point emitter of textured, coloured quads, set up from a
// definition file or in code, stepped once a frame (phase (d)) while it runs.
// It emits `emissionRate` particles a second (one each 1 / rate seconds of
// frame time, never more than `maxParticles` alive) until the frame in
// which `duration` is reached (-1: forever), then stops; a stopped system with no particles left
// removes itself from its parent when auto-remove is on. Every variance is
// drawn as value + variance * u, u uniform in [-1, 1) from the engine's one
// seeded generator (kite::random), so a seeded run repeats exactly.
//
// Position types: free particles stay where they were emitted when the
// system (or an ancestor) moves; relative ones stay put in the parent's
// space, so they follow the parent but not the system's own moves; grouped
// ones move with the system. The system draws in its own node space (its
// content size is 0, its anchor (0, 0)).
//
// Definition file: an XML property list whose root dictionary holds (angles
// in degrees, counter-clockwise from +x unless noted; sizes and distances in
// points; times in seconds; colours as components 0..1, straight alpha):
//   maxParticles                 particles alive at most (required, > 0)
//   duration                     emission time; -1 forever (default -1)
//   emissionRate                 particles a second (default maxParticles /
//                                particleLifespan)
//   emitterType                  0 gravity, 1 radius (default 0)
//   positionType                 0 or "free", 1 or "relative", 2 or
//                                "grouped" (default free)
//   particleLifespan, particleLifespanVariance
//   angle, angleVariance         direction of emission
//   sourcePositionx, sourcePositiony        the system's initial position
//   sourcePositionVariancex, sourcePositionVariancey   emission area
//   startParticleSize, startParticleSizeVariance
//   finishParticleSize           -1: the start size throughout
//   finishParticleSizeVariance
//   rotationStart, rotationStartVariance, rotationEnd, rotationEndVariance
//                                spin of each quad, clockwise degrees
//   startColorRed, startColorGreen, startColorBlue, startColorAlpha
//   startColorVarianceRed, ...Green, ...Blue, ...Alpha
//   finishColorRed, ...Green, ...Blue, ...Alpha
//   finishColorVarianceRed, ...Green, ...Blue, ...Alpha
//   textureFileName              image for every particle, looked up beside
//                                the definition file first, then through the
//                                search paths; absent or missing: a soft
//                                white dot (a missing file is logged)
//   blendFuncSource, blendFuncDestination   GL blend factors (numbers, e.g.
//                                770 source alpha, 771 one minus source
//                                alpha, 1 one); default 770 / 771. Images are
//                                decoded straight (not premultiplied), so a
//                                source factor of 1 is read as 770.
//  gravity mode (emitterType 0):
//   speed, speedVariance         initial speed along the emission angle
//   gravityx, gravityy           acceleration, points/s^2
//   radialAcceleration, radialAccelVariance         away from the emitter
//   tangentialAcceleration, tangentialAccelVariance counter-clockwise
//   rotationIsDir                true: each quad turns to its direction
//  radius mode (emitterType 1): particles circle the emitter
//   maxRadius, maxRadiusVariance the start radius
//   minRadius, minRadiusVariance the end radius (-1: the start radius)
//   rotatePerSecond, rotatePerSecondVariance  degrees a second
// Missing keys read 0 unless a default is given above. Embedded image data
// is not read. It does not sort particles by depth or draw them in batches
// shared between systems.
#pragma once

#include <string>
#include <vector>

#include "kite/BlendFunc.h"
#include "kite/DrawContext.h"
#include "kite/Node.h"
#include "kite/Texture2D.h"
#include "kite/Value.h"

namespace kite {

class ParticleSystem : public Node {
 public:
  enum class Mode { Gravity, Radius };
  enum class PositionType { Free, Relative, Grouped };
  static constexpr float kDurationInfinity = -1;
  static constexpr float kStartSizeEqualToEndSize = -1;
  static constexpr float kStartRadiusEqualToEndRadius = -1;

  ParticleSystem() = default;
  // Null (logged) when the file is missing, malformed or has no particles.
  static ParticleSystem* create(const std::string& definitionFile);
  // An empty gravity system for `count` particles, set up in code.
  static ParticleSystem* createWithTotalParticles(int count);
  virtual bool initWithFile(const std::string& definitionFile);
  // `directory` is where textureFileName is looked for first.
  virtual bool initWithDictionary(const ValueMap& dictionary, const std::string& directory = "");
  virtual bool initWithTotalParticles(int count);

  // Starts the per-frame step; exit stops it.
  void onEnter() override;
  void onExit() override;
  // Emits, then moves, ages and retires particles.
  void update(float dt) override;
  void draw(DrawContext& context) override;

  // Stops emitting; the particles alive live out their lives.
  void stopSystem();
  // Drops every particle and starts emitting again from time 0.
  void resetSystem();
  bool isActive() const { return active_; }
  bool isFull() const { return particles_.size() >= static_cast<size_t>(totalParticles_); }
  size_t getParticleCount() const { return particles_.size(); }
  // Where each particle is drawn, in node space.
  std::vector<Vec2> getParticlePositions() const;
  void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

  // --- emitter ---
  float getDuration() const { return duration_; }
  void setDuration(float seconds) { duration_ = seconds; }
  float getEmissionRate() const { return emissionRate_; }
  void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
  int getTotalParticles() const { return totalParticles_; }
  // Fewer than are alive now drops the excess at once.
  void setTotalParticles(int count);
  Mode getEmitterMode() const { return mode_; }
  void setEmitterMode(Mode mode) { mode_ = mode; }
  PositionType getPositionType() const { return positionType_; }
  void setPositionType(PositionType type) { positionType_ = type; }
  // Where particles start, in node space, and how far they may start from it.
  const Vec2& getSourcePosition() const { return sourcePosition_; }
  void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
  const Vec2& getPosVar() const { return posVar_; }
  void setPosVar(const Vec2& v) { posVar_ = v; }

  // --- particles ---
  float getLife() const { return life_; }
  void setLife(float v) { life_ = v; }
  float getLifeVar() const { return lifeVar_; }
  void setLifeVar(float v) { lifeVar_ = v; }
  float getAngle() const { return angle_; }
  void setAngle(float degrees) { angle_ = degrees; }
  float getAngleVar() const { return angleVar_; }
  void setAngleVar(float degrees) { angleVar_ = degrees; }
  float getStartSize() const { return startSize_; }
  void setStartSize(float v) { startSize_ = v; }
  float getStartSizeVar() const { return startSizeVar_; }
  void setStartSizeVar(float v) { startSizeVar_ = v; }
  float getEndSize() const { return endSize_; }
  void setEndSize(float v) { endSize_ = v; }
  float getEndSizeVar() const { return endSizeVar_; }
  void setEndSizeVar(float v) { endSizeVar_ = v; }
  const Color4F& getStartColor() const { return startColor_; }
  void setStartColor(const Color4F& c) { startColor_ = c; }
  const Color4F& getStartColorVar() const { return startColorVar_; }
  void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
  const Color4F& getEndColor() const { return endColor_; }
  void setEndColor(const Color4F& c) { endColor_ = c; }
  const Color4F& getEndColorVar() const { return endColorVar_; }
  void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
  float getStartSpin() const { return startSpin_; }
  void setStartSpin(float degrees) { startSpin_ = degrees; }
  float getStartSpinVar() const { return startSpinVar_; }
  void setStartSpinVar(float degrees) { startSpinVar_ = degrees; }
  float getEndSpin() const { return endSpin_; }
  void setEndSpin(float degrees) { endSpin_ = degrees; }
  float getEndSpinVar() const { return endSpinVar_; }
  void setEndSpinVar(float degrees) { endSpinVar_ = degrees; }

  // --- gravity mode ---
  const Vec2& getGravity() const { return gravity_; }
  void setGravity(const Vec2& g) { gravity_ = g; }
  float getSpeed() const { return speed_; }
  void setSpeed(float v) { speed_ = v; }
  float getSpeedVar() const { return speedVar_; }
  void setSpeedVar(float v) { speedVar_ = v; }
  float getRadialAccel() const { return radialAccel_; }
  void setRadialAccel(float v) { radialAccel_ = v; }
  float getRadialAccelVar() const { return radialAccelVar_; }
  void setRadialAccelVar(float v) { radialAccelVar_ = v; }
  float getTangentialAccel() const { return tangentialAccel_; }
  void setTangentialAccel(float v) { tangentialAccel_ = v; }
  float getTangentialAccelVar() const { return tangentialAccelVar_; }
  void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
  bool getRotationIsDir() const { return rotationIsDir_; }
  void setRotationIsDir(bool on) { rotationIsDir_ = on; }

  // --- radius mode ---
  float getStartRadius() const { return startRadius_; }
  void setStartRadius(float v) { startRadius_ = v; }
  float getStartRadiusVar() const { return startRadiusVar_; }
  void setStartRadiusVar(float v) { startRadiusVar_ = v; }
  float getEndRadius() const { return endRadius_; }
  void setEndRadius(float v) { endRadius_ = v; }
  float getEndRadiusVar() const { return endRadiusVar_; }
  void setEndRadiusVar(float v) { endRadiusVar_ = v; }
  float getRotatePerSecond() const { return rotatePerSecond_; }
  void setRotatePerSecond(float degrees) { rotatePerSecond_ = degrees; }
  float getRotatePerSecondVar() const { return rotatePerSecondVar_; }
  void setRotatePerSecondVar(float degrees) { rotatePerSecondVar_ = degrees; }

  // --- look ---
  // Null draws the built-in soft dot.
  void setTexture(Texture2D* texture) { texture_ = texture; }
  Texture2D* getTexture() const { return texture_.get(); }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

 private:
  struct Particle {
    Vec2 pos;       // from the source, in node space units
    Vec2 startPos;  // the emitter when it was emitted (see drawPosition)
    Color4F color;
    Color4F deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
  };

  void emit(double dt);
  void addParticle();
  void initParticle(Particle& p);
  void advance(Particle& p, float dt) const;
  Vec2 emitterOrigin() const;
  Vec2 drawPosition(const Particle& p) const;
  Texture2D* textureToDraw();
  void loadTexture(const ValueMap& dictionary, const std::string& directory);

  std::vector<Particle> particles_;
  std::vector<Vertex> vertices_;
  bool active_ = true;
  bool autoRemoveOnFinish_ = false;
  double elapsed_ = 0;
  double emitCounter_ = 0;

  float duration_ = kDurationInfinity;
  float emissionRate_ = 0;
  int totalParticles_ = 0;
  Mode mode_ = Mode::Gravity;
  PositionType positionType_ = PositionType::Free;
  Vec2 sourcePosition_;
  Vec2 posVar_;

  float life_ = 0, lifeVar_ = 0;
  float angle_ = 0, angleVar_ = 0;
  float startSize_ = 0, startSizeVar_ = 0;
  float endSize_ = kStartSizeEqualToEndSize, endSizeVar_ = 0;
  Color4F startColor_, startColorVar_{0, 0, 0, 0};
  Color4F endColor_, endColorVar_{0, 0, 0, 0};
  float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;

  Vec2 gravity_;
  float speed_ = 0, speedVar_ = 0;
  float radialAccel_ = 0, radialAccelVar_ = 0;
  float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
  bool rotationIsDir_ = false;

  float startRadius_ = 0, startRadiusVar_ = 0;
  float endRadius_ = kStartRadiusEqualToEndRadius, endRadiusVar_ = 0;
  float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;

  RefPtr<Texture2D> texture_;
  BlendFunc blend_ = kBlendAlpha;
};

}  // namespace kite
