// Sprite: a node showing a texture region (a whole image, a rectangle of it
// or a sprite frame), tinted by its displayed colour and opacity, with flips,
// a blend function and an optional shader program. Anchor (0.5, 0.5); the
// content size is the region's size in points (the untrimmed size for a
// trimmed frame). A sprite without a texture draws its rectangle in its
// colour, so Sprite::create() plus setTextureRect makes a coloured box.
// It does not batch itself into sprite sheets or animate frames (actions do).
#pragma once

#include <string>

#include "kite/BlendFunc.h"
#include "kite/GLProgram.h"
#include "kite/Node.h"
#include "kite/SpriteFrame.h"
#include "kite/Texture2D.h"

namespace kite {

class Sprite : public Node {
 public:
  Sprite();
  // No image, zero size.
  static Sprite* create();
  // Through the search paths and the texture cache; null (logged) when the
  // file is missing or cannot be decoded.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  // From the sprite frame cache; null (logged) when no frame has the name.
  static Sprite* createWithSpriteFrameName(const std::string& name);

  bool init() override;
  virtual bool initWithFile(const std::string& file);
  virtual bool initWithFile(const std::string& file, const Rect& rect);
  virtual bool initWithTexture(Texture2D* texture);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);

  // Keeps the texture rect, except that a sprite that had no texture takes
  // the whole new one. Null draws the rect in the sprite's colour.
  virtual void setTexture(Texture2D* texture);
  // Loads through the texture cache and shows the whole image; a missing
  // file is logged and leaves the sprite unchanged.
  void setTexture(const std::string& file);
  Texture2D* getTexture() const { return texture_.get(); }

  // In points, x and y from the texture's top-left; sets the content size.
  void setTextureRect(const Rect& rect);
  void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rectRotated_; }
  // Where the drawn quad's bottom-left lies in node space (trimmed frames).
  const Vec2& getOffsetPosition() const { return offsetPosition_; }

  void setSpriteFrame(SpriteFrame* frame);
  // From the sprite frame cache; an unknown name is logged and ignored.
  void setSpriteFrame(const std::string& name);
  // A new frame describing what the sprite shows now.
  SpriteFrame* getSpriteFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;

  void setFlippedX(bool flipped);
  void setFlippedY(bool flipped);
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }

  // The shader program is Node's (setGLProgram; null: the renderer's default).
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(DrawContext& context) override;

 private:
  void updateQuad();

  RefPtr<Texture2D> texture_;
  Rect rect_;
  bool rectRotated_ = false;
  Vec2 frameOffset_;  // trimmed centre from the untrimmed centre, y up
  Vec2 offsetPosition_;
  bool flipX_ = false;
  bool flipY_ = false;
  BlendFunc blend_ = kBlendAlpha;
  Vec2 corners_[4];
  Vec2 uv_[4];
};

}  // namespace kite
