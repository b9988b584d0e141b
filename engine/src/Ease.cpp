/*
 * Reshapes the progress of an interval action. The functions in ease map a time from 0 to 1 onto a
 * curve, and ActionEase passes the eased time on to the inner action it wraps. It takes its
 * duration from that action and forwards start and stop to it. clone() and reverse() first clone
 * or reverse the inner action and then wrap the result in a suitable ease, giving null if there is
 * no such result.
 */
#include "kite/Ease.h"

#include <cmath>

#include "ActionCreate.h"
#include "kite/Log.h"

namespace kite {

namespace ease {

namespace {
constexpr double kPiD = 3.14159265358979323846;
}

float in(float t, float rate) { return static_cast<float>(std::pow(t, rate)); }

// Undoes in() at the same rate: in(0.5, 2) is 0.25, and out(0.25, 2) is 0.5 again.
float out(float t, float rate) { return static_cast<float>(std::pow(t, 1.0 / rate)); }

// The second half is the first turned about the point (0.5, 0.5), so they meet there. With rate 2,
// t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float inOut(float t, float rate) {
  const double x = 2.0 * t;
  if (x < 1) return static_cast<float>(0.5 * std::pow(x, rate));
  return static_cast<float>(1.0 - 0.5 * std::pow(2.0 - x, rate));
}

float sineIn(float t) { return static_cast<float>(1.0 - std::cos(t * kPiD / 2)); }

float sineOut(float t) { return static_cast<float>(std::sin(t * kPiD / 2)); }

float sineInOut(float t) { return static_cast<float>(-(std::cos(kPiD * t) - 1.0) / 2); }

// The formula alone would start at 2^-10, about 0.001, so zero is returned outright;
// exponentialOut() treats its end likewise.
float exponentialIn(float t) {
  return t == 0 ? 0.f : static_cast<float>(std::pow(2.0, 10.0 * (t - 1.0)));
}

float exponentialOut(float t) {
  return t == 1 ? 1.f : static_cast<float>(1.0 - std::pow(2.0, -10.0 * t));
}

float exponentialInOut(float t) {
  if (t == 0 || t == 1) return t;
  const double x = 2.0 * t - 1.0;
  if (x < 0) return static_cast<float>(0.5 * std::pow(2.0, 10.0 * x));
  return static_cast<float>(0.5 * (2.0 - std::pow(2.0, -10.0 * x)));
}

// The end points are returned exactly: the last update of an action is 1.
float backIn(float t) {
  if (t == 1) return 1;
  const double s = kBackOvershoot;
  // The bracket is negative while t is below s / (s + 1), so the curve first dips under zero.
  // Inner actions therefore get progress outside 0 to 1.
  return static_cast<float>(t * t * ((s + 1) * t - s));
}

// Equals 1 - backIn(1 - t), so it rises above 1 before it settles.
float backOut(float t) {
  if (t == 1) return 1;
  const double s = kBackOvershoot;
  const double x = t - 1.0;
  return static_cast<float>(x * x * ((s + 1) * x + s) + 1.0);
}

float backInOut(float t) {
  if (t == 0 || t == 1) return t;
  const double s = kBackOvershoot * 1.525;
  double x = 2.0 * t;
  if (x < 1) return static_cast<float>(x * x * ((s + 1) * x - s) / 2);
  x -= 2;
  return static_cast<float>(x * x * ((s + 1) * x + s) / 2 + 1);
}

// The power grows from about 0.001 to 1 as x goes from -1 to 0, so the swings widen towards the
// end. One swing lasts `period` in units of t, which must not be zero as it divides.
float elasticIn(float t, float period) {
  if (t == 0 || t == 1) return t;
  const double p = period;
  const double x = t - 1.0;
  return static_cast<float>(-std::pow(2.0, 10.0 * x) * std::sin((x - p / 4) * 2 * kPiD / p));
}

float elasticOut(float t, float period) {
  if (t == 0 || t == 1) return t;
  const double p = period;
  return static_cast<float>(std::pow(2.0, -10.0 * t) * std::sin((t - p / 4) * 2 * kPiD / p) + 1.0);
}

float elasticInOut(float t, float period) {
  if (t == 0 || t == 1) return t;
  const double p = period;
  // Here x runs from -1 to 1, twice as fast as t, so one swing takes half a period of t. Both
  // branches give 0.5 at x = 0.
  const double x = 2.0 * t - 1.0;
  const double wave = std::sin((x - p / 4) * 2 * kPiD / p);
  if (x < 0) return static_cast<float>(-0.5 * std::pow(2.0, 10.0 * x) * wave);
  return static_cast<float>(0.5 * std::pow(2.0, -10.0 * x) * wave + 1.0);
}

float bounceOut(float t) {
  if (t == 1) return 1;
  constexpr double k = 7.5625, d = 2.75;
  double x = t;
  if (x < 1 / d) return static_cast<float>(k * x * x);
  if (x < 2 / d) {
    x -= 1.5 / d;
    return static_cast<float>(k * x * x + 0.75);
  }
  if (x < 2.5 / d) {
    x -= 2.25 / d;
    return static_cast<float>(k * x * x + 0.9375);
  }
  x -= 2.625 / d;
  return static_cast<float>(k * x * x + 0.984375);
}

float bounceIn(float t) { return 1 - bounceOut(1 - t); }

// A bounceIn() squeezed into the lower left quarter, followed by a bounceOut() in the upper right
// one.
float bounceInOut(float t) {
  if (t < 0.5f) return (1 - bounceOut(1 - 2 * t)) * 0.5f;
  return bounceOut(2 * t - 1) * 0.5f + 0.5f;
}

}  // namespace ease

// --- ActionEase ---

bool ActionEase::initWithAction(ActionInterval* action) {
  // Refused here because the methods below use inner_ without a check.
  if (!action) {
    log("kite: ease got a null action");
    return false;
  }
  inner_ = action;
  return ActionInterval::initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  // Cleared first, so a stop hook that stops this ease again is harmless.
  const bool running = target_ != nullptr;
  ActionInterval::stop();
  // The flag was read before the base stop cleared target_, so an ease that has no target leaves
  // its inner action alone.
  if (running) inner_->stop();
}

void ActionEase::update(float t) { inner_->update(easeTime(t)); }

// Null when the inner action has no reverse or its reverse is not an interval action; easeOrNull()
// passes that null on.
ActionInterval* ActionEase::reversedInner() const {
  auto* r = dynamic_cast<ActionInterval*>(inner_->reverse());
  if (!r) log("kite: ease has no reverse: its action has none");
  return r;
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
  rate_ = rate;
  return ActionEase::initWithAction(action);
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
  // Written as a negation so that NaN is refused too, since comparing it with zero gives false.
  if (!(period > 0)) {
    log("kite: elastic ease got period %g", period);
    return false;
  }
  period_ = period;
  return ActionEase::initWithAction(action);
}

// --- rate eases ---

namespace {

// The extra arguments go to T's own initWithAction(), so a float is a rate for the rate eases and
// a period for the elastic ones.
template <class T, class... Args>
T* createEase(ActionInterval* action, Args... args) {
  return createAction<T>([&](T& e) { return e.initWithAction(action, args...); });
}

// Null stays null (the reverse already logged).
template <class T, class... Args>
T* easeOrNull(ActionInterval* action, Args... args) {
  return action ? T::create(action, args...) : nullptr;
}

ActionInterval* cloneInner(const ActionInterval* inner) {
  auto* copy = dynamic_cast<ActionInterval*>(inner->clone());
  if (!copy) log("kite: ease clone failed: its action did not clone");
  return copy;
}

}  // namespace

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
  return createEase<EaseIn>(action, rate);
}
EaseIn* EaseIn::clone() const { return easeOrNull<EaseIn>(cloneInner(inner_.get()), rate_); }
// The class stays and the rate is inverted: rate 2 becomes 0.5, and in() at 0.5 is the same curve
// as out() at 2.
EaseIn* EaseIn::reverse() const { return easeOrNull<EaseIn>(reversedInner(), 1 / rate_); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
  return createEase<EaseOut>(action, rate);
}
EaseOut* EaseOut::clone() const { return easeOrNull<EaseOut>(cloneInner(inner_.get()), rate_); }
EaseOut* EaseOut::reverse() const { return easeOrNull<EaseOut>(reversedInner(), 1 / rate_); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
  return createEase<EaseInOut>(action, rate);
}
EaseInOut* EaseInOut::clone() const {
  return easeOrNull<EaseInOut>(cloneInner(inner_.get()), rate_);
}
// The rate stays, because inOut() is symmetric about its midpoint and so retraces its own path
// backwards.
EaseInOut* EaseInOut::reverse() const { return easeOrNull<EaseInOut>(reversedInner(), rate_); }

// --- curve eases: each reverses to its mirror ---

#define KITE_DEFINE_EASE(Name, Mirror)                                             \
  Name* Name::create(ActionInterval* action) { return createEase<Name>(action); }  \
  Name* Name::clone() const { return easeOrNull<Name>(cloneInner(inner_.get())); } \
  ActionEase* Name::reverse() const { return easeOrNull<Mirror>(reversedInner()); }

// The In and Out functions above mirror each other: out(t) = 1 - in(1 - t). A reversed inner
// action under the mirror curve thus retraces the path backwards, while the in-out curves are
// their own mirrors.
KITE_DEFINE_EASE(EaseSineIn, EaseSineOut)
KITE_DEFINE_EASE(EaseSineOut, EaseSineIn)
KITE_DEFINE_EASE(EaseSineInOut, EaseSineInOut)
KITE_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut)
KITE_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn)
KITE_DEFINE_EASE(EaseExponentialInOut, EaseExponentialInOut)
KITE_DEFINE_EASE(EaseBackIn, EaseBackOut)
KITE_DEFINE_EASE(EaseBackOut, EaseBackIn)
KITE_DEFINE_EASE(EaseBackInOut, EaseBackInOut)
KITE_DEFINE_EASE(EaseBounceIn, EaseBounceOut)
KITE_DEFINE_EASE(EaseBounceOut, EaseBounceIn)
KITE_DEFINE_EASE(EaseBounceInOut, EaseBounceInOut)

#undef KITE_DEFINE_EASE

// --- elastic ---

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
  return createEase<EaseElasticIn>(action, period);
}
EaseElasticIn* EaseElasticIn::clone() const {
  return easeOrNull<EaseElasticIn>(cloneInner(inner_.get()), period_);
}
// elasticOut() mirrors elasticIn() only at the same period, so the period is carried over.
EaseElastic* EaseElasticIn::reverse() const {
  return easeOrNull<EaseElasticOut>(reversedInner(), period_);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
  return createEase<EaseElasticOut>(action, period);
}
EaseElasticOut* EaseElasticOut::clone() const {
  return easeOrNull<EaseElasticOut>(cloneInner(inner_.get()), period_);
}
EaseElastic* EaseElasticOut::reverse() const {
  return easeOrNull<EaseElasticIn>(reversedInner(), period_);
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
  return createEase<EaseElasticInOut>(action, period);
}
EaseElasticInOut* EaseElasticInOut::clone() const {
  return easeOrNull<EaseElasticInOut>(cloneInner(inner_.get()), period_);
}
EaseElasticInOut* EaseElasticInOut::reverse() const {
  return easeOrNull<EaseElasticInOut>(reversedInner(), period_);
}

}  // namespace kite
