#include "kite/ContentLoaders.h"

#include "kite/FileUtils.h"
#include "kite/Node.h"
#include "kite/SceneReader.h"
#include "kite/SpriteFrameCache.h"

namespace kite {

namespace {

// What each content kind's entry says, read and checked before the node
// class sees it.
struct LabelSpec {
  std::string text, font, hAlign = "center", vAlign = "top";
  float fontSize = 0;
  bool hasFontSize = false;
  Size dimensions;
};

struct NineSliceSpec {
  std::string image, frame;
  float insets[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool hasInsets = false;
  Size preferredSize;
  bool hasPreferredSize = false;
};

struct ParticlesSpec {
  std::string file, positionType = "free";
  bool autoRemove = false;
};

struct ButtonSpec {
  std::string images[3];  // normal, highlighted, disabled
  std::string title, font;
  float fontSize = 0;
  bool hasFontSize = false;
  Color3B titleColors[3];
  bool hasTitleColor[3] = {false, false, false};
  Size preferredSize;
  bool hasPreferredSize = false;
  bool zoomOnTouchDown = true;
  bool enabled = true;
};

struct ScrollViewSpec {
  Size viewSize, containerSize;
  bool hasViewSize = false, hasContainerSize = false;
  std::string direction = "both";
  bool bounces = true;
};

const char* const kStateNames[3] = {"normal", "highlighted", "disabled"};

// A referenced file must be found through the search paths.
bool requireFile(SceneNodeData& data, const std::string& key, const std::string& file) {
  if (FileUtils::shared().isFileExist(file)) return true;
  data.reportError(key + " '" + file + "' is missing");
  return false;
}

bool isTrueTypeFile(const std::string& font) {
  return font.size() > 4 && font.compare(font.size() - 4, 4, ".ttf") == 0;
}

bool readFontSize(SceneNodeData& data, float* out) {
  if (!data.getFloat("fontSize", out)) return false;
  if (*out > 0) return true;
  data.reportError("'fontSize' must be above 0");
  return false;
}

bool readLabel(SceneNodeData& data, LabelSpec* spec) {
  data.getString("text", &spec->text);
  if (data.getString("font", &spec->font) && isTrueTypeFile(spec->font) &&
      !requireFile(data, "font", spec->font))
    return false;
  spec->hasFontSize = readFontSize(data, &spec->fontSize);
  data.getSize("dimensions", &spec->dimensions);
  data.getChoice("hAlign", {"left", "center", "right"}, &spec->hAlign);
  data.getChoice("vAlign", {"top", "center", "bottom"}, &spec->vAlign);
  return true;
}

bool readNineSlice(SceneNodeData& data, NineSliceSpec* spec) {
  const bool hasImage = data.getString("image", &spec->image);
  const bool hasFrame = data.getString("frame", &spec->frame);
  if (hasImage == hasFrame) {
    data.reportError("a nine-slice sprite needs 'image' or 'frame' (one of them)");
    return false;
  }
  if (hasImage && !requireFile(data, "image", spec->image)) return false;
  if (hasFrame && !SpriteFrameCache::shared().hasSpriteFrame(spec->frame)) {
    data.reportError("sprite frame '" + spec->frame + "' is not in the sprite frame cache");
    return false;
  }
  if (const Value* v = data.take("insets")) {
    const ValueVector& items = v->asValueVector();
    bool ok = v->type() == Value::Type::Vector && items.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
      ok = isNumberValue(items[i]) && items[i].asFloat() >= 0;
      if (ok) spec->insets[i] = items[i].asFloat();
    }
    if (ok)
      spec->hasInsets = true;
    else
      data.reportError("'insets' must be [left, top, right, bottom], none negative");
  }
  spec->hasPreferredSize = data.getSize("preferredSize", &spec->preferredSize);
  return true;
}

bool readParticles(SceneNodeData& data, ParticlesSpec* spec) {
  if (!data.getString("file", &spec->file)) {
    if (!data.has("file")) data.reportError("particles need a definition 'file'");
    return false;
  }
  if (!requireFile(data, "particle file", spec->file)) return false;
  data.getChoice("positionType", {"free", "relative", "grouped"}, &spec->positionType);
  data.getBool("autoRemove", &spec->autoRemove);
  return true;
}

bool readButton(SceneNodeData& data, ButtonSpec* spec) {
  for (int i = 0; i < 3; ++i)
    if (data.getString(kStateNames[i], &spec->images[i]) &&
        !requireFile(data, std::string(kStateNames[i]) + " image", spec->images[i]))
      return false;
  data.getString("title", &spec->title);
  if (data.getString("font", &spec->font) && isTrueTypeFile(spec->font) &&
      !requireFile(data, "font", spec->font))
    return false;
  spec->hasFontSize = readFontSize(data, &spec->fontSize);
  if (const Value* v = data.take("titleColors")) {
    if (v->type() != Value::Type::Map) {
      data.reportError("'titleColors' must be an object of state colours");
    } else {
      for (const auto& kv : v->asValueMap()) {
        int state = -1;
        for (int i = 0; i < 3; ++i)
          if (kv.first == kStateNames[i]) state = i;
        if (state < 0)
          data.reportError("'titleColors' has no state '" + kv.first +
                           "' (normal, highlighted, disabled)");
        else if (readColorValue(kv.second, &spec->titleColors[state]))
          spec->hasTitleColor[state] = true;
        else
          data.reportError("'titleColors." + kv.first + "' must be a colour \"#RRGGBB\"");
      }
    }
  }
  spec->hasPreferredSize = data.getSize("preferredSize", &spec->preferredSize);
  data.getBool("zoomOnTouchDown", &spec->zoomOnTouchDown);
  data.getBool("enabled", &spec->enabled);
  return true;
}

bool readScrollView(SceneNodeData& data, ScrollViewSpec* spec) {
  spec->hasViewSize = data.getSize("viewSize", &spec->viewSize);
  spec->hasContainerSize = data.getSize("containerSize", &spec->containerSize);
  data.getChoice("direction", {"horizontal", "vertical", "both"}, &spec->direction);
  data.getBool("bounces", &spec->bounces);
  return true;
}

// A kind whose node class this build does not have: a plain node stands in.
Node* standIn(SceneReader* reader, const char* kind) {
  if (reader)
    reader->reportNote(std::string("kind '") + kind +
                       "' is not part of this build: a plain node stands in");
  return Node::create();
}

}  // namespace

// --- label ---

LabelLoader* LabelLoader::loader() { return kite::create<LabelLoader>(); }

Node* LabelLoader::createNode(Node*, SceneReader* reader) { return standIn(reader, "label"); }

bool LabelLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                 SceneReader* reader) {
  LabelSpec spec;
  if (!readLabel(data, &spec)) return false;
  return NodeLoader::loadProperties(node, parent, data, reader);
}

// --- nine-slice sprite ---

NineSliceLoader* NineSliceLoader::loader() { return kite::create<NineSliceLoader>(); }

Node* NineSliceLoader::createNode(Node*, SceneReader* reader) {
  return standIn(reader, "nineSlice");
}

bool NineSliceLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                     SceneReader* reader) {
  NineSliceSpec spec;
  if (!readNineSlice(data, &spec)) return false;
  return NodeLoader::loadProperties(node, parent, data, reader);
}

// --- particles ---

ParticlesLoader* ParticlesLoader::loader() { return kite::create<ParticlesLoader>(); }

Node* ParticlesLoader::createNode(Node*, SceneReader* reader) {
  return standIn(reader, "particles");
}

bool ParticlesLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                     SceneReader* reader) {
  ParticlesSpec spec;
  if (!readParticles(data, &spec)) return false;
  return NodeLoader::loadProperties(node, parent, data, reader);
}

// --- push button ---

ButtonLoader* ButtonLoader::loader() { return kite::create<ButtonLoader>(); }

Node* ButtonLoader::createNode(Node*, SceneReader* reader) { return standIn(reader, "button"); }

bool ButtonLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                  SceneReader* reader) {
  ButtonSpec spec;
  if (!readButton(data, &spec)) return false;
  return NodeLoader::loadProperties(node, parent, data, reader);
}

// --- scroll view ---

ScrollViewLoader* ScrollViewLoader::loader() { return kite::create<ScrollViewLoader>(); }

Node* ScrollViewLoader::createNode(Node*, SceneReader* reader) {
  return standIn(reader, "scrollView");
}

bool ScrollViewLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                      SceneReader* reader) {
  ScrollViewSpec spec;
  if (!readScrollView(data, &spec)) return false;
  return NodeLoader::loadProperties(node, parent, data, reader);
}

}  // namespace kite
