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
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kite/DrawContext.h"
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

}  // namespace
