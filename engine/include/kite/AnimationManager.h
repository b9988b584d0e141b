// AnimationManager: runs the named timeline sequences of one scene file.
// The reader makes one per file and puts it in the user object of the
// file's root (a node that embeds another file is that file's root, so it
// holds that file's manager).
//
// Running a sequence stops the one running, sets every property that some
// other sequence animates but this one does not back to the file's value,
// applies the sequence's values at its start at once, and starts one
// AnimationSequenceAction per track on its node plus a driver action on the
// root for the call-back keyframes and the end. So timelines obey the frame
// rules of actions: they first step in the next frame, wait until their
// nodes run, halt while a node is paused and stop when it is cleaned up.
// When a sequence ends, the completion call-back and the delegate hear its
// name; then, unless one of them started another sequence, its chained next
// sequence runs, taking over the time left over so loops do not drift.
// Stopping the root's actions ends call-backs and chaining.
//
// The manager does not own its root (the root owns it): keep the root alive
// while using the manager.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kite/Action.h"
#include "kite/Object.h"
#include "kite/Timeline.h"

namespace kite {

class Node;

class AnimationManagerDelegate {
 public:
  virtual ~AnimationManagerDelegate() = default;
  virtual void completedAnimationSequenceNamed(const std::string& name) = 0;
};

class AnimationManager : public Object {
 public:
  AnimationManager() = default;
  ~AnimationManager() override;
  static AnimationManager* create();
  bool init();

  // --- playback ---
  // An unknown name logs and changes nothing.
  void runAnimationsForSequenceNamed(const std::string& name);
  // Blends from the current values into the sequence over `tween` seconds.
  void runAnimationsForSequenceNamedTweenDuration(const std::string& name, float tween);
  // Stops the running sequence where it is (no completion call-back).
  void stopAnimations();
  // Empty when none runs.
  const std::string& getRunningSequenceName() const { return running_; }
  // 0 (logged) for an unknown name.
  float getSequenceDuration(const std::string& name) const;
  bool hasSequence(const std::string& name) const { return find(name) != nullptr; }
  std::vector<std::string> getSequenceNames() const;
  // Empty when the file names none.
  const std::string& getAutoPlaySequenceName() const { return autoPlay_; }

  // Scales timeline time; 0 freezes, negative values are taken as 0.
  void setSpeed(float speed);
  float getSpeed() const { return clock_->speed; }

  using CompletedCallback = std::function<void(const std::string& name)>;
  void setAnimationCompletedCallback(CompletedCallback callback) {
    completed_ = std::move(callback);
  }
  // Not retained.
  void setDelegate(AnimationManagerDelegate* delegate) { delegate_ = delegate; }
  AnimationManagerDelegate* getDelegate() const { return delegate_; }

  // --- set up by the reader ---
  void setRootNode(Node* root) { root_ = root; }
  Node* getRootNode() const { return root_; }
  // The file's name, for log lines.
  void setSourceName(const std::string& name) { source_ = name; }
  const std::string& getSourceName() const { return source_; }
  // Replaces a sequence of the same name; the auto-play one is remembered.
  void addSequence(const TimelineSequence& sequence);
  const TimelineSequence* getSequence(const std::string& name) const { return find(name); }
  // Records what every animated property reads now, as the file's values
  // that sequences not animating a property restore. Call once the graph
  // is built and before any sequence runs.
  void captureBaseValues();

  // --- for the driver action ---
  void sequenceEnded(const std::string& name, double leftOver);

 private:
  struct BaseValue {
    Node* node;
    TimelineProperty property;
    TimelineValue value;
  };
  const TimelineSequence* find(const std::string& name) const;
  void run(const std::string& name, float tween, double offset);
  void stopStarted();
  void restoreUnanimated(const TimelineSequence& sequence, float tween);

  std::vector<TimelineSequence> sequences_;
  std::vector<BaseValue> bases_;
  std::string autoPlay_;
  std::string running_;
  std::string source_;
  Node* root_ = nullptr;
  RefPtr<TimelineClock> clock_;
  RefVector<Action> started_;
  CompletedCallback completed_;
  AnimationManagerDelegate* delegate_ = nullptr;
  unsigned runCount_ = 0;  // tells whether a completion hook started another
};

}  // namespace kite
