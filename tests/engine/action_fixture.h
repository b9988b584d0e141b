// Shared fixture of the action tests: a 960x640 view with a 480x320 design
// (visible size 480x320), a running scene, and frame ticks of 1/60 s.
// Frame rules the tests lean on: a scene run with runWithScene enters at the
// next tick; an action started between frames first steps in the next tick.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "kite/Actions.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/View.h"

namespace action_test {

constexpr double kDt = 1.0 / 60;

// A custom interval action that records what is done to it.
class Probe : public kite::ActionInterval {
 public:
  struct Record {
    std::vector<float> updates;
    std::vector<std::string> events;  // "start", "update", "stop" in order
  };
  static Probe* create(float duration, Record* record) {
    auto* p = new Probe();
    p->initWithDuration(duration);
    p->record_ = record;
    p->autorelease();
    return p;
  }
  void startWithTarget(kite::Node* target) override {
    ActionInterval::startWithTarget(target);
    record_->events.push_back("start");
  }
  void update(float t) override {
    record_->updates.push_back(t);
    record_->events.push_back("update");
  }
  void stop() override {
    record_->events.push_back("stop");
    ActionInterval::stop();
  }
  Probe* clone() const override { return create(duration_, record_); }

 private:
  Record* record_ = nullptr;
};

class ActionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kite::SceneManager& sm = kite::SceneManager::shared();
    kite::View* view = kite::View::create("t", kite::Size(960, 640));
    view->setDesignResolutionSize(480, 320, kite::ResolutionPolicy::FixedWidth);
    sm.setView(view);
    scene_ = kite::Scene::create();
    sm.runWithScene(scene_);
    tick();
  }
  void TearDown() override { kite::SceneManager::shared().reset(); }

  static void tick(int frames = 1, double dt = kDt) {
    for (int i = 0; i < frames; ++i) kite::SceneManager::shared().tick(dt);
  }
  static uint64_t frame() { return kite::SceneManager::shared().getFrameNumber(); }

  // A running node under the scene; it first runs in the next tick.
  kite::Node* addNode(kite::Node* parent = nullptr) {
    kite::Node* node = kite::Node::create();
    (parent ? parent : scene_)->addChild(node);
    return node;
  }

  // Records outlive the test body: probes still running stop in TearDown.
  Probe::Record& newRecord() { return records_.emplace_back(); }

  kite::Scene* scene_ = nullptr;
  std::deque<Probe::Record> records_;
};

inline int countOf(const std::vector<std::string>& events, const std::string& what) {
  int n = 0;
  for (const auto& e : events) n += e == what;
  return n;
}

}  // namespace action_test
