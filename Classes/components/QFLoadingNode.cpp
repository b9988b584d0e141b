/*
 * Shows a dimmed, touch-blocking loading panel and preloads pictures one at a time. initData
 * builds the panel and schedules update, which works through filesToLoad and after that polls
 * onLoading. Either the last file or a true answer leads to complete, which hands over to
 * onLoadComplete.
 */
#include "QFLoadingNode.h"

#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/TextureCache.h"

namespace {
constexpr int kContentDepth = 4;
}  // namespace

QFLoadingNode* QFLoadingNode::create() { return kite::create<QFLoadingNode>(); }

QFLoadingNode* QFLoadingNode::create(const std::string& name) {
  auto node = kite::RefPtr<QFLoadingNode>::adopt(new QFLoadingNode());
  if (!node->init(name)) return nullptr;
  node->retain();
  node->autorelease();
  return node.get();
}

bool QFLoadingNode::init() { return kite::Node::init() && initData(); }

// Leaves out initData, so this variant has no panel and schedules no update.
bool QFLoadingNode::init(const std::string&) { return kite::Node::init(); }

bool QFLoadingNode::initData() {
  dimLayer = kite::LayerColor::create(kite::Color4B(0, 0, 0, 200));
  if (!dimLayer) {
    kite::log("QFLoadingNode: the dim layer could not be made");
    return false;
  }
  kite::TouchListener* listener = kite::TouchListener::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](kite::Touch*, kite::Event*) {
    kite::log("touch loding menu");
    return true;
  };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dimLayer.get());
  const kite::Vec2 center = VisibleRect::center();
  dimLayer->setPosition(-center.x, -center.y);
  addChild(dimLayer.get(), 0);

  kite::RefPtr<kite::SceneReader> reader(
      kite::SceneReader::create(kite::NodeLoaderLibrary::newDefault()));
  // A scene file or caption that cannot be made is tolerated, while a missing dim layer makes
  // initData fail.
  if (kite::Node* root = reader ? reader->read(kSceneFile, this) : nullptr) {
    root->setPosition(0, 0);
    addChild(root, kContentDepth);
  } else {
    kite::log("QFLoadingNode: the scene file \"%s\" could not be read", kSceneFile);
  }

  const std::string caption = QFHelper::getInstance()->localizedString(kCaptionKey);
  if (kite::Label* label = kite::Label::createWithTTF(caption, kCaptionFont, 15)) {
    addChild(label, kContentDepth);
    label->setPosition(0, -30);
  }
  scheduleUpdate();
  return true;
}

void QFLoadingNode::update(float) {
  ++frameCounter;
  const int count = static_cast<int>(filesToLoad.size());
  // With an interval of 3 and both counters at 0, two files load on calls 3 and 6, and complete
  // runs on call 6. The onLoading check below needs the same interval, so it is not asked while
  // files remain.
  if (count > 0 && frameCounter >= loadFrameInterval && loadedIndex < count) {
    frameCounter = 0;
    // The result is not examined: a missing file still counts as a step.
    kite::TextureCache::shared().addImage(filesToLoad[static_cast<size_t>(loadedIndex)]);
    ++loadedIndex;
    if (loadedIndex == count) complete();
    return;
  }
  if (onLoading && frameCounter >= loadFrameInterval) {
    frameCounter = 0;
    // Runs on a copy, so the check may reassign onLoading without destroying the function being
    // executed.
    const LoadingCheck check = onLoading;
    if (check(this)) {
      // Cleared before complete, so a new check set by the completion survives.
      onLoading = nullptr;
      complete();
    }
  }
}

void QFLoadingNode::complete() {
  if (!onLoadComplete) return;
  kite::RefPtr<QFLoadingNode> keep(this);
  // Moved out before the call, so a nested complete does nothing and the completion can install a
  // successor; keep holds the node if it is removed meanwhile.
  Completion completion = std::move(onLoadComplete);
  onLoadComplete = nullptr;
  completion(this);
}

bool QFLoadingNode::onTouchBegan(kite::Touch*, kite::Event*) { return false; }
void QFLoadingNode::onTouchMoved(kite::Touch*, kite::Event*) {}
void QFLoadingNode::onTouchEnded(kite::Touch*, kite::Event*) {}
