// QFShop: the ship shop. It shows the coin balance and a scrolling list with
// one row per ship record of QFHelper; a tap on a row opens an alert with
// the ship's speed, hit points and preview that asks to buy it (not owned)
// or to equip it (owned). Buying spends coins and marks the ship owned;
// equipping makes it the ship in use. The balance, ownership and the ship
// in use are stored settings. The layout comes from the scene files "shop"
// and "shopCell".
#pragma once

#include <string>

#include "kite/Control.h"
#include "kite/Label.h"
#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class QFShop : public kite::Layer {
 public:
  // Stored settings: the coin balance, ownership by row, the ship in use.
  static constexpr const char* kCoinsKey = "mKey";
  static constexpr const char* kOwnedKeyFormat = "sU:%d";
  // The first ship counts as owned from launch.
  static constexpr const char* kFirstShipOwnedKey = "sU:0";
  static constexpr const char* kSelectedIndexKey = "sIndex";

  // Scene files and their children by tag.
  static constexpr const char* kShopFile = "shop";
  static constexpr const char* kCellFile = "shopCell";
  static constexpr int kLogoTag = 66;
  static constexpr int kBackgroundTag = 77;
  static constexpr int kPanelTag = 11;
  static constexpr int kScrollViewTag = 5;
  static constexpr int kCoinLabelTag = 4;
  static constexpr int kBackButtonTag = 3;
  static constexpr int kSelectButtonTag = 1;
  static constexpr int kShipButtonTag = 2;
  static constexpr int kPriceLabelTag = 3;
  static constexpr int kHiddenTag = 30;
  static constexpr int kMarkTag = 111;
  static constexpr float kRowHeight = 70;
  // Depth of the layout in the shop.
  static constexpr int kLayoutDepth = 2;

  // Art: the ship of row i is numbered i + 1.
  static constexpr const char* kShipArtFormat = "kh_shop_ship0%d.png";
  static constexpr const char* kMarkImage = "kh_shop_draw.png";
  static constexpr const char* kChineseLogoImage = "kh_shop_logo_cn.png";
  static constexpr const char* kFont = "ws.ttf";
  static constexpr const char* kChineseFont = "yh.ttf";
  static constexpr float kNameFontSize = 13;
  static constexpr float kLongNameFontSize = 10;
  // Names longer than this many bytes take the small size.
  static constexpr size_t kLongNameBytes = 15;
  static constexpr float kPriceFontSize = 17;

  // Translation keys.
  static constexpr const char* kPurchasedText = "Purchased";
  static constexpr const char* kSpeedText = "Speed";
  static constexpr const char* kBuyQuestion = "Do you want to buy this ship?";
  static constexpr const char* kEquipQuestion = "Do you want to equip this ship?";
  static constexpr const char* kNotEnoughText = "Money is not enough";

  // Taps on rows whose button lies above the visible top less this, or
  // below kRowTapBottom, are ignored (the row is under the shop's frame).
  static constexpr float kRowTapTopMargin = 100;
  static constexpr float kRowTapBottom = 60;
  // Where the preview sits on the prompt, and its pop-in.
  static constexpr float kPreviewY = 100;
  static constexpr float kPreviewDelay = 0.1f;
  static constexpr float kPreviewScaleTime = 0.2f;

  // "sU:%d" of the row.
  static std::string ownedKey(int row);

  static QFShop* create();
  // A new scene holding one shop.
  static kite::Scene* createScene();
  bool init() override;
  // Never scheduled.
  void update(float dt) override;
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;

  void updateMyMoneyLabel();
  // The price labels and the selection mark of every row.
  void updateSelectingIndexAndPurchasingStatus();
  void shopItemSelectButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void confirmBuyShip(kite::Object* sender);
  void confirmEquipShip(kite::Object* sender);
  // Does nothing.
  void goBack(kite::Object* sender, kite::Control::EventType event);
  // Stops the frame loop: the engine has no way to end the application.
  void menuCloseCallback(kite::Object* sender);

  int getCellCount() const { return cellCount; }
  int getSelectedIndex() const { return selectedIndex; }
  const kite::RefVector<kite::Node>& getCells() const { return cells; }
  kite::Label* getMoneyLabel() const { return moneyLabel; }

 private:
  // Steps 3 to 7 of the build: the logo, background, panel and list view.
  void layOut(kite::Node* root);
  // One row of the list, added to container; null when "shopCell" cannot be read.
  kite::Node* makeRow(int row, kite::Node* container, const std::string& font);
  kite::Label* addRowLabel(kite::Node* row, kite::Node* placeholder, const std::string& font,
                           float size);
  std::string priceText(int row, bool owned) const;

  int cellCount = 0;
  kite::Label* moneyLabel = nullptr;  // a node of the layout
  int selectedIndex = 0;
  kite::RefVector<kite::Node> cells;
};
