// SceneManager: the frame loop and the running scene. One tick is one frame,
// in this order (the games depend on it):
//   (a) deliver what was posted since the last frame, in arrival order
//       (touches, life-cycle calls, HTTP completions, bridge replies);
//   (b) advance a running fade, then apply a pending scene replace;
//   (c) advance all running actions;
//   (d) run the per-frame steps of running nodes;
//   (e) fire due interval timers;
//   (f) step the physics world of the running scene;
//   (g) draw;
//   (h) release what was autoreleased, run end-of-frame hooks, then save
//       the stored settings (the frame's last step).
// Within a phase, entries run in the order they were started. A replace
// asked for in frame N takes effect at the start of frame N+1; of several
// replaces asked for in one frame the last wins.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kite/ActionManager.h"
#include "kite/EventDispatcher.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scheduler.h"
#include "kite/View.h"

namespace kite {

class Scene;

// Number of the frame being run; between frames, that of the last one.
uint64_t currentFrame();

class SceneManager {
 public:
  static SceneManager& shared();

  // --- view and resolution ---
  View* getView() const { return view_.get(); }
  void setView(View* view) { view_ = view; }
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  // The design resolution size (the visible size when no view is set).
  Size getWinSize() const;
  float getContentScaleFactor() const { return contentScale_; }
  void setContentScaleFactor(float f);
  double getFrameInterval() const { return frameInterval_; }
  void setFrameInterval(double seconds);
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }

  // --- frame loop ---
  // While stopped, a tick only delivers posted calls and ends the frame.
  void stopFrameLoop() { loopRunning_ = false; }
  void startFrameLoop() { loopRunning_ = true; }
  bool isFrameLoopRunning() const { return loopRunning_; }
  void tick(double dt);
  uint64_t getFrameNumber() const { return frame_; }
  // Seconds of frame time run so far.
  double getTotalTime() const { return totalTime_; }

  // --- scenes ---
  Scene* getRunningScene() const { return running_.get(); }
  // First scene: the same as a replace (takes effect next frame).
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  // Fade through `color` over `duration` seconds.
  void replaceSceneWithFade(Scene* scene, float duration, const Color3B& color = Color3B::black());
  bool isInTransition() const { return transition_.active; }
  // Progress of the running fade in [0, 1]; the outgoing scene, or null.
  float getTransitionProgress() const;
  Scene* getOutgoingScene() const { return transition_.outgoing.get(); }
  const Color3B& getTransitionColor() const { return transition_.color; }
  // Every scene ever handed over (tests read this).
  size_t getReplaceCount() const { return replaceCount_; }

  // --- parts ---
  Scheduler& getScheduler() { return scheduler_; }
  ActionManager& getActionManager() { return actions_; }
  EventDispatcher& getEventDispatcher() { return events_; }

  // Safe from any thread: runs `call` in phase (a) of the next frame.
  void post(std::function<void()> call);

  // --- hooks of other engine modules ---
  using FrameHook = std::function<void(double dt)>;
  void setPhysicsHook(FrameHook hook) { physicsHook_ = std::move(hook); }
  void setDrawHook(FrameHook hook) { drawHook_ = std::move(hook); }
  // Runs at the end of every frame, stopped loop included, before the
  // stored settings save.
  int addEndOfFrameHook(FrameHook hook);
  void removeEndOfFrameHook(int id);

  // Tears everything down (tests and the end of a host run).
  void reset();

 private:
  SceneManager();
  void deliverPosted();
  void applyPendingScene();
  void advanceTransition(double dt);
  void endTransition();
  void switchTo(Scene* scene);
  void endFrame(double dt);

  struct Pending {
    RefPtr<Scene> scene;
    float fade = 0;
    Color3B color;
    bool set = false;
  };
  struct Transition {
    bool active = false;
    RefPtr<Scene> outgoing;
    double duration = 0;
    double elapsed = 0;
    Color3B color;
    uint64_t startFrame = 0;
  };

  RefPtr<View> view_;
  float contentScale_ = 1;
  double frameInterval_ = 1.0 / 60;
  bool displayStats_ = false;
  bool loopRunning_ = true;
  uint64_t frame_ = 0;
  double totalTime_ = 0;

  RefPtr<Scene> running_;
  Pending pending_;
  Transition transition_;
  size_t replaceCount_ = 0;

  Scheduler scheduler_;
  ActionManager actions_;
  EventDispatcher events_;

  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;

  FrameHook physicsHook_;
  FrameHook drawHook_;
  std::vector<std::pair<int, FrameHook>> endHooks_;
  int nextHookId_ = 1;
};

}  // namespace kite
