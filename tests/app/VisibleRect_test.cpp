// VisibleRect: the ten points of the visible area at the fixed-width design
// resolution, read afresh from the view at every query.
#include "VisibleRect.h"

#include <gtest/gtest.h>

#include "Harness.h"
#include "kite/SceneManager.h"

namespace {

using kite::Vec2;
using testing_support::Harness;
using testing_support::HarnessOptions;

TEST(VisibleRect, PointsOfTheVisibleAreaFollowTheFrameAspect) {
  struct Case {
    kite::Size frame;
    float w, h;  // the visible area in design units (480 wide)
  };
  // The design width is fixed at 480, so a 960-pixel frame scales by 2 and the height follows: 640
  // / 2 = 320 and 720 / 2 = 360.
  const Case cases[] = {{{960, 640}, 480, 320}, {{960, 720}, 480, 360}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
    HarnessOptions o;
    o.frame = c.frame;
    // Built anew in each pass, so each case starts from a view with its own frame size.
    Harness harness(o);
    const kite::Rect r = VisibleRect::getVisibleRect();
    EXPECT_EQ(r.origin, Vec2(0, 0));
    EXPECT_EQ(r.size, kite::Size(c.w, c.h));
    EXPECT_EQ(VisibleRect::center(), Vec2(c.w / 2, c.h / 2));
    EXPECT_EQ(VisibleRect::top(), Vec2(c.w / 2, c.h));
    EXPECT_EQ(VisibleRect::right(), Vec2(c.w, c.h / 2));
    EXPECT_EQ(VisibleRect::left(), Vec2(0, c.h / 2));
    EXPECT_EQ(VisibleRect::bottom(), Vec2(c.w / 2, 0));
    EXPECT_EQ(VisibleRect::leftTop(), Vec2(0, c.h));
    EXPECT_EQ(VisibleRect::rightTop(), Vec2(c.w, c.h));
    EXPECT_EQ(VisibleRect::leftBottom(), Vec2(0, 0));
    EXPECT_EQ(VisibleRect::rightBottom(), Vec2(c.w, 0));
  }
}

TEST(VisibleRect, AChangeOfTheViewIsSeenAtTheNextQuery) {
  Harness harness;
  EXPECT_EQ(VisibleRect::top(), Vec2(240, 320));
  // Only the frame changes; harness and view stay. A value kept from the first query would still
  // give 320, while a fresh one gives 720 / 2 = 360 for the top and 180 for the middle of the
  // right edge.
  kite::SceneManager::shared().getView()->setFrameSize(kite::Size(960, 720));
  EXPECT_EQ(VisibleRect::top(), Vec2(240, 360));
  EXPECT_EQ(VisibleRect::right(), Vec2(480, 180));
}

TEST(VisibleRect, WithoutAViewTheAreaIsEmpty) {
  Harness harness;
  // With no view to ask, the query gives a zero-sized area, and the center falls on the origin.
  kite::SceneManager::shared().setView(nullptr);
  EXPECT_EQ(VisibleRect::getVisibleRect().size, kite::Size(0, 0));
  EXPECT_EQ(VisibleRect::center(), Vec2(0, 0));
}

}  // namespace
