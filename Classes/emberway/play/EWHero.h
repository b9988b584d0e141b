// Minimal stand-in for the heroine: a plain node the play layer can make,
// add to its game node and hide. Her jumps, landings and death are not
// built yet.
#pragma once

#include "kite/Node.h"

class EWHero : public kite::Node {
 public:
  static EWHero* create();
};
