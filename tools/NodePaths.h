// NodePaths: the paths of a scene file's nodes as the reader writes them in
// its issues (ids, else kind[index]), found by walking the file's entries
// beside the graph read from it, with the class each entry names. A node the
// walk did not reach gets its parent's path and its child index.
#pragma once

#include <map>
#include <string>

namespace kite {
class Node;
}

class NodePaths {
 public:
  enum class Follow {
    // Every entry's children line up with its node's.
    All,
    // Only plain groups ("node", "layer", "sprite"): other kinds add
    // children of their own, so their entries no longer line up.
    PlainGroups,
  };

  NodePaths(const kite::Node* root, const std::string& json, Follow follow);

  std::string of(const kite::Node* node) const;
  // The "class" the node's entry names; empty when it names none or the
  // walk did not reach the node.
  std::string classOf(const kite::Node* node) const;

 private:
  void map(const kite::Node* node, const void* entry, const std::string& path);

  Follow follow_;
  std::map<const kite::Node*, std::string> paths_;
  std::map<const kite::Node*, std::string> classes_;
};
