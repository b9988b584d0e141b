// Test access to the game-over, pause and tutorial fields of the Nomvale
// layer, and small look-ups the menu tests share.
#pragma once

#include <string>
#include <vector>

#include "NomGameScene.h"
#include "kite/Label.h"
#include "kite/PlatformChannel.h"

struct NomMenusAccess {
  static void setScore(NomGameScene* game, int score) { game->score = score; }
  // The run has ended and its game-over screen is due: the per-frame call
  // keeps the score and does not show the screen itself.
  static void endRun(NomGameScene* game, int score) {
    game->score = score;
    game->isGameOver = true;
    game->gameOverShown = true;
  }
  static void setTutStep(NomGameScene* game, int step) { game->tutStep = step; }
};

namespace nom_test {

// The first label under `root` (any depth) showing `text`.
inline kite::Label* findLabel(kite::Node* root, const std::string& text) {
  if (!root) return nullptr;
  for (kite::Node* child : root->getChildren()) {
    auto* label = dynamic_cast<kite::Label*>(child);
    if (label && label->getString() == text) return label;
    if (kite::Label* deeper = findLabel(child, text)) return deeper;
  }
  return nullptr;
}

// The bridge messages sent since the last clearRecord(), as sent.
inline std::vector<std::string> sentNamed(const std::string& name) {
  std::vector<std::string> found;
  const std::string marker = "\"calling_method_name\":\"" + name + "\"";
  for (const std::string& text : kite::PlatformChannel::shared().sent())
    if (text.find(marker) != std::string::npos) found.push_back(text);
  return found;
}

}  // namespace nom_test
