// Minimal stand-in for the flying stone: made by the play layer at run time
// with its kind and the play layer to test against. It does not fly, warn or
// kill yet: it stays where the play layer puts it.
#pragma once

#include <string>

#include "kite/Node.h"

class EWGame;

class EWFlyingBoom : public kite::Node {
 public:
  static EWFlyingBoom* create(const std::string& kind);

  virtual EWGame* getGame() const { return game; }
  virtual void setGame(EWGame* layer) { game = layer; }
  const std::string& getKind() const { return kind; }

 private:
  EWGame* game = nullptr;  // not retained: the stone lives inside its layer
  std::string kind;
};
