// MenuItem: a tappable entry of a Menu. The menu tracks the touch and calls
// selected() / unselected() while it is over the item and activate() when
// it is released over it; activate() calls the item's callback (with the
// item) when the item is enabled. MenuItemSprite shows one of its normal,
// selected and disabled images (nodes) by state, MenuItemImage makes those
// images from files. Anchor (0.5, 0.5); an image item's content size is its
// normal image's size. Items cascade their colour and opacity to the images.
// It does not draw labels or toggle between several items.
#pragma once

#include <functional>
#include <string>

#include "kite/Node.h"

namespace kite {

class Sprite;

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Object* sender)>;

  MenuItem() = default;
  static MenuItem* create();
  static MenuItem* create(Callback callback);
  bool init() override;
  virtual bool initWithCallback(Callback callback);

  void setCallback(Callback callback) { callback_ = std::move(callback); }
  // Calls the callback when enabled; the item stays alive through it.
  virtual void activate();
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  bool isSelected() const { return selected_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  // The item's rectangle in its parent's space, as the menu hit-tests it
  // (ignoring rotation).
  Rect rect() const;

 private:
  Callback callback_;
  bool selected_ = false;
  bool enabled_ = true;
};

class MenuItemSprite : public MenuItem {
 public:
  MenuItemSprite() = default;
  // Null (logged) without a normal image. The selected and disabled images
  // may be null: the normal one shows instead.
  static MenuItemSprite* create(Node* normal, Node* selected, Callback callback = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                Callback callback = nullptr);
  virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                    Callback callback);

  Node* getNormalImage() const { return normal_.get(); }
  Node* getSelectedImage() const { return selectedImage_.get(); }
  Node* getDisabledImage() const { return disabled_.get(); }
  // The normal image also sets the content size.
  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 private:
  void replaceImage(RefPtr<Node>& slot, Node* image);
  void updateImagesVisibility();

  RefPtr<Node> normal_;
  RefPtr<Node> selectedImage_;
  RefPtr<Node> disabled_;
};

class MenuItemImage : public MenuItemSprite {
 public:
  MenuItemImage() = default;
  // Files through the search paths. Null (logged) when the normal image is
  // missing; a missing selected or disabled file is logged and left out. An
  // empty name means none.
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               Callback callback = nullptr);
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               const std::string& disabledImage, Callback callback = nullptr);
  virtual bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                   const std::string& disabledImage, Callback callback);

  void setNormalImage(const std::string& file);
  void setSelectedImage(const std::string& file);
  void setDisabledImage(const std::string& file);
  using MenuItemSprite::setDisabledImage;
  using MenuItemSprite::setNormalImage;
  using MenuItemSprite::setSelectedImage;
};

}  // namespace kite
