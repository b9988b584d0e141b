// The headless renderer on a 960x640 frame (480x320 design, content scale 2):
//  - Frame: 500 alpha-blended sprites of 64x64 pixels from 4 textures plus 50
//    labels (a quad per glyph from the shared glyph atlas), drawn and finished
//    (glFinish) each iteration; sprites grouped by texture (one call per
//    texture, and one for all the labels, which share an atlas page) or
//    interleaved (one call per quad). Reports the draw calls of a frame.
//  - RawReference: the same 550 quads as one pre-built vertex array, one
//    texture atlas and one glDrawArrays: the floor the engine is measured
//    against (upload included, scene walk excluded).
//  - DrawList: the CPU side only, building the draw list for 5,000 sprites
//    with a recording context (no GL).
//  - FairPair: the engine's frame against a fair reference in the same run:
//    the engine's own vertex list of the same scene, its textures copied
//    into one atlas, drawn with the engine's shaders into a frame buffer
//    like the renderer's (colour, depth-stencil, the same clear), each side
//    timed in turn, pair after pair; both images must match within 2 per
//    channel. llvmpipe rasterises with as many threads as the machine has.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "kite/DrawContext.h"
#include "kite/GLProgram.h"
#include "kite/Image.h"
#include "kite/Label.h"
#include "kite/Renderer.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/Texture2D.h"
#include "kite/View.h"

namespace {

using namespace kite;

constexpr int kSprites = 500;
constexpr int kQuads = 50;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kTextures = 4;
constexpr int kSide = 64;  // pixels

// Deterministic positions without touching the engine's shared generator.
struct Lcg {
  uint32_t s = 12345;
  float next(float max) {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24) * max;
  }
};

// A soft disc: opaque in the middle, fading to transparent at the rim.
Image* discImage(const Color4B& c) {
  Image* image = Image::create();
  image->initWithSize(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = x - kSide / 2 + 0.5f, dy = y - kSide / 2 + 0.5f;
      const float d = std::sqrt(dx * dx + dy * dy) / (kSide / 2);
      const float a = d >= 1 ? 0 : 1 - d * d;
      image->setPixel(x, y, Color4B(c.r, c.g, c.b, static_cast<uint8_t>(a * 255)));
    }
  return image;
}

const Color4B kColours[kTextures] = {
    {255, 80, 80, 255}, {80, 255, 80, 255}, {80, 80, 255, 255}, {255, 255, 80, 255}};

void setUpView() {
  SceneManager& sm = SceneManager::shared();
  sm.reset();
  View* view = View::create("bench", Size(960, 640));
  view->setDesignResolutionSize(480, 320, ResolutionPolicy::FixedWidth);
  sm.setView(view);
  sm.setContentScaleFactor(2);  // 64-pixel images are 32 design units: 64 frame pixels
}

// Sprites, then translucent solid quads, on a scene.
Scene* buildScene(int sprites, int solidQuads, bool interleaved) {
  RefPtr<Texture2D> textures[kTextures];
  for (int i = 0; i < kTextures; ++i)
    textures[i] = Texture2D::createWithImage(discImage(kColours[i]));
  Scene* scene = Scene::create();
  Lcg rng;
  for (int i = 0; i < sprites; ++i) {
    const int t = interleaved ? i % kTextures : i * kTextures / sprites;
    Sprite* s = Sprite::createWithTexture(textures[t].get());
    s->setPosition(rng.next(480), rng.next(320));
    s->setOpacity(static_cast<uint8_t>(128 + rng.next(127)));
    scene->addChild(s);
  }
  // Labels where the font is there, else translucent quads of a label's size.
  for (int i = 0; i < solidQuads; ++i) {
    Node* q = Label::createWithTTF("Score " + std::to_string(1000 + i), kFontFile, 12);
    if (!q) q = LayerColor::create(Color4B(20, 20, 20, 160), 60, 12);
    q->setPosition(rng.next(420), rng.next(300));
    scene->addChild(q);
  }
  return scene;
}

void BM_RenderFrame(benchmark::State& state) {
  setUpView();
  std::unique_ptr<Renderer> renderer = Renderer::create(RenderMode::Headless, Size(960, 640));
  if (!renderer) {
    state.SkipWithError("headless GL unavailable");
    return;
  }
  RefPtr<Scene> scene = buildScene(kSprites, kQuads, state.range(0) != 0);
  SceneManager::shared().runWithScene(scene.get());
  SceneManager::shared().tick(1.0 / 60);  // enters; uploads the textures
  glFinish();
  for (auto _ : state) {
    renderer->drawFrame();
    glFinish();
  }
  state.counters["draw_calls"] = static_cast<double>(renderer->getLastFrameStats().drawCalls);
  state.counters["quads"] = static_cast<double>(renderer->getLastFrameStats().vertices / 6);
  scene.reset();
  SceneManager::shared().reset();
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->ArgName("interleaved")->Unit(benchmark::kMillisecond);

const char* kVertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_Position = vec4(a_position / vec2(240.0, 160.0) - 1.0, 0.0, 1.0);
  v_texCoord = a_texCoord;
  v_color = a_color;
}
)";

const char* kFragmentSource = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }
)";

GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

void BM_RenderRawReference(benchmark::State& state) {
  setUpView();
  std::unique_ptr<Renderer> renderer = Renderer::create(RenderMode::Headless, Size(960, 640));
  if (!renderer) {
    state.SkipWithError("headless GL unavailable");
    return;
  }
  // An atlas of the four discs side by side plus a white texel for the solid quads.
  const int atlasW = kSide * kTextures + 1;
  std::vector<unsigned char> atlas(static_cast<size_t>(atlasW) * kSide * 4, 255);
  for (int t = 0; t < kTextures; ++t) {
    RefPtr<Image> disc = discImage(kColours[t]);
    for (int y = 0; y < kSide; ++y)
      std::memcpy(&atlas[(static_cast<size_t>(y) * atlasW + t * kSide) * 4],
                  disc->getData() + static_cast<size_t>(y) * kSide * 4, kSide * 4);
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlasW, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               atlas.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  std::vector<Vertex> quads;
  Lcg rng;
  auto addQuad = [&](float x, float y, float w, float h, float u0, float u1, float v0, float v1,
                     Color4B c) {
    const Vertex bl{x, y, u0, v1, c}, br{x + w, y, u1, v1, c}, tl{x, y + h, u0, v0, c},
        tr{x + w, y + h, u1, v0, c};
    for (const Vertex& v : {bl, br, tl, tl, br, tr}) quads.push_back(v);
  };
  for (int i = 0; i < kSprites; ++i) {
    const int t = i * kTextures / kSprites;
    const float x = rng.next(480), y = rng.next(320);
    const auto o = static_cast<uint8_t>(128 + rng.next(127));
    addQuad(x - 16, y - 16, 32, 32, float(t * kSide) / atlasW, float((t + 1) * kSide) / atlasW, 0,
            1, Color4B(255, 255, 255, o));
  }
  const float white = (atlasW - 0.5f) / atlasW;
  for (int i = 0; i < kQuads; ++i)
    addQuad(rng.next(420), rng.next(300), 60, 12, white, white, 0.5f, 0.5f,
            Color4B(20, 20, 20, 160));

  GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexSource));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentSource));
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_texCoord");
  glBindAttribLocation(program, 2, "a_color");
  glLinkProgram(program);
  GLuint fbo = 0, color = 0, vbo = 0;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 960, 640, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glGenBuffers(1, &vbo);
  glViewport(0, 0, 960, 640);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindTexture(GL_TEXTURE_2D, texture);
  glFinish();
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(Vertex)),
                 quads.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(16));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    glFinish();
  }
  glDeleteBuffers(1, &vbo);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &color);
  glDeleteTextures(1, &texture);
  glDeleteProgram(program);
  state.counters["draw_calls"] = 1;
  state.counters["quads"] = static_cast<double>(quads.size() / 6);
  SceneManager::shared().reset();
}
BENCHMARK(BM_RenderRawReference)->Unit(benchmark::kMillisecond);

void BM_RenderDrawList(benchmark::State& state) {
  setUpView();
  const int sprites = static_cast<int>(state.range(0));
  RefPtr<Scene> scene = buildScene(sprites, 0, false);
  DrawTarget target;
  target.pixelWidth = 960;
  target.pixelHeight = 640;
  target.size = Size(480, 320);
  size_t vertices = 0;
  for (auto _ : state) {
    DrawContext context(nullptr, target);
    scene->visit(context);
    vertices = context.pendingVertices().size();
    benchmark::DoNotOptimize(context.pendingVertices().data());
    context.flush();
  }
  state.SetItemsProcessed(state.iterations() * sprites);
  state.counters["vertices"] = static_cast<double>(vertices);
  scene.reset();
  SceneManager::shared().reset();
}
BENCHMARK(BM_RenderDrawList)->Arg(5000)->Unit(benchmark::kMicrosecond);

// --- the fair reference ---

// The engine's vertex list of one frame, its textures packed into one atlas
// (each image with a one-pixel border copied from its edge, so linear
// sampling at a rim sees what clamping would) and the coordinates moved
// into it.
struct AtlasFrame {
  std::vector<Vertex> vertices;
  std::vector<unsigned char> atlas;  // RGBA8, rows from the top
  int width = 0, height = 0;
  BlendFunc blend;
  bool ok = false;
};

AtlasFrame packFrame(Scene* scene, const DrawTarget& target) {
  AtlasFrame out;
  DrawContext context(nullptr, target);
  scene->visit(context);
  if (context.getStats().flushes != 0) return out;  // the list is not the whole frame
  out.vertices = context.pendingVertices();
  struct Place {
    const Image* image = nullptr;  // null: the white texel
    int x = 0, y = 0, w = 1, h = 1;
  };
  std::map<const Texture2D*, Place> places;
  const std::vector<DrawBatch>& batches = context.pendingBatches();
  for (const DrawBatch& b : batches) {
    if (b.program || b.blend != batches.front().blend) return out;  // one state only
    if (places.count(b.texture.get())) continue;
    Place p;
    if (b.texture) {
      p.image = b.texture->getImage();
      if (!p.image) return out;
      p.w = p.image->getWidth();
      p.h = p.image->getHeight();
    }
    places.emplace(b.texture.get(), p);
  }
  out.blend = batches.empty() ? kBlendAlpha : batches.front().blend;
  // Shelves of 2048 pixels, each image with its border.
  constexpr int kAtlasWidth = 2048;
  int x = 0, y = 0, shelf = 0;
  for (auto& [texture, p] : places) {
    if (x + p.w + 2 > kAtlasWidth) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    p.x = x + 1;
    p.y = y + 1;
    x += p.w + 2;
    shelf = std::max(shelf, p.h + 2);
  }
  out.width = kAtlasWidth;
  out.height = y + shelf;
  out.atlas.assign(static_cast<size_t>(out.width) * out.height * 4, 255);
  for (const auto& [texture, p] : places) {
    if (!p.image) continue;
    const unsigned char* src = p.image->getData();
    for (int row = -1; row <= p.h; ++row)
      for (int col = -1; col <= p.w; ++col) {
        const int sx = std::clamp(col, 0, p.w - 1), sy = std::clamp(row, 0, p.h - 1);
        std::memcpy(&out.atlas[(static_cast<size_t>(p.y + row) * out.width + p.x + col) * 4],
                    src + (static_cast<size_t>(sy) * p.w + sx) * 4, 4);
      }
  }
  for (const DrawBatch& b : batches) {
    const Place& p = places.at(b.texture.get());
    for (size_t i = b.first; i < b.first + b.count; ++i) {
      Vertex& v = out.vertices[i];
      // The white texel: the middle of its cell.
      const float u = p.image ? v.u : 0.5f, t = p.image ? v.v : 0.5f;
      v.u = (p.x + u * p.w) / out.width;
      v.v = (p.y + t * p.h) / out.height;
    }
  }
  out.ok = true;
  return out;
}

GLuint compileShader(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// Raw GL drawing an AtlasFrame, set up as the renderer sets up a frame.
class ReferenceDrawer {
 public:
  ReferenceDrawer(const AtlasFrame& frame, int width, int height, const Size& units)
      : frame_(frame), width_(width), height_(height) {
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 frame.atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil_);
    program_ = glCreateProgram();
    glAttachShader(program_, compileShader(GL_VERTEX_SHADER, GLProgram::defaultVertexSource()));
    glAttachShader(program_, compileShader(GL_FRAGMENT_SHADER, GLProgram::defaultFragmentSource()));
    glBindAttribLocation(program_, 0, "a_position");
    glBindAttribLocation(program_, 1, "a_color");
    glBindAttribLocation(program_, 2, "a_texCoord");
    glLinkProgram(program_);
    std::memset(projection_, 0, sizeof projection_);
    projection_[0] = 2.f / units.width;
    projection_[5] = 2.f / units.height;
    projection_[10] = -1.f;
    projection_[12] = -1.f;
    projection_[13] = -1.f;
    projection_[15] = 1.f;
    glGenBuffers(1, &vbo_);
  }
  ~ReferenceDrawer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteProgram(program_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &depthStencil_);
    glDeleteTextures(1, &color_);
    glDeleteTextures(1, &atlas_);
  }
  ReferenceDrawer(const ReferenceDrawer&) = delete;
  ReferenceDrawer& operator=(const ReferenceDrawer&) = delete;

  void draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame_.vertices.size() * sizeof(Vertex)),
                 frame_.vertices.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "u_projection"), 1, GL_FALSE, projection_);
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(frame_.blend.src, frame_.blend.dst, GL_ONE,
                        frame_.blend.dst == GL_ZERO ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(frame_.vertices.size()));
  }

  std::vector<unsigned char> pixels() const {
    std::vector<unsigned char> out(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }

 private:
  const AtlasFrame& frame_;
  int width_, height_;
  GLuint atlas_ = 0, color_ = 0, fbo_ = 0, depthStencil_ = 0, program_ = 0, vbo_ = 0;
  float projection_[16];
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration is one pair: kFramesPerSide engine frames, then as many
// reference frames (each finished with glFinish); the side that goes first
// alternates. The benchmark's time is the engine's; the counters give the
// medians of both sides, the median ratio and its spread (the 10th to 90th
// percentile of the pairs' ratios, as a share of the median).
void BM_RenderFairPair(benchmark::State& state) {
  constexpr int kFramesPerSide = 5;
  constexpr int kWidth = 960, kHeight = 640;
  setUpView();
  std::unique_ptr<Renderer> renderer =
      Renderer::create(RenderMode::Headless, Size(kWidth, kHeight));
  if (!renderer) {
    state.SkipWithError("headless GL unavailable");
    return;
  }
  RefPtr<Scene> scene = buildScene(kSprites, kQuads, false);
  SceneManager::shared().runWithScene(scene.get());
  SceneManager::shared().tick(1.0 / 60);  // enters; uploads the textures
  DrawTarget target;
  target.pixelWidth = kWidth;
  target.pixelHeight = kHeight;
  target.size = SceneManager::shared().getVisibleSize();
  const AtlasFrame frame = packFrame(scene.get(), target);
  if (!frame.ok) {
    state.SkipWithError("the frame's draw list is not one state over images");
    return;
  }
  ReferenceDrawer reference(frame, kWidth, kHeight, target.size);
  using Clock = std::chrono::steady_clock;
  auto timeSide = [&](bool engine) {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerSide; ++i) {
      if (engine)
        renderer->drawFrame();
      else
        reference.draw();
      glFinish();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFramesPerSide;
  };
  timeSide(true);
  timeSide(false);
  std::vector<double> engineMs, referenceMs, ratios;
  bool engineFirst = true;
  for (auto _ : state) {
    double e = 0, r = 0;
    if (engineFirst) {
      e = timeSide(true);
      r = timeSide(false);
    } else {
      r = timeSide(false);
      e = timeSide(true);
    }
    engineFirst = !engineFirst;
    engineMs.push_back(e);
    referenceMs.push_back(r);
    ratios.push_back(e / r);
    state.SetIterationTime(e / 1000);
  }
  // The same picture, within 2 per channel.
  const std::vector<unsigned char> ours = renderer->readPixels(0, 0, kWidth, kHeight);
  const std::vector<unsigned char> theirs = reference.pixels();
  int worst = 0;
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
  state.counters["max_channel_diff"] = worst;
  if (ours.size() != theirs.size() || worst > 2) {
    state.SkipWithError("the engine's frame and the reference's differ by more than 2");
    return;
  }
  std::vector<double> sorted = ratios;
  std::sort(sorted.begin(), sorted.end());
  const double mid = median(ratios);
  const double lo = sorted[sorted.size() / 10], hi = sorted[sorted.size() * 9 / 10];
  state.counters["engine_ms"] = median(engineMs);
  state.counters["reference_ms"] = median(referenceMs);
  state.counters["ratio"] = mid;
  state.counters["spread_pct"] = mid > 0 ? (hi - lo) / mid * 100 : 0;
  state.counters["draw_calls"] = static_cast<double>(renderer->getLastFrameStats().drawCalls);
  scene.reset();
  SceneManager::shared().reset();
}
BENCHMARK(BM_RenderFairPair)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
