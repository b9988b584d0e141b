// TouchHandler: the function slot of a touch listener (began, moved, ended,
// cancelled). Assigned like a std::function (any callable, or nullptr) and
// called in place: a handler may replace or clear itself from inside its own
// call, and the new value takes over when that call returns, so the running
// function is never destroyed under itself and a call costs no copy. A call
// nested inside the handler's own call still reaches the running function.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kite {

template <class Signature>
class TouchHandler;

template <class R, class... Args>
class TouchHandler<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  TouchHandler() = default;
  TouchHandler(const TouchHandler&) = delete;
  TouchHandler& operator=(const TouchHandler&) = delete;

  template <class F, class = std::enable_if_t<std::is_constructible<Function, F&&>::value &&
                                              !std::is_same<std::decay_t<F>, TouchHandler>::value>>
  TouchHandler& operator=(F&& f) {
    set(Function(std::forward<F>(f)));
    return *this;
  }
  TouchHandler& operator=(std::nullptr_t) {
    set(Function());
    return *this;
  }

  // Whether a call would reach a function (the value assigned last).
  explicit operator bool() const { return pending_ ? static_cast<bool>(*pending_) : bool(fn_); }

  // An empty handler returns a default value.
  R operator()(Args... args) {
    if (!fn_) return R();
    Call call(*this);
    return fn_(std::forward<Args>(args)...);
  }

 private:
  // Counts the calls in flight; the last one to return installs what was
  // assigned meanwhile.
  struct Call {
    explicit Call(TouchHandler& h) : handler(h) { ++handler.calling_; }
    ~Call() {
      if (--handler.calling_ == 0 && handler.pending_) {
        handler.fn_ = std::move(*handler.pending_);
        handler.pending_.reset();
      }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    TouchHandler& handler;
  };

  void set(Function f) {
    if (calling_ > 0)
      pending_ = std::make_unique<Function>(std::move(f));
    else
      fn_ = std::move(f);
  }

  Function fn_;
  std::unique_ptr<Function> pending_;  // assigned during a call
  int calling_ = 0;
};

}  // namespace kite
