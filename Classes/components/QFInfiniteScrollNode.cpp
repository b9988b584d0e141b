/*
 * Scrolls two copies of one picture as an endless strip. setup places the copies and fixes the
 * content size, whose width doScroll later uses as a re-entry point. Each doScroll call moves the
 * copies first and wraps second, and it has nothing to move until setup has run.
 */
#include "QFInfiniteScrollNode.h"

#include <vector>

#include "VisibleRect.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

QFInfiniteScrollNode* QFInfiniteScrollNode::create() {
  return kite::create<QFInfiniteScrollNode>();
}

QFInfiniteScrollNode* QFInfiniteScrollNode::create(const std::string& name) {
  return kite::create<QFInfiniteScrollNode>(name);
}

bool QFInfiniteScrollNode::init() {
  if (!kite::Node::init()) return false;
  initData();
  return true;
}

bool QFInfiniteScrollNode::init(const std::string& /*name*/) { return kite::Node::init(); }

// The play backdrop darkens its strips by tinting them.
void QFInfiniteScrollNode::initData() { setCascadeColorEnabled(true); }

bool QFInfiniteScrollNode::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) {
  return false;
}

void QFInfiniteScrollNode::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void QFInfiniteScrollNode::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void QFInfiniteScrollNode::setup(const std::string& file, float scale) {
  const double factor = kite::SceneManager::shared().getContentScaleFactor();
  // A content scale factor of 2 leaves `scale` as it is; a factor of 1 halves it.
  const float tileScale = static_cast<float>(factor / 2 * scale);

  kite::Sprite* first = kite::Sprite::create(file);
  if (!first) {
    kite::log("QFInfiniteScrollNode: setup(\"%s\", %g): no picture; the strip stays empty",
              file.c_str(), static_cast<double>(scale));
    return;
  }
  first->setScale(tileScale);
  const kite::Size tileSize = first->getBoundingBox().size;
  // Against a view 480 wide, a 300-wide copy gives a strip of 480 and a 960-wide one keeps 960;
  // the second copy then starts at 478 or 958.
  const kite::Size size =
      tileSize.width < VisibleRect::right().x ? VisibleRect::getVisibleRect().size : tileSize;
  setContentSize(size);

  float x = 0;
  for (int i = 0; i < 2; ++i) {
    kite::Sprite* tile = i == 0 ? first : kite::Sprite::create(file);
    if (!tile) break;  // logged by the sprite
    tile->setScale(tileScale);
    addChild(tile, 0);
    tile->setAnchorPoint(kite::Vec2(0, 0));
    tile->setPosition(kite::Vec2(x, 0));
    x += size.width - kSeamOverlap;
    tiles.pushBack(tile);
  }
}

float QFInfiniteScrollNode::referenceWidth(const kite::Sprite* tile, float visibleWidth) const {
  const float width = tile->getBoundingBox().size.width;
  return width < visibleWidth ? visibleWidth : width;
}

void QFInfiniteScrollNode::doScroll(const kite::Vec2& delta) {
  const float visibleWidth = VisibleRect::right().x;
  kite::Sprite* rightmost = nullptr;
  std::vector<kite::Sprite*> gone;
  // All copies move before any wraps, because a wrapped copy is placed by the rightmost one's new
  // position. With 960-wide copies at -955 and 3, a delta of -6 gives -961 and -3, and the first
  // goes to -3 + 960 = 957.
  for (kite::Sprite* tile : tiles) {
    tile->setPosition(tile->getPosition() + delta);
    if (!rightmost || tile->getPosition().x > rightmost->getPosition().x) rightmost = tile;
    if (tile->getPosition().x < -referenceWidth(tile, visibleWidth)) gone.push_back(tile);
  }
  for (kite::Sprite* tile : gone) {
    const bool wide = tile->getBoundingBox().size.width >= visibleWidth;
    // A copy that is itself the rightmost, as when the second sprite could not be made, has no
    // other to follow and re-enters at the content width.
    if (wide && tile != rightmost) {
      tile->setPosition(
          kite::Vec2(rightmost->getPosition().x + rightmost->getBoundingBox().size.width,
                     rightmost->getPosition().y));
    } else {
      tile->setPosition(kite::Vec2(getContentSize().width, tile->getPosition().y));
    }
  }
}
