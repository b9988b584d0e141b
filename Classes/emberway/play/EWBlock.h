// Minimal stand-in for the level block: a node class that level scene files can
// name, built through create(). Its part in the play is not built yet.
#pragma once

#include "kite/Node.h"

class EWBlock : public kite::Node {
 public:
  static EWBlock* create();
};
