/*
 * Turns the data of one scene node into a live node. A loader first creates an empty node of its
 * class, then reads keys from the data object and passes each value it finds to a setter, so an
 * absent key leaves the node's default alone. The base loader handles the properties shared by all
 * kinds; the sprite loader applies its own keys and then hands over to the base. Bad values are
 * reported through the data object, and loading stops with false only when a sprite's image or
 * frame cannot be used.
 */
#include "kite/NodeLoader.h"

#include "kite/BlendFunc.h"
#include "kite/FileUtils.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace kite {

namespace {

// Percent units are of the parent's content size; for a root, of the
// visible size.
Size referenceSize(const Node* parent) {
  return parent ? parent->getContentSize() : SceneManager::shared().getVisibleSize();
}

// True only for "percent"; a missing or refused unit gives false, so plain points are the default.
bool readPercentUnit(SceneNodeData& data, const std::string& key) {
  std::string unit;
  return data.getChoice(key, {"points", "percent"}, &unit) && unit == "percent";
}

struct NamedBlend {
  const char* name;
  BlendFunc blend;
};
constexpr NamedBlend kBlends[] = {
    {"alpha", kBlendAlpha},
    {"premultiplied", kBlendPremultiplied},
    {"additive", kBlendAdditive},
    {"disable", kBlendDisable},
};

// GL_ZERO and GL_ONE are 0 and 1; the other factors run from 0x0300 to 0x0308, so 770 passes and
// 777 does not.
bool isBlendFactor(int f) { return f == 0 || f == 1 || (f >= 0x0300 && f <= 0x0308); }

// "blend": a name of kBlends or [source factor, destination factor].
bool readBlend(SceneNodeData& data, BlendFunc* out) {
  const Value* v = data.take("blend");
  if (!v) return false;
  // A name that matches no entry falls through both type checks to the error at the end.
  if (v->type() == Value::Type::String)
    for (const NamedBlend& b : kBlends)
      if (v->asString() == b.name) {
        *out = b.blend;
        return true;
      }
  if (v->type() == Value::Type::Vector && v->asValueVector().size() == 2) {
    const ValueVector& f = v->asValueVector();
    // Both entries must be integers and known factors: [1, 771] is accepted, [1, 2] is reported.
    // On failure out stays untouched and the caller sets no blend.
    if (f[0].type() == Value::Type::Int && f[1].type() == Value::Type::Int &&
        isBlendFactor(f[0].asInt()) && isBlendFactor(f[1].asInt())) {
      *out = BlendFunc{static_cast<uint32_t>(f[0].asInt()), static_cast<uint32_t>(f[1].asInt())};
      return true;
    }
  }
  data.reportError(
      "'blend' must be \"alpha\", \"premultiplied\", \"additive\", \"disable\" or "
      "[source, destination] GL blend factors");
  return false;
}

}  // namespace

// --- NodeLoader ---

NodeLoader* NodeLoader::loader() { return kite::create<NodeLoader>(); }

Node* NodeLoader::createNode(Node*, SceneReader*) { return Node::create(); }

bool NodeLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data, SceneReader*) {
  loadNodeProperties(node, parent, data);
  return true;
}

// Passes the child's own z-order along, so a depth it was given before being added is kept.
void NodeLoader::addFileChild(Node* node, Node* child) {
  node->addChild(child, child->getLocalZOrder());
}

void NodeLoader::loadNodeProperties(Node* node, Node* parent, SceneNodeData& data) const {
  // These locals are reused by many reads. Each is used only when its getter returned true, so a
  // leftover value never reaches a setter.
  int i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  Vec2 v;
  Size size;
  Color3B color;
  if (data.getInt("tag", &i)) node->setTag(i);
  if (data.getString("name", &s)) node->setName(s);
  if (data.getBool("ignoreAnchor", &b)) node->setIgnoreAnchorPointForPosition(b);
  if (data.getVec2("anchor", &v)) node->setAnchorPoint(v);
  const bool sizePercent = readPercentUnit(data, "sizeUnit");
  if (data.getSize("contentSize", &size)) {
    if (sizePercent) {
      const Size ref = referenceSize(parent);
      // 50 percent in a parent 480 wide gives 50 / 100 * 480 = 240.
      size = Size(size.width / 100 * ref.width, size.height / 100 * ref.height);
    }
    node->setContentSize(size);
  }
  const bool positionPercent = readPercentUnit(data, "positionUnit");
  if (data.getVec2("position", &v)) {
    if (positionPercent) {
      const Size ref = referenceSize(parent);
      v = Vec2(v.x / 100 * ref.width, v.y / 100 * ref.height);
    }
    node->setPosition(v);
  }
  if (data.getScale("scale", &v)) node->setScale(v.x, v.y);
  if (data.getFloat("rotation", &f)) node->setRotation(f);
  if (data.getVec2("skew", &v)) {
    node->setSkewX(v.x);
    node->setSkewY(v.y);
  }
  if (data.getBool("visible", &b)) node->setVisible(b);
  if (data.getInt("opacity", &i)) {
    // The range is checked before the cast, as 256 would wrap to 0 and make the node invisible.
    if (i >= 0 && i <= 255)
      node->setOpacity(static_cast<uint8_t>(i));
    else
      data.reportError("'opacity' must be 0 to 255, not " + std::to_string(i));
  }
  if (data.getColor("color", &color)) node->setColor(color);
  if (data.getBool("cascadeOpacity", &b)) node->setCascadeOpacityEnabled(b);
  if (data.getBool("cascadeColor", &b)) node->setCascadeColorEnabled(b);
  if (data.getInt("depth", &i)) node->setLocalZOrder(i);
}

// --- layers ---

LayerLoader* LayerLoader::loader() { return kite::create<LayerLoader>(); }

Node* LayerLoader::createNode(Node*, SceneReader*) { return Layer::create(); }

ColorLayerLoader* ColorLayerLoader::loader() { return kite::create<ColorLayerLoader>(); }

Node* ColorLayerLoader::createNode(Node*, SceneReader*) {
  // Starts opaque black; a color or opacity in the data is set later by loadNodeProperties.
  return LayerColor::create(Color4B(0, 0, 0, 255));
}

// --- sprites ---

SpriteLoader* SpriteLoader::loader() { return kite::create<SpriteLoader>(); }

Node* SpriteLoader::createNode(Node*, SceneReader*) { return Sprite::create(); }

bool SpriteLoader::loadProperties(Node* node, Node* parent, SceneNodeData& data,
                                  SceneReader* reader) {
  // Sprite keys go first, so a contentSize or anchor in the data is set after the image and has
  // the last word. A failed image returns before any common property is set.
  if (!loadSpriteProperties(node, data)) return false;
  return NodeLoader::loadProperties(node, parent, data, reader);
}

bool SpriteLoader::loadSpriteProperties(Node* node, SceneNodeData& data) const {
  auto* sprite = dynamic_cast<Sprite*>(node);
  if (!sprite) {
    // On a node that is not a sprite, each sprite key present is reported, but the result is still
    // true so that the common properties load.
    for (const char* key : {"image", "frame", "flipX", "flipY", "blend"})
      if (data.take(key)) data.reportError(std::string("'") + key + "' needs a sprite node");
    return true;
  }
  std::string image, frame;
  const bool hasImage = data.getString("image", &image);
  const bool hasFrame = data.getString("frame", &frame);
  if (hasImage && hasFrame) {
    data.reportError("give 'image' or 'frame', not both");
    return false;
  }
  if (hasImage) {
    std::string refusal;
    // The cache is asked only for a name that passed the check, so a null texture with an empty
    // refusal means the file is missing or undecodable.
    Texture2D* texture = FileUtils::shared().isDataFileExist(image, &refusal)
                             ? TextureCache::shared().addImage(image)
                             : nullptr;
    if (!refusal.empty()) {
      data.reportError("image '" + image + "' refused: " + refusal);
      return false;
    }
    if (!texture) {
      data.reportError("image '" + image + "' is missing or cannot be decoded");
      return false;
    }
    sprite->setTexture(image);  // the whole image, from the cache
  }
  if (hasFrame) {
    // Tested first so that the sprite is never handed the result of a failed lookup.
    if (!SpriteFrameCache::shared().hasSpriteFrame(frame)) {
      data.reportError("sprite frame '" + frame + "' is not in the sprite frame cache");
      return false;
    }
    sprite->setSpriteFrame(SpriteFrameCache::shared().getSpriteFrameByName(frame));
  }
  bool b = false;
  if (data.getBool("flipX", &b)) sprite->setFlippedX(b);
  if (data.getBool("flipY", &b)) sprite->setFlippedY(b);
  BlendFunc blend;
  // Set after the image or frame, so a blend given in the data is the last one applied.
  if (readBlend(data, &blend)) sprite->setBlendFunc(blend);
  return true;
}

}  // namespace kite
