/*
 * Answers a collision query in stages, cheapest first: missing sprites, then bounding boxes, then
 * pixels. The pixel stage turns a region given in points into texture pixels, clamps it, draws
 * both sprites with one shared solid-colour program and scans what it reads back. That program is
 * built once and kept with its uniform locations, and a failed build is tried again by the next
 * pixel test. The read-back buffer belongs to the single instance, so each test that gets as far
 * as reading replaces the previous pixels.
 */
#include "CollisionDetection.h"

#include <algorithm>
#include <cmath>

#include "kite/BlendFunc.h"
#include "kite/Log.h"
#include "kite/RenderTexture.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

namespace {

// The overlap of two meeting boxes, as the studio has always taken it.
kite::Rect overlapOf(const kite::Rect& r1, const kite::Rect& r2) {
  kite::Rect r;
  if (r1.getMaxX() > r2.getMinX()) {
    r.origin.x = r2.getMinX();
    r.size.width = r1.getMaxX() - r2.getMinX();
  } else {
    r.origin.x = r1.getMinX();
    r.size.width = r2.getMaxX() - r1.getMinX();
  }
  if (r2.getMaxY() < r1.getMaxY()) {
    r.origin.y = r1.getMinY();
    r.size.height = r2.getMaxY() - r1.getMinY();
  } else {
    r.origin.y = r2.getMinY();
    r.size.height = r1.getMaxY() - r2.getMinY();
  }
  return r;
}

// Truncates a pixel coordinate without overflowing on a huge or bad value.
int toPixel(float v) {
  // NaN and both infinities become 0, because casting them to int is undefined. The limit of 1e9
  // also leaves room for one addition: an origin plus a size is at most 2e9, which still fits a
  // 32-bit int.
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::max(-1.0e9f, std::min(1.0e9f, v)));
}

}  // namespace

CollisionDetection* CollisionDetection::GetInstance() {
  static CollisionDetection* instance = new CollisionDetection();
  return instance;
}

// The result is ignored here: if the build fails, program stays null and areTheSpritesColliding
// tries again through ensureProgram.
CollisionDetection::CollisionDetection() { ensureProgram(); }

bool CollisionDetection::ensureProgram() {
  if (program) return true;
  kite::GLProgram* built =
      kite::GLProgram::createWithFilenames(kVertexShaderFile, kFragmentShaderFile);
  if (!built) {
    kite::log("CollisionDetection: the shader \"%s\" / \"%s\" did not build", kVertexShaderFile,
              kFragmentShaderFile);
    return false;
  }
  // Attribute locations take effect only at link time, so both bindings must come before link().
  built->bindAttribLocation(kite::GLProgram::kAttributeNamePosition,
                            kite::GLProgram::kVertexAttribPosition);
  built->bindAttribLocation(kite::GLProgram::kAttributeNameTexCoord,
                            kite::GLProgram::kVertexAttribTexCoord);
  if (!built->link()) return false;
  built->updateUniforms();
  // Uniform locations exist only after a successful link, hence their place here.
  colorRedLocation = built->getUniformLocation(kRedUniform);
  colorBlueLocation = built->getUniformLocation(kBlueUniform);
  // Stored last, so a program that failed to link is never taken for a finished one by the check
  // at the top.
  program = built;
  return true;
}

void CollisionDetection::drawSolid(kite::Sprite* sprite, int red, int blue) {
  // The sprite keeps its own program and blend afterwards.
  kite::RefPtr<kite::GLProgram> ownProgram = sprite->getGLProgram();
  const kite::BlendFunc ownBlend = sprite->getBlendFunc();
  // Both draws share this program, so both uniforms are set each time; otherwise the red of the
  // first sprite would still be set for the second.
  program->setUniformLocationWith1i(colorRedLocation, red);
  program->setUniformLocationWith1i(colorBlueLocation, blue);
  sprite->setGLProgram(program.get());
  sprite->setBlendFunc(kite::kBlendAdditive);
  sprite->visit();
  sprite->setGLProgram(ownProgram.get());
  sprite->setBlendFunc(ownBlend);
}

bool CollisionDetection::areTheSpritesColliding(kite::Sprite* first, kite::Sprite* second,
                                                bool pixelPerfect,
                                                kite::RenderTexture* renderTexture) {
  if (!first || !second) {
    kite::log("CollisionDetection: a sprite is missing (%p, %p)", static_cast<void*>(first),
              static_cast<void*>(second));
    return false;
  }
  const kite::Rect r1 = first->getBoundingBox();
  const kite::Rect r2 = second->getBoundingBox();
  if (!r1.intersectsRect(r2)) return false;
  if (!pixelPerfect) return true;
  if (!renderTexture || !renderTexture->getTexture()) {
    kite::log("CollisionDetection: no render texture for the pixel test");
    return false;
  }
  if (!ensureProgram()) return false;

  // The boxes are in points and the texture is read in pixels: at a scale of 2, an origin of 10.5
  // becomes pixel 21.
  const float scale = kite::SceneManager::shared().getContentScaleFactor();
  const kite::Rect overlap = overlapOf(r1, r2);
  int x = toPixel(overlap.origin.x * scale);
  int y = toPixel(overlap.origin.y * scale);
  // The far edges are worked out before x and y are clamped, so cutting the near side shortens the
  // region instead of shifting it. With x = -10 and a width of 30, right is 20, and after the
  // clamp 20 columns are read from 0.
  int right = x + toPixel(overlap.size.width * scale);
  int top = y + toPixel(overlap.size.height * scale);
  // Only the part inside the render texture can be drawn and read.
  x = std::max(x, 0);
  y = std::max(y, 0);
  right = std::min(right, renderTexture->getTexture()->getPixelsWide());
  top = std::min(top, renderTexture->getTexture()->getPixelsHigh());
  // Nothing is left inside the texture. Leaving here skips the drawing and keeps pixelBuffer from
  // an earlier test.
  if (right <= x || top <= y) return false;

  // The clear to zero matters: any red or blue found later must come from the two draws.
  renderTexture->beginWithClear(0, 0, 0, 0);
  drawSolid(first, 255, 0);
  drawSolid(second, 0, 255);
  renderTexture->end();
  pixelBuffer = renderTexture->readPixels(x, y, right - x, top - y);

  // Four bytes a pixel, red at offset 0 and blue at 2. Writing i + 3 < size, not i < size - 3,
  // keeps an empty buffer from wrapping the unsigned subtraction.
  for (size_t i = 0; i + 3 < pixelBuffer.size(); i += 4)
    if (pixelBuffer[i] > 0 && pixelBuffer[i + 2] > 0) return true;
  return false;
}
