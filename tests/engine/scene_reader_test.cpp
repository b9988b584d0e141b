// The scene-file reader: every property of the format reaches the node, the
// content kinds, custom classes through registered loaders, custom
// properties and member variables (handled and refused), nested files, and
// bad input (logged, never a crash).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "kite/AnimationManager.h"
#include "kite/ControlButton.h"
#include "kite/FileUtils.h"
#include "kite/Image.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/ParticleSystem.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/ScrollView.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace {

using kite::Color3B;
using kite::Node;
using kite::SceneReader;
using kite::Size;
using kite::Value;
using kite::Vec2;

// It names no texture. Tests that need one insert the key before the first "</dict>". The 20 in
// maxParticles is what the particle test reads back.
constexpr const char* kParticleDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>20</integer>
  <key>particleLifespan</key><real>1</real>
  <key>emissionRate</key><real>10</real>
</dict></plist>)";

// Every test gets a new harness and a new reader, so files, log lines and error counts start
// afresh. Tests write a scene with read(), then check three things: the node tree, the log and the
// reader's error count.
class SceneReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With this folder on the search path, scene files can name "ws.ttf" without a directory.
    kite::FileUtils::shared().addSearchPath(std::string(KITE_DEMO_RESOURCES) + "/publish");
    // The two images differ in size, 40 by 20 and 60 by 30, so a test can tell from a node's size
    // which one was loaded.
    writePng("box.png", 40, 20);
    writePng("wide.png", 60, 30);
    h.writeResource("sparks.plist", kParticleDefinition);
  }
  // Both caches are shared objects rather than members of the fixture, so they are emptied here.
  // Otherwise a later test could be served a texture or frame that an earlier one left under the
  // same name.
  void TearDown() override {
    kite::TextureCache::shared().removeAllTextures();
    kite::SpriteFrameCache::shared().removeSpriteFrames();
  }

  void writePng(const std::string& name, int w, int height) {
    kite::Image image;
    image.initWithSize(w, height, kite::Color4B(200, 100, 50, 255));
    // A failed ASSERT leaves this helper only. The test is marked as failed but goes on running
    // after the call.
    ASSERT_TRUE(image.saveToPng(h.resourceDir() + name));
  }

  // Writes `json` as NAME.scene and reads it.
  Node* read(const std::string& json, kite::Object* owner = nullptr,
             const std::string& name = "t") {
    // Each call overwrites the file of the same name. With the default name the file is t.scene,
    // which is why the expected log lines start with "t.scene:".
    h.writeResource(name + ".scene", json);
    return reader->read(name, owner);
  }
  // A root node holding `children` (a JSON list body).
  static std::string withChildren(const std::string& children) {
    // The root is a plain node, so the reader's messages name child i as "node/KIND[i]". An empty
    // argument gives a root with no children.
    return R"({"version": 1, "root": {"kind": "node", "children": [)" + children + "]}}";
  }

  // Members are built in this order and destroyed in reverse, so the reader is created after the
  // harness and released before it.
  testing_support::Harness h;
  // The reader gets a default library of its own. Loaders that a test registers there do not reach
  // the shared registry or the next test's reader.
  kite::RefPtr<SceneReader> reader = SceneReader::create(kite::NodeLoaderLibrary::newDefault());
};

// --- properties ---

TEST_F(SceneReaderTest, EveryOrdinaryPropertyReachesTheNode) {
  // Nearly every value differs from the others and from the defaults, so a swapped pair or a
  // property that was skipped shows up. The root's size of 200 by 100 is the base for the
  // percentages of the second child.
  Node* root = read(R"({"version": 1, "root": {
      "kind": "node", "contentSize": [200, 100],
      "children": [{
        "kind": "node", "tag": 11, "name": "delay:1.5,", "position": [12.5, -3],
        "anchor": [0.25, 1], "contentSize": [30, 40], "scale": [2, -0.5], "rotation": 45,
        "skew": [5, 6], "visible": false, "opacity": 128, "color": "#FF8000", "depth": -3,
        "ignoreAnchor": true, "cascadeOpacity": true, "cascadeColor": true
      }, {
        "kind": "node", "scale": 3, "position": [50, 25], "positionUnit": "percent",
        "contentSize": [10, 50], "sizeUnit": "percent"
      }]}})");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->getChildrenCount(), 2u);
  Node* n = root->getChildren().at(0);
  EXPECT_EQ(n->getTag(), 11);
  // The colon and commas in the name have no meaning to the reader, which must pass the text on
  // unchanged.
  EXPECT_EQ(n->getName(), "delay:1.5,");
  EXPECT_EQ(n->getPosition(), Vec2(12.5f, -3));
  EXPECT_EQ(n->getAnchorPoint(), Vec2(0.25f, 1));
  EXPECT_EQ(n->getContentSize(), Size(30, 40));
  EXPECT_EQ(n->getScaleX(), 2);
  EXPECT_EQ(n->getScaleY(), -0.5f);
  EXPECT_EQ(n->getRotation(), 45);
  EXPECT_EQ(n->getSkewX(), 5);
  EXPECT_EQ(n->getSkewY(), 6);
  EXPECT_FALSE(n->isVisible());
  EXPECT_EQ(n->getOpacity(), 128);
  // The digits are red, green and blue in turn: FF is 255, 80 is 128 and 00 is 0.
  EXPECT_EQ(n->getColor(), Color3B(255, 128, 0));
  EXPECT_EQ(n->getLocalZOrder(), -3);
  EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
  EXPECT_TRUE(n->isCascadeOpacityEnabled());
  EXPECT_TRUE(n->isCascadeColorEnabled());

  Node* relative = root->getChildren().at(1);
  // A single number for the scale sets both axes, while the first child gave a pair.
  EXPECT_EQ(relative->getScaleX(), 3);
  EXPECT_EQ(relative->getScaleY(), 3);
  // 50 percent of the width 200 is 100, and 25 percent of the height 100 is 25.
  EXPECT_EQ(relative->getPosition(), Vec2(100, 25));  // percent of the parent's size
  // 10 percent of 200 is 20, and 50 percent of 100 is 50. This needs the parent's size to be set
  // before its children are read.
  EXPECT_EQ(relative->getContentSize(), Size(20, 50));
  EXPECT_EQ(reader->getErrorCount(), 0u);
}

// The reader must leave alone what the file does not mention. Each kind has its own starting
// state: a plain node is anchored at its corner and a sprite at its middle, while a layer ignores
// its anchor and fills the visible area.
TEST_F(SceneReaderTest, UnstatedPropertiesKeepTheKindsDefaults) {
  Node* root = read(withChildren(R"({"kind": "node"}, {"kind": "sprite", "image": "box.png"},
                                    {"kind": "layer"})"));
  ASSERT_TRUE(root);
  Node* plain = root->getChildren().at(0);
  EXPECT_EQ(plain->getTag(), Node::kInvalidTag);
  EXPECT_EQ(plain->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(plain->getOpacity(), 255);
  EXPECT_TRUE(plain->isVisible());
  EXPECT_EQ(root->getChildren().at(1)->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_TRUE(root->getChildren().at(2)->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(root->getChildren().at(2)->getContentSize(),
            kite::SceneManager::shared().getVisibleSize());
}

// Depth decides the drawing order but must not reorder the child list, since other code may look
// children up by index or take the first match for a tag.
TEST_F(SceneReaderTest, ChildrenKeepFileOrderWhateverTheirDepth) {
  Node* root = read(withChildren(R"({"kind": "node", "tag": 5, "depth": 9},
                                    {"kind": "node", "tag": 7, "depth": -1},
                                    {"kind": "node", "tag": 5, "name": "second five"})"));
  ASSERT_TRUE(root);
  std::vector<int> tags;
  for (Node* c : root->getChildren()) tags.push_back(c->getTag());
  EXPECT_EQ(tags, (std::vector<int>{5, 7, 5}));
  // Two children carry tag 5. The one with depth 9 comes first in the file, so it is the one
  // returned.
  EXPECT_EQ(root->getChildByTag(5)->getLocalZOrder(), 9);  // the first match
  // Drawing goes from the lowest depth up, so the child with depth -1 leads although it is second
  // in the file.
  EXPECT_EQ(root->childrenInDrawOrder().front()->getTag(), 7);
}

TEST_F(SceneReaderTest, SpritePropertiesApplyAndAnExplicitSizeWins) {
  // The frame has to be in the cache before the file is read, because the scene refers to it by
  // name only. It cuts 20 by 10 out of the 60 by 30 image, so the size check below tells the frame
  // from the whole image.
  kite::SpriteFrameCache::shared().addSpriteFrame(
      kite::SpriteFrame::create("wide.png", kite::Rect(0, 0, 20, 10)), "wide_part");
  Node* root = read(withChildren(R"(
      {"kind": "sprite", "image": "box.png", "flipX": true, "flipY": true, "blend": "additive"},
      {"kind": "sprite", "frame": "wide_part", "blend": [1, 771]},
      {"kind": "sprite", "image": "box.png", "contentSize": [8, 9]},
      {"kind": "sprite"})"));
  ASSERT_TRUE(root);
  auto* s = dynamic_cast<kite::Sprite*>(root->getChildren().at(0));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->getContentSize(), Size(40, 20));
  EXPECT_TRUE(s->isFlippedX());
  EXPECT_TRUE(s->isFlippedY());
  // A blend can be given by name, as here, or as a pair of numbers, as for the next sprite. Both
  // forms must end up as the engine's own blend constants.
  EXPECT_EQ(s->getBlendFunc(), kite::kBlendAdditive);
  auto* framed = dynamic_cast<kite::Sprite*>(root->getChildren().at(1));
  ASSERT_TRUE(framed);
  EXPECT_TRUE(
      framed->isFrameDisplayed(kite::SpriteFrameCache::shared().getSpriteFrameByName("wide_part")));
  EXPECT_EQ(framed->getContentSize(), Size(20, 10));
  EXPECT_EQ(framed->getBlendFunc(), kite::kBlendPremultiplied);
  // The image would make this sprite 40 by 20. The stated size must survive, so it has to take
  // effect after the image does.
  EXPECT_EQ(root->getChildren().at(2)->getContentSize(), Size(8, 9));
  auto* empty = dynamic_cast<kite::Sprite*>(root->getChildren().at(3));
  ASSERT_TRUE(empty);
  // A sprite with neither image nor frame is valid: it is built without a texture and the error
  // count stays at zero.
  EXPECT_FALSE(empty->getTexture());
  EXPECT_EQ(reader->getErrorCount(), 0u);
}

TEST_F(SceneReaderTest, ColourLayersTakeColourOpacityAndSize) {
  Node* root = read(withChildren(R"(
      {"kind": "colorLayer", "color": "#102030", "opacity": 150, "contentSize": [50, 60]},
      {"kind": "colorLayer"})"));
  ASSERT_TRUE(root);
  auto* dim = dynamic_cast<kite::LayerColor*>(root->getChildren().at(0));
  ASSERT_TRUE(dim);
  // Three different channel values make a mix-up of the channels visible.
  EXPECT_EQ(dim->getColor(), Color3B(0x10, 0x20, 0x30));
  EXPECT_EQ(dim->getOpacity(), 150);
  EXPECT_EQ(dim->getContentSize(), Size(50, 60));
  // With nothing stated, a colour layer is opaque black and covers the visible area.
  Node* plain = root->getChildren().at(1);
  EXPECT_EQ(plain->getColor(), Color3B::black());
  EXPECT_EQ(plain->getOpacity(), 255);
  EXPECT_EQ(plain->getContentSize(), kite::SceneManager::shared().getVisibleSize());
}

TEST_F(SceneReaderTest, LabelsTakeTextFontSizeDimensionsAndAlignment) {
  Node* root = read(withChildren(R"(
      {"kind": "label", "text": "Play", "font": "ws.ttf", "fontSize": 20,
       "dimensions": [100, 0], "hAlign": "right", "vAlign": "bottom", "color": "#00FF00"},
      {"kind": "label", "text": "sys", "font": "sans-serif", "fontSize": 14})"));
  ASSERT_TRUE(root);
  auto* label = dynamic_cast<kite::Label*>(root->getChildren().at(0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getString(), "Play");
  // The font name decides the type of label: "ws.ttf" gives one that draws from a font file,
  // "sans-serif" one that uses a system font.
  EXPECT_FALSE(label->isSystemFont());
  EXPECT_EQ(label->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_EQ(label->getFontSize(), 20);
  // The file gives a height of 0 along with the width of 100, and this check covers the width
  // alone.
  EXPECT_EQ(label->getDimensions().width, 100);
  EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::Right);
  EXPECT_EQ(label->getVerticalAlignment(), kite::TextVAlignment::Bottom);
  EXPECT_EQ(label->getColor(), Color3B(0, 255, 0));
  auto* system = dynamic_cast<kite::Label*>(root->getChildren().at(1));
  ASSERT_TRUE(system);
  EXPECT_TRUE(system->isSystemFont());
  EXPECT_EQ(system->getFontSize(), 14);
  EXPECT_EQ(reader->getErrorCount(), 0u);
}

TEST_F(SceneReaderTest, NineSliceSpritesTakeImageInsetsAndPreferredSize) {
  Node* root = read(withChildren(R"(
      {"kind": "nineSlice", "image": "wide.png", "insets": [10, 5, 20, 5],
       "preferredSize": [120, 50]})"));
  ASSERT_TRUE(root);
  auto* panel = dynamic_cast<kite::NineSliceSprite*>(root->getChildren().at(0));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->getOriginalSize(), Size(60, 30));
  EXPECT_EQ(panel->getPreferredSize(), Size(120, 50));
  // Insets are distances from the edges, while the cap rectangle is the stretchable middle: 60 -
  // 10 - 20 leaves a width of 30 and 30 - 5 - 5 a height of 20. The first inset is the left one
  // and the third the right one.
  EXPECT_EQ(panel->getCapInsets(), kite::Rect(10, 5, 30, 20));
}

TEST_F(SceneReaderTest, ButtonsTakeStatesTitleFontAndFlags) {
  Node* root = read(withChildren(R"(
      {"kind": "button", "tag": 3, "normal": "box.png", "highlighted": "wide.png",
       "disabled": "box.png", "title": "Go", "font": "ws.ttf", "fontSize": 18,
       "titleColors": {"normal": "#FFFFFF", "highlighted": "#FF0000", "disabled": "#808080"},
       "preferredSize": [90, 40], "zoomOnTouchDown": false, "enabled": false})"));
  ASSERT_TRUE(root);
  auto* button = dynamic_cast<kite::ControlButton*>(root->getChildByTag(3));
  ASSERT_TRUE(button);
  using State = kite::ControlButton::State;
  // This assertion comes first because the next line dereferences the sprite.
  ASSERT_TRUE(button->getBackgroundSpriteForState(State::Highlighted));
  // Only wide.png is 60 by 30, so the size shows that the highlighted state got its own image and
  // not the normal one.
  EXPECT_EQ(button->getBackgroundSpriteForState(State::Highlighted)->getOriginalSize(),
            Size(60, 30));
  EXPECT_EQ(button->getBackgroundSpriteForState(State::Normal)->getOriginalSize(), Size(40, 20));
  EXPECT_EQ(button->getTitleForState(State::Normal), "Go");
  EXPECT_EQ(button->getTitleTTFForState(State::Normal), "ws.ttf");
  // Font and size are stated once for the button and are read back here through the normal state,
  // whereas the title colours are stated for each state.
  EXPECT_EQ(button->getTitleTTFSizeForState(State::Normal), 18);
  EXPECT_EQ(button->getTitleColorForState(State::Highlighted), Color3B(255, 0, 0));
  EXPECT_EQ(button->getTitleColorForState(State::Disabled), Color3B(128, 128, 128));
  EXPECT_EQ(button->getPreferredSize(), Size(90, 40));
  EXPECT_FALSE(button->getZoomOnTouchDown());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(reader->getErrorCount(), 0u);
}

TEST_F(SceneReaderTest, ButtonsFromFilesCallTheTouchDownHook) {
  std::vector<kite::ControlButton*> pressed;
  // The hook is static, so it applies to all buttons, and the lambda holds a reference to the
  // local vector. It must be removed before the vector goes out of scope.
  kite::ControlButton::setTouchDownHook([&](kite::ControlButton* b) { pressed.push_back(b); });
  kite::Scene* scene = kite::Scene::create();
  h.runScene(scene);
  Node* root =
      read(withChildren(R"({"kind": "button", "normal": "box.png", "position": [100, 100]})"));
  ASSERT_TRUE(root);
  // The tap has to travel through the running scene, so the root is added to it and one step is
  // run before the touch.
  scene->addChild(root);
  h.step(1);
  h.tap(Vec2(100, 100));
  // The hook is taken away before the assertions, because a failed ASSERT returns at once and
  // would leave it pointing at a dead vector.
  kite::ControlButton::setTouchDownHook(nullptr);
  ASSERT_EQ(pressed.size(), 1u);
  // The hook receives the very button that the file created.
  EXPECT_EQ(pressed[0], root->getChildren().at(0));
}

TEST_F(SceneReaderTest, ScrollViewsPutTheirChildrenInTheContainer) {
  Node* root = read(withChildren(R"(
      {"kind": "scrollView", "viewSize": [100, 80], "contentSize": [300, 80],
       "direction": "horizontal", "bounces": false, "contentOffset": [-50, 0],
       "children": [{"kind": "node", "tag": 21}]})"));
  ASSERT_TRUE(root);
  auto* view = dynamic_cast<kite::ScrollView*>(root->getChildren().at(0));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->getViewSize(), Size(100, 80));
  // For a scroll view "contentSize" sizes the container, while "viewSize" sets the window onto it.
  EXPECT_EQ(view->getContainer()->getContentSize(), Size(300, 80));
  EXPECT_EQ(view->getDirection(), kite::ScrollView::Direction::Horizontal);
  EXPECT_FALSE(view->isBounceable());
  // With bouncing off the offset has to lie within the scroll range. That range runs from 100 -
  // 300 = -200 to 0, so -50 is kept as it is.
  EXPECT_EQ(view->getContentOffset(), Vec2(-50, 0));
  // The file lists the child under the scroll view, but it has to be added to the container so
  // that it moves with the content.
  EXPECT_TRUE(view->getContainer()->getChildByTag(21));
}

TEST_F(SceneReaderTest, ParticleSystemsComeFromTheirDefinitionFile) {
  Node* root = read(withChildren(R"(
      {"kind": "particles", "file": "sparks.plist", "positionType": "grouped",
       "autoRemove": true, "position": [5, 6]})"));
  ASSERT_TRUE(root);
  auto* system = dynamic_cast<kite::ParticleSystem*>(root->getChildren().at(0));
  ASSERT_TRUE(system);
  // The 20 comes from the definition that SetUp wrote. The properties checked after it come from
  // the scene entry.
  EXPECT_EQ(system->getTotalParticles(), 20);
  EXPECT_EQ(system->getPositionType(), kite::ParticleSystem::PositionType::Grouped);
  EXPECT_TRUE(system->isAutoRemoveOnFinish());
  EXPECT_EQ(system->getPosition(), Vec2(5, 6));
}

// Both spellings must open the same file, so the ending is added only where it is missing.
TEST_F(SceneReaderTest, TheExtensionIsAddedWhenMissing) {
  h.writeResource("menu.scene", withChildren(""));
  EXPECT_TRUE(reader->read("menu"));
  EXPECT_TRUE(reader->read("menu.scene"));
  EXPECT_EQ(SceneReader::withExtension("a/b"), "a/b.scene");
  EXPECT_FALSE(reader->read("absent"));
  // The ending is added before the lookup, so the message shows the full file name both as its
  // prefix and in its text.
  EXPECT_TRUE(h.log().contains("absent.scene: scene file 'absent.scene' not found"));
}

// --- custom classes ---

class Block : public kite::Node,
              public kite::SceneFileCustomPropertyHandler,
              public kite::SceneFileNodeLoadedListener {
 public:
  static Block* create() { return kite::create<Block>(); }
  // Returning true tells the reader that the property was taken, and false makes it log the
  // property as not handled. The accepted ones are stored in the order they arrive, so a test can
  // check their types and order.
  bool onAssignCustomProperty(kite::Object* target, const std::string& name,
                              const Value& value) override {
    EXPECT_EQ(target, this);
    // This name is accepted without being stored, so a test can see that acceptance alone is
    // enough to keep the log quiet.
    if (name == "ss") return true;  // accepted and ignored
    if (name == "type" || name == "count" || name == "speed" || name == "on") {
      received.emplace_back(name, value);
      return true;
    }
    return false;
  }
  // The reader calls this once the node is complete. The child count is taken at that moment, so
  // it shows whether the children were already attached.
  void onNodeLoaded(Node* node, kite::NodeLoader* loader) override {
    EXPECT_EQ(node, this);
    loadedBy = loader;
    childrenWhenLoaded = getChildrenCount();
    order->push_back(getTag());
  }
  std::vector<std::pair<std::string, Value>> received;
  kite::NodeLoader* loadedBy = nullptr;
  size_t childrenWhenLoaded = 0;
  // All blocks append to one shared vector by default, which makes the order of calls between
  // different nodes visible.
  std::vector<int>* order = &sharedOrder;
  static std::vector<int> sharedOrder;
};
// The vector outlives each test, so a test that checks the order has to clear it before reading
// its scene.
std::vector<int> Block::sharedOrder;

// Only the creation of the node is replaced. Common properties such as tag and position are still
// applied by the base loader.
class BlockLoader : public kite::NodeLoader {
 public:
  static BlockLoader* loader() { return kite::create<BlockLoader>(); }
  Node* createNode(Node*, SceneReader*) override { return Block::create(); }
};

class Stone : public kite::Sprite {
 public:
  static Stone* create() { return kite::create<Stone>(); }
};

// Deriving from the sprite loader keeps "image", "flipX" and the other sprite properties working
// on the subclass. A plain node loader would report them as unknown.
class StoneLoader : public kite::SpriteLoader {
 public:
  static StoneLoader* loader() { return kite::create<StoneLoader>(); }
  Node* createNode(Node*, SceneReader*) override { return Stone::create(); }
};

TEST_F(SceneReaderTest, RegisteredClassesAreBuiltByTheirLoaders) {
  kite::NodeLoaderLibrary* library = reader->getLoaderLibrary();
  library->registerLoader("EWBlock", BlockLoader::loader());
  library->registerLoader("EWFallingBoom", StoneLoader::loader());
  Node* root = read(withChildren(R"(
      {"kind": "node", "class": "EWBlock", "tag": 999, "position": [4, 5]},
      {"kind": "sprite", "class": "EWFallingBoom", "image": "box.png", "flipX": true,
       "opacity": 40})"));
  ASSERT_TRUE(root);
  // The entry's kind is "node", but the registered class decides what is built.
  auto* block = dynamic_cast<Block*>(root->getChildByTag(999));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->getPosition(), Vec2(4, 5));
  auto* stone = dynamic_cast<Stone*>(root->getChildren().at(1));
  ASSERT_TRUE(stone);
  // The size comes from box.png, so the inherited sprite loader has run on the custom class.
  EXPECT_EQ(stone->getContentSize(), Size(40, 20));
  EXPECT_TRUE(stone->isFlippedX());
  EXPECT_EQ(stone->getOpacity(), 40);
}

TEST_F(SceneReaderTest, AnUnregisteredClassIsLoggedAndBuiltAsItsKind) {
  Node* root = read(withChildren(R"({"kind": "sprite", "class": "EWBlok", "image": "box.png"})"));
  ASSERT_TRUE(root);
  Node* n = root->getChildren().at(0);
  // typeid asks for the exact type. A dynamic_cast would also accept a subclass of Sprite.
  EXPECT_EQ(typeid(*n), typeid(kite::Sprite));
  EXPECT_TRUE(h.log().contains(
      "t.scene: node/sprite[0]: class 'EWBlok' is not registered; built as a plain 'sprite'"));
  EXPECT_EQ(reader->getErrorCount(), 0u);  // a note, not a fault of the file
}

TEST_F(SceneReaderTest, TheRegistryKeepsItsLoadersAndReplacesByName) {
  kite::RefPtr<kite::NodeLoaderLibrary> library = kite::NodeLoaderLibrary::newDefault();
  // Holding a reference here keeps the loader alive after the registry lets go of it, so its count
  // can still be read.
  kite::RefPtr<BlockLoader> first = BlockLoader::loader();
  library->registerLoader("EWBlock", first.get());
  // A new object is also held by the autorelease pool. Draining the pool drops that reference, so
  // the count below covers lasting holders only.
  kite::AutoreleasePool::shared().drain();
  EXPECT_EQ(first->referenceCount(), 2u);  // ours and the registry's
  library->registerLoader("EWBlock", StoneLoader::loader());
  library->registerLoader("EWBlock", StoneLoader::loader());
  // Replacing the entry must release the old loader, which leaves only the reference held by this
  // test.
  EXPECT_EQ(first->referenceCount(), 1u);
  EXPECT_TRUE(dynamic_cast<StoneLoader*>(library->getLoader("EWBlock")));
  library->registerLoader("EWBlock", nullptr);  // logged, keeps the last
  EXPECT_TRUE(library->getLoader("EWBlock"));
}

TEST_F(SceneReaderTest, TheSharedRegistryServesReadersMadeWithoutOne) {
  kite::NodeLoaderLibrary::shared()->registerLoader("SharedBlock", BlockLoader::loader());
  // Created without a library, the reader falls back to the shared registry.
  kite::RefPtr<SceneReader> shared = SceneReader::create();
  EXPECT_EQ(shared->getLoaderLibrary(), kite::NodeLoaderLibrary::shared());
  // The file gives no "version", which is accepted. Only a version other than 1 stops the reader.
  h.writeResource("s.scene", R"({"root": {"kind": "node", "class": "SharedBlock"}})");
  EXPECT_TRUE(dynamic_cast<Block*>(shared->read("s")));
  // The default library has never heard of it.
  EXPECT_FALSE(dynamic_cast<Block*>(reader->read("s")));
  // The shared registry is not part of the fixture, so the entry is removed by hand to keep it out
  // of other tests.
  kite::NodeLoaderLibrary::shared()->unregisterLoader("SharedBlock");
}

TEST_F(SceneReaderTest, CustomPropertiesReachTheNodeTypedAndRefusedOnesAreLogged) {
  reader->getLoaderLibrary()->registerLoader("EWBlock", BlockLoader::loader());
  // An "id" replaces the kind and index in messages, so the first child is reported as "node/b"
  // rather than "node/node[0]".
  Node* root = read(withChildren(R"(
      {"kind": "node", "class": "EWBlock", "id": "b", "properties": [
        {"name": "type", "type": "text", "value": "1"},
        {"name": "count", "type": "int", "value": 3},
        {"name": "speed", "type": "float", "value": 2.5},
        {"name": "on", "type": "bool", "value": true},
        {"name": "ss", "type": "text", "value": "x"},
        {"name": "colour", "type": "text", "value": "red"},
        {"name": "bad", "type": "int", "value": "three"}]},
      {"kind": "node", "id": "plain", "properties": [{"name": "type", "type": "text", "value": "2"}]})"));
  ASSERT_TRUE(root);
  auto* block = dynamic_cast<Block*>(root->getChildren().at(0));
  ASSERT_TRUE(block);
  // Seven properties are listed and four are stored. "ss" is accepted without being stored,
  // "colour" is refused by the node, and the value of "bad" does not fit its stated type.
  ASSERT_EQ(block->received.size(), 4u);
  // The stored values carry the type stated in the file: the text "1" stays text and does not
  // become a number.
  EXPECT_EQ(block->received[0].second, Value("1"));
  EXPECT_EQ(block->received[1].second, Value(3));
  EXPECT_EQ(block->received[2].second, Value(2.5f));
  EXPECT_EQ(block->received[3].second, Value(true));
  EXPECT_TRUE(
      h.log().contains("t.scene: node/b: custom property 'colour' not handled by the node"));
  EXPECT_TRUE(h.log().contains("t.scene: node/b: custom property 'bad' is not a valid int"));
  // A plain node has no handler for custom properties, and the reader logs that the same way as a
  // refusal.
  EXPECT_TRUE(h.log().contains("t.scene: node/plain: custom property 'type' not handled"));
  EXPECT_FALSE(h.log().contains("'ss'"));
}

class Owner : public kite::Node, public kite::SceneFileMemberVariableAssigner {
 public:
  static Owner* create() { return kite::create<Owner>(); }
  // Only one name is accepted. The refusal of any other lets the test see how the reader reports
  // it.
  bool onAssignMemberVariable(kite::Object* target, const std::string& name, Node* node) override {
    EXPECT_EQ(target, this);
    if (name == "pauseButton") {
      pauseButton = node;
      return true;
    }
    return false;
  }
  Node* pauseButton = nullptr;
};

// This root accepts every name and records it, so its list shows exactly which members the reader
// sent to the root and not to the owner.
class RootAssignee : public kite::Node, public kite::SceneFileMemberVariableAssigner {
 public:
  bool onAssignMemberVariable(kite::Object*, const std::string& name, Node* node) override {
    members.emplace_back(name, node);
    return true;
  }
  std::vector<std::pair<std::string, Node*>> members;
};

class RootLoader : public kite::NodeLoader {
 public:
  Node* createNode(Node*, SceneReader*) override { return kite::create<RootAssignee>(); }
};

TEST_F(SceneReaderTest, MemberVariablesGoToTheOwnerOrTheRoot) {
  // The root can receive members only if its class implements the assigner, so a loader for such a
  // class is registered first.
  reader->getLoaderLibrary()->registerLoader("Root", kite::create<RootLoader>());
  kite::RefPtr<Owner> owner = Owner::create();
  Node* root = read(R"({"root": {"kind": "node", "class": "Root", "children": [
      {"kind": "node", "tag": 1, "member": "pauseButton"},
      {"kind": "node", "tag": 2, "member": "scoreLabel", "assignTo": "owner"},
      {"kind": "node", "tag": 3, "member": "figure", "assignTo": "root"}]}})",
                    owner.get());
  ASSERT_TRUE(root);
  // Without "assignTo" the member goes to the owner, the same as with "assignTo": "owner".
  EXPECT_EQ(owner->pauseButton, root->getChildByTag(1));
  EXPECT_TRUE(
      h.log().contains("t.scene: node/node[1]: member variable 'scoreLabel' not assigned (the "
                       "target did not take it)"));
  auto* assignee = dynamic_cast<RootAssignee*>(root);
  ASSERT_TRUE(assignee);
  // Only the third child names the root as its target. A second entry would mean that a member of
  // the owner had leaked to the root.
  ASSERT_EQ(assignee->members.size(), 1u);
  EXPECT_EQ(assignee->members[0].first, "figure");
  EXPECT_EQ(assignee->members[0].second, root->getChildByTag(3));

  h.log().clear();
  // No owner is passed here, so the member has nowhere to go. That is logged, with a different
  // reason from a target that refuses.
  read(R"({"root": {"kind": "node", "children": [{"kind": "node", "member": "x"}]}})");
  EXPECT_TRUE(h.log().contains("member variable 'x' not assigned (no owner)"));
}

TEST_F(SceneReaderTest, NodesHearTheyAreLoadedChildrenFirstWithTheirLoader) {
  kite::RefPtr<BlockLoader> loader = BlockLoader::loader();
  reader->getLoaderLibrary()->registerLoader("EWBlock", loader.get());
  // Blocks made by earlier tests have also written to this vector.
  Block::sharedOrder.clear();
  Node* root = read(R"({"root": {"kind": "node", "class": "EWBlock", "tag": 1, "children": [
      {"kind": "node", "class": "EWBlock", "tag": 2, "children": [
        {"kind": "node", "class": "EWBlock", "tag": 3}]},
      {"kind": "node", "class": "EWBlock", "tag": 4}]}})");
  ASSERT_TRUE(root);
  // Node 1 holds 2 and 4, and node 2 holds 3. Each node is told after its children, and siblings
  // follow the file order, which gives 3, 2, 4, 1.
  EXPECT_EQ(Block::sharedOrder, (std::vector<int>{3, 2, 4, 1}));
  auto* block = dynamic_cast<Block*>(root);
  EXPECT_EQ(block->loadedBy, loader.get());
  // Both direct children of the root were attached before it was told. The grandchild with tag 3
  // does not count.
  EXPECT_EQ(block->childrenWhenLoaded, 2u);
  // The root's manager is in place by then.
  EXPECT_TRUE(dynamic_cast<kite::AnimationManager*>(root->getUserObject()));
}

// --- nested files ---

TEST_F(SceneReaderTest, NestedFilesEmbedTheirRootWithTheEntrysOverrides) {
  // The nested root sets a tag, a position and an opacity. The entry in the outer file restates
  // the first two, so the checks can tell an overridden value from one that is kept.
  h.writeResource("arrow.scene", R"({"root": {"kind": "sprite", "image": "box.png", "tag": 7,
      "position": [1, 1], "opacity": 90, "children": [{"kind": "node", "tag": 8}]},
      "sequences": [{"name": "spin", "duration": 1, "tracks": []}]})");
  Node* root = read(withChildren(R"({"kind": "file", "file": "arrow", "tag": 44,
                                     "position": [30, 40]})"));
  ASSERT_TRUE(root);
  // The nested root stands directly in the place of the entry, with no wrapper node around it, and
  // answers to the entry's tag 44 instead of its own 7.
  auto* arrow = dynamic_cast<kite::Sprite*>(root->getChildByTag(44));
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->getPosition(), Vec2(30, 40));  // the entry's
  EXPECT_EQ(arrow->getOpacity(), 90);             // the nested file's
  EXPECT_TRUE(arrow->getChildByTag(8));
  // The root of every file carries its own animation manager as its user object, so the sequences
  // of a nested file are played through the nested root.
  auto* inner = dynamic_cast<kite::AnimationManager*>(arrow->getUserObject());
  auto* outer = dynamic_cast<kite::AnimationManager*>(root->getUserObject());
  ASSERT_TRUE(inner);
  ASSERT_TRUE(outer);
  EXPECT_NE(inner, outer);
  EXPECT_TRUE(inner->hasSequence("spin"));
  EXPECT_FALSE(outer->hasSequence("spin"));
  // Reading the nested file must not leave its manager behind in the reader. Afterwards the reader
  // gives the manager of the outermost file.
  EXPECT_EQ(reader->getAnimationManager(), outer);
}

TEST_F(SceneReaderTest, ACycleOfNestedFilesIsCutWhereItCloses) {
  // File a embeds b, and b embeds a again. The reader has to notice this while it is still inside
  // a, or it would go on for ever.
  h.writeResource("a.scene", R"({"root": {"kind": "node", "tag": 1, "children": [
      {"kind": "node", "tag": 10}, {"kind": "file", "file": "b", "tag": 2}]}})");
  h.writeResource("b.scene", R"({"root": {"kind": "node", "children": [
      {"kind": "file", "file": "a"}, {"kind": "node", "tag": 20}]}})");
  h.writeResource("self.scene", R"({"root": {"kind": "node", "children": [
      {"kind": "file", "file": "self"}]}})");
  Node* a = reader->read("a");
  ASSERT_TRUE(a);
  Node* b = a->getChildByTag(2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->getChildrenCount(), 1u);  // the file node back to a is left out
  // Only the entry that closes the cycle is dropped. Its sibling, listed after it, is still read.
  EXPECT_TRUE(b->getChildByTag(20));
  EXPECT_TRUE(h.log().contains(
      "b.scene: node/file[0]: nested files form a cycle: a.scene -> b.scene -> a.scene"));
  // A file that names itself is the shortest cycle: the root is built and the entry for itself is
  // left out.
  Node* self = reader->read("self");
  ASSERT_TRUE(self);
  EXPECT_EQ(self->getChildrenCount(), 0u);
}

// --- bad input ---

struct BadCase {
  const char* name;
  std::string json;
  // False means that the fault spoils the whole file and read() gives null. True means that it is
  // confined to a node or property and the rest of the tree is still built.
  bool rootBuilt;
  const char* logged;  // a fragment of the log line
};

// The table fixes two things for each fault: whether a tree still comes back, and a piece of the
// message. Faults in the JSON, the version or the root node itself give no tree, while a fault in
// a child or a single property leaves the root standing.
TEST_F(SceneReaderTest, BadInputIsLoggedWithFileAndNodeAndNeverCrashes) {
  const BadCase cases[] = {
      {"malformed JSON", R"({"root": {"kind": "node",})", false, "t.scene: malformed JSON: line 1"},
      {"not an object", R"([1, 2])", false, "t.scene: a scene file must hold one JSON object"},
      {"empty file", "", false, "t.scene: malformed JSON"},
      {"no root", R"({"version": 1})", false, "t.scene: the file has no 'root' node"},
      {"another version", R"({"version": 2, "root": {"kind": "node"}})", false,
       "'version' must be 1"},
      {"duplicate key", R"({"root": {"kind": "node", "tag": 1, "tag": 2}})", false,
       "duplicate key \"tag\""},
      {"root without kind", R"({"root": {"tag": 1}})", false, "t.scene: ?: the node has no 'kind'"},
      {"unknown kind at the root", R"({"root": {"kind": "sprit"}})", false,
       "t.scene: sprit: unknown kind 'sprit'"},
      {"root not an object", R"({"root": 5})", false, "a node must be a JSON object"},
      {"unknown top-level key", R"({"root": {"kind": "node"}, "extra": 1})", true,
       "t.scene: unknown top-level key 'extra'"},
      {"wrong type", withChildren(R"({"kind": "node", "position": "12,3"})"), true,
       "t.scene: node/node[0]: 'position' must be [x, y]"},
      {"unknown property", withChildren(R"({"kind": "node", "positon": [1, 2]})"), true,
       "t.scene: node/node[0]: unknown property 'positon'"},
      {"opacity out of range", withChildren(R"({"kind": "node", "opacity": 300})"), true,
       "'opacity' must be 0 to 255, not 300"},
      {"fractional tag", withChildren(R"({"kind": "node", "tag": 1.5})"), true,
       "'tag' must be a whole number"},
      {"missing image", withChildren(R"({"kind": "sprite", "image": "nope.png"})"), true,
       "t.scene: node/sprite[0]: image 'nope.png' is missing or cannot be decoded"},
      {"missing frame", withChildren(R"({"kind": "sprite", "frame": "nope"})"), true,
       "sprite frame 'nope' is not in the sprite frame cache"},
      {"missing nested file", withChildren(R"({"kind": "file", "file": "gone"})"), true,
       "t.scene: node/file[0]: scene file 'gone.scene' not found"},
      {"missing font", withChildren(R"({"kind": "label", "font": "gone.ttf"})"), true,
       "font 'gone.ttf' is missing"},
      {"missing particle file", withChildren(R"({"kind": "particles", "file": "gone.plist"})"),
       true, "particle file 'gone.plist' is missing"},
      {"children not a list", R"({"root": {"kind": "node", "children": {"kind": "node"}}})", true,
       "'children' must be a list of nodes"},
      {"child not an object", withChildren("3"), true, "node/[0]: a node must be a JSON object"},
      {"sprite properties on a plain class", withChildren(R"({"kind": "node", "flipX": true})"),
       true, "unknown property 'flipX'"},
      {"image and frame", withChildren(R"({"kind": "sprite", "image": "box.png", "frame": "f"})"),
       true, "give 'image' or 'frame', not both"},
      {"bad blend", withChildren(R"({"kind": "sprite", "blend": "multiply"})"), true,
       "'blend' must be"},
      {"bad colour", withChildren(R"({"kind": "node", "color": "#12345"})"), true,
       "'color' must be a colour \"#RRGGBB\""},
      {"bad choice", withChildren(R"({"kind": "label", "hAlign": "middle"})"), true,
       "'hAlign' must be one of \"left\", \"center\", \"right\""},
      {"negative size", withChildren(R"({"kind": "node", "contentSize": [-1, 2]})"), true,
       "'contentSize' must be [width, height], neither negative"},
      {"huge number", withChildren(R"({"kind": "node", "rotation": 1e39})"), true,
       "'rotation' must be a number"},
      {"bad custom property", withChildren(R"({"kind": "node", "properties": [{"name": "a"}]})"),
       true, "a custom property must be"},
      {"assignTo alone", withChildren(R"({"kind": "node", "assignTo": "root"})"), true,
       "'assignTo' without 'member'"},
      {"file node with class", withChildren(R"({"kind": "file", "class": "X", "file": "t"})"), true,
       "a 'file' node takes no 'class'"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and the error count are both reset, so a message from the case before cannot satisfy
    // this one.
    h.log().clear();
    reader->clearIssues();
    Node* root = read(c.json);
    EXPECT_EQ(root != nullptr, c.rootBuilt);
    // On failure the first logged text is printed. The check for an empty list is needed because a
    // case that logs nothing would otherwise index past the end.
    EXPECT_TRUE(h.log().contains(c.logged)) << (h.log().texts().empty() ? "" : h.log().texts()[0]);
    EXPECT_GE(reader->getErrorCount(), 1u);
  }
}

// Files that exist outside the resource root, named from a scene file by an
// absolute path or by climbing out of the root ("../writable/...").
TEST_F(SceneReaderTest, NamesInTheFileStayInsideTheSearchPaths) {
  const std::string out = h.writableDir();
  kite::Image image;
  image.initWithSize(4, 4, kite::Color4B(1, 2, 3, 255));
  // The files really exist and are well formed, so a failed load below comes from the refusal and
  // not from a missing or broken file.
  ASSERT_TRUE(image.saveToPng(out + "outside.png"));
  std::ofstream(out + "outside.scene") << withChildren("");
  std::ofstream(out + "outside.plist") << kParticleDefinition;
  const std::string font = std::string(KITE_DEMO_RESOURCES) + "/publish/ws.ttf";
  // This scene names its image in a keyframe and not in a node property, so the same rule is
  // tested on the path that reads sequences. IMAGE marks the place for the name.
  const std::string timeline = R"({"root": {"kind": "sprite", "image": "box.png", "id": "s"},
      "sequences": [{"name": "a", "duration": 1, "tracks": [{"node": "s", "property":
      "spriteFrame", "keyframes": [{"time": 0, "value": "IMAGE"}]}]}]})";
  // The text is taken by value, so the shared template stays unchanged. The 5 is the length of
  // "IMAGE".
  auto with = [](std::string text, const std::string& name) {
    return text.replace(text.find("IMAGE"), 5, name);
  };
  // The messages contain paths known only at run time, so they are built as strings. The nested
  // file "a/../../writable/outside" shows that a ".." part is refused anywhere in a name, not just
  // at its start.
  const struct {
    const char* name;
    std::string json;
    std::string logged;
  } cases[] = {
      {"absolute image",
       withChildren(R"({"kind": "sprite", "image": ")" + out + R"(outside.png"})"),
       "node/sprite[0]: image '" + out + "outside.png' refused: an absolute path"},
      {"climbing image", withChildren(R"({"kind": "sprite", "image": "../writable/outside.png"})"),
       "image '../writable/outside.png' refused: a '..' part"},
      {"absolute nested file", withChildren(R"({"kind": "file", "file": ")" + out + R"(outside"})"),
       "node/file[0]: scene file '" + out + "outside.scene' refused: an absolute path"},
      {"climbing nested file",
       withChildren(R"({"kind": "file", "file": "a/../../writable/outside"})"),
       "scene file 'a/../../writable/outside.scene' refused: a '..' part"},
      {"absolute font",
       withChildren(R"({"kind": "label", "text": "x", "font": ")" + font + R"("})"),
       "font '" + font + "' refused: an absolute path"},
      {"climbing system font", withChildren(R"({"kind": "label", "font": "../writable/x.otf"})"),
       "font '../writable/x.otf' refused: a '..' part"},
      {"absolute button image",
       withChildren(R"({"kind": "button", "normal": ")" + out + R"(outside.png"})"),
       "normal image '" + out + "outside.png' refused: an absolute path"},
      {"absolute particle file",
       withChildren(R"({"kind": "particles", "file": ")" + out + R"(outside.plist"})"),
       "particle file '" + out + "outside.plist' refused: an absolute path"},
      {"absolute keyframe image", with(timeline, out + "outside.png"),
       "image '" + out + "outside.png' refused: an absolute path; skipped"},
      {"climbing keyframe image", with(timeline, "../writable/outside.png"),
       "image '../writable/outside.png' refused: a '..' part; skipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.log().clear();
    reader->clearIssues();
    // A refused name does not cost the whole file: the root is still returned.
    EXPECT_TRUE(read(c.json));
    EXPECT_TRUE(h.log().contains(c.logged)) << (h.log().texts().empty() ? "" : h.log().texts()[0]);
    EXPECT_GE(reader->getErrorCount(), 1u);  // and what follows from it ("left out")
    // The cache would hold the texture under this path if it had been loaded, so the refusal must
    // come before the load.
    EXPECT_EQ(kite::TextureCache::shared().getTextureForKey(out + "outside.png"), nullptr);
  }
  // A path the code builds is its own to choose.
  h.log().clear();
  // The same absolute location is accepted here because it comes from the caller and not from
  // inside a scene file.
  EXPECT_TRUE(reader->read(out + "outside"));
  EXPECT_TRUE(h.log().lines().empty()) << h.log().texts()[0];
}

TEST_F(SceneReaderTest, AParticleTextureNamedOutsideTheSearchPathsIsRefused) {
  const std::string out = h.writableDir();
  kite::Image image;
  image.initWithSize(4, 4, kite::Color4B(1, 2, 3, 255));
  ASSERT_TRUE(image.saveToPng(out + "outside.png"));
  // The name is now inside the particle definition, one step further from the scene file, and both
  // forms must be refused there too.
  for (const std::string& name : {out + "outside.png", std::string("../writable/outside.png")}) {
    SCOPED_TRACE(name);
    std::string definition = kParticleDefinition;
    definition.insert(definition.find("</dict>"),
                      "<key>textureFileName</key><string>" + name + "</string>");
    // This replaces the definition that SetUp wrote under the same name.
    h.writeResource("sparks.plist", definition);
    h.log().clear();
    Node* root = read(withChildren(R"({"kind": "particles", "file": "sparks.plist"})"));
    ASSERT_TRUE(root);
    auto* system = dynamic_cast<kite::ParticleSystem*>(root->getChildren().at(0));
    ASSERT_TRUE(system);
    // The system is still built from the rest of its definition and simply has no texture.
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_TRUE(h.log().contains("particle texture '" + name + "' refused"));
  }
  // Beside the definition, or through the search paths, it is found.
  std::string definition = kParticleDefinition;
  definition.insert(definition.find("</dict>"),
                    "<key>textureFileName</key><string>box.png</string>");
  // The definition sits in the folder fx while box.png lies in the resource root, so the image has
  // to be found through the search paths.
  h.writeResource("fx/sparks.plist", definition);
  Node* root = read(withChildren(R"({"kind": "particles", "file": "fx/sparks.plist"})"));
  ASSERT_TRUE(root);
  auto* system = dynamic_cast<kite::ParticleSystem*>(root->getChildren().at(0));
  ASSERT_TRUE(system);
  EXPECT_NE(system->getTexture(), nullptr);
}

TEST_F(SceneReaderTest, InvalidUtf8InTextsIsReplacedAndNoted) {
  // These three bytes are the UTF-8 form of U+FFFD, the replacement character.
  const std::string fffd = "\xEF\xBF\xBD";
  // A sequence that starts correctly but breaks off gives one replacement: E4 B8 at the end
  // becomes a single U+FFFD. Bytes that cannot belong together are replaced one by one: after E0
  // the byte 80 is not allowed, so E0 80 AF gives three. In the second case the literal is split
  // because "b" would otherwise be read as a further hex digit of \x80.
  const struct {
    const char* name;
    std::string text;  // as written in the JSON string
    std::string read;
  } cases[] = {
      {"valid", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"stray continuation",
       "a\x80"
       "b",
       "a" + fffd + "b"},
      {"bytes never in UTF-8", "\xC0\xFF", fffd + fffd},
      {"truncated at the end", "ab\xE4\xB8", "ab" + fffd},
      {"truncated before ASCII", "\xF0\x9F\x98x", fffd + "x"},
      {"overlong", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"surrogate bytes", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"lone surrogate escape", "x\\udc00", "x" + fffd + fffd + fffd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.log().clear();
    reader->clearIssues();
    Node* root = read(withChildren(R"({"kind": "label", "text": ")" + c.text + R"("})"));
    ASSERT_TRUE(root);
    auto* label = dynamic_cast<kite::Label*>(root->getChildren().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), c.read);
    // Repaired text counts as a note, so the error count stays at zero.
    EXPECT_EQ(reader->getErrorCount(), 0u);
    // The note must appear exactly when the text was changed. The valid case therefore checks that
    // nothing is logged.
    const bool repaired = c.read != c.text;
    EXPECT_EQ(h.log().contains("t.scene: invalid UTF-8 replaced with U+FFFD in "
                               "/root/children/0/text"),
              repaired)
        << (h.log().texts().empty() ? "" : h.log().texts()[0]);
  }
  // One note for the file, naming the first few texts.
  h.log().clear();
  // The quotes belong to the JSON string, and the lone byte between them is a continuation byte
  // without a start.
  const std::string bad = "\"\x80\"";
  read(withChildren(R"({"kind": "label", "text": )" + bad + R"(}, {"kind": "label", "text": )" +
                    bad + R"(}, {"kind": "node", "name": )" + bad +
                    R"(}, {"kind": "node", "name": )" + bad + "}"));
  // Four texts are bad. The first three are listed by their path and the fourth is only counted,
  // so a file full of bad text still gives one line.
  EXPECT_EQ(1u, h.log().count("kite: t.scene: invalid UTF-8 replaced with U+FFFD in "
                              "/root/children/0/text, /root/children/1/text, "
                              "/root/children/2/name and 1 more"))
      << (h.log().texts().empty() ? "" : h.log().texts()[0]);
}

TEST_F(SceneReaderTest, ANodeThatCannotStandIsLeftOutWithItsSubtreeOnly) {
  Node* root = read(withChildren(R"({"kind": "node", "tag": 1},
      {"kind": "sprite", "image": "nope.png", "tag": 2, "children": [{"kind": "node", "tag": 3}]},
      {"kind": "node", "tag": 4})"));
  ASSERT_TRUE(root);
  std::vector<int> tags;
  for (Node* c : root->getChildren()) tags.push_back(c->getTag());
  // Tag 2 is missing because its image cannot be loaded, and tag 3 goes with it as its child. Tag
  // 4 comes later in the file and is still read.
  EXPECT_EQ(tags, (std::vector<int>{1, 4}));
}

TEST_F(SceneReaderTest, DeepNestingIsRefusedNotRecursedInto) {
  std::string deep;
  // A hundred nested nodes go well past the limit of 64, yet the JSON itself is valid, so it is
  // the reader's own limit that is tested.
  for (int i = 0; i < 100; ++i) deep += R"({"kind": "node", "children": [)";
  deep += R"({"kind": "node"})";
  for (int i = 0; i < 100; ++i) deep += "]}";
  Node* root = read(R"({"root": )" + deep + "}");
  // The levels above the limit are kept, so a root still comes back.
  ASSERT_TRUE(root);
  EXPECT_TRUE(h.log().contains("nodes nested more than 64 levels deep; left out"));
  // Here the depth is in the JSON text itself. The parser has to give up with an error before
  // 100000 open brackets can exhaust the stack, and no tree is returned.
  std::string json(100000, '[');
  EXPECT_FALSE(read(json));
}

}  // namespace
