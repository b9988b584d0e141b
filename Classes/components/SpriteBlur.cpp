/*
 * Draws a sprite through its own shader program and feeds it a blur offset and a colour to
 * subtract. Every create function ends in make, which runs an initialiser and returns an
 * autoreleased sprite. initWithTexture registers the foreground listener, sets the starting offset
 * and builds the program; draw then uploads the current values before the base class draws, so a
 * change of blur size shows at the next draw.
 */
#include "SpriteBlur.h"

#include "kite/EventDispatcher.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace {

template <class F>
SpriteBlur* make(F&& init) {
  // The RefPtr owns the new sprite, so a failed init frees it. On success, retain adds the
  // reference that autorelease later gives up, and the sprite outlives the RefPtr.
  auto sprite = kite::RefPtr<SpriteBlur>::adopt(new SpriteBlur());
  if (!init(*sprite)) return nullptr;
  sprite->retain();
  sprite->autorelease();
  return sprite.get();
}

}  // namespace

SpriteBlur* SpriteBlur::create(const std::string& file) {
  return make([&](SpriteBlur& s) { return s.initWithFile(file); });
}

SpriteBlur* SpriteBlur::createWithTexture(kite::Texture2D* texture) {
  if (!texture) {
    kite::log("Invalid texture for sprite");
    return nullptr;
  }
  const kite::Size size = texture->getContentSize();
  return make([&](SpriteBlur& s) {
    return s.initWithTexture(texture, kite::Rect(0, 0, size.width, size.height));
  });
}

SpriteBlur* SpriteBlur::createWithTexture(kite::Texture2D* texture, const std::string&) {
  return createWithTexture(texture);
}

bool SpriteBlur::initWithTexture(kite::Texture2D* texture, const kite::Rect& rect, bool rotated) {
  if (!kite::Sprite::initWithTexture(texture, rect, rotated)) return false;
  if (!texture) return false;
  // The lambda holds a bare this pointer, so the listener must not outlive the sprite.
  kite::SceneManager::shared().getEventDispatcher().addCustomListener(
      kite::kEventComeToForeground, [this](kite::EventCustom*) { listenBackToForeground(this); },
      this);
  blur = kite::Vec2(1.0f / static_cast<float>(texture->getPixelsWide()),
                    1.0f / static_cast<float>(texture->getPixelsHigh()));
  for (float& s : sub) s = 0;
  initProgram();
  return true;
}

void SpriteBlur::initProgram() {
  kite::FileUtils& files = kite::FileUtils::shared();
  const std::string fragment =
      files.getStringFromFile(files.fullPathForFilename(kFragmentShaderFile));
  kite::GLProgram* program =
      kite::GLProgram::createWithByteArrays(kite::GLProgram::defaultVertexSource(), fragment);
  if (!program) {
    kite::log("SpriteBlur: initProgram: the shader \"%s\" did not build", kFragmentShaderFile);
    return;
  }
  // OpenGL applies attribute bindings at the next link, so they have to come before link(), and
  // the uniform locations can be read only after it.
  program->bindAttribLocation(kite::GLProgram::kAttributeNamePosition,
                              kite::GLProgram::kVertexAttribPosition);
  program->bindAttribLocation(kite::GLProgram::kAttributeNameColor,
                              kite::GLProgram::kVertexAttribColor);
  program->bindAttribLocation(kite::GLProgram::kAttributeNameTexCoord,
                              kite::GLProgram::kVertexAttribTexCoord);
  if (!program->link()) {
    kite::log("SpriteBlur: initProgram: the shader \"%s\" did not link", kFragmentShaderFile);
    return;
  }
  program->updateUniforms();
  subLocation = program->getUniformLocation(kSubtractUniform);
  blurLocation = program->getUniformLocation(kBlurSizeUniform);
  setGLProgram(program);
}

void SpriteBlur::listenBackToForeground(kite::Object*) {
  // The old program is let go first, so a failed rebuild does not leave the sprite with a program
  // from before the switch.
  setGLProgram(nullptr);
  initProgram();
}

void SpriteBlur::setBlurSize(float size) {
  kite::Texture2D* texture = getTexture();
  if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
    kite::log("SpriteBlur: setBlurSize(%g) without a texture", static_cast<double>(size));
    return;
  }
  // The offset is worked out afresh, not scaled from the last one: size 4 on a 256 x 128 texture
  // gives (0.015625, 0.03125).
  blur = kite::Vec2(1.0f / static_cast<float>(texture->getPixelsWide()),
                    1.0f / static_cast<float>(texture->getPixelsHigh())) *
         size;
}

void SpriteBlur::draw(kite::DrawContext& context) {
  // The batch keeps the values set here, so blurred sprites sharing nothing
  // else still draw with their own blur.
  if (kite::GLProgram* program = getGLProgram()) {
    program->setUniformLocationWith2f(blurLocation, blur.x, blur.y);
    program->setUniformLocationWith4f(subLocation, sub[0], sub[1], sub[2], sub[3]);
  }
  kite::Sprite::draw(context);
}
