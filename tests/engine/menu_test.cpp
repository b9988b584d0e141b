// Menus and image menu items: where a menu sits, which touches fire an item
// (released over it only), which images show by state, what the menu does
// not claim (hidden, disabled, missed) and that it swallows what it claims.
#include "kite/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/EventDispatcher.h"
#include "kite/MenuItem.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "render_fixture.h"

namespace {

using namespace render_test;
using kite::Menu;
using kite::MenuItemImage;
using kite::Vec2;

// Drives a menu through the harness with synthetic touches, using items built from solid images
// written to files. The items' callbacks append their sender to a shared list, so a test learns
// what fired by its length and pointers. Touches go down, move and up with a frame stepped after
// each, and the tests set the menu up in the running scene before pressing.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The images are written before any test creates an item, because creation gives null when the
    // normal image is absent.
    writeSolid(h, "normal.png", 40, 20, kWhite);
    writeSolid(h, "pressed.png", 40, 20, kRed);
    writeSolid(h, "off.png", 40, 20, kGrey);
    scene = h.runScene(kite::Scene::create());
  }
  // An item that counts its activations, 40x20, centred on the menu's
  // origin plus `at`.
  MenuItemImage* item(const Vec2& at = Vec2(), const std::string& disabled = "") {
    MenuItemImage* i =
        MenuItemImage::create("normal.png", "pressed.png", disabled,
                              [this](kite::Object* sender) { fired.push_back(sender); });
    EXPECT_TRUE(i);
    i->setPosition(at);
    return i;
  }
  // Works for tests with a single item at the centre; those needing a holder node, overlapping
  // items or their own callback build the menu themselves.
  Menu* menuWith(kite::MenuItem* i) {
    Menu* m = Menu::create(i, nullptr);
    scene->addChild(m);
    h.step();
    return m;
  }
  // The release point is passed apart from the moves, so a touch can end somewhere it was never
  // moved to.
  void press(const Vec2& down, const std::vector<Vec2>& moves, const Vec2& up) {
    h.touchDown(1, down);
    h.step();
    for (const Vec2& m : moves) {
      h.touchMove(1, m);
      h.step();
    }
    h.touchUp(1, up);
    h.step();
  }

  testing_support::Harness h;
  kite::Scene* scene = nullptr;
  std::vector<kite::Object*> fired;
};

TEST_F(MenuTest, SitsAtTheCentreOfTheView) {
  Menu* m = Menu::create();
  EXPECT_EQ(m->getPosition(), Vec2(240, 160));
  // With the anchor ignored, the menu's origin lies exactly at its position, so an item at (10, 0)
  // comes out at 240 + 10 = 250 in world space.
  EXPECT_TRUE(m->isIgnoreAnchorPointForPosition());
  kite::MenuItem* i = item(Vec2(10, 0));
  m->addChild(i);
  EXPECT_EQ(i->convertToWorldSpaceAR(Vec2()), Vec2(250, 160));
}

struct TouchCase {
  const char* name;
  Vec2 down;
  std::vector<Vec2> moves;
  Vec2 up;
  bool fires;
};

// The item spans x 220..260, y 150..170.
TEST_F(MenuTest, FiresOnReleaseOverTheItemOnly) {
  // The claim is decided when the touch goes down, so sliding onto the item later fires nothing.
  // After that only the release point counts: (225, 165) is back within 220..260 and 150..170 and
  // fires, (300, 160) is not. The last case uses two opposite corners, so the bounds themselves
  // belong to the item.
  const TouchCase cases[] = {
      {"tap inside", {240, 160}, {}, {240, 160}, true},
      {"released elsewhere without a move", {240, 160}, {}, {300, 160}, false},
      {"dragged out and released outside", {240, 160}, {{300, 160}}, {300, 160}, false},
      {"dragged out and back", {240, 160}, {{300, 160}, {225, 165}}, {225, 165}, true},
      {"began outside, released inside", {300, 160}, {{240, 160}}, {240, 160}, false},
      {"on the edge", {220, 150}, {}, {260, 170}, true},
  };
  MenuItemImage* i = item();
  // One menu serves all the cases, so a selection left behind by one would leak into the next.
  menuWith(i);
  for (const TouchCase& c : cases) {
    fired.clear();
    press(c.down, c.moves, c.up);
    EXPECT_EQ(fired.size(), c.fires ? 1u : 0u) << c.name;
    if (!fired.empty()) {
      EXPECT_EQ(fired[0], i) << c.name;
    }
    EXPECT_FALSE(i->isSelected()) << c.name;
  }
}

// A collapsed item has no inside: not at its own place, nor at the corner
// where an inverted singular transform would put its rectangle.
TEST_F(MenuTest, ItemScaledToZeroTakesNoTap) {
  struct Case {
    const char* name;
    // The collapse runs once the menu has its parent, since the last case reaches the holder
    // through getParent().
    void (*collapse)(Menu* menu, kite::MenuItem* item);
  };
  const Case cases[] = {
      {"item scale 0", [](Menu*, kite::MenuItem* i) { i->setScale(0); }},
      {"item x scale 0", [](Menu*, kite::MenuItem* i) { i->setScaleX(0); }},
      {"item y scale 0", [](Menu*, kite::MenuItem* i) { i->setScaleY(0); }},
      {"menu scale 0", [](Menu* m, kite::MenuItem*) { m->setScale(0); }},
      {"menu's parent scale 0", [](Menu* m, kite::MenuItem*) { m->getParent()->setScale(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->removeAllChildren();
    // A fresh holder for each case takes the zero scale in place of the scene, and is dropped with
    // it at the next removeAllChildren().
    kite::Node* holder = kite::Node::create();
    scene->addChild(holder);
    MenuItemImage* i = item();
    Menu* m = Menu::create(i, nullptr);
    holder->addChild(m);
    c.collapse(m, i);
    h.step();
    fired.clear();
    // The first two points probe the corner of the world, the last two the centre and lower left
    // corner of where the unscaled item would be.
    for (const Vec2& p : {Vec2(5, 5), Vec2(0, 0), Vec2(240, 160), Vec2(220, 150)}) press(p, {}, p);
    EXPECT_TRUE(fired.empty());
  }
}

TEST_F(MenuTest, ShowsTheSelectedImageWhilePressedAndTheDisabledOneWhenOff) {
  MenuItemImage* i = item(Vec2(), "off.png");
  Menu* m = menuWith(i);
  EXPECT_TRUE(i->getNormalImage()->isVisible());
  EXPECT_FALSE(i->getSelectedImage()->isVisible());
  h.touchDown(1, Vec2(240, 160));
  h.step();
  EXPECT_TRUE(i->isSelected());
  EXPECT_EQ(m->getSelectedItem(), i);
  EXPECT_TRUE(i->getSelectedImage()->isVisible());
  EXPECT_FALSE(i->getNormalImage()->isVisible());
  h.touchUp(1, Vec2(240, 160));
  h.step();
  EXPECT_TRUE(i->getNormalImage()->isVisible());
  // No frame is stepped before the checks: disabling swaps the images at once.
  i->setEnabled(false);
  EXPECT_TRUE(i->getDisabledImage()->isVisible());
  EXPECT_FALSE(i->getNormalImage()->isVisible());
  // The earlier press and release was a full tap and has fired, so the list is emptied before
  // tapping the disabled item.
  fired.clear();
  press(Vec2(240, 160), {}, Vec2(240, 160));
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(i->getContentSize(), kite::Size(40, 20));
}

// A listener under the menu that records the touches it is offered.
struct Below {
  // The listener keeps this object's address, so it must stay alive and in place while touches are
  // sent.
  explicit Below(kite::Node* node) {
    kite::TouchListener* l = kite::TouchListener::create();
    l->onTouchBegan = [this](kite::Touch*, kite::Event*) {
      ++offered;
      return true;
    };
    kite::SceneManager::shared().getEventDispatcher().addTouchListener(l, node);
  }
  int offered = 0;
};

TEST_F(MenuTest, SwallowsWhatItClaimsAndClaimsNothingWhileHiddenOrDisabled) {
  kite::Node* holder = kite::Node::create();
  scene->addChild(holder);
  // Bound to the scene, which is drawn below the menu, it is offered a touch only when the menu
  // lets it through.
  Below below(scene);
  Menu* m = Menu::create(item(), nullptr);
  holder->addChild(m);
  h.step();
  struct Case {
    const char* name;
    std::function<void()> setUp;
    Vec2 at;
    bool claimed;
  };
  const Case cases[] = {
      {"on the item", [] {}, {240, 160}, true},
      {"beside the item", [] {}, {100, 100}, false},
      {"menu hidden", [m] { m->setVisible(false); }, {240, 160}, false},
      {"ancestor hidden", [holder] { holder->setVisible(false); }, {240, 160}, false},
      {"menu disabled", [m] { m->setEnabled(false); }, {240, 160}, false},
      {"touch handling off", [m] { m->setTouchEnabled(false); }, {240, 160}, false},
  };
  for (const Case& c : cases) {
    // Each case switches off at most one thing on the shared menu or its holder, so all four are
    // restored first.
    m->setVisible(true);
    holder->setVisible(true);
    m->setEnabled(true);
    m->setTouchEnabled(true);
    c.setUp();
    fired.clear();
    below.offered = 0;
    press(c.at, {}, c.at);
    EXPECT_EQ(fired.size(), c.claimed ? 1u : 0u) << c.name;
    // Exactly one side gets each touch: either the item fires once or the listener below is
    // offered it once.
    EXPECT_EQ(below.offered, c.claimed ? 0 : 1) << c.name;
  }
}

TEST_F(MenuTest, TouchHandlingSwitchedOffMidPressDropsTheSelection) {
  MenuItemImage* i = item();
  Menu* m = menuWith(i);
  EXPECT_TRUE(m->isTouchEnabled());
  h.touchDown(1, Vec2(240, 160));
  h.step();
  ASSERT_TRUE(i->isSelected());
  m->setTouchEnabled(false);
  // The selection is dropped inside setTouchEnabled() itself, before any frame or release.
  EXPECT_FALSE(i->isSelected());
  EXPECT_EQ(m->getState(), Menu::State::Waiting);
  h.touchUp(1, Vec2(240, 160));
  h.step();
  EXPECT_TRUE(fired.empty());
  m->setTouchEnabled(true);
  // A full tap after switching back on shows that the menu was not left tracking the abandoned
  // touch.
  press(Vec2(240, 160), {}, Vec2(240, 160));
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(MenuTest, TopmostItemWinsWhereItemsOverlap) {
  MenuItemImage* low = item();
  MenuItemImage* high = item(Vec2(10, 0));
  Menu* m = Menu::create(high, low, NULL);
  // The high item spans x 230..270 and the low one 220..260. So x 245 lies in both and goes to the
  // one raised here, while 222 lies in the low one alone.
  m->reorderChild(high, 1);
  scene->addChild(m);
  h.step();
  press(Vec2(245, 160), {}, Vec2(245, 160));
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0], high);
  fired.clear();
  press(Vec2(222, 160), {}, Vec2(222, 160));
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0], low);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
  Menu* m = Menu::create();
  kite::MenuItemImage* i = MenuItemImage::create("normal.png", "", [&](kite::Object*) {
    // The menu leaves the scene while it is still handling the release. The callback then goes on
    // to use its captures, so the item that owns it has to last until it returns.
    m->removeFromParent();
    fired.push_back(nullptr);
  });
  m->addChild(i);
  scene->addChild(m);
  h.step();
  press(Vec2(240, 160), {}, Vec2(240, 160));
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  press(Vec2(240, 160), {}, Vec2(240, 160));
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(MenuTest, MissingNormalImageGivesNull) {
  EXPECT_EQ(MenuItemImage::create("absent.png", "pressed.png"), nullptr);
  EXPECT_TRUE(h.log().contains("absent.png"));
  // Only the normal image is required. Without the selected one the item is still made, and
  // getSelectedImage() returns null, which callers must allow for.
  MenuItemImage* i = MenuItemImage::create("normal.png", "absent-too.png");
  ASSERT_TRUE(i);
  EXPECT_EQ(i->getSelectedImage(), nullptr);
}

TEST_F(MenuTest, AlignsItemsAboutItsOrigin) {
  MenuItemImage* a = item();
  MenuItemImage* b = item();
  Menu* m = Menu::create(a, b, nullptr);
  // Two heights of 20 and a gap of 10 make 50, running from 25 down to -25, so the first item is
  // centred at 25 - 10 = 15 and the second at -15.
  m->alignItemsVerticallyWithPadding(10);
  EXPECT_EQ(a->getPosition(), Vec2(0, 15));
  EXPECT_EQ(b->getPosition(), Vec2(0, -15));
  // Across, 40 + 10 + 40 = 90 starts at -45, which puts the first centre at -25. The heights set
  // by the vertical layout go back to 0.
  m->alignItemsHorizontallyWithPadding(10);
  EXPECT_EQ(a->getPosition(), Vec2(-25, 0));
  EXPECT_EQ(b->getPosition(), Vec2(25, 0));
}

}  // namespace
