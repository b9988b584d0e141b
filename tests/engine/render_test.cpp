// The headless renderer: where nodes land in the frame, how colour, opacity
// and blending combine, draw order, batching, fades, pixel reads and
// screenshots.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kite/DrawContext.h"
#include "kite/Renderer.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/Texture2D.h"
#include "kite/TextureCache.h"
#include "render_fixture.h"

namespace {

using namespace render_test;
using kite::Color4B;
using kite::Node;
using kite::Sprite;
using kite::Vec2;

struct Probe {
  Vec2 at;  // design units
  Color4B expected;
};

struct PlacementCase {
  const char* name;
  std::function<Node*(Sprite* sprite)> place;  // returns the node to add to the scene
  std::vector<Probe> probes;
};

// The quadrant sprite is 16x16 design units: red top-left, green top-right,
// blue bottom-left, white bottom-right. Probes sit at quadrant centres.
TEST_F(RenderTest, SpritesLandWhereTheirTransformsPutThem) {
  const std::string file = writeQuadrants(h, "q.png", 16);
  const PlacementCase cases[] = {
      {"centred on its anchor",
       [](Sprite* s) {
         s->setPosition(100, 100);
         return s;
       },
       {{{96, 104}, kRed},
        {{104, 104}, kGreen},
        {{96, 96}, kBlue},
        {{104, 96}, kWhite},
        {{90, 100}, kGrey},
        {{110, 100}, kGrey}}},
      {"anchor at the bottom-left",
       [](Sprite* s) {
         s->setAnchorPoint(Vec2(0, 0));
         s->setPosition(100, 100);
         return s;
       },
       {{{104, 112}, kRed}, {{112, 104}, kWhite}, {{98, 104}, kGrey}, {{104, 118}, kGrey}}},
      {"scaled 2 and mirrored in x",
       [](Sprite* s) {
         s->setPosition(200, 100);
         s->setScale(-2, 2);
         return s;
       },
       {{{208, 108}, kRed},
        {{192, 108}, kGreen},
        {{208, 92}, kBlue},
        {{192, 92}, kWhite},
        {{214, 104}, kRed},
        {{219, 104}, kGrey}}},
      {"turned 90 degrees clockwise",
       [](Sprite* s) {
         s->setPosition(300, 100);
         s->setRotation(90);
         return s;
       },
       {{{304, 104}, kRed}, {{304, 96}, kGreen}, {{296, 96}, kWhite}, {{296, 104}, kBlue}}},
      {"inside a parent turned 180 and scaled 2",
       [](Sprite* s) {
         Node* parent = Node::create();
         parent->setPosition(240, 240);
         parent->setRotation(180);
         parent->setScale(2);
         s->setPosition(40, 0);
         parent->addChild(s);
         return parent;
       },
       {{{168, 232}, kRed}, {{152, 232}, kGreen}, {{168, 248}, kBlue}, {{152, 248}, kWhite}}},
      {"flipped in x and y",
       [](Sprite* s) {
         s->setPosition(400, 100);
         s->setFlippedX(true);
         s->setFlippedY(true);
         return s;
       },
       {{{404, 96}, kRed}, {{396, 96}, kGreen}, {{404, 104}, kBlue}, {{396, 104}, kWhite}}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    kite::Scene* scene = runBackground();
    Sprite* sprite = Sprite::create(file);
    ASSERT_TRUE(sprite);
    scene->addChild(c.place(sprite));
    h.step(1);
    for (const Probe& p : c.probes)
      EXPECT_TRUE(colorNear(at(p.at.x, p.at.y), p.expected)) << "at " << p.at.x << ", " << p.at.y;
  }
}

TEST_F(RenderTest, SpriteFramesShowTheirRegionAndRotatedFramesStandUp) {
  // A 32x16 sheet: the left 16x16 is the quadrant image, the right half holds
  // it again turned 90 degrees clockwise, as sheet packers store it.
  kite::Scene* scene = runBackground();
  kite::Image* sheet = kite::Image::create();
  sheet->initWithSize(32, 16, kGrey);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool right = x >= 8, bottom = y >= 8;
      const Color4B c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
      sheet->setPixel(x, y, c);
      // Turning clockwise takes (x, y) to (15 - y, x).
      sheet->setPixel(16 + (15 - y), x, c);
    }
  kite::Texture2D* texture = kite::Texture2D::createWithImage(sheet);
  Sprite* plain = Sprite::createWithSpriteFrame(
      kite::SpriteFrame::createWithTexture(texture, kite::Rect(0, 0, 16, 16)));
  Sprite* turned = Sprite::createWithSpriteFrame(kite::SpriteFrame::createWithTexture(
      texture, kite::Rect(16, 0, 16, 16), true, Vec2(), kite::Size(16, 16)));
  plain->setPosition(100, 100);
  turned->setPosition(200, 100);
  scene->addChild(plain);
  scene->addChild(turned);
  h.step(1);
  for (float x : {100.f, 200.f}) {
    EXPECT_TRUE(colorNear(at(x - 4, 104), kRed)) << x;
    EXPECT_TRUE(colorNear(at(x + 4, 104), kGreen)) << x;
    EXPECT_TRUE(colorNear(at(x - 4, 96), kBlue)) << x;
    EXPECT_TRUE(colorNear(at(x + 4, 96), kWhite)) << x;
  }
}

struct BlendCase {
  const char* name;
  std::function<Node*()> make;
  Color4B expected;  // at (100, 100) over a blue background
};

TEST_F(RenderTest, ColourOpacityAndBlendingCombineWithTheBackground) {
  const std::string white = writeSolid(h, "white.png", 8, 8, kWhite);
  const std::string red = writeSolid(h, "red.png", 8, 8, kRed);
  const std::string halfWhite = writeSolid(h, "half.png", 8, 8, Color4B(255, 255, 255, 128));
  auto at100 = [](Node* n) {
    n->setPosition(100, 100);
    return n;
  };
  const BlendCase cases[] = {
      {"opaque", [&] { return at100(Sprite::create(white)); }, kWhite},
      {"half opacity",
       [&] {
         Sprite* s = Sprite::create(white);
         s->setOpacity(128);
         return at100(s);
       },
       Color4B(128, 128, 255, 255)},
      {"half-transparent pixels", [&] { return at100(Sprite::create(halfWhite)); },
       Color4B(128, 128, 255, 255)},
      {"tinted red",
       [&] {
         Sprite* s = Sprite::create(white);
         s->setColor(kite::Color3B(255, 0, 0));
         return at100(s);
       },
       kRed},
      {"additive",
       [&] {
         Sprite* s = Sprite::create(red);
         s->setBlendFunc(kite::kBlendAdditive);
         return at100(s);
       },
       Color4B(255, 0, 255, 255)},
      {"parent cascades its opacity",
       [&] {
         Node* parent = Node::create();
         parent->setOpacity(128);
         parent->setCascadeOpacityEnabled(true);
         parent->addChild(at100(Sprite::create(white)));
         return parent;
       },
       Color4B(128, 128, 255, 255)},
      {"parent without cascade",
       [&] {
         Node* parent = Node::create();
         parent->setOpacity(0);
         parent->addChild(at100(Sprite::create(white)));
         return parent;
       },
       kWhite},
      {"colour layer a quarter opaque",
       [&] { return kite::LayerColor::create(Color4B(255, 0, 0, 64), 480, 320); },
       Color4B(64, 0, 191, 255)},
      {"coloured box without an image",
       [&] {
         Sprite* s = Sprite::create();
         s->setTextureRect(kite::Rect(0, 0, 10, 10));
         s->setColor(kite::Color3B(0, 255, 0));
         return at100(s);
       },
       kGreen},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    kite::Scene* scene = runBackground(kBlue);
    Node* node = c.make();
    ASSERT_TRUE(node);
    scene->addChild(node);
    h.step(1);
    EXPECT_TRUE(colorNear(at(100, 100), c.expected));
  }
}

TEST_F(RenderTest, DrawOrderFollowsDepthAndInvisibleNodesHideTheirSubtree) {
  const std::string red = writeSolid(h, "red.png", 20, 20, kRed);
  const std::string green = writeSolid(h, "green.png", 20, 20, kGreen);
  const std::string blue = writeSolid(h, "blue.png", 20, 20, kBlue);
  kite::Scene* scene = runBackground();
  Sprite* parent = Sprite::create(red);
  parent->setPosition(100, 100);
  scene->addChild(parent);
  Sprite* below = Sprite::create(green);  // depth -1: under its parent
  below->setPosition(0, 0);
  parent->addChild(below, -1);
  Sprite* above = Sprite::create(blue);  // added first, but depth 2 beats depth 1
  above->setPosition(20, 20);
  parent->addChild(above, 2);
  Sprite* middle = Sprite::create(green);
  middle->setPosition(25, 25);
  parent->addChild(middle, 1);
  h.step(1);
  // Parent spans 90..110; its own content is at (0..20) in its space.
  EXPECT_TRUE(colorNear(at(88, 88), kGreen));    // only the child below
  EXPECT_TRUE(colorNear(at(95, 95), kRed));      // parent over the child below
  EXPECT_TRUE(colorNear(at(108, 108), kBlue));   // depth 2 over parent
  EXPECT_TRUE(colorNear(at(118, 118), kBlue));   // depth 2 over depth 1
  EXPECT_TRUE(colorNear(at(124, 124), kGreen));  // depth 1 alone

  parent->setVisible(false);
  h.step(1);
  for (float p : {88.f, 95.f, 108.f, 124.f}) EXPECT_TRUE(colorNear(at(p, p), kGrey)) << p;
}

TEST_F(RenderTest, SpritesOfOneTextureShareADrawCall) {
  const std::string a = writeSolid(h, "a.png", 4, 4, kRed);
  const std::string b = writeSolid(h, "b.png", 4, 4, kBlue);
  kite::Scene* scene = kite::Scene::create();
  h.runScene(scene);
  for (int i = 0; i < 10; ++i) scene->addChild(Sprite::create(a));
  h.step(1);
  EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 1u);
  EXPECT_EQ(renderer->getLastFrameStats().vertices, 60u);

  // Draw order is kept: a, b, a cannot merge; a blend change splits too.
  scene->addChild(Sprite::create(b));
  scene->addChild(Sprite::create(a));
  Sprite* additive = Sprite::create(a);
  additive->setBlendFunc(kite::kBlendAdditive);
  scene->addChild(additive);
  h.step(1);
  EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 4u);
}

// Reads the frame during its own per-frame step.
class PixelReader : public Node {
 public:
  static PixelReader* create() { return kite::create<PixelReader>(); }
  bool init() override {
    scheduleUpdate();
    return true;
  }
  void update(float) override {
    seen.push_back(kite::Renderer::shared()->readPixel(10, 10));
    if (onStep) onStep();
  }
  std::vector<Color4B> seen;
  std::function<void()> onStep;
};

TEST_F(RenderTest, PixelReadsDuringStepsSeeThePreviousFrame) {
  renderer->setClearColor(Color4B(10, 20, 30, 255));
  // Before any frame: the clear colour.
  EXPECT_EQ(renderer->readPixel(10, 10), Color4B(10, 20, 30, 255));

  kite::Scene* scene = kite::Scene::create();
  kite::LayerColor* layer = kite::LayerColor::create(kRed);
  scene->addChild(layer);
  PixelReader* reader = PixelReader::create();
  scene->addChild(reader);
  int step = 0;
  reader->onStep = [&] {
    if (++step == 2) layer->setColor(kite::Color3B(0, 255, 0));
  };
  h.runScene(scene);  // frame 1 draws red; the reader first steps in frame 2
  h.step(3);
  ASSERT_EQ(reader->seen.size(), 3u);
  EXPECT_EQ(reader->seen[0], kRed);
  EXPECT_EQ(reader->seen[1], kRed);  // turned green in this step, drawn after it
  EXPECT_EQ(reader->seen[2], kGreen);
  EXPECT_EQ(renderer->readPixel(10, 10), kGreen);
}

TEST_F(RenderTest, ReadsOutsideTheFrameAreTransparentBlack) {
  runBackground(kRed);
  const std::vector<unsigned char> px = renderer->readPixels(-1, 639, 2, 2);
  ASSERT_EQ(px.size(), 16u);
  // Rows from the bottom: (-1, 639) (0, 639) then (-1, 640) (0, 640).
  const Color4B got[4] = {{px[0], px[1], px[2], px[3]},
                          {px[4], px[5], px[6], px[7]},
                          {px[8], px[9], px[10], px[11]},
                          {px[12], px[13], px[14], px[15]}};
  EXPECT_EQ(got[0], Color4B(0, 0, 0, 0));
  EXPECT_EQ(got[1], kRed);
  EXPECT_EQ(got[2], Color4B(0, 0, 0, 0));
  EXPECT_EQ(got[3], Color4B(0, 0, 0, 0));
  EXPECT_EQ(renderer->readPixel(960, 0), Color4B(0, 0, 0, 0));
  h.log().clear();
  EXPECT_TRUE(renderer->readPixels(0, 0, 0, 5).empty());
  EXPECT_EQ(h.log().lines().size(), 1u);
}

TEST_F(RenderTest, ContentScaleFactorShrinksSpritesOnScreen) {
  // The same 64-pixel image covers 64, 32 or 16 design units.
  const std::string file = writeSolid(h, "big.png", 64, 64, kRed);
  for (float factor : {1.f, 2.f, 4.f}) {
    SCOPED_TRACE(factor);
    kite::TextureCache::shared().removeAllTextures();
    kite::SceneManager::shared().setContentScaleFactor(factor);
    kite::Scene* scene = runBackground();
    Sprite* s = Sprite::create(file);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(100, 100);
    scene->addChild(s);
    h.step(1);
    const float side = 64 / factor;
    EXPECT_TRUE(colorNear(at(100 + side - 1, 100 + side - 1), kRed));
    EXPECT_TRUE(colorNear(at(100 + side + 1, 100 + side / 2), kGrey));
  }
}

TEST_F(RenderTest, FadeDarkensTheOutgoingSceneThenRevealsTheIncoming) {
  runBackground(kRed);
  kite::Scene* next = kite::Scene::create();
  next->addChild(kite::LayerColor::create(kGreen));
  kite::SceneManager::shared().replaceSceneWithFade(next, 1.0f, kite::Color3B(0, 0, 0));
  h.step(1);  // the fade starts: progress 0, the outgoing scene shows in full
  EXPECT_TRUE(colorNear(at(50, 50), kRed));
  h.step(15);  // a quarter: half darkened
  EXPECT_TRUE(colorNear(at(50, 50), Color4B(128, 0, 0, 255), 4));
  h.step(30);  // three quarters: the incoming at half
  EXPECT_TRUE(colorNear(at(50, 50), Color4B(0, 128, 0, 255), 4));
  h.step(20);  // over
  EXPECT_TRUE(colorNear(at(50, 50), kGreen));
}

TEST_F(RenderTest, ScreenshotMatchesTheScene) {
  kite::Scene* scene = runBackground(kBlue);
  kite::LayerColor* box = kite::LayerColor::create(kRed, 40, 20);
  box->setPosition(10, 10);
  scene->addChild(box);
  h.step(1);
  const std::string path = h.writableDir() + "shot.png";
  ASSERT_TRUE(renderer->saveFrameToPng(path));
  kite::Image* shot = kite::Image::createWithFile(path);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->getWidth(), 960);
  EXPECT_EQ(shot->getHeight(), 640);
  // Image rows run from the top: design (x, y) is pixel (2x, 639 - 2y).
  auto px = [&](float x, float y) {
    return shot->getPixel(static_cast<int>(x * 2), 639 - static_cast<int>(y * 2));
  };
  EXPECT_TRUE(colorNear(px(20, 15), kRed));
  EXPECT_TRUE(colorNear(px(55, 15), kBlue));
  EXPECT_TRUE(colorNear(px(20, 35), kBlue));
  EXPECT_TRUE(colorNear(px(400, 300), kBlue));
}

TEST_F(RenderTest, CustomProgramUniformsStayWithTheirBatch) {
  const std::string white = writeSolid(h, "white.png", 8, 8, kWhite);
  kite::Scene* scene = runBackground();
  kite::GLProgram* tint = kite::GLProgram::createWithByteArrays(
      kite::GLProgram::defaultVertexSource(),
      "precision mediump float;\n"
      "uniform sampler2D u_texture;\n"
      "uniform vec4 u_tint;\n"
      "varying vec2 v_texCoord;\n"
      "varying vec4 v_color;\n"
      "void main() { gl_FragColor = u_tint * texture2D(u_texture, v_texCoord); }\n");
  ASSERT_TRUE(tint);
  // Two sprites share the program; the uniform changes between their draws.
  class Tinted : public Sprite {
   public:
    float r = 0, g = 0;
    void draw(kite::DrawContext& context) override {
      getGLProgram()->setUniformVec4("u_tint", r, g, 0, 1);
      Sprite::draw(context);
    }
  };
  for (int i = 0; i < 2; ++i) {
    auto* s = new Tinted();
    s->initWithFile(white);
    s->autorelease();
    s->setGLProgram(tint);
    s->r = i == 0 ? 1.f : 0.f;
    s->g = i == 0 ? 0.f : 1.f;
    s->setPosition(100 + 50 * i, 100);
    scene->addChild(s);
  }
  h.step(1);
  EXPECT_TRUE(colorNear(at(100, 100), kRed));
  EXPECT_TRUE(colorNear(at(150, 100), kGreen));

  h.log().clear();
  EXPECT_EQ(kite::GLProgram::createWithByteArrays("void main() { oops }", "void main() {}"),
            nullptr);
  EXPECT_TRUE(h.log().contains("shader does not compile"));
}

// A texture of the cache lets its CPU copy go once uploaded; its pixels
// come back from the file for a reader, for a change and for a new
// context's upload. A texture made from an image in memory keeps its copy.
TEST_F(RenderTest, FileTexturesKeepPixelsOnlyWhileSomethingReadsThem) {
  const std::string file = writeQuadrants(h, "q.png", 16);
  kite::Scene* scene = runBackground();
  Sprite* s = Sprite::create(file);
  s->setPosition(100, 100);
  scene->addChild(s);
  kite::Image* image = kite::Image::create();
  image->initWithSize(4, 4, kBlue);
  Sprite* fromMemory = Sprite::createWithTexture(kite::Texture2D::createWithImage(image));
  fromMemory->setPosition(200, 200);
  scene->addChild(fromMemory);
  h.step(1);
  kite::Texture2D* texture = s->getTexture();
  ASSERT_TRUE(texture);
  EXPECT_FALSE(texture->holdsPixels());
  EXPECT_TRUE(fromMemory->getTexture()->holdsPixels());
  EXPECT_TRUE(colorNear(at(96, 104), kRed));
  EXPECT_TRUE(colorNear(at(104, 96), kWhite));

  // A new context uploads it again from the file.
  renderer.reset();
  renderer = kite::Renderer::create(kite::RenderMode::Headless, kite::Size(960, 640));
  ASSERT_TRUE(renderer);
  h.step(1);
  EXPECT_TRUE(colorNear(at(104, 104), kGreen));
  EXPECT_TRUE(colorNear(at(96, 96), kBlue));
  EXPECT_TRUE(colorNear(at(200, 200), kBlue));
  EXPECT_FALSE(texture->holdsPixels());

  // Read once, kept from then on; a change is drawn.
  EXPECT_EQ(texture->getPixel(15, 0), kGreen);
  const std::vector<unsigned char> black(8 * 8 * 4, 0);
  EXPECT_TRUE(texture->updateWithData(black.data(), 0, 0, 8, 8));
  h.step(1);
  EXPECT_TRUE(texture->holdsPixels());
  EXPECT_EQ(texture->getPixel(0, 0), Color4B(0, 0, 0, 0));
  EXPECT_TRUE(colorNear(at(96, 104), kGrey));
  EXPECT_TRUE(colorNear(at(104, 104), kGreen));
}

// With a context, a file loaded into the cache is uploaded there and then:
// a scene that preloads its images holds no decoded copies while it waits
// for its first draw.
TEST_F(RenderTest, FileTexturesLoadedWithAContextUploadAtOnce) {
  const std::string file = writeQuadrants(h, "q.png", 16);
  kite::Texture2D* texture = kite::TextureCache::shared().addImage(file);
  ASSERT_TRUE(texture);
  EXPECT_FALSE(texture->holdsPixels());
  EXPECT_EQ(renderer->getFramesDrawn(), 0u);
  kite::Scene* scene = runBackground();
  Sprite* s = Sprite::createWithTexture(texture);
  s->setPosition(100, 100);
  scene->addChild(s);
  h.step(1);
  EXPECT_TRUE(colorNear(at(96, 104), kRed));
  EXPECT_TRUE(colorNear(at(104, 104), kGreen));
}

TEST_F(RenderTest, RecordingContextBuildsTheDrawListWithoutGl) {
  const std::string a = writeSolid(h, "a.png", 4, 4, kRed);
  kite::Scene* scene = kite::Scene::create();
  Sprite* s = Sprite::create(a);
  s->setPosition(10, 20);
  scene->addChild(s);
  kite::DrawTarget target;
  target.size = kite::Size(480, 320);
  kite::DrawContext context(nullptr, target);
  EXPECT_EQ(kite::DrawContext::current(), &context);
  scene->visit(context);
  ASSERT_EQ(context.pendingBatches().size(), 1u);
  ASSERT_EQ(context.pendingVertices().size(), 6u);
  // The first vertex is the bottom-left corner, in design units.
  EXPECT_FLOAT_EQ(context.pendingVertices()[0].x, 8);
  EXPECT_FLOAT_EQ(context.pendingVertices()[0].y, 18);
  EXPECT_FLOAT_EQ(context.pendingVertices()[0].v, 1);  // v = 0 is the image's top
}

}  // namespace
