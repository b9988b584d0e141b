// CollisionDetection: tells whether two sprites touch, by their bounding
// boxes or pixel-exactly. The pixel test draws the first sprite in red and
// the second in blue, adding up, into a render texture the caller gives
// (laid out like the sprites' parent space), and looks for a pixel of the
// overlap that got both. The overlap is clamped to the render texture and
// read into a buffer of its size. One instance, built on first use and
// never freed. Needs the renderer for the pixel test.
#pragma once

#include <vector>

#include "kite/GLProgram.h"
#include "kite/Object.h"

namespace kite {
class RenderTexture;
class Sprite;
}  // namespace kite

class CollisionDetection {
 public:
  static constexpr const char* kVertexShaderFile = "SolidVertexShader.vsh";
  static constexpr const char* kFragmentShaderFile = "SolidColorShader.fsh";
  static constexpr const char* kRedUniform = "u_color_red";
  static constexpr const char* kBlueUniform = "u_color_blue";

  static CollisionDetection* GetInstance();

  // False when either sprite is missing or the boxes do not meet; true when
  // they meet and pixelPerfect is false; otherwise whether some pixel of the
  // overlap is covered by both (false without a render texture or shader).
  bool areTheSpritesColliding(kite::Sprite* first, kite::Sprite* second, bool pixelPerfect,
                              kite::RenderTexture* renderTexture);

  // The pixels of the last pixel test, RGBA rows from the bottom.
  const std::vector<unsigned char>& getPixelBuffer() const { return pixelBuffer; }

 private:
  CollisionDetection();
  // Builds the solid-colour program when it is not built yet; false when
  // its files are missing or it does not build.
  bool ensureProgram();
  void drawSolid(kite::Sprite* sprite, int red, int blue);

  kite::RefPtr<kite::GLProgram> program;
  std::vector<unsigned char> pixelBuffer;
  int colorRedLocation = -1;
  int colorBlueLocation = -1;
};
