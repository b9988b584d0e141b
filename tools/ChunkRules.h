// ChunkRules: the turning-circles game's rules for a chunk file (one of the
// level pieces the game stacks upward without end), checked on the graph the
// scene-file reader built with the circle classes registered: the root's
// content height, the circle the dot starts on, each circle's disc and the
// children its kind needs, pickups, groups and the tags the game reads. It
// uses the game's own classes and tag constants, so it judges a file as the
// game would load it. Faults are errors; what the game allows but a
// designer may not mean is a note.
#pragma once

#include <string>
#include <vector>

#include "kite/SceneReader.h"

namespace kite {
class Node;
}

class ChunkRules {
 public:
  // root: the chunk's root as read from the file named file; json: the
  // file's text, which gives the node paths (ids, else kind[index]). The
  // file must have been read without an error.
  static std::vector<kite::SceneIssue> check(kite::Node* root, const std::string& json,
                                             const std::string& file);
};
