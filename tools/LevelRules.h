// LevelRules: the game's rules for a level file, checked on the graph the
// scene-file reader built with the app's node classes: the blocks, the
// start block's cube, the goal, the shapes, the bouncers, which hazards
// the blocks take, and what each trigger's event would find. It asks the play layer's own searches
// (EWGame::getAllBlocksInCurrentLevel, findNearbyAvailableStabs, ...) and
// the game's tag constants, so it judges a file as the game would load it.
// Faults are errors; what the game allows but a designer may not mean is a
// note.
#pragma once

#include <string>
#include <vector>

#include "kite/SceneReader.h"

namespace kite {
class Node;
}

class LevelRules {
 public:
  // root: the level's root as read from the file named file; json: the
  // file's text, which gives the node paths (ids, else kind[index]) of
  // the root's children. The file must have been read without an error,
  // so that every entry is a node of the graph.
  static std::vector<kite::SceneIssue> check(kite::Node* root, const std::string& json,
                                             const std::string& file);
};
