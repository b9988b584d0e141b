// The scene-file node classes registered at launch: a level file read after
// the launch step builds each of the six classes, with the file's
// properties; class names match exactly; QFO groups the file's children.
#include "QFLoaderLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "EWBlock.h"
#include "EWCrashingBoom.h"
#include "EWFallingBoom.h"
#include "EWGroundStab.h"
#include "GameApp.h"
#include "Harness.h"
#include "QFHelper.h"
#include "QFO.h"
#include "QFTrigger.h"
#include "kite/Image.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace {

using kite::Node;
using kite::Vec2;

// The harness is declared before the app, so it is built first and destroyed last, and the app
// never outlives it.
class QFLoaderLibraryTest : public ::testing::Test {
 protected:
  // The launch step registers the classes and one frame then runs, so a level read in a test body
  // finds them. The reset comes first to keep state from an earlier test out of the launch. A
  // failed image write is fatal here, and the test body is then skipped.
  void SetUp() override {
    QFHelper::resetForTesting();
    kite::Image image;
    image.initWithSize(40, 20, kite::Color4B(200, 100, 50, 255));
    ASSERT_TRUE(image.saveToPng(h.resourceDir() + "box.png"));
    // A falling stone from a scene file starts from its own image.
    ASSERT_TRUE(image.saveToPng(h.resourceDir() + EWFallingBoom::kImageResting));
    app.onLaunch();
    h.step(1);
  }
  // Both caches are process-wide, so a texture loaded for box.png would otherwise still be there
  // for the next test.
  void TearDown() override {
    kite::TextureCache::shared().removeAllTextures();
    kite::SpriteFrameCache::shared().removeSpriteFrames();
    QFHelper::resetForTesting();
  }
  // Writes `json` as level.scene and reads it through a reader made without
  // a registry of its own, as the level loading does.
  Node* readLevel(const std::string& json) {
    // Each call overwrites the same file, so a loop can read a new level per case. The name given
    // to the reader leaves out the extension. The reader is released on return while callers go on
    // using the node, so the tree has to stand without its reader.
    h.writeResource("level.scene", json);
    kite::RefPtr<kite::SceneReader> reader = kite::SceneReader::create();
    return reader->read("level");
  }
  // The children are pasted in as bare JSON objects separated by commas; an empty string gives a
  // root with no children.
  static std::string withChildren(const std::string& children) {
    return R"({"version": 1, "root": {"kind": "node", "children": [)" + children + "]}}";
  }

  testing_support::Harness h;
  GameApp app;
};

TEST_F(QFLoaderLibraryTest, EachRegisteredNameBuildsItsClass) {
  struct Case {
    const char* name;
    bool sprite;
    const std::type_info& type;
  };
  // The flag picks both the kind written to the file and whether the sprite checks run, so it has
  // to agree with the base class of the type beside it.
  const Case cases[] = {
      {"QFO", false, typeid(QFO)},
      {"EWBlock", false, typeid(EWBlock)},
      {"EWCrashingBoom", true, typeid(EWCrashingBoom)},
      {"EWFallingBoom", true, typeid(EWFallingBoom)},
      {"QFTrigger", true, typeid(QFTrigger)},
      {"EWGroundStab", true, typeid(EWGroundStab)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entry = c.sprite
                                  ? std::string(R"({"kind": "sprite", "class": ")") + c.name +
                                        R"(", "tag": 7, "position": [30, 40], "image": "box.png",
                       "flipX": true, "opacity": 90, "color": "#102030"})"
                                  : std::string(R"({"kind": "node", "class": ")") + c.name +
                                        R"(", "tag": 7, "position": [30, 40]})";
    Node* root = readLevel(withChildren(entry));
    ASSERT_TRUE(root);
    Node* node = root->getChildByTag(7);
    ASSERT_TRUE(node);
    // The typeid of the dereferenced pointer is the object's dynamic type, so a plain node or a
    // further subclass fails here, where a dynamic_cast would let the subclass pass.
    EXPECT_EQ(typeid(*node), c.type);
    EXPECT_EQ(node->getPosition(), Vec2(30, 40));
    // The entries of kind "node" carry no image, flip, opacity or color, so nothing is left to
    // check for them.
    if (!c.sprite) continue;
    auto* sprite = dynamic_cast<kite::Sprite*>(node);
    ASSERT_TRUE(sprite);
    // 40x20 pixels at the content scale of 2 that a 960-pixel frame gets.
    EXPECT_EQ(sprite->getContentSize(), kite::Size(20, 10));
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getOpacity(), 90);
    // The color string is read as hex pairs in red, green, blue order: "#102030" gives 0x10, 0x20,
    // 0x30.
    EXPECT_EQ(sprite->getColor(), kite::Color3B(0x10, 0x20, 0x30));
  }
}

TEST_F(QFLoaderLibraryTest, ClassNamesMatchExactly) {
  // One near miss per way of matching loosely: a missing letter, another case, a trailing and a
  // leading space, an extra letter, and no name.
  for (const char* name : {"EWBlok", "ewblock", "EWBlock ", " EWBlock", "EWBlockX", ""}) {
    SCOPED_TRACE(std::string("'") + name + "'");
    Node* root = readLevel(
        withChildren(std::string(R"({"kind": "node", "class": ")") + name + R"(", "tag": 3})"));
    ASSERT_TRUE(root);
    Node* node = root->getChildByTag(3);
    // An unknown class name does not drop the entry: a node is still built and still carries the
    // file's tag.
    ASSERT_TRUE(node);
    EXPECT_FALSE(dynamic_cast<EWBlock*>(node));
  }
}

TEST_F(QFLoaderLibraryTest, AQFONodeIsAnEmptyNodeWithTheFilesChildrenPositionAndTag) {
  Node* root = readLevel(R"({"version": 1, "root": {"kind": "node", "children": [
      {"kind": "node", "class": "QFO", "tag": 12, "position": [100, -20], "children": [
        {"kind": "node", "class": "EWBlock", "tag": 1},
        {"kind": "sprite", "class": "EWFallingBoom", "tag": 2, "image": "box.png"},
        {"kind": "node", "tag": 3}]}]}})");
  ASSERT_TRUE(root);
  auto* group = dynamic_cast<QFO*>(root->getChildByTag(12));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->getPosition(), Vec2(100, -20));
  EXPECT_EQ(group->getContentSize(), kite::Size(0, 0));
  // Fatal, because the checks below index up to 2. They also rely on the children keeping the
  // file's order.
  ASSERT_EQ(group->getChildrenCount(), 3u);
  EXPECT_TRUE(dynamic_cast<EWBlock*>(group->getChildren().at(0)));
  EXPECT_TRUE(dynamic_cast<EWFallingBoom*>(group->getChildren().at(1)));
  EXPECT_EQ(group->getChildren().at(2)->getTag(), 3);
}

TEST_F(QFLoaderLibraryTest, LoadNodeWithFileReadsThroughTheSharedRegistry) {
  // Here the class stands on the root itself, so the root's name has to go through the registry as
  // a child's does.
  h.writeResource("group.scene",
                  R"({"version": 1, "root": {"kind": "node", "class": "QFO", "tag": 5}})");
  Node* root = loadNodeWithFile("group", nullptr);
  ASSERT_TRUE(root);
  EXPECT_EQ(typeid(*root), typeid(QFO));
  EXPECT_EQ(root->getTag(), 5);
  // A missing file gives null, not an empty node, so callers can test the result.
  EXPECT_FALSE(loadNodeWithFile("no_such_file", nullptr));
}

}  // namespace
