// A node that tells when it is gone, so tests can see a node die (for
// example in the middle of a dispatch).
#pragma once

#include "kite/Node.h"

namespace testing_support {

class WatchedNode : public kite::Node {
 public:
  static WatchedNode* create(bool* destroyed) {
    WatchedNode* n = kite::create<WatchedNode>();
    n->destroyed_ = destroyed;
    return n;
  }
  ~WatchedNode() override {
    if (destroyed_) *destroyed_ = true;
  }

 private:
  bool* destroyed_ = nullptr;
};

}  // namespace testing_support
