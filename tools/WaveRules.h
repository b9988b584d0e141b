// WaveRules: Nomvale's rules for a wave layout file, checked on the graph
// the scene-file reader built with the plain node classes, as the game
// reads it: the wave marker and a length the wave timer can end, the four
// rock corner groups (unless the marker says the wave brings no rocks) and
// rock shapes the physics takes, and enemies of a size. Faults are errors;
// what the game ignores or allows but a designer may not mean is a note.
// The tags and numbers are the game's own (NomWaveLayout.h).
#pragma once

#include <string>
#include <vector>

#include "kite/SceneReader.h"

namespace kite {
class Node;
}

class WaveRules {
 public:
  // root: the layout's root as read from the file named file; json: the
  // file's text, which gives the node paths (ids, else kind[index]).
  static std::vector<kite::SceneIssue> check(kite::Node* root, const std::string& json,
                                             const std::string& file);
};
