/*
 * Owns the GL context and draws the scenes into an off-screen frame buffer, which is then copied
 * to the window in window mode and serves pixel reads in both modes. create() allows one renderer
 * at a time and hooks drawFrame() into SceneManager. A frame clears the buffer, lets the scenes
 * fill a DrawContext and flushes it; submit() turns batches into GL draw calls. Pixel reads share
 * one cached copy of the frame, which a new frame makes stale.
 */
#include "kite/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GLContext.h"
#include "GLHeaders.h"
#include "kite/Log.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Texture2D.h"

namespace kite {

namespace {

// Not an owner: create() sets it once init() has succeeded, and the destructor clears it.
Renderer* gShared = nullptr;

// Column-major orthographic projection of (0, 0)-(w, h) onto clip space.
void ortho(float w, float h, float (&m)[16]) {
  // Scales by 2 / size and shifts by -1, so for a width of 800, x = 0 lands on -1, 400 on 0 and
  // 800 on 1.
  std::memset(m, 0, sizeof m);
  m[0] = 2.f / w;
  m[5] = 2.f / h;
  m[10] = -1.f;
  m[12] = -1.f;
  m[13] = -1.f;
  m[15] = 1.f;
}

// Uniforms the shader does not use have a negative location and are skipped. A size of zero or
// less counts as 1, which keeps the projection free of a division by zero.
void setStandardUniforms(GLProgram& program, const Size& units) {
  float m[16];
  ortho(units.width > 0 ? units.width : 1.f, units.height > 0 ? units.height : 1.f, m);
  const int proj = program.uniformLocation("u_projection");
  if (proj >= 0) glUniformMatrix4fv(proj, 1, GL_FALSE, m);
  const int tex = program.uniformLocation("u_texture");
  if (tex >= 0) glUniform1i(tex, 0);
  const int time = program.uniformLocation("u_time");
  if (time >= 0) {
    const float t = static_cast<float>(SceneManager::shared().getTotalTime());
    // Four speeds of the same clock: a total time of 5 gives 0.5, 5, 10 and 20.
    glUniform4f(time, t / 10.f, t, t * 2.f, t * 4.f);
  }
}

// The attribute pointers are offsets into the currently bound array buffer, so bind vertexBuffer_
// before calling this. Colour bytes are normalised, so 255 reaches the shader as 1.0.
void setVertexLayout() {
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  // Locations as GLProgram binds them: position 0, colour 1, texture coordinate 2.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
}

}  // namespace

// The caller owns the result and ends rendering by destroying it. Sizes are rounded before the
// check, so a width of 0.4 becomes 0 and is refused.
std::unique_ptr<Renderer> Renderer::create(RenderMode mode, const Size& frameSize,
                                           const std::string& title) {
  if (gShared) {
    log("kite: a renderer already exists; not creating another");
    return nullptr;
  }
  const int w = static_cast<int>(std::lround(frameSize.width));
  const int h = static_cast<int>(std::lround(frameSize.height));
  if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) {
    log("kite: renderer frame size %gx%g refused", frameSize.width, frameSize.height);
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer(mode, w, h));
  // On failure the half-built renderer is destroyed here. gShared does not point to it yet, so its
  // destructor leaves the draw hook alone.
  if (!r->init(title)) return nullptr;
  gShared = r.get();
  Renderer* self = r.get();
  // The hook holds a plain pointer, so the destructor must remove it before the renderer is gone.
  SceneManager::shared().setDrawHook([self](double) { self->drawFrame(); });
  return r;
}

Renderer* Renderer::shared() { return gShared; }

Renderer::Renderer(RenderMode mode, int width, int height)
    : mode_(mode), width_(width), height_(height) {}

// The GL context has to come first, as every later step makes GL calls. A failure part way leaves
// cleanup to the destructor.
bool Renderer::init(const std::string& title) {
  gl_ = mode_ == RenderMode::Window ? GLContext::createWindow(title, width_, height_)
                                    : GLContext::createHeadless();
  if (!gl_) return false;
  program_ = GLProgram::createWithByteArrays(GLProgram::defaultVertexSource(),
                                             GLProgram::defaultFragmentSource());
  if (!program_) return false;

  // A single white texel stands in for batches without a texture, so they can go through the same
  // textured drawing path.
  GLuint white = 0;
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  const unsigned char texel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  // The default minifying filter expects mipmaps; with only one level uploaded, the texture would
  // be incomplete without this setting.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  whiteTexture_ = white;
  GLuint vbo = 0;
  glGenBuffers(1, &vbo);
  vertexBuffer_ = vbo;

  if (!makeFrameBuffer(frame_)) return false;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Gives the frame buffer, and the window if there is one, the clear colour before any frame is
  // drawn.
  clearTarget(targetOf(frame_));
  if (mode_ == RenderMode::Window) present();
  return true;
}

// GL objects can only be deleted while their context lives, so the context is released last, after
// the program. The hook goes first so that no frame is drawn during teardown.
Renderer::~Renderer() {
  if (gShared == this) {
    gShared = nullptr;
    SceneManager::shared().setDrawHook(nullptr);
  }
  if (gl_) {
    deleteFrameBuffer(frame_);
    const GLuint white = whiteTexture_, vbo = vertexBuffer_;
    if (white) glDeleteTextures(1, &white);
    if (vbo) glDeleteBuffers(1, &vbo);
  }
  program_.reset();
  gl_.reset();
}

bool Renderer::makeFrameBuffer(FrameBuffer& fb) {
  GLuint fbo = 0, color = 0, ds = 0;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The frame's sides need not be powers of two, and OpenGL ES 2 samples such textures only with
  // clamped edges and no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  // Clipping nodes draw into the stencil.
  glGenRenderbuffers(1, &ds);
  glBindRenderbuffer(GL_RENDERBUFFER, ds);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
  // One packed buffer serves as both depth and stencil attachment.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ds);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, ds);
  // Stored before the status check, so the destructor can delete the objects even if the buffer
  // turns out incomplete.
  fb = {fbo, color, ds};
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log("kite: renderer frame buffer %dx%d incomplete (0x%x)", width_, height_, status);
    return false;
  }
  return true;
}

void Renderer::deleteFrameBuffer(FrameBuffer& fb) {
  const GLuint fbo = fb.fbo, color = fb.color, ds = fb.depthStencil;
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  if (ds) glDeleteRenderbuffers(1, &ds);
  fb = FrameBuffer();
}

// Scenes are laid out in the visible size, not in pixels. With a visible size of 480x320 on a
// 960x640 frame, one unit covers two pixels; until a visible size is set, a unit is a pixel.
Size Renderer::frameUnits() const {
  const Size visible = SceneManager::shared().getVisibleSize();
  if (visible.width > 0 && visible.height > 0) return visible;
  return Size(static_cast<float>(width_), static_cast<float>(height_));
}

DrawTarget Renderer::targetOf(const FrameBuffer& fb) const {
  DrawTarget t;
  t.framebuffer = fb.fbo;
  t.pixelWidth = width_;
  t.pixelHeight = height_;
  t.size = frameUnits();
  return t;
}

// Leaves the target bound. Depth and stencil are cleared too, so no clipping mask survives from
// the previous frame.
void Renderer::clearTarget(const DrawTarget& target) {
  bindTarget(target);
  glClearColor(clearColor_.r / 255.f, clearColor_.g / 255.f, clearColor_.b / 255.f,
               clearColor_.a / 255.f);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::setClearColor(const Color4B& color) {
  clearColor_ = color;
  // Before the first frame, reads show the clear colour.
  if (framesDrawn_ == 0) {
    clearTarget(targetOf(frame_));
    // Drops the cached copy, or the next read would still show the old colour.
    frameFetched_ = false;
  }
}

void Renderer::drawFrame() {
  // One frame in flight: the last one finishes before this one is queued.
  // A headless context never blocks on its own, and a software driver then
  // queues frames (with their vertex data and binned work) faster than it
  // rasterises them.
  if (framesDrawn_ > 0) glFinish();
  const DrawTarget target = targetOf(frame_);
  clearTarget(target);
  {
    DrawContext context(this, target);
    drawScenes(context);
    // Flushed before the statistics are taken, so that they cover the last pending batches as
    // well.
    context.flush();
    lastStats_ = context.getStats();
  }
  glFlush();
  frameFetched_ = false;
  ++framesDrawn_;
  if (mode_ == RenderMode::Window) present();
}

void Renderer::drawScenes(DrawContext& context) {
  SceneManager& sm = SceneManager::shared();
  Scene* running = sm.getRunningScene();
  Scene* outgoing = sm.getOutgoingScene();
  // Without a transition, or without a scene to leave, only the running scene is drawn.
  if (!sm.isInTransition() || !outgoing) {
    if (running) running->visit(context);
    return;
  }
  // A fade through a colour: the outgoing scene darkens into it over the
  // first half, the incoming one appears from it over the second.
  const float p = sm.getTransitionProgress();
  Scene* shown = p < 0.5f ? outgoing : running;
  // The cover rises from 0 to 1 and falls back. Progress 0.25 gives 0.5, or alpha 128; at 0.5 the
  // colour is opaque and hides the switch of scenes; 0.75 gives 0.5 again.
  const float cover = p < 0.5f ? p * 2.f : (1.f - p) * 2.f;
  if (shown) shown->visit(context);
  const auto alpha = static_cast<uint8_t>(std::lround(std::clamp(cover, 0.f, 1.f) * 255.f));
  // Drawn after the scene, in the target's units, so it covers the whole picture.
  context.drawSolidQuad(Rect(Vec2(), context.getTarget().size),
                        Color4B(sm.getTransitionColor(), alpha));
}

void Renderer::bindTarget(const DrawTarget& target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.pixelWidth, target.pixelHeight);
}

// Uploads all vertices once and then draws each batch as a range of them, changing the program,
// uniforms and blending only where they differ from the previous batch.
void Renderer::submit(const DrawTarget& target, const std::vector<Vertex>& vertices,
                      const std::vector<DrawBatch>& batches) {
  if (GLContext::currentGeneration() == 0) return;
  // Binding comes before the check for empty batches, because an empty flush is also used to make
  // a target current, as RenderTexture::begin() does.
  bindTarget(target);
  if (batches.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STREAM_DRAW);
  setVertexLayout();
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);

  GLProgram* active = nullptr;
  const GLProgram::UniformSet* applied = nullptr;
  bool blendSet = false;
  BlendFunc blend;
  for (const DrawBatch& b : batches) {
    GLProgram* program = b.program ? b.program.get() : program_.get();
    // A different uniform set forces a fresh setup even when the program stays the same.
    if (program != active || b.uniforms.get() != applied) {
      // A program that cannot be used gives way to the default one. Its uniform set is then not
      // applied, since it was meant for the other program.
      if (!program->use()) {
        program = program_.get();
        program->use();
      }
      setStandardUniforms(*program, target.size);
      if (b.uniforms && program == b.program.get()) program->applyUniforms(*b.uniforms);
      active = program;
      applied = b.uniforms.get();
    }
    GLuint name = b.texture ? b.texture->getName() : whiteTexture_;
    if (!name) name = whiteTexture_;
    glBindTexture(GL_TEXTURE_2D, name);
    // GL may still hold blending from an earlier call, so the first batch sets it whatever its
    // value.
    if (!blendSet || b.blend != blend) {
      blend = b.blend;
      blendSet = true;
      // Alpha is blended apart from colour so that coverage builds up: 0.5 over 0.5 gives 0.5 +
      // 0.5 * 0.5 = 0.75. A destination factor of zero means replacement, so the old alpha is
      // dropped too.
      glBlendFuncSeparate(blend.src, blend.dst, GL_ONE,
                          blend.dst == GL_ZERO ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
  }
}

// Stretches the off-screen frame over the window, whose drawable size may differ from the frame's.
// The quad runs from 0 to 1 and is projected with a size of 1x1, so it fills the viewport.
void Renderer::present() {
  int dw = 0, dh = 0;
  gl_->getDrawableSize(dw, dh);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, dw, dh);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The frame buffer's rows run from the bottom, so v = 0 is its bottom.
  const Color4B white(255, 255, 255, 255);
  const Vertex quad[6] = {{0, 0, 0, 0, white}, {1, 0, 1, 0, white}, {0, 1, 0, 1, white},
                          {0, 1, 0, 1, white}, {1, 0, 1, 0, white}, {1, 1, 1, 1, white}};
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  setVertexLayout();
  program_->use();
  setStandardUniforms(*program_, Size(1, 1));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frame_.color);
  // The frame is copied as it is; with blending on, its alpha would mix it with the black behind.
  // It is switched back on after the draw.
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glEnable(GL_BLEND);
  gl_->swapBuffers();
}

// For a positive size the result has width * height * 4 bytes, bottom row first, with zeros
// wherever the request lies outside the target. With x = -2 and width 4, columns 0 and 1 are read
// and stored at columns 2 and 3 of each row. The target's frame buffer stays bound after the read.
std::vector<unsigned char> Renderer::readTarget(const DrawTarget& target, int x, int y, int width,
                                                int height) {
  std::vector<unsigned char> out;
  if (width <= 0 || height <= 0) {
    log("kite: pixel read of %dx%d refused", width, height);
    return out;
  }
  out.assign(static_cast<size_t>(width) * height * 4, 0);
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, target.pixelWidth),
            y1 = std::min(y + height, target.pixelHeight);
  if (x0 >= x1 || y0 >= y1 || GLContext::currentGeneration() == 0) return out;
  const int w = x1 - x0, h = y1 - y0;
  std::vector<unsigned char> inside(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, inside.data());
  for (int row = 0; row < h; ++row)
    std::memcpy(&out[(static_cast<size_t>(y0 - y + row) * width + (x0 - x)) * 4],
                &inside[static_cast<size_t>(row) * w * 4], static_cast<size_t>(w) * 4);
  return out;
}

// Reading back makes the CPU wait for the GPU, so it is done once per frame and later reads use
// the copy.
void Renderer::fetchFrame() const {
  if (frameFetched_) return;
  framePixels_ = readTarget(targetOf(frame_), 0, 0, width_, height_);
  frameFetched_ = true;
}

// Same layout and zero filling as readTarget(), but taken from the cached frame, so many small
// reads stay cheap.
std::vector<unsigned char> Renderer::readPixels(int x, int y, int width, int height) const {
  std::vector<unsigned char> out;
  if (width <= 0 || height <= 0) {
    log("kite: pixel read of %dx%d refused", width, height);
    return out;
  }
  fetchFrame();
  out.assign(static_cast<size_t>(width) * height * 4, 0);
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
  // The check on x keeps a negative column count from turning into a huge copy size when the
  // request lies beside the frame.
  for (int row = y0; row < y1; ++row)
    if (x0 < x1)
      std::memcpy(&out[(static_cast<size_t>(row - y) * width + (x0 - x)) * 4],
                  &framePixels_[(static_cast<size_t>(row) * width_ + x0) * 4],
                  static_cast<size_t>(x1 - x0) * 4);
  return out;
}

// A 1x1 request gives four bytes even outside the frame, so such a pixel reads as all zeros.
Color4B Renderer::readPixel(int x, int y) const {
  const std::vector<unsigned char> p = readPixels(x, y, 1, 1);
  return Color4B(p[0], p[1], p[2], p[3]);
}

// Builds the image from the cached frame, whose rows run from the bottom. Callers must expect null
// when no image could be made.
Image* Renderer::captureFrame() const {
  fetchFrame();
  Image* image = Image::create();
  if (!image || framePixels_.empty() ||
      !image->initWithBottomUpRows(framePixels_.data(), width_, height_))
    return nullptr;
  return image;
}

bool Renderer::saveFrameToPng(const std::string& path) const {
  Image* image = captureFrame();
  return image && image->saveToPng(path);
}

std::vector<WindowEvent> Renderer::pollWindowEvents() {
  return gl_ ? gl_->pollEvents(width_, height_) : std::vector<WindowEvent>();
}

}  // namespace kite
