// Eases: interval actions that run another interval action with a reshaped
// progress. The ease keeps its own elapsed time (the inner action's duration)
// and drives the inner action only through update(ease(t)); start and stop
// are passed on. Every curve maps 0 to 0 and 1 to 1; back and elastic leave
// 0..1 on the way. The curves are also free functions in kite::ease.
#pragma once

#include "kite/Action.h"
#include "kite/Object.h"

namespace kite {

namespace ease {

constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

// t^rate
float in(float t, float rate);
// t^(1/rate)
float out(float t, float rate);
// (2t)^rate / 2 below 0.5, then 1 - (2 - 2t)^rate / 2
float inOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
// 2^(10(t - 1)), exactly 0 at 0
float exponentialIn(float t);
// 1 - 2^(-10t), exactly 1 at 1
float exponentialOut(float t);
float exponentialInOut(float t);
// t^2((s + 1)t - s) with s = 1.70158; out is its mirror
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float elasticIn(float t, float period = kElasticPeriod);
float elasticOut(float t, float period = kElasticPeriod);
float elasticInOut(float t, float period = kElasticPeriod);
// The four-parabola bounce (7.5625).
float bounceOut(float t);
float bounceIn(float t);
float bounceInOut(float t);

}  // namespace ease

class ActionEase : public ActionInterval {
 public:
  // False (with a log line) for a null action.
  bool initWithAction(ActionInterval* action);
  ActionInterval* getInnerAction() const { return inner_.get(); }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  // The curve of this ease.
  virtual float easeTime(float t) const = 0;

 protected:
  // The inner action's reverse, as an interval action (null with a log line).
  ActionInterval* reversedInner() const;

  RefPtr<ActionInterval> inner_;
};

class EaseRateAction : public ActionEase {
 public:
  bool initWithAction(ActionInterval* action, float rate);
  float getRate() const { return rate_; }
  void setRate(float rate) { rate_ = rate; }

 protected:
  float rate_ = 1;
};

class EaseIn : public EaseRateAction {
 public:
  EaseIn() = default;
  static EaseIn* create(ActionInterval* action, float rate);
  float easeTime(float t) const override { return ease::in(t, rate_); }
  EaseIn* clone() const override;
  EaseIn* reverse() const override;
};

class EaseOut : public EaseRateAction {
 public:
  EaseOut() = default;
  static EaseOut* create(ActionInterval* action, float rate);
  float easeTime(float t) const override { return ease::out(t, rate_); }
  EaseOut* clone() const override;
  EaseOut* reverse() const override;
};

class EaseInOut : public EaseRateAction {
 public:
  EaseInOut() = default;
  static EaseInOut* create(ActionInterval* action, float rate);
  float easeTime(float t) const override { return ease::inOut(t, rate_); }
  EaseInOut* clone() const override;
  EaseInOut* reverse() const override;
};

// Eases without a parameter: one class per curve.
#define KITE_DECLARE_EASE(Name, curve)                                \
  class Name : public ActionEase {                                    \
   public:                                                            \
    Name() = default;                                                 \
    static Name* create(ActionInterval* action);                      \
    float easeTime(float t) const override { return ease::curve(t); } \
    Name* clone() const override;                                     \
    ActionEase* reverse() const override;                             \
  };

KITE_DECLARE_EASE(EaseSineIn, sineIn)
KITE_DECLARE_EASE(EaseSineOut, sineOut)
KITE_DECLARE_EASE(EaseSineInOut, sineInOut)
KITE_DECLARE_EASE(EaseExponentialIn, exponentialIn)
KITE_DECLARE_EASE(EaseExponentialOut, exponentialOut)
KITE_DECLARE_EASE(EaseExponentialInOut, exponentialInOut)
KITE_DECLARE_EASE(EaseBackIn, backIn)
KITE_DECLARE_EASE(EaseBackOut, backOut)
KITE_DECLARE_EASE(EaseBackInOut, backInOut)
KITE_DECLARE_EASE(EaseBounceIn, bounceIn)
KITE_DECLARE_EASE(EaseBounceOut, bounceOut)
KITE_DECLARE_EASE(EaseBounceInOut, bounceInOut)

#undef KITE_DECLARE_EASE

class EaseElastic : public ActionEase {
 public:
  bool initWithAction(ActionInterval* action, float period);
  float getPeriod() const { return period_; }
  void setPeriod(float period) { period_ = period; }

 protected:
  float period_ = ease::kElasticPeriod;
};

class EaseElasticIn : public EaseElastic {
 public:
  EaseElasticIn() = default;
  static EaseElasticIn* create(ActionInterval* action, float period = ease::kElasticPeriod);
  float easeTime(float t) const override { return ease::elasticIn(t, period_); }
  EaseElasticIn* clone() const override;
  EaseElastic* reverse() const override;
};

class EaseElasticOut : public EaseElastic {
 public:
  EaseElasticOut() = default;
  static EaseElasticOut* create(ActionInterval* action, float period = ease::kElasticPeriod);
  float easeTime(float t) const override { return ease::elasticOut(t, period_); }
  EaseElasticOut* clone() const override;
  EaseElastic* reverse() const override;
};

class EaseElasticInOut : public EaseElastic {
 public:
  EaseElasticInOut() = default;
  static EaseElasticInOut* create(ActionInterval* action, float period = ease::kElasticPeriod);
  float easeTime(float t) const override { return ease::elasticInOut(t, period_); }
  EaseElasticInOut* clone() const override;
  EaseElasticInOut* reverse() const override;
};

}  // namespace kite
