// NomCutLine: the blinking yellow bar between two liners of one group. The
// line node stays at the play node's origin; only its bar is laid between
// the two ends. It has no body: the scene tests the hero's distance to it.
#pragma once

#include "kite/Node.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class NomObject;

class NomCutLine : public kite::Node {
 public:
  // The bar: 1 x 100 yellow, scaled along its length to the ends' distance,
  // tinting between (200, 200, 0) and (250, 250, 0) a second each way.
  static constexpr float kBarWidth = 1.0f;
  static constexpr float kBarLength = 100.0f;
  static constexpr float kBlinkTime = 1.0f;

  static NomCutLine* create();
  bool init() override;
  void initData();

  // Plain pointers: the line holds no reference to its ends.
  virtual NomObject* getObject1() const { return object1; }
  virtual void setObject1(NomObject* end) { object1 = end; }
  virtual NomObject* getObject2() const { return object2; }
  virtual void setObject2(NomObject* end) { object2 = end; }
  virtual kite::Node* getCutLineBody() const { return cutLineBody; }
  virtual void setCutLineBody(kite::Node* body) { cutLineBody = body; }
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);
  // Never scheduled.
  void update(float dt) override;

  // Lays the bar between the two ends; dt is not used.
  void updateMoveWithDelta(float dt);

 private:
  NomObject* object1 = nullptr;
  NomObject* object2 = nullptr;
  kite::Node* cutLineBody = nullptr;
};
