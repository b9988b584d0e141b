// SpriteBlur: a sprite drawn through the blur shader "Shaders/example_Blur.fsh"
// (over the engine's standard vertex shader). The blur offset is one texel
// times the blur size; `sub` is subtracted from the blurred colour. The
// program is built again when the application returns to the foreground,
// since the platform may have dropped the GL context while away.
#pragma once

#include <string>

#include "kite/GLProgram.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Sprite.h"

class SpriteBlur : public kite::Sprite {
 public:
  static constexpr const char* kFragmentShaderFile = "Shaders/example_Blur.fsh";
  static constexpr const char* kBlurSizeUniform = "blurSize";
  static constexpr const char* kSubtractUniform = "substract";

  static SpriteBlur* create(const std::string& file);
  // Null (logged "Invalid texture for sprite") without a texture.
  static SpriteBlur* createWithTexture(kite::Texture2D* texture);
  // The name is ignored.
  static SpriteBlur* createWithTexture(kite::Texture2D* texture, const std::string& name);

  using kite::Sprite::initWithTexture;
  // The sprite's own, then the foreground observer, the blur and the shader.
  bool initWithTexture(kite::Texture2D* texture, const kite::Rect& rect,
                       bool rotated = false) override;

  // blur = (1 / width, 1 / height) in texture pixels, times size.
  void setBlurSize(float size);
  void listenBackToForeground(kite::Object* sender);

  kite::Vec2 getBlur() const { return blur; }
  const float* getSub() const { return sub; }
  int getBlurLocation() const { return blurLocation; }
  int getSubLocation() const { return subLocation; }

  void draw(kite::DrawContext& context) override;

 private:
  void initProgram();

  kite::Vec2 blur;
  float sub[4] = {0, 0, 0, 0};
  int blurLocation = -1;
  int subLocation = -1;
};
