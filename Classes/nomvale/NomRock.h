// NomRock: a static polygon of Nomvale's play field, drawn black (white in
// the inverted phase) with a jittered shadow. The rock node sits at (0, 0)
// with its polygon in the play node's coordinates; wave rocks slide between
// outPos and originalPos.
#pragma once

#include <vector>

#include "kite/Geometry.h"
#include "kite/Node.h"

namespace kite {
class DrawNode;
class Event;
class Touch;
}  // namespace kite

class NomRock : public kite::Node {
 public:
  // Body filter: see NomGameScene's contact rules.
  static constexpr unsigned kCategoryMask = 9;
  static constexpr unsigned kCollisionMask = 7;
  static constexpr unsigned kContactMask = 7;
  static constexpr float kDensity = 0.1f;
  static constexpr float kRestitution = 1.0f;
  static constexpr float kFriction = 0.0f;
  // The shadow's corners inside the screen move by up to this on each axis.
  static constexpr float kShadowJitter = 25.0f;
  static constexpr float kShadowAlpha = 0.3f;

  static NomRock* create(const std::vector<kite::Vec2>& points);
  bool init(const std::vector<kite::Vec2>& points);
  void initData();
  // Scheduled; does nothing.
  void update(float dt) override;

  virtual kite::DrawNode* getDrawNode() const { return drawNode; }
  virtual void setDrawNode(kite::DrawNode* node) { drawNode = node; }
  virtual kite::Vec2 getOriginalPos() const { return originalPos; }
  virtual void setOriginalPos(const kite::Vec2& pos) { originalPos = pos; }
  virtual kite::Vec2 getOutPos() const { return outPos; }
  virtual void setOutPos(const kite::Vec2& pos) { outPos = pos; }
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  void drawWithInversed(bool inversed);
  // Hides the drawing; the body stays.
  void hideEntity();

  const std::vector<kite::Vec2>& getPoints() const { return points; }
  const std::vector<kite::Vec2>& getShadowPoints() const { return shadowPoints; }

 private:
  // A uniform draw in [0, 1) of the shared generator.
  static double jitterDraw();

  kite::DrawNode* drawNode = nullptr;
  kite::Vec2 originalPos;
  kite::Vec2 outPos;
  std::vector<kite::Vec2> points;
  std::vector<kite::Vec2> shapePoints;
  std::vector<kite::Vec2> shadowPoints;
};
