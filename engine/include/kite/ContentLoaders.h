// Loaders of the content kinds of scene files: label, nine-slice sprite,
// particle system, push button and scroll view. Each reads and checks its
// kind's properties (see docs/scene-files.md) and applies them to its node
// class. A kind whose node class is not part of this build stands in as a
// plain node carrying the ordinary properties, with a note in the log, so
// files using it still load and check.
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

// "image" or "frame", "insets" ([left, top, right, bottom]), "preferredSize".
class NineSliceLoader : public NodeLoader {
 public:
  static NineSliceLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
  bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader) override;
};

// "file" (the particle definition), "positionType" (free, relative,
// grouped), "autoRemove".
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

// "viewSize", "containerSize", "direction" (horizontal, vertical, both),
// "bounces"; the entry's children go into the container.
class ScrollViewLoader : public NodeLoader {
 public:
  static ScrollViewLoader* loader();
  Node* createNode(Node* parent, SceneReader* reader) override;
  bool loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader* reader) override;
};

}  // namespace kite
