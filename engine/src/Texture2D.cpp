/*
 * Holds an image in memory and turns it into a GL texture only when getName is called with a
 * context present. The init methods and updateWithData just record pixels and mark them dirty;
 * getName creates the texture, uploads, and applies the filter. A generation number tells whether
 * the GL name belongs to the current context, and after a context change the texture is built
 * again from the image or its source file.
 */
#include "kite/Texture2D.h"

#include <cstring>

#include "GLContext.h"
#include "GLHeaders.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace kite {

Texture2D::~Texture2D() {
  // A name from an earlier context is already gone, and the same number may now belong to another
  // texture.
  if (name_ && generation_ == GLContext::currentGeneration()) {
    const GLuint name = name_;
    glDeleteTextures(1, &name);
  }
}

Texture2D* Texture2D::createWithImage(Image* image) {
  auto* t = new (std::nothrow) Texture2D();
  if (t && t->initWithImage(image)) {
    t->autorelease();
    return t;
  }
  delete t;
  return nullptr;
}

Texture2D* Texture2D::createWithData(const unsigned char* rgba, int pixelsWide, int pixelsHigh) {
  auto* t = new (std::nothrow) Texture2D();
  if (t && t->initWithData(rgba, pixelsWide, pixelsHigh)) {
    t->autorelease();
    return t;
  }
  delete t;
  return nullptr;
}

void Texture2D::setSize(int w, int h) {
  pixelsWide_ = w;
  pixelsHigh_ = h;
  // The content size is in scaled units: 512 pixels at a factor of 2 give 256. The pixel size
  // stays the one used for GL.
  const float f = SceneManager::shared().getContentScaleFactor();
  contentSize_ = Size(static_cast<float>(w) / f, static_cast<float>(h) / f);
  dirty_ = true;
}

bool Texture2D::initWithImage(Image* image) {
  if (!image || image->isEmpty()) {
    log("kite: texture from an empty image");
    return false;
  }
  image_ = image;
  sourceFile_.clear();
  keepPixels_ = false;
  renderTarget_ = false;
  setSize(image->getWidth(), image->getHeight());
  return true;
}

bool Texture2D::initWithData(const unsigned char* rgba, int pixelsWide, int pixelsHigh) {
  RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
  if (!image->initWithRawData(rgba, pixelsWide, pixelsHigh)) return false;
  return initWithImage(image.get());
}

// Has no pixels in memory, so loadPixels fails for it and its contents exist only in GL.
bool Texture2D::initAsRenderTarget(int pixelsWide, int pixelsHigh) {
  if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > Image::kMaxSide ||
      pixelsHigh > Image::kMaxSide) {
    log("kite: render target of %dx%d pixels refused", pixelsWide, pixelsHigh);
    return false;
  }
  image_.reset();
  sourceFile_.clear();
  renderTarget_ = true;
  setSize(pixelsWide, pixelsHigh);
  return true;
}

// Brings the pixels back from the source file after upload has dropped them. False means there are
// none to be had.
bool Texture2D::loadPixels() const {
  if (image_) return true;
  if (renderTarget_ || sourceFile_.empty()) return false;
  RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
  if (!image->initWithFile(sourceFile_)) return false;  // logged by the decoder
  // The content size and GL storage follow the recorded size, so an image of another size cannot
  // stand in.
  if (image->getWidth() != pixelsWide_ || image->getHeight() != pixelsHigh_) {
    log("kite: texture source %s is now %dx%d, was %dx%d; its pixels are gone", sourceFile_.c_str(),
        image->getWidth(), image->getHeight(), pixelsWide_, pixelsHigh_);
    return false;
  }
  image_ = image;
  return true;
}

const Image* Texture2D::getImage() const {
  // Stops later uploads from releasing the image while a caller may still be using it.
  keepPixels_ = true;
  loadPixels();
  return image_.get();
}

Color4B Texture2D::getPixel(int x, int y) const {
  keepPixels_ = true;
  return loadPixels() ? image_->getPixel(x, y) : Color4B(0, 0, 0, 0);
}

bool Texture2D::updateWithData(const unsigned char* rgba, int x, int y, int width, int height) {
  // Edited pixels no longer match the source file, so they must not be dropped and reloaded from
  // it.
  keepPixels_ = true;
  if (!loadPixels() || !rgba || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      x + width > pixelsWide_ || y + height > pixelsHigh_) {
    log("kite: texture update %dx%d at (%d, %d) does not fit a %dx%d texture", width, height, x, y,
        pixelsWide_, pixelsHigh_);
    return false;
  }
  unsigned char* dst = image_->getData();
  // Source rows are packed without gaps. In a texture 100 wide, a block at (3, 2) starts at byte
  // (200 + 3) * 4 = 812.
  for (int row = 0; row < height; ++row)
    std::memcpy(dst + (static_cast<size_t>(y + row) * pixelsWide_ + x) * 4,
                rgba + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4);
  dirty_ = true;
  return true;
}

void Texture2D::setLinear(bool on) {
  if (linear_ == on) return;
  linear_ = on;
  // Only noted here, as there may be no context; getName applies it.
  paramsDirty_ = true;
}

// `wholeImage` allocates storage and may reload the pixels; otherwise the existing storage is
// overwritten, which needs image_ to be set. Null pixels with `wholeImage` allocate storage of
// undefined content, as a render target needs.
void Texture2D::upload(bool wholeImage) {
  if (wholeImage) loadPixels();
  glBindTexture(GL_TEXTURE_2D, name_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const unsigned char* pixels = image_ ? image_->getData() : nullptr;
  if (wholeImage)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelsWide_, pixelsHigh_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
  else
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixelsWide_, pixelsHigh_, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels);
  dirty_ = false;
  // GL holds the pixels now; the file holds them for anyone who asks.
  if (!keepPixels_ && !sourceFile_.empty()) image_.reset();
}

unsigned Texture2D::getName() {
  const uint64_t gen = GLContext::currentGeneration();
  // Generation 0 means no context, and no GL call may be made.
  if (gen == 0) return 0;
  if (generation_ != gen || !name_) {
    // The old name, if any, died with its context.
    GLuint name = 0;
    glGenTextures(1, &name);
    // Must be set before upload, which binds name_.
    name_ = name;
    generation_ = gen;
    upload(true);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A new GL texture starts with a mipmap filter and would be incomplete without mipmaps, so the
    // filter has to be set again.
    paramsDirty_ = true;
  } else if (dirty_ && image_) {
    upload(false);
  }
  if (paramsDirty_) {
    // Binds again because a pure filter change reaches this point without an upload.
    glBindTexture(GL_TEXTURE_2D, name_);
    const GLint filter = linear_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    paramsDirty_ = false;
  }
  return name_;
}

}  // namespace kite
