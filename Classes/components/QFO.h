// QFO: the studio's class template on the plain node, and the node class
// scene files may name "QFO" to group other nodes. It adds nothing of its
// own: scene files give it position, tag and children through the loader.
#pragma once

#include <string>

#include "kite/Node.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class QFO : public kite::Node {
 public:
  QFO() = default;
  static QFO* create();
  // The name is ignored; the build step only initialises the node.
  static QFO* create(const std::string& name);

  bool init() override;
  virtual bool init(const std::string& name);
  virtual void initData();

  void onEnter() override;
  void onExit() override;
  // Never scheduled.
  void update(float dt) override;

  // No listener calls these.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);
};
