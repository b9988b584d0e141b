// The ship shop: its layout from "shop" and "shopCell", the rows of the
// ship list, buying and equipping through the prompt, the stored balance,
// ownership and ship in use; and the ship records read from "ships.plist".
#include "QFShop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "QFAlertView.h"
#include "QFHelper.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/FileUtils.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/Platform.h"
#include "kite/PlatformChannel.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/ScrollView.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "studio_fixture.h"

namespace {

using kite::Node;
using kite::Vec2;
using testing_support::HarnessOptions;

// One ship record of a "ships.plist" fixture.
struct Ship {
  std::string name;
  // An empty text leaves the element out of the record, which gives a ship without that value.
  std::string speed, hp, price;  // plist elements, e.g. "<real>1.5</real>"
  // The default lets a fixture list four values and leave the preview out.
  std::string preview = "shop_preview_1";
};

// Builds the list in the given order, which becomes the row order. The name and the preview are
// always written, and texts go in unescaped, so a fixture name must not contain XML characters
// such as "<" or "&".
std::string shipsPlist(const std::vector<Ship>& ships) {
  std::string body = "<array>";
  for (const Ship& s : ships) {
    body += "<dict><key>name</key><string>" + s.name + "</string>";
    if (!s.speed.empty()) body += "<key>speed</key>" + s.speed;
    if (!s.hp.empty()) body += "<key>hp</key>" + s.hp;
    if (!s.price.empty()) body += "<key>price</key>" + s.price;
    body += "<key>previewFile</key><string>" + s.preview + "</string></dict>";
  }
  return studio_test::plist(body + "</array>");
}

// std::to_string writes six decimals, so 1.25 becomes <real>1.250000</real>.
std::string real(float v) { return "<real>" + std::to_string(v) + "</real>"; }
std::string integer(int v) { return "<integer>" + std::to_string(v) + "</integer>"; }

// The demo resources as the launch step finds them, with the harness's own
// root searched first so that a test can put its own ship list in place.
struct ShopEnv {
  // The harness is built first, as a member, and the paths are set in the body. QFHelper is reset
  // so that its next instance reads from these paths and not from those of an earlier test.
  explicit ShopEnv(HarnessOptions options = HarnessOptions()) : h(options) {
    QFHelper::resetForTesting();
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(KITE_DEMO_RESOURCES);
    // Comes before "publish" because the first path that has a file wins: a "ships.plist" from
    // useShips() hides the demo's.
    files.addSearchPath(h.resourceDir());
    files.addSearchPath("publish");
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    kite::Audio::shared().useRecordingBackend();
  }
  // The destructor's body runs before the members are destroyed, so QFHelper goes while the
  // harness still exists.
  ~ShopEnv() { QFHelper::resetForTesting(); }

  // Has to be called before open(), since the rows are made when the shop is built.
  void useShips(const std::vector<Ship>& ships) {
    h.writeResource(QFHelper::kShipsFile, shipsPlist(ships));
  }
  // Opens the shop the way the game does, through createScene(), and makes it the running scene.
  // It returns null when the scene or the shop is missing, so a test asserts the result before it
  // uses the helpers below, which follow shop unchecked.
  QFShop* open() {
    kite::Scene* scene = QFShop::createScene();
    EXPECT_TRUE(scene);
    // A plain return, because the ASSERT macros can't be used in a function that returns a value.
    if (!scene) return nullptr;
    h.runScene(scene);
    EXPECT_EQ(scene->getChildren().size(), 1u);
    shop = scene->getChildren().empty() ? nullptr
                                        : dynamic_cast<QFShop*>(scene->getChildren().front());
    return shop;
  }
  // The loaded layout is the shop's first child; prompts are added to the shop as later children.
  Node* root() const { return shop->getChildren().empty() ? nullptr : shop->getChildren().front(); }
  Node* row(int i) const { return shop->getCells().at(static_cast<size_t>(i)); }
  // Null if the row has no such button. Ship and select buttons share this lookup and differ by
  // tag.
  kite::ControlButton* button(int i, int tag) const {
    return row(i)->getChildByTag<kite::ControlButton>(tag);
  }
  std::string price(int i) const {
    auto* label = row(i)->getChildByTag<kite::Label>(QFShop::kPriceLabelTag);
    // The substitute text makes a missing label show up as a readable mismatch instead of a crash.
    return label ? label->getString() : "<no price label>";
  }
  // The mark is a child of the select button, not of the row. The button itself has to exist.
  bool marked(int i) const {
    return button(i, QFShop::kSelectButtonTag)->getChildByTag(QFShop::kMarkTag) != nullptr;
  }
  // Taps the middle of row i's select button where it is on the screen.
  void tapRow(int i) {
    kite::ControlButton* select = button(i, QFShop::kSelectButtonTag);
    // The button's position is in row coordinates, so the row converts it. The result takes in the
    // scroll offset, and a row that is scrolled out of view gives a point outside the list.
    h.tap(row(i)->convertToWorldSpace(select->getPosition()));
  }
  // Returns the first prompt among the shop's children, or null when none is open. The pointer
  // goes stale once the prompt closes.
  QFAlertView* alert() const {
    for (Node* child : shop->getChildren())
      if (auto* a = dynamic_cast<QFAlertView*>(child)) return a;
    return nullptr;
  }
  // The prompt's confirm (right) and cancel (left) buttons at the view
  // centre, once its 0.3 s drop-in has ended.
  void confirm() {
    h.stepSeconds(0.35);
    // The view is 480 by 320, so its centre is (240, 160) and the tap lands at (290, 65).
    h.tap(Vec2(240 + 50, 160 - 95));
    // Gives the prompt time to close, so that its callback has run and it has left the shop before
    // the test looks.
    h.stepSeconds(0.3);
  }
  void cancel() {
    h.stepSeconds(0.35);
    h.tap(Vec2(240 - 50, 160 - 95));
    h.stepSeconds(0.3);
  }

  testing_support::Harness h;
  // Null until open() has succeeded.
  QFShop* shop = nullptr;
};

kite::Settings& store() { return kite::Settings::shared(); }

TEST(QFShopTest, StoredNamesAndFiles) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {QFShop::kCoinsKey, "mKey"},
      {QFShop::kOwnedKeyFormat, "sU:%d"},
      {QFShop::kFirstShipOwnedKey, "sU:0"},
      {QFShop::kSelectedIndexKey, "sIndex"},
      {QFShop::kShopFile, "shop"},
      {QFShop::kCellFile, "shopCell"},
      {QFShop::kShipArtFormat, "kh_shop_ship0%d.png"},
      {QFShop::kMarkImage, "kh_shop_draw.png"},
      {QFShop::kChineseLogoImage, "kh_shop_logo_cn.png"},
      {QFHelper::kShipsFile, "ships.plist"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.name, c.expected);
  // The first ship's key is a constant of its own, so it has to agree with what the format gives
  // for index 0.
  EXPECT_EQ(QFShop::ownedKey(0), QFShop::kFirstShipOwnedKey);
  EXPECT_EQ(QFShop::ownedKey(12), "sU:12");
}

TEST(QFShopTest, LayoutHangsFromTheTopWithOneRowPerShip) {
  ShopEnv env;
  QFShop* shop = env.open();
  ASSERT_TRUE(shop);
  ASSERT_EQ(shop->getCellCount(), 5);  // the demo's five ships
  ASSERT_EQ(shop->getCells().size(), 5u);
  Node* root = env.root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getLocalZOrder(), QFShop::kLayoutDepth);
  // The layout is 480 high and the view 320. Hanging it from the top puts its origin at -160,
  // below the screen.
  EXPECT_FLOAT_EQ(root->getPositionY(), 320 - 480);
  EXPECT_FLOAT_EQ(root->getPositionX(), 0);

  // The background fills the view, centred on it.
  Node* background = root->getChildByTag(QFShop::kBackgroundTag);
  ASSERT_TRUE(background);
  EXPECT_FLOAT_EQ(background->getContentSize().width * background->getScaleX(), 480);
  EXPECT_FLOAT_EQ(background->getContentSize().height * background->getScaleY(), 320);
  // The background's position is relative to the shifted layout, so it is converted before it is
  // compared with the view's centre.
  const Vec2 centre = root->convertToWorldSpace(background->getPosition());
  EXPECT_FLOAT_EQ(centre.x, 240);
  EXPECT_FLOAT_EQ(centre.y, 160);

  // Panel and list scaled by top / 480; the list 5 units above the panel's foot.
  Node* panel = root->getChildByTag(QFShop::kPanelTag);
  ASSERT_TRUE(panel);
  EXPECT_FLOAT_EQ(panel->getScaleX(), 1);
  // The panel is squeezed in height alone: 320 / 480 is about 0.667, while its width stays as
  // designed.
  EXPECT_FLOAT_EQ(panel->getScaleY(), 320.0f / 480);
  auto* list = root->getChildByTag<kite::ScrollView>(QFShop::kScrollViewTag);
  ASSERT_TRUE(list);
  // 310 is the list's height in the layout, which becomes about 206.67 here; the width of 290 is
  // not scaled.
  const float viewHeight = 310 * (320.0f / 480);
  EXPECT_NEAR(list->getViewSize().height, viewHeight, 1e-3);
  EXPECT_FLOAT_EQ(list->getViewSize().width, 290);
  EXPECT_FLOAT_EQ(list->getPositionX(), 13);
  // The panel's position is its top edge, so its foot is that less the scaled height. The bounding
  // box already includes the scale.
  EXPECT_NEAR(list->getPositionY(), panel->getPositionY() - panel->getBoundingBox().size.height + 5,
              1e-3);

  // Rows 70 apart, row 0 at the top, the top row showing first.
  Node* container = list->getContainer();
  ASSERT_TRUE(container);
  EXPECT_FLOAT_EQ(container->getContentSize().width, 290);
  // Five rows of 70 make 350, more than the 206.67 that show, so the list can scroll.
  EXPECT_FLOAT_EQ(container->getContentSize().height, 350);
  // An offset of 0 would show the bottom row. About -143.33 moves the content down until the tops
  // of content and view meet.
  EXPECT_NEAR(list->getContentOffset().y, viewHeight - 350, 1e-3);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(env.row(i)->getParent(), container);
    EXPECT_FLOAT_EQ(env.row(i)->getPositionX(), 0);
    // Positions count up from the bottom: row 0 stands at 280 and row 4 at 0.
    EXPECT_FLOAT_EQ(env.row(i)->getPositionY(), 350 - 70.0f * i - 70);
    Node* hidden = env.row(i)->getChildByTag(QFShop::kHiddenTag);
    ASSERT_TRUE(hidden);
    // The node with the hidden tag stays in the row and is made invisible rather than removed.
    EXPECT_FALSE(hidden->isVisible());
  }

  auto* coins = root->getChildByTag<kite::Label>(QFShop::kCoinLabelTag);
  ASSERT_TRUE(coins);
  EXPECT_EQ(shop->getMoneyLabel(), coins);
  // Without a stored balance the label reads 0.
  EXPECT_EQ(coins->getString(), "0");
}

// The name in the place of the select button, the price in the place of
// the placeholder, the ship button showing the row's own art.
TEST(QFShopTest, RowsShowNamePriceAndArt) {
  ShopEnv env;
  // Stored before open(), because the label is filled when the shop is built.
  store().setIntegerForKey(QFShop::kCoinsKey, 1234);
  ASSERT_TRUE(env.open());
  EXPECT_EQ(env.shop->getMoneyLabel()->getString(), "1234");
  // The expected rows. Names of up to 9 bytes keep size 13, and the one of 18 bytes gets 10. The
  // price 250.9 is cut to 250, not rounded.
  const struct {
    const char* name;
    float size;
    const char* price;
    const char* art;
  } rows[] = {
      {"Sparrow", 13, "Purchased", "kh_shop_ship01.png"},  // price 0
      {"Kestrel", 13, "120", "kh_shop_ship02.png"},
      {"Heron", 13, "250", "kh_shop_ship03.png"},  // 250.9
      {"Albatross", 13, "400", "kh_shop_ship04.png"},
      {"Storm Petrel Mk II", 10, "800", "kh_shop_ship05.png"},  // 18 bytes
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(rows[i].name);
    Node* row = env.row(i);
    kite::ControlButton* select = env.button(i, QFShop::kSelectButtonTag);
    ASSERT_TRUE(select);
    kite::Label* name = nullptr;
    for (Node* child : row->getChildren()) {
      // The name label is found by its text, so the shop can place it anywhere among the row's
      // children.
      auto* label = dynamic_cast<kite::Label*>(child);
      if (label && label->getString() == rows[i].name) name = label;
    }
    ASSERT_TRUE(name);
    // Both the position and the anchor have to match the button's, or the name would be shifted
    // from it.
    EXPECT_EQ(name->getPosition(), select->getPosition());
    EXPECT_EQ(name->getAnchorPoint(), select->getAnchorPoint());
    EXPECT_EQ(name->getTTFConfig().fontFilePath, "ws.ttf");
    EXPECT_FLOAT_EQ(name->getFontSize(), rows[i].size);

    auto* price = row->getChildByTag<kite::Label>(QFShop::kPriceLabelTag);
    ASSERT_TRUE(price);
    EXPECT_EQ(price->getString(), rows[i].price);
    EXPECT_FLOAT_EQ(price->getFontSize(), 17);
    EXPECT_EQ(price->getTTFConfig().fontFilePath, "ws.ttf");
    // The placeholder is gone: one child has the tag, at the file's place.
    int tagged = 0;
    // Adds 1 for each child with the price tag. The lookup above returns a single child and would
    // not notice a placeholder that was left in.
    for (Node* child : row->getChildren()) tagged += child->getTag() == QFShop::kPriceLabelTag;
    EXPECT_EQ(tagged, 1);
    EXPECT_EQ(price->getPosition(), Vec2(206, 35));

    kite::ControlButton* ship = env.button(i, QFShop::kShipButtonTag);
    ASSERT_TRUE(ship);
    kite::Texture2D* art = kite::TextureCache::shared().addImage(rows[i].art);
    // The pressed state needs the row's art too, or the ship would change its picture while it is
    // held.
    for (auto state : {kite::Control::State::Normal, kite::Control::State::Highlighted}) {
      kite::NineSliceSprite* bg = ship->getBackgroundSpriteForState(state);
      ASSERT_TRUE(bg);
      // The textures are compared as pointers: the cache returns the texture it already holds for
      // a name.
      EXPECT_EQ(bg->getTexture(), art);
    }
  }
  // The ship in use (0 until one is bought) carries the mark, centred.
  EXPECT_TRUE(env.marked(0));
  // Exactly one row is marked, although no ship in use has been stored.
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(env.marked(i)) << i;
  kite::ControlButton* select = env.button(0, QFShop::kSelectButtonTag);
  auto* mark = select->getChildByTag<kite::Sprite>(QFShop::kMarkTag);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->getTexture(), kite::TextureCache::shared().addImage("kh_shop_draw.png"));
  EXPECT_EQ(mark->getPosition(),
            Vec2(select->getContentSize().width / 2, select->getContentSize().height / 2));
}

TEST(QFShopTest, BuyingSpendsCoinsMarksOwnedAndSelectsInOneSave) {
  ShopEnv env;
  // 150 coins against the Kestrel's price of 120 leave the 30 checked below.
  store().setIntegerForKey(QFShop::kCoinsKey, 150);
  ASSERT_TRUE(env.open());
  env.tapRow(1);
  QFAlertView* alert = env.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->getLabel()->getString(),
            "Kestrel:\nSpeed x1.2\nHP x4\n\nDo you want to buy this ship?");
  // The selection follows the tap at once, before the player has confirmed. It is kept apart from
  // the stored ship in use, which changes on confirming.
  EXPECT_EQ(env.shop->getSelectedIndex(), 1);
  // The preview pops in on the prompt.
  Node* preview = alert->getChildren().back();
  EXPECT_EQ(preview->getPosition(), Vec2(0, 100));
  // It starts at scale 0 and has reached full size after the 0.4 s stepped below.
  EXPECT_FLOAT_EQ(preview->getScale(), 0);
  env.h.stepSeconds(0.4);
  EXPECT_FLOAT_EQ(preview->getScale(), 1);
  // Nothing is stored before the confirm.
  EXPECT_FALSE(store().getBoolForKey(QFShop::ownedKey(1), false));

  // The confirm callback saves the store itself, before the frame ends: a
  // process killed right after it finds the purchase.
  store().flush();
  // The callback is called directly, with no frame stepped afterwards, so a save made at the end
  // of a frame could not help it.
  env.shop->confirmBuyShip(alert);
  // Dropping the values in memory and opening the file again makes the checks below read what is
  // on disk. Without this they would pass on unsaved values.
  store().reset();
  store().open(env.h.writableDir() + kite::Settings::kStoreFile);
  // The default of -1 tells an absent key from a stored number.
  EXPECT_EQ(store().getIntegerForKey(QFShop::kCoinsKey, -1), 30);
  EXPECT_TRUE(store().getBoolForKey(QFShop::ownedKey(1), false));
  EXPECT_EQ(store().getIntegerForKey(QFShop::kSelectedIndexKey, -1), 1);
  // The labels and the mark are updated in the same callback, with no need to build the shop
  // again.
  EXPECT_EQ(env.shop->getMoneyLabel()->getString(), "30");
  EXPECT_EQ(env.price(1), "Purchased");
  EXPECT_TRUE(env.marked(1));
  EXPECT_FALSE(env.marked(0));
}

TEST(QFShopTest, ConfirmButtonBuysAfterThePromptCloses) {
  ShopEnv env;
  store().setIntegerForKey(QFShop::kCoinsKey, 150);
  ASSERT_TRUE(env.open());
  env.tapRow(1);
  // Goes through the prompt's own button and closing animation, where the test above calls the
  // callback directly.
  env.confirm();
  EXPECT_EQ(env.alert(), nullptr);
  EXPECT_EQ(store().getIntegerForKey(QFShop::kCoinsKey, -1), 30);
  EXPECT_TRUE(store().getBoolForKey(QFShop::ownedKey(1), false));
  EXPECT_EQ(store().getIntegerForKey(QFShop::kSelectedIndexKey, -1), 1);
  EXPECT_EQ(env.shop->getMoneyLabel()->getString(), "30");
  EXPECT_EQ(env.price(1), "Purchased");
  EXPECT_TRUE(env.marked(1));
  EXPECT_FALSE(env.marked(0));
}

TEST(QFShopTest, BalanceAgainstPrice) {
  struct Case {
    const char* what;
    int coins;
    int row;
    bool bought;
    int coinsAfter;
  };
  // A balance equal to the price is enough and leaves 0. One coin short changes nothing. The
  // fraction of 250.9 is dropped in the comparison and in the charge alike, so 250 coins buy it.
  const Case cases[] = {
      {"equal to the price", 120, 1, true, 0},
      {"one short", 119, 1, false, 119},
      {"250.9 costs 250", 250, 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopEnv env;
    store().setIntegerForKey(QFShop::kCoinsKey, c.coins);
    ASSERT_TRUE(env.open());
    env.tapRow(c.row);
    env.confirm();
    EXPECT_EQ(store().getIntegerForKey(QFShop::kCoinsKey, -1), c.coinsAfter);
    EXPECT_EQ(store().getBoolForKey(QFShop::ownedKey(c.row), false), c.bought);
    // The default is 0 because a refused purchase may leave the key absent, which also means ship
    // 0.
    EXPECT_EQ(store().getIntegerForKey(QFShop::kSelectedIndexKey, 0), c.bought ? c.row : 0);
    // The buying prompt has closed by now, so an alert that is still found is the one about the
    // balance.
    QFAlertView* notEnough = env.alert();
    if (c.bought) {
      EXPECT_EQ(notEnough, nullptr);
      continue;
    }
    // A one-button alert: no confirm button.
    ASSERT_TRUE(notEnough);
    EXPECT_EQ(notEnough->getLabel()->getString(), "Money is not enough");
    EXPECT_EQ(notEnough->getConfirmButton(), nullptr);
    // The price label must not have turned into "Purchased" after the refusal.
    EXPECT_EQ(env.price(c.row), std::to_string(c.row == 1 ? 120 : 250));
  }
}

TEST(QFShopTest, OwnedShipIsEquippedAndCancelKeepsTheMarkOnTheShipInUse) {
  ShopEnv env;
  store().setBoolForKey(QFShop::ownedKey(0), true);
  store().setBoolForKey(QFShop::ownedKey(3), true);
  // Ship 3 is owned and in use, so the mark has to start there and not on row 0.
  store().setIntegerForKey(QFShop::kSelectedIndexKey, 3);
  store().setIntegerForKey(QFShop::kCoinsKey, 77);
  ASSERT_TRUE(env.open());
  EXPECT_TRUE(env.marked(3));
  EXPECT_EQ(env.price(3), "Purchased");

  env.tapRow(0);
  ASSERT_TRUE(env.alert());
  // An owned ship gets the question about equipping in place of the one about buying.
  EXPECT_EQ(env.alert()->getLabel()->getString(),
            "Sparrow:\nSpeed x1.0\nHP x3\n\nDo you want to equip this ship?");
  env.cancel();
  // The tap had already moved the selection to ship 0, so the mark has to follow the stored ship
  // in use and not that selection.
  EXPECT_TRUE(env.marked(3));
  EXPECT_FALSE(env.marked(0));
  EXPECT_EQ(store().getIntegerForKey(QFShop::kSelectedIndexKey, -1), 3);

  env.tapRow(0);
  env.confirm();
  EXPECT_EQ(store().getIntegerForKey(QFShop::kSelectedIndexKey, -1), 0);
  EXPECT_TRUE(env.marked(0));
  EXPECT_FALSE(env.marked(3));
  // Equipping an owned ship costs nothing.
  EXPECT_EQ(store().getIntegerForKey(QFShop::kCoinsKey, -1), 77);
}

TEST(QFShopTest, TapsOnRowsUnderTheFrameAreIgnored) {
  ShopEnv env;
  ASSERT_TRUE(env.open());
  // Row 3 lies below the list's foot (world y under 60).
  kite::ControlButton* low = env.button(3, QFShop::kSelectButtonTag);
  EXPECT_LT(env.row(3)->convertToWorldSpace(low->getPosition()).y, QFShop::kRowTapBottom);
  // The handler is called directly, so that its own check of the row's height is tested. A real
  // tap there might not reach the button at all.
  env.shop->shopItemSelectButtonTapped(low, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(env.alert(), nullptr);
  // Scrolled up by 40, row 0 lies above the visible top less 100.
  auto* list = env.root()->getChildByTag<kite::ScrollView>(QFShop::kScrollViewTag);
  // The false argument turns the animation off, so the new offset holds for the very next line.
  list->setContentOffset(list->getContentOffset() + Vec2(0, 40), false);
  kite::ControlButton* high = env.button(0, QFShop::kSelectButtonTag);
  // The upper limit is 320 - 100 = 220 in world units.
  EXPECT_GT(env.row(0)->convertToWorldSpace(high->getPosition()).y, 320 - 100);
  env.shop->shopItemSelectButtonTapped(high, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(env.alert(), nullptr);
  // Row 1 is inside: its ship button opens the prompt too.
  env.shop->shopItemSelectButtonTapped(env.button(1, QFShop::kShipButtonTag),
                                       kite::Control::EventType::TouchUpInside);
  // Without this case a handler that ignored every tap would pass the checks above.
  EXPECT_NE(env.alert(), nullptr);
}

TEST(QFShopTest, BuildingTheShopInARunningSceneAsksForTheOnlineParameters) {
  ShopEnv env;
  env.useShips({{"A", real(1), integer(1), integer(0)}});
  // The request is made only when a scene is running, so an empty one is started before the shop
  // is built.
  env.h.runScene(kite::Scene::create());
  kite::PlatformChannel::shared().clearRecord();
  // Created without a scene of its own: building the shop is enough to send the request.
  QFShop* shop = QFShop::create();
  ASSERT_TRUE(shop);
  size_t asked = 0;
  for (const std::string& text : kite::PlatformChannel::shared().sent())
    if (text == R"({"calling_method_name":"getOnlineParams"})") ++asked;
  EXPECT_EQ(asked, 1u);
  // While it waits for the reply QFHelper is a child of the running scene, not of the shop.
  EXPECT_EQ(QFHelper::getInstance()->getParent(), kite::SceneManager::shared().getRunningScene());
}

TEST(QFShopTest, EmptyShipListGivesNoRows) {
  ShopEnv env;
  // The file exists and holds an empty array, which hides the demo's five ships.
  env.useShips({});
  ASSERT_TRUE(env.open());
  EXPECT_EQ(env.shop->getCellCount(), 0);
  EXPECT_TRUE(env.shop->getCells().empty());
  auto* list = env.root()->getChildByTag<kite::ScrollView>(QFShop::kScrollViewTag);
  ASSERT_TRUE(list && list->getContainer());
  // No rows of 70 give a height of 0. The container still exists, so the scroll view can be used.
  EXPECT_FLOAT_EQ(list->getContainer()->getContentSize().height, 0);
  EXPECT_TRUE(list->getContainer()->getChildren().empty());
}

TEST(QFShopTest, FreeShipShowsPurchasedYetIsBoughtForNothing) {
  ShopEnv env;
  // "Owned" takes row 0, and no ownership is stored for "Free" in row 1 although its price is 0.
  env.useShips({{"Owned", real(1), integer(1), integer(0)},
                {"Free", real(1.25f), integer(2), integer(0)},
                {"Cheap", real(2), integer(9), real(12.9f)}});
  store().setIntegerForKey(QFShop::kCoinsKey, 20);
  ASSERT_TRUE(env.open());
  // The label goes by the price of 0 as well as by ownership, so "Purchased" does not prove that
  // the ship is owned.
  EXPECT_EQ(env.price(1), "Purchased");
  EXPECT_EQ(env.price(2), "12");

  env.tapRow(1);
  ASSERT_TRUE(env.alert());
  // The question asks about buying, because ownership decides it and not the price. A speed of
  // 1.25 is an exact tie at one decimal and prints as 1.2, the even digit.
  EXPECT_EQ(env.alert()->getLabel()->getString(),
            "Free:\nSpeed x1.2\nHP x2\n\nDo you want to buy this ship?");
  env.confirm();
  EXPECT_TRUE(store().getBoolForKey(QFShop::ownedKey(1), false));
  // The purchase stores the ownership and takes 0 coins.
  EXPECT_EQ(store().getIntegerForKey(QFShop::kCoinsKey, -1), 20);

  env.tapRow(2);
  env.confirm();
  // 12.9 is charged as 12, so 20 coins leave 8.
  EXPECT_EQ(store().getIntegerForKey(QFShop::kCoinsKey, -1), 8);
  EXPECT_EQ(env.price(2), "Purchased");
}

TEST(QFShopTest, ChineseDeviceUsesItsFontAndLogo) {
  HarnessOptions options;
  // The language goes in with the options, so it is set before the shop picks its font and logo.
  options.language = static_cast<int>(kite::LanguageType::Chinese);
  ShopEnv env(options);
  ASSERT_TRUE(env.open());
  Node* root = env.root();
  // The logo from the layout file is gone and its replacement has no such tag, which is why the
  // loop below looks for it by texture.
  EXPECT_EQ(root->getChildByTag(QFShop::kLogoTag), nullptr);
  kite::Texture2D* cn = kite::TextureCache::shared().addImage("kh_shop_logo_cn.png");
  kite::Sprite* logo = nullptr;
  for (Node* child : root->getChildren()) {
    auto* sprite = dynamic_cast<kite::Sprite*>(child);
    if (sprite && sprite->getTexture() == cn) logo = sprite;
  }
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->getPosition(), Vec2(110, 450));  // the file's logo place
  auto* price = env.row(0)->getChildByTag<kite::Label>(QFShop::kPriceLabelTag);
  EXPECT_EQ(price->getTTFConfig().fontFilePath, "yh.ttf");
}

TEST(ShipRecordsTest, RecordsWithoutAUsablePriceAreDropped) {
  studio_test::StudioEnv env;
  // The fixture has one good record, four that must be dropped in different ways, and a last good
  // one with a price of 0 and no speed, hp or preview.
  env.h.writeResource(
      std::string("publish/") + QFHelper::kShipsFile,
      studio_test::plist(
          "<array>"
          "<dict><key>name</key><string>A</string><key>speed</key><real>1.5</real>"
          "<key>hp</key><integer>4</integer><key>price</key><real>12.5</real>"
          "<key>previewFile</key><string>pa</string></dict>"
          "<dict><key>name</key><string>Negative</string><key>price</key><integer>-1</integer></"
          "dict>"
          "<dict><key>name</key><string>Text</string><key>price</key><string>cheap</string></dict>"
          "<dict><key>name</key><string>None</string></dict>"
          "<string>not a ship</string>"
          "<dict><key>name</key><string>B</string><key>price</key><integer>0</integer></dict>"
          "</array>"));
  const std::vector<ShipInfo> ships = QFHelper::getInstance()->getAllShipInfos();
  // Asserted because the entries are then read by index.
  ASSERT_EQ(ships.size(), 2u);
  EXPECT_EQ(ships[0].name, "A");
  EXPECT_FLOAT_EQ(ships[0].speed, 1.5f);
  EXPECT_EQ(ships[0].hp, 4);
  EXPECT_FLOAT_EQ(ships[0].price, 12.5f);
  EXPECT_EQ(ships[0].previewFile, "pa");
  // The good records close up in file order: "B" is entry 5 in the file and index 1 here. An index
  // into this list is therefore not a position in the file.
  EXPECT_EQ(ships[1].name, "B");
  // A price of 0 is accepted; the limit lies just below it, and -1 is dropped.
  EXPECT_FLOAT_EQ(ships[1].price, 0);
  // The log counts entries by their place in the file, from 0, so the number leads to the record
  // at fault.
  EXPECT_TRUE(env.h.log().contains("ships.plist: ship 1 has the price -1; dropped"));
  EXPECT_TRUE(env.h.log().contains("ships.plist: ship 2 has no numeric \"price\"; dropped"));
  // A missing price and a price of the wrong type give the same message.
  EXPECT_TRUE(env.h.log().contains("ships.plist: ship 3 has no numeric \"price\"; dropped"));
  EXPECT_TRUE(env.h.log().contains("ships.plist: ship 4 is not a dict; dropped"));
}

}  // namespace
