// The state of one scene file while the reader builds it, shared by the
// graph builder (SceneReader.cpp) and the timeline reader
// (SceneTimelines.cpp). Internal to the scene-file reader.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kite/AnimationManager.h"
#include "kite/Node.h"
#include "kite/NodeLoader.h"
#include "kite/SceneReader.h"
#include "kite/Value.h"

namespace kite {

struct SceneReader::FileState {
  std::string name;      // as reported: the name with the extension
  std::string fullPath;  // empty for text in memory
  Object* owner = nullptr;
  Node* root = nullptr;
  RefPtr<AnimationManager> manager;
  std::map<std::string, Node*> ids;
  std::vector<std::string> path;  // components of the node being built

  struct Member {
    Node* node;
    std::string name;
    bool toRoot;
    std::string path;
  };
  std::vector<Member> members;  // in file order
  struct Loaded {
    Node* node;
    RefPtr<NodeLoader> loader;
  };
  std::vector<Loaded> loaded;  // children before parents
};

// Reads the file's "sequences" list into its manager, reporting through
// `reader`; callbacks are resolved against the owner or the root.
void readSceneSequences(SceneReader& reader, SceneReader::FileState& file, const Value& list,
                        SceneFileCallbackResolver* fallbackResolver);

}  // namespace kite
