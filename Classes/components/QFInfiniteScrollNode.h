// QFInfiniteScrollNode: a horizontal strip of two copies of one picture
// that its owner scrolls to the left forever: a copy that has left the view
// on the left is moved back behind the other. The copies overlap by 2 units
// at first, which hides the seam; after the first wrap they abut. A copy
// narrower than the view counts as view-wide and wraps to the strip's right
// edge. Scrolling to the right never wraps. The strip passes its colour on
// to its copies (a tint on the strip shows on both). It keeps no timer: the
// owner calls doScroll once a frame.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/Sprite.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class QFInfiniteScrollNode : public kite::Node {
 public:
  // The copies overlap by this much when the strip is built.
  static constexpr float kSeamOverlap = 2.0f;

  QFInfiniteScrollNode() = default;
  static QFInfiniteScrollNode* create();
  // The name is ignored and the strip does not cascade its colour.
  static QFInfiniteScrollNode* create(const std::string& name);

  bool init() override;
  virtual bool init(const std::string& name);
  virtual void initData();

  // The picture's name as the owner records it; setup neither reads nor
  // writes it.
  virtual const std::string& getFileName() const { return fileName; }
  virtual void setFileName(const std::string& name) { fileName = name; }
  // No listener calls these.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // Builds the two copies, each scaled by (content scale factor / 2) x
  // `scale`, from the strip's origin; call once. The strip is as large as a
  // copy, or as the visible area when a copy is narrower than the view. A
  // missing picture is logged and leaves the strip empty.
  void setup(const std::string& fileName, float scale);
  // Moves both copies by `delta`, then wraps the ones that left on the left.
  void doScroll(const kite::Vec2& delta);

  // The copies, in creation order.
  const kite::RefVector<kite::Sprite>& getTiles() const { return tiles; }

 private:
  // A copy's width for the wrap test: never less than the view's.
  float referenceWidth(const kite::Sprite* tile, float visibleWidth) const;

  std::string fileName;
  kite::RefVector<kite::Sprite> tiles;
};
