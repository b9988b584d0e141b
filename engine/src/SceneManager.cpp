/*
 * Runs the frame: each tick advances the clock, delivers calls posted from other threads, moves
 * scenes, actions and timers on, draws, and then releases what the frame left over. Scene changes
 * are only recorded when asked for and carried out at one point of the tick, so a scene is not
 * swapped out in the middle of its own callbacks. A fade keeps two scenes alive, the new one
 * running and the old one frozen, until its time is up.
 */
#include "kite/SceneManager.h"

#include <algorithm>

#include "GraphCheck.h"
#include "kite/Action.h"
#include "kite/Clock.h"
#include "kite/Log.h"
#include "kite/Scene.h"
#include "kite/Settings.h"

namespace kite {

uint64_t currentFrame() { return SceneManager::shared().getFrameNumber(); }

SceneManager& SceneManager::shared() {
  // Never destroyed: nodes released at exit still reach the scheduler.
  static SceneManager* instance = new SceneManager();
  return *instance;
}

SceneManager::SceneManager() = default;

Size SceneManager::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }

Vec2 SceneManager::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

Size SceneManager::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }

void SceneManager::setContentScaleFactor(float f) {
  // Written as a negated test so that NaN is refused too.
  if (!(f > 0)) {
    log("kite: content scale factor %g is not positive", f);
    return;
  }
  contentScale_ = f;
}

void SceneManager::setFrameInterval(double seconds) {
  if (!(seconds > 0)) {
    log("kite: frame interval %g is not positive", seconds);
    return;
  }
  frameInterval_ = seconds;
}

// --- scenes ---

void SceneManager::runWithScene(Scene* scene) { replaceScene(scene); }

void SceneManager::replaceScene(Scene* scene) { replaceSceneWithFade(scene, 0); }

// Only stores the request; applyPendingScene() acts on it. The last request before that wins,
// though each one with a scene raises the count. A negative duration becomes 0, an immediate
// switch.
void SceneManager::replaceSceneWithFade(Scene* scene, float duration, const Color3B& color) {
  if (!scene) {
    log("kite: replaceScene got a null scene");
    return;
  }
  // An earlier replace of this frame is dropped without entering.
  pending_.scene = scene;
  pending_.fade = std::max(0.f, duration);
  pending_.color = color;
  pending_.set = true;
  ++replaceCount_;
}

float SceneManager::getTransitionProgress() const {
  if (!transition_.active) return 0;
  if (transition_.duration <= 0) return 1;
  return static_cast<float>(std::min(1.0, transition_.elapsed / transition_.duration));
}

void SceneManager::applyPendingScene() {
  // A request made during a fade stays pending until the fade has ended.
  if (!pending_.set || transition_.active) return;
  // Taken out and cleared before any scene callback runs, so a replace made from onEnter() or
  // onExit() is kept for a later tick.
  Pending next = std::move(pending_);
  pending_ = Pending();
  // With no running scene there is nothing to fade from, so the first scene enters at once.
  if (next.fade > 0 && running_) {
    // The outgoing scene is frozen and drawn under the fade until it ends;
    // what it gains meanwhile is frozen as it enters.
    transition_.active = true;
    transition_.outgoing = running_;
    transition_.duration = next.fade;
    transition_.elapsed = 0;
    transition_.color = next.color;
    transition_.startFrame = frame_;
    events_.cancelAllTouches();
    running_->freezeSubtree();
    events_.setTouchInputEnabled(false);
    running_ = next.scene;
    running_->onEnter();
    return;
  }
  switchTo(next.scene.get());
}

// The local reference keeps the old scene alive through its exit and cleanup, though running_
// already names the new one. The old scene leaves before the new one enters.
void SceneManager::switchTo(Scene* scene) {
  RefPtr<Scene> old = running_;
  running_ = scene;
  if (old) {
    events_.cancelAllTouches();
    old->onExit();
    old->cleanup();
  }
  if (running_) running_->onEnter();
}

void SceneManager::advanceTransition(double dt) {
  // The frame in which a fade starts adds no time to it.
  if (!transition_.active || transition_.startFrame >= frame_) return;
  transition_.elapsed += dt;
  // The tolerance lets a sum of frame times that falls just short through rounding still end the
  // fade on this frame.
  if (transition_.elapsed >= transition_.duration - Action::kTimeEpsilon) endTransition();
}

// The state is cleared and touch restored before the old scene's callbacks, which therefore see no
// active transition.
void SceneManager::endTransition() {
  RefPtr<Scene> old = std::move(transition_.outgoing);
  transition_ = Transition();
  events_.setTouchInputEnabled(true);
  if (old) {
    old->onExit();
    old->cleanup();
  }
}

// --- frame loop ---

void SceneManager::post(std::function<void()> call) {
  if (!call) return;
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.push_back(std::move(call));
}

// The list is swapped out under the lock and run without it. A call may thus post another without
// deadlock, and that one waits for the next tick.
void SceneManager::deliverPosted() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    calls.swap(posted_);
  }
  for (auto& call : calls) call();
}

// A stopped loop still advances the clock, delivers posted calls and ends the frame. The fade is
// advanced before pending scenes are applied, so a waiting scene can enter in the very tick that
// ends a fade.
void SceneManager::tick(double dt) {
  ++frame_;
  Clock::shared().advance(dt);
  deliverPosted();
  if (loopRunning_) {
    totalTime_ += dt;
    advanceTransition(dt);
    applyPendingScene();
    actions_.update(dt, frame_);
    scheduler_.runSteps(static_cast<float>(dt), frame_);
    scheduler_.runTimers(dt, frame_);
    if (physicsHook_) physicsHook_(dt);
    if (drawHook_) drawHook_(dt);
  }
  endFrame(dt);
}

// The pool is drained first, so hooks run after the frame's autoreleased objects are let go. The
// list of hooks is copied: one removed by another hook still runs this time, and one added starts
// next frame.
void SceneManager::endFrame(double dt) {
  AutoreleasePool::shared().drain();
  // Hooks may remove themselves.
  auto hooks = endHooks_;
  for (auto& h : hooks) h.second(dt);
  // Last, so that what the hooks and the destructors they run write is on
  // disk at this frame's end.
  Settings::shared().saveIfDirty();
#ifdef KITE_SANITIZE
  graph_check::validate(running_.get(), transition_.outgoing.get());
#endif
}

int SceneManager::addEndOfFrameHook(FrameHook hook) {
  const int id = nextHookId_++;
  endHooks_.emplace_back(id, std::move(hook));
  return id;
}

void SceneManager::removeEndOfFrameHook(int id) {
  endHooks_.erase(std::remove_if(endHooks_.begin(), endHooks_.end(),
                                 [id](const auto& h) { return h.first == id; }),
                  endHooks_.end());
}

// Scenes leave while actions, timers and events still work, as their callbacks and destructors may
// use them. Only after the references are dropped and the pool is drained are those cleared.
void SceneManager::reset() {
  RefPtr<Scene> old = std::move(running_);
  RefPtr<Scene> outgoing = std::move(transition_.outgoing);
  pending_ = Pending();
  transition_ = Transition();
  events_.cancelAllTouches();
  for (Scene* s : {outgoing.get(), old.get()}) {
    if (!s) continue;
    if (s->isRunning()) s->onExit();
    s->cleanup();
  }
  old.reset();
  outgoing.reset();
  AutoreleasePool::shared().drain();
  actions_.clear();
  scheduler_.clear();
  events_.removeAll();
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.clear();
  }
  view_.reset();
  contentScale_ = 1;
  frameInterval_ = 1.0 / 60;
  displayStats_ = false;
  loopRunning_ = true;
  frame_ = 0;
  totalTime_ = 0;
  replaceCount_ = 0;
  events_.setTouchInputEnabled(true);
}

}  // namespace kite
