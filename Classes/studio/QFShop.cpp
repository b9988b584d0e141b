/*
 * Builds the shop's screen in code on top of a loaded layout, then runs it from stored settings.
 * init fits the layout to the view, makes a row per ship record and sets the list's scroll
 * position. A tap on a row stores its index in selectedIndex and opens an alert, whose confirm
 * callback reads that index back to buy or equip. The settings hold the real state: the callbacks
 * write them first and then call the two update methods, which redraw the balance, the prices and
 * the selection mark from what is stored.
 */
#include "QFShop.h"

#include <cstdio>

#include "QFAlertView.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/ControlButton.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/NineSliceSprite.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/ScrollView.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"

using kite::Control;
using kite::Node;
using kite::Vec2;

namespace {

// The layout is 480 units tall and hangs from the top of the view.
constexpr float kLayoutHeight = 480;
// The list view is 310 units tall at a 480-unit tall view.
constexpr float kListHeight = 310;
constexpr float kListX = 13;
constexpr float kListBottomGap = 5;

bool isChinese() { return kite::Platform::currentLanguage() == kite::LanguageType::Chinese; }

// The format must take exactly one int. Text past 63 characters is cut off, which is ample for the
// short keys, file names and numbers made here.
std::string formatInt(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A scene file read with the built-in node kinds only.
Node* readLayout(const std::string& name, kite::Object* owner) {
  kite::SceneReader reader(kite::NodeLoaderLibrary::newDefault());
  Node* root = reader.read(name, owner);
  if (!root) kite::log("QFShop: the scene file \"%s\" could not be read", name.c_str());
  return root;
}

kite::Settings& settings() { return kite::Settings::shared(); }

}  // namespace

// Ownership is stored by row number, not by ship name, so reordering the ships in the property
// list would hand a player's ownership to other ships.
std::string QFShop::ownedKey(int row) { return formatInt(kOwnedKeyFormat, row); }

QFShop* QFShop::create() { return kite::create<QFShop>(); }

// Returns null only when the scene itself fails; if the shop cannot be built, the caller gets a
// scene without it.
kite::Scene* QFShop::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("QFShop: the scene could not be made");
    return nullptr;
  }
  if (QFShop* shop = QFShop::create()) scene->addChild(shop);
  return scene;
}

bool QFShop::init() {
  if (!kite::Layer::init()) return false;
  Node* root = readLayout(kShopFile, this);
  if (!root) return false;
  // Comes before the rows are built because it sets the list's view size, which the scroll offset
  // below is worked out from.
  layOut(root);

  moneyLabel = root->getChildByTag<kite::Label>(kCoinLabelTag);
  if (auto* back = root->getChildByTag<kite::ControlButton>(kBackButtonTag)) {
    back->addTargetWithActionForControlEvents(this, &QFShop::goBack,
                                              Control::EventType::TouchUpInside);
  }
  updateMyMoneyLabel();

  auto* list = root->getChildByTag<kite::ScrollView>(kScrollViewTag);
  const float listWidth = list ? list->getContentSize().width : 0;
  const std::vector<ShipInfo> ships = QFHelper::getInstance()->getAllShipInfos();
  // Set before the rows are made: makeRow places each row by counting back from this number.
  cellCount = static_cast<int>(ships.size());
  Node* container = Node::create();
  container->setContentSize(kite::Size(listWidth, static_cast<float>(cellCount) * kRowHeight));
  const std::string font = isChinese() ? kChineseFont : kFont;
  for (int i = 0; i < cellCount; ++i) {
    if (Node* row = makeRow(i, container, font)) cells.pushBack(row);
  }
  updateSelectingIndexAndPurchasingStatus();

  if (list) {
    list->setContainer(container);
    const float viewHeight = list->getViewSize().height;
    // Coordinates grow upwards, so offset 0 would show the last rows. Ten rows are 700 units tall;
    // in a view of 310 the offset is -390, which brings the first row to the top.
    list->setContentOffset(Vec2(0, viewHeight - container->getContentSize().height), false);
  } else {
    kite::log("QFShop: \"%s\" has no list view tagged %d", kShopFile, kScrollViewTag);
  }
  // Without a running scene this call only logs and returns, so the shop still opens.
  QFHelper::getInstance()->updateOnlinParams();
  return true;
}

void QFShop::layOut(Node* root) {
  if (isChinese()) {
    if (Node* logo = root->getChildByTag(kLogoTag)) {
      if (kite::Sprite* cn = kite::Sprite::create(kChineseLogoImage)) {
        root->addChild(cn);
        cn->setPosition(logo->getPosition());
      }
      logo->removeFromParent();
    }
  }
  addChild(root, kLayoutDepth);
  const float top = VisibleRect::top().y;
  // Puts the top edge of the layout at the top of the view: with the top at 568 the root sits at y
  // = 88.
  root->setPosition(0, top - kLayoutHeight);

  if (Node* background = root->getChildByTag(kBackgroundTag)) {
    QFHelper::scaleToSize(background, kite::Size(VisibleRect::right().x, top));
    // The background is a child of the root, so the view's centre is converted to the root's
    // space. That needs the root to be in its final position already.
    background->setPosition(root->convertToNodeSpace(VisibleRect::center()));
  }
  Node* panel = root->getChildByTag(kPanelTag);
  if (panel) {
    panel->setScaleX(1);
    // The panel takes two thirds of the view's height. A top of 480 gives scale 1, and 960 gives
    // 2.
    panel->setScaleY(static_cast<float>(top * (2.0 / 3.0) / 320));
  }
  if (auto* list = root->getChildByTag<kite::ScrollView>(kScrollViewTag)) {
    // Keeps the list at 31/48 of the view's height: 310 at a top of 480, and 465 (factor 1.5) at
    // 720.
    const float factor = static_cast<float>(top * (31.0 / 48.0)) / kListHeight;
    list->setViewSize(kite::Size(list->getContentSize().width, factor * kListHeight));
    const float panelY = panel ? panel->getPositionY() : 0;
    const float panelHeight = panel ? panel->getBoundingBox().size.height : 0;
    // Sits just above the panel's lower edge, so the panel must have been scaled before its height
    // is taken.
    list->setPosition(kListX, panelY - panelHeight + kListBottomGap);
  }
}

Node* QFShop::makeRow(int row, Node* container, const std::string& font) {
  Node* cell = readLayout(kCellFile, this);
  if (!cell) return nullptr;
  container->addChild(cell);
  if (Node* hidden = cell->getChildByTag(kHiddenTag)) hidden->setVisible(false);
  // The first ship goes on top: with three rows, row 0 is at y = 140 and row 2 at 0.
  cell->setPosition(0, static_cast<float>(cellCount - row - 1) * kRowHeight);

  auto* shipButton = cell->getChildByTag<kite::ControlButton>(kShipButtonTag);
  const std::string art = formatInt(kShipArtFormat, row + 1);
  if (shipButton) {
    // Each button state gets a sprite of its own, made from the same art.
    kite::NineSliceSprite* normal = kite::NineSliceSprite::create(art);
    kite::NineSliceSprite* highlighted = kite::NineSliceSprite::create(art);
    if (normal) shipButton->setBackgroundSpriteForState(normal, Control::State::Normal);
    if (highlighted)
      shipButton->setBackgroundSpriteForState(highlighted, Control::State::Highlighted);
  }

  const ShipInfo ship = QFHelper::getInstance()->getAllShipInfos()[static_cast<size_t>(row)];
  auto* selectButton = cell->getChildByTag<kite::ControlButton>(kSelectButtonTag);
  // The limit counts bytes, not characters. A Chinese character usually takes three bytes in
  // UTF-8, so a name of six characters already gets the small font.
  const float nameSize = ship.name.size() > kLongNameBytes ? kLongNameFontSize : kNameFontSize;
  if (kite::Label* name = addRowLabel(cell, selectButton, font, nameSize))
    name->setString(ship.name);

  Node* pricePlace = cell->getChildByTag(kPriceLabelTag);
  if (kite::Label* price = addRowLabel(cell, pricePlace, font, kPriceFontSize)) {
    // The placeholder goes only after its place has been copied to the new label. The label then
    // takes over the tag, by which updateSelectingIndexAndPurchasingStatus finds it.
    if (pricePlace) pricePlace->removeFromParent();
    price->setTag(kPriceLabelTag);
    price->setString(priceText(row, false));
  }

  // Both buttons share one handler, which takes the sender's parent as the row, so they have to
  // stay direct children of the cell.
  for (kite::ControlButton* button : {selectButton, shipButton}) {
    if (button)
      button->addTargetWithActionForControlEvents(this, &QFShop::shopItemSelectButtonTapped,
                                                  Control::EventType::TouchUpInside);
  }
  return cell;
}

// The placeholder only lends its anchor and position and may be null, in which case the label
// keeps its defaults. Returns null when the font cannot give a label.
kite::Label* QFShop::addRowLabel(Node* row, Node* placeholder, const std::string& font,
                                 float size) {
  kite::Label* label = kite::Label::createWithTTF("", font, size);
  if (!label) return nullptr;
  if (placeholder) {
    label->setAnchorPoint(placeholder->getAnchorPoint());
    label->setPosition(placeholder->getPosition());
  }
  row->addChild(label);
  return label;
}

std::string QFShop::priceText(int row, bool owned) const {
  const std::vector<ShipInfo> ships = QFHelper::getInstance()->getAllShipInfos();
  const int price =
      static_cast<size_t>(row) < ships.size() ? static_cast<int>(ships[row].price) : 0;
  // The price has been cut to a whole number, so anything below 1 reads as purchased, as does a
  // row beyond the list.
  if (price == 0 || owned) return QFHelper::getInstance()->localizedString(kPurchasedText);
  return formatInt("%d", price);
}

void QFShop::update(float) {}

bool QFShop::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void QFShop::onTouchMoved(kite::Touch*, kite::Event*) {}

void QFShop::updateMyMoneyLabel() {
  if (moneyLabel) moneyLabel->setString(formatInt("%d", settings().getIntegerForKey(kCoinsKey, 0)));
}

// Can be called at any time and repeatedly: a mark is added only where it is missing and removed
// only where it no longer belongs. With nothing stored, row 0 counts as in use.
void QFShop::updateSelectingIndexAndPurchasingStatus() {
  const int inUse = settings().getIntegerForKey(kSelectedIndexKey, 0);
  for (size_t i = 0; i < cells.size(); ++i) {
    Node* row = cells.at(i);
    const int index = static_cast<int>(i);
    const bool owned = settings().getBoolForKey(ownedKey(index), false);
    if (auto* price = row->getChildByTag<kite::Label>(kPriceLabelTag))
      price->setString(priceText(index, owned));
    Node* select = row->getChildByTag(kSelectButtonTag);
    if (!select) continue;
    Node* mark = select->getChildByTag(kMarkTag);
    if (index == inUse && !mark) {
      if (kite::Sprite* drawn = kite::Sprite::create(kMarkImage)) {
        const kite::Size& size = select->getContentSize();
        drawn->setPosition(size.width / 2, size.height / 2);
        select->addChild(drawn, 0, kMarkTag);
      }
    } else if (index != inUse && mark) {
      mark->removeFromParent();
    }
  }
}

void QFShop::shopItemSelectButtonTapped(kite::Object* sender, Control::EventType) {
  auto* button = dynamic_cast<Node*>(sender);
  Node* row = button ? button->getParent() : nullptr;
  if (!row) return;
  // Scrolling moves the rows, so the test uses the button's place in the world. With the visible
  // top at 480, taps count from y = 60 to 380.
  const float y = row->convertToWorldSpace(button->getPosition()).y;
  if (y > VisibleRect::top().y - kRowTapTopMargin || y < kRowTapBottom) return;
  const long index = cells.indexOf(row);
  const std::vector<ShipInfo> ships = QFHelper::getInstance()->getAllShipInfos();
  if (index < 0 || static_cast<size_t>(index) >= ships.size()) {
    kite::log("QFShop: tapped row %ld is not a ship of the list (%zu ships)", index, ships.size());
    return;
  }
  // Set only after the checks above, since the confirm callbacks take the ship from this field and
  // not from the tap.
  selectedIndex = static_cast<int>(index);
  const bool owned = settings().getBoolForKey(ownedKey(selectedIndex), false);
  const ShipInfo& ship = ships[static_cast<size_t>(index)];

  QFHelper* helper = QFHelper::getInstance();
  char stats[128];
  std::snprintf(stats, sizeof stats, "%s x%.1f\nHP x%d\n",
                helper->localizedString(kSpeedText).c_str(), static_cast<double>(ship.speed),
                ship.hp);
  const std::string message = ship.name + ":\n" + stats + "\n" +
                              helper->localizedString(owned ? kEquipQuestion : kBuyQuestion);
  QFAlertView::Callback confirm;
  if (owned) {
    confirm = [this](kite::Object* alert) { confirmEquipShip(alert); };
  } else {
    confirm = [this](kite::Object* alert) { confirmBuyShip(alert); };
  }
  QFAlertView* alert = QFAlertView::createWithMessage(message, true, confirm, nullptr);
  if (alert) {
    alert->showInNode(this);
    // A preview that cannot be read leaves the alert with its text alone.
    if (Node* preview = readLayout(ship.previewFile, this)) {
      alert->addChild(preview);
      preview->setPosition(0, kPreviewY);
      // Starts at nothing, waits 0.1 s, then grows to full size in 0.2 s with a slight overshoot
      // from the ease.
      preview->setScale(0);
      preview->runAction(kite::Sequence::create(
          kite::DelayTime::create(kPreviewDelay),
          kite::EaseBackOut::create(kite::ScaleTo::create(kPreviewScaleTime, 1))));
    }
  }
  updateSelectingIndexAndPurchasingStatus();
}

void QFShop::confirmEquipShip(kite::Object*) {
  settings().setIntegerForKey(kSelectedIndexKey, selectedIndex);
  kite::logTagged(kite::LogLevel::Debug, "QFShop", "ship %d in use", selectedIndex);
  updateSelectingIndexAndPurchasingStatus();
}

void QFShop::confirmBuyShip(kite::Object*) {
  // The balance is read at the moment of confirming, not when the row was tapped. Having exactly
  // the price is enough and leaves 0 coins.
  const int coins = settings().getIntegerForKey(kCoinsKey, 0);
  const std::vector<ShipInfo> ships = QFHelper::getInstance()->getAllShipInfos();
  if (static_cast<size_t>(selectedIndex) >= ships.size()) return;
  const int price = static_cast<int>(ships[static_cast<size_t>(selectedIndex)].price);
  if (coins < price) {
    const std::string text = QFHelper::getInstance()->localizedString(kNotEnoughText);
    if (QFAlertView* alert = QFAlertView::createWithMessage(text, false, nullptr, nullptr))
      alert->showInNode(this);
    return;
  }
  // The balance and the ownership go to the store together, in one save.
  kite::Settings& store = settings();
  store.setIntegerForKey(kCoinsKey, coins - price);
  store.setBoolForKey(ownedKey(selectedIndex), true);
  // A bought ship is put in use at once, with no separate equip step.
  store.setIntegerForKey(kSelectedIndexKey, selectedIndex);
  store.flush();
  kite::logTagged(kite::LogLevel::Debug, "QFShop", "ship %d bought for %d coins, %d left",
                  selectedIndex, price, coins - price);
  // Both updates read the settings, so they have to follow the writes.
  updateMyMoneyLabel();
  updateSelectingIndexAndPurchasingStatus();
}

void QFShop::goBack(kite::Object*, Control::EventType) {}

void QFShop::menuCloseCallback(kite::Object*) {
  kite::log("QFShop: closing: the frame loop stops");
  kite::SceneManager::shared().stopFrameLoop();
}
