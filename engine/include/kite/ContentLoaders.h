// Loaders of the content kinds of scene files: label, nine-slice sprite,
// particle system, push button and scroll view. Each reads and checks its
// kind's properties (see docs/scene-files.md), applies them to its node
// class, then the ordinary node properties. A loader of an application
// class that overrides createNode with a node of another class gets the
// ordinary properties only (the kind's are reported). A file the kind
// names that is missing (image, font, particle definition) leaves the node
// out.
#pragma once

#include "kite/NodeLoader.h"

namespace kite {

// "text", "font" (a .ttf file, else a system font name), "fontSize",
// "dimensions", "hAlign" (left, center, right), "vAlign" (top, center, bottom).
class LabelLoader : public NodeLoader {
 public:
  static LabelLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
  bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader) override;
};

// "image" or "frame" (one of them), "insets" ([left, top, right, bottom],
// points from the image's edges), "preferredSize".
class NineSliceLoader : public NodeLoader {
 public:
  static NineSliceLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
  bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader) override;
};

// "file" (the particle definition, read when the node is made),
// "positionType" (free, relative, grouped), "autoRemove".
class ParticlesLoader : public NodeLoader {
 public:
  static ParticlesLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
  bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader) override;
};

// "normal", "highlighted", "disabled" (background images), "title", "font",
// "fontSize", "titleColors" ({normal, highlighted, disabled}),
// "preferredSize", "zoomOnTouchDown", "enabled".
class ButtonLoader : public NodeLoader {
 public:
  static ButtonLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
  bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader) override;
};

// "viewSize", "direction" (horizontal, vertical, both), "bounces",
// "clipping", "contentOffset" (after "contentSize", the container's size);
// the entry's children go into the container.
class ScrollViewLoader : public NodeLoader {
 public:
  static ScrollViewLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
  bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader) override;
};

}  // namespace kite
