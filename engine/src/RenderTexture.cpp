/*
 * Lets nodes draw into a texture that can then be shown through a sprite, read back or saved as a
 * PNG. begin() makes sure a frame buffer exists and opens a DrawContext on it; end() closes that
 * context and lets an enclosing one bind its own target again. The GL objects are made on first
 * need and marked with the GL context's generation, so a new context leads to new objects. The
 * texture itself is created up front by initWithSize().
 */
#include "kite/RenderTexture.h"

#include <cmath>
#include <cstring>

#include "GLContext.h"
#include "GLHeaders.h"
#include "kite/Log.h"
#include "kite/Renderer.h"
#include "kite/SceneManager.h"

namespace kite {

// The context goes first, because closing it flushes pending drawing into the frame buffer that
// releaseTarget() deletes.
RenderTexture::~RenderTexture() {
  context_.reset();
  releaseTarget();
}

RenderTexture* RenderTexture::create(int width, int height) {
  auto* rt = new (std::nothrow) RenderTexture();
  if (rt && rt->initWithSize(width, height)) {
    rt->autorelease();
    return rt;
  }
  delete rt;
  return nullptr;
}

// Width and height are in points and are scaled to whole pixels: 100 points at a factor of 2 make
// 200 pixels, and 33 at 1.5 make 50.
bool RenderTexture::initWithSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    log("kite: render texture of %dx%d points refused", width, height);
    return false;
  }
  const float f = SceneManager::shared().getContentScaleFactor();
  auto* texture = new (std::nothrow) Texture2D();
  texture_ = RefPtr<Texture2D>::adopt(texture);
  if (!texture || !texture->initAsRenderTarget(static_cast<int>(std::lround(width * f)),
                                               static_cast<int>(std::lround(height * f))))
    return false;
  sprite_ = Sprite::createWithTexture(texture);
  if (!sprite_) return false;
  // The texture's rows run from the bottom.
  sprite_->setFlippedY(true);
  const Size size = texture->getContentSize();
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(size);
  sprite_->setPosition(size.width / 2, size.height / 2);
  return true;
}

void RenderTexture::releaseTarget() {
  // GL names mean something only in the context that made them. After a change of generation the
  // same numbers could belong to other objects, so they are forgotten without being deleted.
  if (generation_ && generation_ == GLContext::currentGeneration()) {
    const GLuint fbo = framebuffer_, ds = depthStencil_;
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (ds) glDeleteRenderbuffers(1, &ds);
  }
  framebuffer_ = depthStencil_ = 0;
  generation_ = 0;
}

bool RenderTexture::ensureTarget() {
  const uint64_t gen = GLContext::currentGeneration();
  if (gen == 0 || !Renderer::shared()) {
    log("kite: render texture cannot draw: no renderer");
    return false;
  }
  // Nothing is bound on this path; begin() binds the target through its first flush.
  if (generation_ == gen && framebuffer_) return true;
  releaseTarget();
  const GLuint color = texture_->getName();
  const int w = texture_->getPixelsWide(), h = texture_->getPixelsHigh();
  GLuint fbo = 0, ds = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glGenRenderbuffers(1, &ds);
  glBindRenderbuffer(GL_RENDERBUFFER, ds);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ds);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, ds);
  // Stored before the status check, since releaseTarget() deletes only what these fields name and
  // only if the generation matches.
  framebuffer_ = fbo;
  depthStencil_ = ds;
  generation_ = gen;
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log("kite: render texture %dx%d incomplete (0x%x)", w, h, status);
    releaseTarget();
    return false;
  }
  // A new GL texture starts undefined: start transparent.
  glClearColor(0, 0, 0, 0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

DrawTarget RenderTexture::target() const {
  DrawTarget t;
  t.framebuffer = framebuffer_;
  t.pixelWidth = texture_->getPixelsWide();
  t.pixelHeight = texture_->getPixelsHigh();
  t.size = texture_->getContentSize();
  return t;
}

void RenderTexture::begin() {
  if (context_) {
    log("kite: render texture begin() while already begun");
    return;
  }
  if (!ensureTarget()) return;
  // What an enclosing target has pending is drawn before this one starts.
  if (DrawContext* outer = DrawContext::current()) outer->flush();
  context_ = std::make_unique<DrawContext>(Renderer::shared(), target());
  context_->flush();  // binds the target
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  // Without a context, the clear below would hit whichever frame buffer happens to be bound.
  if (!context_) return;
  glClearColor(r, g, b, a);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::end() {
  if (!context_) {
    log("kite: render texture end() without begin()");
    return;
  }
  context_.reset();  // flushes and stops being the current target
  // The enclosing target, if any, rebinds itself at its next flush.
  if (DrawContext* outer = DrawContext::current()) outer->flush();
}

void RenderTexture::clear(float r, float g, float b, float a) {
  beginWithClear(r, g, b, a);
  if (context_) end();
}

std::vector<unsigned char> RenderTexture::readPixels(int x, int y, int width, int height) const {
  // Reading before any drawing creates the frame buffer here, and creation clears it, so the
  // pixels come back transparent.
  const_cast<RenderTexture*>(this)->ensureTarget();
  std::vector<unsigned char> out = Renderer::readTarget(target(), x, y, width, height);
  // The read left this texture's frame buffer bound; the flush makes the enclosing context bind
  // its own again.
  if (DrawContext* outer = DrawContext::current()) outer->flush();
  return out;
}

// The rows arrive bottom first, as GL delivers them, so the image is built with the matching
// initialiser. The size is in pixels, not points.
Image* RenderTexture::newImage() const {
  const int w = texture_->getPixelsWide(), h = texture_->getPixelsHigh();
  const std::vector<unsigned char> rows = readPixels(0, 0, w, h);
  Image* image = Image::create();
  if (!image || rows.empty() || !image->initWithBottomUpRows(rows.data(), w, h)) return nullptr;
  return image;
}

bool RenderTexture::saveToPng(const std::string& path) const {
  Image* image = newImage();
  return image && image->saveToPng(path);
}

void RenderTexture::draw(DrawContext& context) { sprite_->visit(context); }

}  // namespace kite
