// The call-back interfaces through which the scene-file reader hands what a
// file says to application code. A node or owner takes part by deriving from
// the interface as well as from its engine class; the reader finds it with
// dynamic_cast. Each call answers whether it handled the item; an item
// nobody handles is logged with the file, the node path and its name.
#pragma once

#include <functional>
#include <string>

#include "kite/Value.h"

namespace kite {

class Node;
class NodeLoader;
class Object;

// On a node: one call per entry of the node's "properties" list, after the
// node's ordinary properties are set and before its children are read.
class SceneFileCustomPropertyHandler {
 public:
  virtual ~SceneFileCustomPropertyHandler() = default;
  virtual bool onAssignCustomProperty(Object* target, const std::string& name,
                                      const Value& value) = 0;
};

// On the owner (or on the file's root): one call per node with a "member"
// entry, once the whole file is built.
class SceneFileMemberVariableAssigner {
 public:
  virtual ~SceneFileMemberVariableAssigner() = default;
  virtual bool onAssignMemberVariable(Object* target, const std::string& memberName,
                                      Node* node) = 0;
};

// On the owner (or on the file's root): turns a call-back keyframe's name
// into a function, once per keyframe when the file is read. The function
// gets the file's root when the keyframe is reached. Empty: not handled.
class SceneFileCallbackResolver {
 public:
  virtual ~SceneFileCallbackResolver() = default;
  virtual std::function<void(Node*)> onResolveCallback(Object* target, const std::string& name) = 0;
};

// On a node: called once the whole file is built, children before parents,
// with the loader that made the node.
class SceneFileNodeLoadedListener {
 public:
  virtual ~SceneFileNodeLoadedListener() = default;
  virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

}  // namespace kite
