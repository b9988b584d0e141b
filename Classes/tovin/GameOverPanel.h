// GameOverPanel: the shared game-over panel "endNode" of the turning-circles,
// memory-match and climbing games. The reading game's play layer hands in
// what differs (score, best-score key, buttons shown, share text); the panel
// names no game.
#pragma once

#include <string>

namespace kite {
class Layer;
class Node;
}  // namespace kite

class GameOverPanel {
 public:
  static constexpr const char* kSceneFile = "endNode";

  struct Options {
    int score = 0;
    std::string bestKey;
  };

  // Reads "endNode" and shows it in layer; null when it cannot be read.
  static kite::Node* show(kite::Layer* layer, const Options& options);
};
