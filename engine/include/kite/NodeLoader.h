// NodeLoader and its built-in kinds: a loader makes the node of one scene-file
// entry (createNode) and applies the entry's properties (loadProperties).
// Loaders of application classes derive from NodeLoader or SpriteLoader and
// override createNode only, returning their class's create(); the base then
// applies every property the file gives. Loaders hold no state: one loader
// serves every node of its class. The content kinds (label, nine-slice
// sprite, particles, push button, scroll view) are in ContentLoaders.h.
//
// Property order: the kind's own properties first (an image sets the
// content size), then the ordinary ones, so an explicit "contentSize" wins.
#pragma once

#include "kite/Object.h"
#include "kite/SceneNodeData.h"

namespace kite {

class Node;
class SceneReader;

class NodeLoader : public Object {
 public:
  static NodeLoader* loader();
  virtual bool init() { return true; }

  // A plain node. Null skips the entry (the reader logs it).
  virtual Node* createNode(Node* parent, SceneReader* reader);
  // Applies the file's properties; false when the node cannot stand (a file
  // it names is missing), which leaves it out of the graph. `parent` is the
  // node it will be added to (null for the root).
  virtual bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader);
  // Adds a child read from the file, at its depth.
  virtual void addFileChild(Node* node, Node* child);

 protected:
  // tag, name, position (+ positionUnit), anchor, contentSize (+ sizeUnit),
  // scale, rotation, skew, visible, opacity, color, depth, ignoreAnchor,
  // cascadeOpacity, cascadeColor. Only what the entry gives is set.
  void loadNodeProperties(Node* node, Node* parent, SceneNodeData& data) const;
};

// Layers take the visible size and ignore their anchor for position.
class LayerLoader : public NodeLoader {
 public:
  static LayerLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
};

// A colour layer: opaque black and the visible size unless the file says.
class ColorLayerLoader : public LayerLoader {
 public:
  static ColorLayerLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
};

// Sprites: "image" (a file through the search paths) or "frame" (a name in
// the sprite frame cache), "flipX", "flipY", "blend". A missing image or
// frame leaves the node out. A node that is not a sprite gets only the
// ordinary properties (the sprite ones are reported).
class SpriteLoader : public NodeLoader {
 public:
  static SpriteLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
  bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader) override;

 protected:
  bool loadSpriteProperties(Node* node, SceneNodeData& data) const;
};

}  // namespace kite
