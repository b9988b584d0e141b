// Labels: sizes measured against FreeType directly, fallback for CJK text,
// wrapping, alignment, font changes, system fonts, bad input, and what the
// rendered texture and the frame show.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Harness.h"
#include "kite/DrawContext.h"
#include "kite/FileUtils.h"
#include "kite/GlyphAtlas.h"
#include "kite/Label.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "render_fixture.h"

namespace {

using kite::Color4B;
using kite::Label;
using kite::Rect;
using kite::Size;
using kite::TextHAlignment;
using kite::TextVAlignment;
using kite::TTFConfig;
using kite::Vec2;

// The Latin file is used twice: SetUp copies it to latin.ttf for the labels, and FreeTypeReference
// opens it directly. Both sides of a comparison therefore read the same font data.
const std::string kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The same measurement made independently of the label: FreeType's scaled,
// unhinted advances plus kerning, at `size` pixels per em.
class FreeTypeReference {
 public:
  // Opens the first face of the file. On failure the pointer is set to null explicitly, so that
  // ok() can report it and the destructor knows there is no face to close.
  explicit FreeTypeReference(const std::string& path) {
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~FreeTypeReference() {
    // The face goes before the library that owns it, because FT_Done_FreeType also destroys the
    // faces still open and a later FT_Done_Face would work on freed memory.
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  bool ok() const { return face_ != nullptr; }

  // Adds up the advances of the glyphs and the kerning between neighbours, in pixels. Needs ok().
  // The method is const but sets the size on the shared face, so each measurement sets its own
  // size first and does not depend on earlier calls.
  float width(const std::u32string& text, float size) const {
    // FreeType takes sizes in 1/64 units, so 30.5 becomes 1952. At 72 dots per inch one point is
    // one pixel, which makes size the pixels per em. The 0 for the width means "same as the
    // height".
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
    float sum = 0;
    FT_UInt previous = 0;
    for (char32_t c : text) {
      const FT_UInt glyph = FT_Get_Char_Index(face_, c);
      // Without hinting the advance keeps its fraction of a pixel, which would otherwise be
      // rounded per glyph and add up over a long text.
      FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING);
      sum += face_->glyph->advance.x / 64.f;
      // previous is 0 for the first character, which has no left neighbour, and after a glyph the
      // font lacks, since index 0 is the missing glyph. The unfitted mode gives kerning in 1/64
      // pixel without rounding it to whole pixels, to match the advances.
      if (previous && FT_HAS_KERNING(face_)) {
        FT_Vector k;
        FT_Get_Kerning(face_, previous, glyph, FT_KERNING_UNFITTED, &k);
        sum += k.x / 64.f;
      }
      previous = glyph;
    }
    return sum;
  }
  // The distance between baselines that the font asks for at this size, also kept in 1/64 pixel.
  // Needs ok(), like width().
  float lineHeight(float size) const {
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
    return face_->size->metrics.height / 64.f;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so a machine without these fonts
    // reports the package to install instead of a row of puzzling size errors.
    ASSERT_TRUE(std::filesystem::exists(kLatinFont)) << "fonts-dejavu-core is not installed";
    ASSERT_TRUE(std::filesystem::exists(kCjkFont)) << "fonts-wqy-microhei is not installed";
    std::filesystem::copy_file(kLatinFont, h.resourceDir() + "latin.ttf");
  }
  // Makes a label from the copied Latin font. The check here is EXPECT because gtest's ASSERT
  // macros return without a value and cannot be used in a function that returns one. The label can
  // therefore come back null, and tests check it again before using it.
  Label* latin(const std::string& text, float size = 20, const Size& dims = Size::zero(),
               TextHAlignment ha = TextHAlignment::Left, TextVAlignment va = TextVAlignment::Top) {
    Label* label = Label::createWithTTF(text, "latin.ttf", size, dims, ha, va);
    EXPECT_NE(label, nullptr);
    return label;
  }

  testing_support::Harness h;
};

// --- metrics ---

TEST_F(LabelTest, WidthAndHeightComeFromTheFontMetrics) {
  const FreeTypeReference ref(kLatinFont);
  ASSERT_TRUE(ref.ok());
  for (float size : {12.f, 20.f, 30.5f, 100.f}) {
    SCOPED_TRACE(size);
    Label* label = latin("Hello", size);
    ASSERT_TRUE(label);
    // The tolerance is one unit because the label and the reference may round differently. Sizes
    // from 12 to 100, one of them fractional, show that the error does not grow with the size.
    EXPECT_NEAR(label->getContentSize().width, ref.width(U"Hello", size), 1.0);
    EXPECT_NEAR(label->getLineHeight(), ref.lineHeight(size), 1.0);
    // A single line is exactly one line height tall, whatever letters it holds, so labels with the
    // same font and size line up.
    EXPECT_FLOAT_EQ(label->getContentSize().height, label->getLineHeight());
    EXPECT_EQ(label->getStringNumLines(), 1);
  }
}

// The size in points must be equal under each factor, not just close, so a layout made for one
// screen holds on another. Only the pixel width of the texture may grow with the factor; it is
// compared with a few pixels of slack for rounding at the edges.
TEST_F(LabelTest, SizeDoesNotDependOnTheContentScaleFactor) {
  std::vector<Size> sizes;
  std::vector<int> pixels;
  for (float factor : {1.f, 2.f, 4.f}) {
    kite::SceneManager::shared().setContentScaleFactor(factor);
    Label* label = latin("Score: 1234", 17);
    ASSERT_TRUE(label);
    sizes.push_back(label->getContentSize());
    ASSERT_TRUE(label->getTexture());
    pixels.push_back(label->getTexture()->getPixelsWide());
  }
  EXPECT_EQ(sizes[0], sizes[1]);
  EXPECT_EQ(sizes[0], sizes[2]);
  // The glyphs are rasterised at the factor's resolution: crisp when scaled up.
  EXPECT_NEAR(pixels[1], pixels[0] * 2, 3);
  EXPECT_NEAR(pixels[2], pixels[0] * 4, 5);
}

TEST_F(LabelTest, KerningPairsAreApplied) {
  const FreeTypeReference ref(kLatinFont);
  Label* pair = latin("AV", 40);
  Label* a = latin("A", 40);
  Label* v = latin("V", 40);
  ASSERT_TRUE(pair && a && v);
  // Checked against the reference first. The second check needs no reference: the widths of
  // separate "A" and "V" labels cannot include kerning, so their sum is the width without it.
  EXPECT_NEAR(pair->getContentSize().width, ref.width(U"AV", 40), 1.0);
  // DejaVu kerns "AV" tighter than the two advances side by side.
  EXPECT_LT(pair->getContentSize().width, a->getContentSize().width + v->getContentSize().width);
}

TEST_F(LabelTest, ChineseTextFallsBackToTheCjkFont) {
  const FreeTypeReference cjk(kCjkFont);
  ASSERT_TRUE(cjk.ok());
  const std::string text = "你好世界";
  Label* withLatinFont = latin(text, 20);
  ASSERT_TRUE(withLatinFont);
  // The length counts characters and not bytes: these four take three bytes each in UTF-8, 12 in
  // all.
  EXPECT_EQ(withLatinFont->getStringLength(), 4);
  // DejaVu Sans is the label's font, but the width has to match the CJK font, which shows that the
  // fallback was used for the measuring as well.
  EXPECT_NEAR(withLatinFont->getContentSize().width, cjk.width(U"你好世界", 20), 1.0);
  // Drawn from the fallback's glyphs, not missing-glyph boxes: real ink.
  ASSERT_TRUE(withLatinFont->getTexture());

  // The CJK font file itself (a collection: its first face is used).
  Label* direct = Label::createWithTTF(text, kCjkFont, 20);
  ASSERT_TRUE(direct);
  // Both labels use the same glyphs in the end, so the tolerance is much tighter here than against
  // the reference.
  EXPECT_NEAR(direct->getContentSize().width, withLatinFont->getContentSize().width, 0.01);

  // Mixed text: Latin advances from the label's font, Chinese from the fallback.
  const FreeTypeReference latinRef(kLatinFont);
  Label* mixed = latin("Hi你好", 20);
  EXPECT_NEAR(mixed->getContentSize().width, latinRef.width(U"Hi", 20) + cjk.width(U"你好", 20),
              1.0);
}

TEST_F(LabelTest, DemoFontsLoadThroughTheSearchPath) {
  // Points the resource root at the demo's files, so the bare font names below are found through
  // the "publish" search path and not in the harness's own directory.
  kite::FileUtils::shared().setResourceRoot(KITE_DEMO_RESOURCES);
  kite::FileUtils::shared().addSearchPath("publish");
  for (const char* font : {"ws.ttf", "kk.ttf", "yh.ttf"}) {
    SCOPED_TRACE(font);
    // The text mixes Latin letters, a digit and a Chinese character. The limits below are loose
    // because the three fonts differ in width; they only show that something was measured.
    Label* label = Label::createWithTTF("DREAM 1 梦", font, 15);
    ASSERT_TRUE(label);
    EXPECT_GT(label->getContentSize().width, 30);
    EXPECT_GT(label->getContentSize().height, 15);
  }
}

// --- lines and wrapping ---

TEST_F(LabelTest, NewlinesStartLines) {
  struct Case {
    const char* text;
    int lines;
  };
  // A non-empty text has one line more than it has line breaks. A break at the end therefore opens
  // an empty last line: "a\nb\n" has 3 lines, and "\n\n" has 3 as well. The pair \r\n counts as
  // one break.
  const Case cases[] = {{"one", 1},  {"a\nb", 2},  {"a\nb\n", 3}, {"\nRevive?\n Watch", 3},
                        {"\n\n", 3}, {"a\r\nb", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label* label = latin(c.text);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getStringNumLines(), c.lines);
    // Empty lines take up a full line height too, so the height depends only on the number of
    // lines.
    EXPECT_FLOAT_EQ(label->getContentSize().height, c.lines * label->getLineHeight());
  }
  // The widest line sets the width.
  EXPECT_FLOAT_EQ(latin("ab\nabcd")->getContentSize().width, latin("abcd")->getContentSize().width);
}

TEST_F(LabelTest, WrappingToTheDimensionsWidthAddsLines) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  Label* one = latin(text, 20);
  Label* wrapped = latin(text, 20, Size(120, 0));
  ASSERT_TRUE(one && wrapped);
  EXPECT_EQ(one->getStringNumLines(), 1);
  EXPECT_GT(wrapped->getStringNumLines(), 2);
  // A width given as a dimension is the label's width even when no line fills it. The height was
  // given as 0, so it still follows the number of lines.
  EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 120);
  EXPECT_FLOAT_EQ(wrapped->getContentSize().height,
                  wrapped->getStringNumLines() * wrapped->getLineHeight());
  // The extra 0.001 allows for rounding when many float advances are summed.
  for (int i = 0; i < wrapped->getStringNumLines(); ++i)
    EXPECT_LE(wrapped->getLineRect(i).size.width, 120.001f) << "line " << i;

  // Breaks fall at spaces: each wrapped line is a run of whole words.
  Label* firstLineAlone = latin("the quick", 20);
  // "the quick" fits in 120 and "the quick brown" does not. The equal widths also show that the
  // space at the break is not counted in the line.
  EXPECT_NEAR(wrapped->getLineRect(0).size.width, firstLineAlone->getContentSize().width, 0.01);
}

TEST_F(LabelTest, MaxLineWidthWrapsWithoutFixingTheWidth) {
  Label* label = Label::createWithTTF(TTFConfig("latin.ttf", 20),
                                      "the quick brown fox jumps over the lazy dog",
                                      TextHAlignment::Left, 150);
  // Unlike a dimension, the maximum line width is only a limit for wrapping. The label ends up as
  // wide as its widest line, which may be less than 150.
  ASSERT_TRUE(label);
  EXPECT_GT(label->getStringNumLines(), 1);
  EXPECT_LE(label->getContentSize().width, 150);
  float widest = 0;
  for (int i = 0; i < label->getStringNumLines(); ++i)
    widest = std::max(widest, label->getLineRect(i).size.width);
  EXPECT_FLOAT_EQ(label->getContentSize().width, widest);
}

// There is no space to break at, so the word has to be split between letters. The limit of 60 must
// hold for each piece, and layout must end even though the word never fits.
TEST_F(LabelTest, AWordWiderThanTheLineBreaksInside) {
  Label* label = latin("Supercalifragilistic", 20, Size(60, 0));
  ASSERT_TRUE(label);
  EXPECT_GT(label->getStringNumLines(), 2);
  for (int i = 0; i < label->getStringNumLines(); ++i)
    EXPECT_LE(label->getLineRect(i).size.width, 60.001f);
}

TEST_F(LabelTest, ChineseWrapsBetweenCharactersButNotBeforeClosingPunctuation) {
  const FreeTypeReference cjk(kCjkFont);
  // One Chinese character serves as the unit of width, so the boxes below follow the font's real
  // advance instead of a fixed number.
  const float em = cjk.width(U"你", 20);
  // Room for two characters and a half.
  Label* plain = latin("你好世界你好世界", 20, Size(em * 2.5f, 0));
  ASSERT_TRUE(plain);
  // Two characters fit in 2.5 em and a third does not, so 8 characters make 4 lines.
  EXPECT_EQ(plain->getStringNumLines(), 4);
  EXPECT_NEAR(plain->getLineRect(0).size.width, 2 * em, 0.5);

  // "，" may not start a line, so "好" moves down with it.
  Label* punctuated = latin("你好，世界", 20, Size(em * 2.5f, 0));
  ASSERT_TRUE(punctuated);
  // The line count alone proves little. With the rule the lines are 你 / 好， / 世界, and without it
  // they would be 你好 / ，世 / 界, three either way. The first line being one character wide is what
  // tells them apart.
  EXPECT_EQ(punctuated->getStringNumLines(), 3);
  EXPECT_NEAR(punctuated->getLineRect(0).size.width, em, 0.5);
}

// --- alignment ---

TEST_F(LabelTest, AlignmentPlacesLinesInsideTheDimensions) {
  const float w = 200, hgt = 100;
  struct Case {
    TextHAlignment h;
    TextVAlignment v;
    float xFactor, yFactor;  // share of the free space left of / below the line
  };
  // The y axis points up, so Top means all the free space lies below the line and has factor 1. In
  // a box 100 high with a line height of 24, Top puts the line at 76, Center at 38 and Bottom at
  // 0.
  const Case cases[] = {
      {TextHAlignment::Left, TextVAlignment::Top, 0, 1},
      {TextHAlignment::Center, TextVAlignment::Center, 0.5f, 0.5f},
      {TextHAlignment::Right, TextVAlignment::Bottom, 1, 0},
      {TextHAlignment::Center, TextVAlignment::Top, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
    Label* label = latin("Align", 20, Size(w, hgt), c.h, c.v);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), Size(w, hgt));
    const Rect line = label->getLineRect(0);
    EXPECT_NEAR(line.origin.x, (w - line.size.width) * c.xFactor, 0.01);
    EXPECT_NEAR(line.origin.y, (hgt - label->getLineHeight()) * c.yFactor, 0.01);
    // The ink lies where the line is, within a pixel of side bearing.
    const Rect ink = label->getTextureRect();
    // Letters do not fill their advances evenly on both sides, so the middle of the ink may differ
    // a little from the middle of the line.
    EXPECT_NEAR(ink.getMidX(), line.getMidX(), 3);
    EXPECT_GE(ink.getMinY(), line.getMinY() - 1);
    EXPECT_LE(ink.getMaxY(), line.getMaxY() + 1);
  }
}

TEST_F(LabelTest, CentredLinesOfATwoLineLabelShareACentre) {
  Label* label = latin("wide line here\nnarrow", 20, Size::zero(), TextHAlignment::Center);
  ASSERT_TRUE(label);
  // No dimensions are given, so the wider first line sets the label's width and the second is
  // centred within it.
  const Rect a = label->getLineRect(0), b = label->getLineRect(1);
  EXPECT_NEAR(a.getMidX(), b.getMidX(), 0.01);
  EXPECT_NEAR(a.getMidX(), label->getContentSize().width / 2, 0.01);
  EXPECT_GT(a.origin.y, b.origin.y);  // the first line is on top
  EXPECT_EQ(label->getLineRect(2), Rect());
}

// --- changes ---

TEST_F(LabelTest, FontConfigurationChangesRelayTheText) {
  Label* label = latin("Change me", 20);
  ASSERT_TRUE(label);
  const Size before = label->getContentSize();
  TTFConfig config = label->getTTFConfig();
  config.fontSize = 40;
  ASSERT_TRUE(label->setTTFConfig(config));
  // Twice the font size gives twice the size, within 1% for the width and one unit for the height,
  // where rounding at each size can make a difference.
  EXPECT_NEAR(label->getContentSize().width, before.width * 2, before.width * 0.01);
  EXPECT_NEAR(label->getContentSize().height, before.height * 2, 1);

  // Another font file: the bold face is wider.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             h.resourceDir() + "bold.ttf");
  ASSERT_TRUE(label->setTTFConfig(TTFConfig("bold.ttf", 40)));
  // before was measured at size 20 and the bold face is set at 40, so twice the old width is what
  // the regular face would give at this size.
  EXPECT_GT(label->getContentSize().width, before.width * 2);
  EXPECT_NE(label->getFontFilePath().find("bold.ttf"), std::string::npos);

  // A missing file leaves the label as it was.
  const Size kept = label->getContentSize();
  h.log().clear();
  EXPECT_FALSE(label->setTTFConfig(TTFConfig("absent.ttf", 10)));
  EXPECT_EQ(label->getContentSize(), kept);
  // The stored configuration has to stay as well as the size. If the failed name were kept, a
  // later change that starts from getTTFConfig() would fail too.
  EXPECT_EQ(label->getTTFConfig().fontFilePath, "bold.ttf");
  EXPECT_EQ(h.log().lines().size(), 1u);
}

TEST_F(LabelTest, TextAndDimensionChangesUpdateTheSize) {
  Label* label = latin("1", 30);
  ASSERT_TRUE(label);
  const float one = label->getContentSize().width;
  label->setString("1000");
  // Four digits instead of one: more than three times the width, which leaves room for digits of
  // unequal width.
  EXPECT_GT(label->getContentSize().width, one * 3);
  EXPECT_EQ(label->getString(), "1000");
  label->setDimensions(300, 0);
  // A dimension of 0 means "fit the text", so the width is fixed at 300 while the height is one
  // line.
  EXPECT_EQ(label->getContentSize(), Size(300, label->getLineHeight()));
  label->setHeight(90);
  // Setting the height keeps the width of 300 set before.
  EXPECT_EQ(label->getContentSize(), Size(300, 90));
  label->setDimensions(0, 0);
  // With both dimensions back at 0 the label shrinks to its text again.
  EXPECT_LT(label->getContentSize().width, 300);
}

// --- lazy layout ---

// A recording draw of the node's subtree (no GL): what visiting it draws.
size_t drawRecorded(kite::Node& node, std::vector<kite::DrawBatch>* batches = nullptr) {
  kite::DrawTarget target;
  target.pixelWidth = 960;
  target.pixelHeight = 640;
  target.size = Size(480, 320);
  // With a null first argument nothing is sent to GL, and the vertices and batches stay pending in
  // the context, where the test can read them. The target describes 480x320 points on 960x640
  // pixels.
  kite::DrawContext context(nullptr, target);
  node.visit(context);
  // The context is a local, so the batches are copied out before it goes away on return.
  if (batches) *batches = context.pendingBatches();
  return context.pendingVertices().size();
}

TEST_F(LabelTest, ChangesLayOutOnceWhenTheSizeIsNextRead) {
  struct Case {
    const char* what;
    std::function<void(Label&)> change;
    bool laysOut;
  };
  // Changes to text, font, wrapping or alignment need a new layout. Setting the value a label
  // already has does not, and neither do colours, outline, shadow and position, which leave the
  // lines where they are. The system font size is no change either, since this label uses a font
  // file.
  const Case cases[] = {
      {"text", [](Label& l) { l.setString("Other text"); }, true},
      {"same text", [](Label& l) { l.setString("Some text"); }, false},
      {"font size", [](Label& l) { l.setTTFConfig(TTFConfig("latin.ttf", 31)); }, true},
      {"dimensions", [](Label& l) { l.setDimensions(60, 0); }, true},
      {"same dimensions", [](Label& l) { l.setDimensions(0, 0); }, false},
      {"max line width", [](Label& l) { l.setMaxLineWidth(50); }, true},
      {"alignment", [](Label& l) { l.setAlignment(TextHAlignment::Right, TextVAlignment::Bottom); },
       true},
      {"system font size", [](Label& l) { l.setSystemFontSize(40); }, false},
      {"text colour", [](Label& l) { l.setTextColor(Color4B(1, 2, 3, 255)); }, false},
      {"outline", [](Label& l) { l.enableOutline(Color4B(0, 0, 0, 255), 2); }, false},
      {"shadow", [](Label& l) { l.enableShadow(); }, false},
      {"node colour and place",
       [](Label& l) {
         l.setColor(kite::Color3B(9, 9, 9));
         l.setPosition(5, 5);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Label* label = latin("Some text", 20);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getLayoutCount(), 0u);  // made, never read
    const Size before = label->getContentSize();
    EXPECT_EQ(label->getLayoutCount(), 1u);
    // Applied twice to show that changes are collected: however many there are, the count stays at
    // 1 until something is read.
    c.change(*label);
    c.change(*label);
    EXPECT_EQ(label->getLayoutCount(), 1u);  // nothing read yet
    const Size after = label->getContentSize();
    // Size, line count and line rects all come from one layout, so reading each of them in turn
    // must not start another.
    label->getContentSize();
    label->getStringNumLines();
    label->getLineRect(0);
    EXPECT_EQ(label->getLayoutCount(), c.laysOut ? 2u : 1u);
    if (!c.laysOut) {
      EXPECT_EQ(after, before);
    }
  }
}

// A label that changes each frame, such as a timer, should cost nothing while hidden. After 100
// changes and 100 draws the count is still 0; once shown, it goes up by one at the first draw and
// then by one per change of text.
TEST_F(LabelTest, AHiddenLabelNeverLaysOutAndAShownOneOncePerChange) {
  kite::Scene* scene = h.runScene(kite::Scene::create());
  Label* label = latin("TIME 0", 30);
  ASSERT_TRUE(label);
  label->setVisible(false);
  scene->addChild(label);
  for (int frame = 1; frame <= 100; ++frame) {
    label->setString("TIME " + std::to_string(frame));
    h.step();
    drawRecorded(*scene);
  }
  EXPECT_EQ(label->getLayoutCount(), 0u);

  label->setVisible(true);
  EXPECT_GT(drawRecorded(*scene), 0u);
  EXPECT_EQ(label->getLayoutCount(), 1u);
  // Drawing again without a change reuses the layout.
  drawRecorded(*scene);
  EXPECT_EQ(label->getLayoutCount(), 1u);
  label->setString("TIME 101");
  drawRecorded(*scene);
  EXPECT_EQ(label->getLayoutCount(), 2u);
  EXPECT_EQ(label->getString(), "TIME 101");
}

TEST_F(LabelTest, ASizeSetAfterAChangeStandsUntilTheNextChange) {
  Label* label = latin("Short", 20);
  ASSERT_TRUE(label);
  const float shortWidth = label->getContentSize().width;
  label->setString("A much longer line");
  // The new text has left a layout pending. The size set here must win over it, so neither reading
  // the size nor drawing may later replace 7x9 with the size of the longer text.
  label->setContentSize(Size(7, 9));
  EXPECT_EQ(label->getContentSize(), Size(7, 9));
  drawRecorded(*label);  // drawing lays out but keeps the size
  EXPECT_EQ(label->getContentSize(), Size(7, 9));
  EXPECT_EQ(label->getBoundingBox().size, Size(7, 9));
  label->setString("Short");
  // A new text ends the override, and the size is measured from the text again.
  EXPECT_FLOAT_EQ(label->getContentSize().width, shortWidth);
}

// --- glyph atlas ---

TEST_F(LabelTest, LabelsOnOnePageDrawInOneBatch) {
  kite::SceneManager::shared().setContentScaleFactor(2);
  // The atlas is shared by all labels in the process. Clearing it means that only the glyphs made
  // here are counted, so one page is the right number below.
  kite::GlyphAtlas::shared().clear();
  kite::Node* root = kite::Node::create();
  Label* plain = latin("Score 1234", 20);
  Label* big = latin("GAME OVER", 40);
  Label* styled = latin("Best 99", 16);
  ASSERT_TRUE(plain && big && styled);
  styled->enableOutline(Color4B(0, 0, 0, 255), 2);
  styled->enableShadow(Color4B(0, 0, 255, 255), Size(2, -2));
  big->setColor(kite::Color3B(255, 0, 0));
  for (Label* l : {plain, big, styled}) root->addChild(l);

  std::vector<kite::DrawBatch> batches;
  // Each quad is two triangles, 6 vertices, and spaces have no quad. "Score 1234" has 9 glyphs and
  // "GAME OVER" has 8, while the 6 glyphs of "Best 99" are drawn three times: shadow, outline and
  // text. That makes 35 quads, or 210 vertices.
  const size_t vertices = drawRecorded(*root, &batches);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(kite::GlyphAtlas::shared().pageCount(), 1u);
  // A quad per glyph; the styled label adds its outline and shadow layers.
  EXPECT_EQ(vertices, 6u * (9 + 8 + 3 * 6));
  // Tinted by the node colour: the red label's quads are red.
  size_t red = 0;
  kite::DrawTarget target;
  kite::DrawContext context(nullptr, target);
  // Visited alone in a new context, so only this label's 8 glyphs are counted and all 48 vertices
  // must be red.
  big->visit(context);
  for (const kite::Vertex& v : context.pendingVertices())
    if (v.color == Color4B(255, 0, 0, 255)) ++red;
  EXPECT_EQ(red, 6u * 8);

  // A sprite of another texture between them splits the batch.
  kite::Image* image = kite::Image::create();
  image->initWithSize(4, 4, Color4B(0, 255, 0, 255));
  kite::Sprite* sprite = kite::Sprite::createWithTexture(kite::Texture2D::createWithImage(image));
  root->addChild(sprite, 0);
  // Raising the red label puts the sprite between labels: the order is plain, styled, sprite, big.
  // The first two share a batch, so there are three in all. Without this line the sprite would be
  // drawn last and there would be two.
  big->setLocalZOrder(1);
  drawRecorded(*root, &batches);
  EXPECT_EQ(batches.size(), 3u);
}

TEST_F(LabelTest, TheAtlasStaysBoundedAndStartsOverWhenFull) {
  kite::GlyphAtlas& atlas = kite::GlyphAtlas::shared();
  atlas.clear();
  // The generation changes when the atlas drops its pages and starts packing again, so comparing
  // it with this value tells when that has happened.
  const uint64_t generation = atlas.generation();
  kite::SceneManager::shared().setContentScaleFactor(4);
  Label* label = latin("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10);
  ASSERT_TRUE(label);
  // Ever larger sizes until the pages run out and packing starts over.
  for (float size = 60; atlas.generation() == generation && size < 200; size += 8) {
    // Each new size needs its own set of 26 glyphs, and at a scale factor of 4 a size of 60 is
    // already 240 pixels per em, so the pages fill up quickly. The limit of 200 in the loop ends
    // it if the atlas never starts over, and the check after it then fails.
    label->setTTFConfig(TTFConfig("latin.ttf", size));
    drawRecorded(*label);
    EXPECT_LE(atlas.pageCount(), kite::GlyphAtlas::kMaxPages);
  }
  EXPECT_NE(atlas.generation(), generation);
  EXPECT_LE(atlas.pageCount(), kite::GlyphAtlas::kMaxPages);
  // The label drawn last still has every glyph.
  EXPECT_EQ(drawRecorded(*label), 6u * 26);
  // Glyphs larger than a page: the label draws its own texture as one quad.
  label->setString("W");
  // At a factor of 4 this is 1600 pixels per em. One quad textured with the label's own texture
  // shows that the atlas was bypassed.
  label->setTTFConfig(TTFConfig("latin.ttf", 400));
  std::vector<kite::DrawBatch> batches;
  EXPECT_EQ(drawRecorded(*label, &batches), 6u);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].texture.get(), label->getTexture());
}

TEST_F(LabelTest, EmptyTextMeasuresZeroOrTheDimensions) {
  Label* empty = latin("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->getContentSize(), Size(0, 0));
  // An empty text has no lines at all, unlike "\n", yet the line height is known because it comes
  // from the font alone.
  EXPECT_EQ(empty->getStringNumLines(), 0);
  EXPECT_GT(empty->getLineHeight(), 0);
  EXPECT_EQ(empty->getTexture(), nullptr);
  Label* boxed = latin("", 14, Size(100, 40));
  // Given dimensions hold even with nothing to show in them.
  EXPECT_EQ(boxed->getContentSize(), Size(100, 40));
  // Spaces have width but no ink.
  Label* spaces = latin("   ");
  EXPECT_GT(spaces->getContentSize().width, 0);
  EXPECT_EQ(spaces->getTexture(), nullptr);
  // The label that started empty must measure and draw normally once it has text, so the empty
  // state may not stick.
  empty->setString("Hi");
  EXPECT_GT(empty->getContentSize().width, 0);
  EXPECT_NE(empty->getTexture(), nullptr);
}

// --- system fonts ---

TEST_F(LabelTest, SystemFontNamesResolveToAnInstalledFont) {
  for (const char* family : {"Arial", "Helvetica", "Marker Felt", "No Such Family", ""}) {
    SCOPED_TRACE(family);
    Label* label = Label::createWithSystemFont("BEST:12", family, 30);
    ASSERT_TRUE(label);
    // These families may not be installed. Each name must still lead to a font file that exists,
    // because a label with a system font is not allowed to fail over its name.
    EXPECT_TRUE(std::filesystem::exists(label->getFontFilePath())) << label->getFontFilePath();
    EXPECT_TRUE(label->isSystemFont());
    EXPECT_GT(label->getContentSize().width, 30);
  }
  Label* dejavu = Label::createWithSystemFont("x", "DejaVu Sans", 30);
  // A family that is installed must resolve to its own file. The full name with its ending also
  // rules out the bold face, DejaVuSans-Bold.ttf.
  EXPECT_NE(dejavu->getFontFilePath().find("DejaVuSans.ttf"), std::string::npos);
}

TEST_F(LabelTest, SystemFontSizeAndNameCanChange) {
  Label* label = Label::createWithSystemFont("0", "Helvetica", 30);
  ASSERT_TRUE(label);
  const Size at30 = label->getContentSize();
  label->setSystemFontSize(60);
  EXPECT_FLOAT_EQ(label->getSystemFontSize(), 60);
  // The tolerance is tight, which means the layout scales with the font size instead of rounding
  // each glyph to whole units.
  EXPECT_NEAR(label->getContentSize().width, at30.width * 2, 0.01);
  EXPECT_NEAR(label->getContentSize().height, at30.height * 2, 0.01);

  // A font file through the search paths also works as a system font name.
  ASSERT_TRUE(label->setSystemFontName("latin.ttf"));
  EXPECT_NE(label->getFontFilePath().find("latin.ttf"), std::string::npos);

  // A TTF label turned into a system-font label keeps its size.
  Label* ttf = latin("0", 25);
  ASSERT_TRUE(ttf->setSystemFontName("Arial"));
  EXPECT_FLOAT_EQ(ttf->getSystemFontSize(), 25);
}

// --- bad input ---

TEST_F(LabelTest, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    int codePoints;
  };
  // Octal escapes are used where a letter follows, because a hex escape takes in all hex digits
  // after it: "\xffb" would read the b as part of the number. The last case gives its length
  // explicitly, since the zero byte inside would end the string, and the zero counts as a
  // character of its own.
  const Case cases[] = {
      {"a\377b", 3},            // a byte that never starts a character (octal: \377 is 0xff)
      {"\xc3", 1},              // truncated at the end
      {"\344\275a", 2},         // truncated before another character
      {"\xed\xa0\x80", 1},      // a surrogate
      {"\xf4\x90\x80\x80", 1},  // past U+10FFFF
      {"\xc0\xaf", 2},          // overlong lead, then a stray continuation
      {"\xe2\x82\xac", 1},      // a valid euro sign for comparison
      {std::string("a\0b", 3), 3},
  };
  for (const Case& c : cases) {
    // PrintToString escapes bytes that cannot be printed, so a failing case can be recognised in
    // the output.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Label* label = latin(c.bytes);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getStringLength(), c.codePoints);
    label->getTexture();  // rasterising must not trip either
  }
  // One replacement character is as wide as U+FFFD written correctly.
  EXPECT_FLOAT_EQ(latin("\xff")->getContentSize().width,
                  latin("\xef\xbf\xbd")->getContentSize().width);
}

// Three ways to fail: no such file, a file that is not a font, and a good font at size 0. Each
// gives null and a single log line, and for the first two that line must name the file.
TEST_F(LabelTest, MissingOrBrokenFontGivesNullAndOneLogLine) {
  h.log().clear();
  EXPECT_EQ(Label::createWithTTF("x", "nowhere.ttf", 20), nullptr);
  ASSERT_EQ(h.log().lines().size(), 1u);
  EXPECT_TRUE(h.log().contains("nowhere.ttf"));

  h.writeResource("broken.ttf", "not a font at all");
  h.log().clear();
  EXPECT_EQ(Label::createWithTTF("x", "broken.ttf", 20), nullptr);
  ASSERT_EQ(h.log().lines().size(), 1u);
  EXPECT_TRUE(h.log().contains("broken.ttf"));

  h.log().clear();
  EXPECT_EQ(Label::createWithTTF("x", "latin.ttf", 0), nullptr);
  EXPECT_EQ(h.log().lines().size(), 1u);
}

// --- the rendered texture (CPU copy, no GL needed) ---

// The most opaque texel and how many texels carry colour `c` (within 8).
struct TextureScan {
  Color4B strongest{0, 0, 0, 0};
  int matching = 0;
};
TextureScan scan(const kite::Texture2D& t, const Color4B& c) {
  TextureScan s;
  for (int y = 0; y < t.getPixelsHigh(); ++y)
    for (int x = 0; x < t.getPixelsWide(); ++x) {
      const Color4B p = t.getPixel(x, y);
      // Strictly greater, so among equally opaque texels the first one found is kept.
      if (p.a > s.strongest.a) s.strongest = p;
      // Texels with an alpha of 200 or less are left out, as they are the soft edges of glyphs and
      // shadows, not solid colour.
      if (p.a > 200 && std::abs(p.r - c.r) <= 8 && std::abs(p.g - c.g) <= 8 &&
          std::abs(p.b - c.b) <= 8)
        ++s.matching;
    }
  return s;
}

TEST_F(LabelTest, TextColourOutlineAndShadowAreBakedIn) {
  kite::SceneManager::shared().setContentScaleFactor(2);
  const Color4B red(255, 0, 0, 255), white(255, 255, 255, 255), black(0, 0, 0, 255);
  Label* plain = latin("HOT", 26);
  ASSERT_TRUE(plain);
  plain->setTextColor(red);
  // The solid core of a letter must be fully opaque and exactly the text colour, which shows that
  // the colour is in the texture itself and not only added as a tint when drawing.
  EXPECT_EQ(scan(*plain->getTexture(), red).strongest, red);
  const Rect plainInk = plain->getTextureRect();

  // Outline: white pixels around the black glyphs, reaching the outline size out.
  Label* outlined = latin("HOT", 26);
  outlined->setTextColor(black);
  outlined->enableOutline(white, 3);
  EXPECT_TRUE(outlined->isOutlineEnabled());
  EXPECT_GT(scan(*outlined->getTexture(), white).matching, 100);
  EXPECT_GT(scan(*outlined->getTexture(), black).matching, 100);
  const Rect outlinedInk = outlined->getTextureRect();
  // An outline of 3 reaches out on both sides, so the ink grows by 6 in each direction. It is
  // measured in points, so the factor of 2 does not change the number.
  EXPECT_NEAR(outlinedInk.size.width, plainInk.size.width + 6, 1);
  EXPECT_NEAR(outlinedInk.size.height, plainInk.size.height + 6, 1);
  // Effects enlarge the ink but not the content size, so turning one on does not move the label or
  // its neighbours.
  EXPECT_EQ(outlined->getContentSize(), plain->getContentSize());

  // Shadow: the ink grows toward the offset, in the shadow colour.
  Label* shadowed = latin("HOT", 26);
  shadowed->setTextColor(white);
  shadowed->enableShadow(Color4B(0, 0, 255, 255), Size(4, -4));
  const Rect shadowInk = shadowed->getTextureRect();
  // The offset points right and down. The left edge therefore stays where the letters are, the
  // right edge moves out by 4 and the bottom edge goes down by 4.
  EXPECT_NEAR(shadowInk.getMinX(), plainInk.getMinX(), 0.01);
  EXPECT_NEAR(shadowInk.getMaxX(), plainInk.getMaxX() + 4, 0.01);
  EXPECT_NEAR(shadowInk.getMinY(), plainInk.getMinY() - 4, 0.01);
  EXPECT_GT(scan(*shadowed->getTexture(), Color4B(0, 0, 255, 255)).matching, 100);

  shadowed->disableEffect();
  EXPECT_FALSE(shadowed->isShadowEnabled());
  // With the effects off, the ink rect must return to exactly that of the plain label, with no
  // margin left over.
  EXPECT_EQ(shadowed->getTextureRect(), plainInk);
}

TEST_F(LabelTest, TextureFollowsChangesLazily) {
  Label* label = latin("A", 20);
  kite::Texture2D* first = label->getTexture();
  ASSERT_TRUE(first);
  EXPECT_EQ(label->getTexture(), first);  // nothing changed: kept
  label->setString("AB");
  kite::Texture2D* second = label->getTexture();
  ASSERT_TRUE(second);
  EXPECT_GT(second->getPixelsWide(), first->getPixelsWide());
  kite::SceneManager::shared().setContentScaleFactor(2);
  // The label itself is not touched here. The new factor alone must make getTexture() produce a
  // fresh texture, about twice as wide for the same text.
  EXPECT_NEAR(label->getTexture()->getPixelsWide(), second->getPixelsWide() * 2, 2);
}

// --- on screen ---

class LabelRenderTest : public render_test::RenderTest {
 protected:
  static constexpr unsigned char kGreyValue = render_test::kGrey.r;
};

TEST_F(LabelRenderTest, LabelDrawsTintedAndAlignedInTheFrame) {
  using render_test::colorNear;
  kite::SceneManager::shared().setContentScaleFactor(2);
  kite::Scene* scene = runBackground();
  // Full blocks make solid ink; right-aligned in a 200-unit box at the centre.
  Label* label = Label::createWithTTF("\u2588\u2588", kLatinFont, 20, Size(200, 40),
                                      TextHAlignment::Right, TextVAlignment::Center);
  ASSERT_TRUE(label);
  label->setPosition(240, 160);  // the box spans x 140..340, y 140..180
  label->setColor(kite::Color3B(255, 0, 0));
  scene->addChild(label);
  h.step(2);
  const Rect line = label->getLineRect(0);
  // The text is two blocks side by side, so three quarters of the line is the middle of the second
  // block, far from any edge. 140 is the left side of the box.
  const float inkX = 140 + line.origin.x + line.size.width * 0.75f;
  EXPECT_TRUE(colorNear(at(inkX, 160), render_test::kRed));
  EXPECT_TRUE(colorNear(at(150, 160), render_test::kGrey));  // left part stays empty

  label->setOpacity(128);
  h.step(1);
  // An opacity of 128 is about half: the red channel gets 128 from the label and 20 from the
  // background behind it, 148 together, while green and blue keep only the background's 20.
  EXPECT_TRUE(colorNear(at(inkX, 160), Color4B(148, 20, 20, 255), 4));
}

// Glyph quads from the atlas land on the pixels of the composed texture:
// the label and a sprite of its getTexture() at the same place draw the
// same frame.
TEST_F(LabelRenderTest, AtlasGlyphsDrawWhatTheComposedTextureShows) {
  kite::SceneManager::shared().setContentScaleFactor(2);
  kite::Scene* scene = runBackground();
  Label* label = Label::createWithTTF("Hot Ice 42", kLatinFont, 24);
  ASSERT_TRUE(label);
  label->setTextColor(Color4B(255, 220, 0, 255));
  label->enableOutline(Color4B(0, 0, 0, 255), 2);
  label->enableShadow(Color4B(0, 0, 255, 255), Size(3, -3));
  label->setPosition(240, 160);
  scene->addChild(label);
  h.step(2);
  const Rect ink = label->getTextureRect();
  // The lower left corner of the label in the scene. Subtracting the anchor offset is enough
  // because the label is neither scaled nor rotated.
  const Vec2 origin = label->getPosition() - label->getAnchorPointInPoints();
  // Points become pixels by the factor of 2. The region starts 2 pixels early and is 4 larger, so
  // ink at the edges is included despite the rounding of the casts.
  const int x0 = static_cast<int>((origin.x + ink.getMinX()) * 2) - 2;
  const int y0 = static_cast<int>((origin.y + ink.getMinY()) * 2) - 2;
  const int w = static_cast<int>(ink.size.width * 2) + 4,
            hgt = static_cast<int>(ink.size.height * 2) + 4;
  const std::vector<unsigned char> fromAtlas = renderer->readPixels(x0, y0, w, hgt);

  kite::Sprite* composed = kite::Sprite::createWithTexture(label->getTexture());
  ASSERT_TRUE(composed);
  // The sprite is placed by its centre, so half the ink size is added to the corner of the ink to
  // cover the same pixels as the label did.
  composed->setPosition(origin + ink.origin + Vec2(ink.size.width / 2, ink.size.height / 2));
  // The label is hidden so that the second frame shows the sprite alone. If both were drawn, the
  // soft edges would blend twice and the comparison would mean nothing.
  label->setVisible(false);
  scene->addChild(composed);
  h.step(1);
  const std::vector<unsigned char> fromTexture = renderer->readPixels(x0, y0, w, hgt);

  ASSERT_EQ(fromAtlas.size(), fromTexture.size());
  int inked = 0, different = 0;
  // Steps through the pixels at four bytes each. A pixel counts as inked when its red or blue
  // differs from the background, and as different when any colour channel is off by more than 24.
  // Alpha is not compared.
  for (size_t i = 0; i < fromAtlas.size(); i += 4) {
    if (fromTexture[i] != kGreyValue || fromTexture[i + 2] != kGreyValue) ++inked;
    int d = 0;
    for (size_t c = 0; c < 3; ++c)
      d = std::max(d, std::abs(int(fromAtlas[i + c]) - int(fromTexture[i + c])));
    if (d > 24) ++different;
  }
  // Two empty frames would agree perfectly, so a minimum of ink is required first. The limit below
  // is 2% of it: for 2500 inked pixels, fewer than 50 may differ.
  EXPECT_GT(inked, 2000);
  // Overlapping outlines of neighbouring glyphs blend a little differently.
  EXPECT_LT(different, inked / 50) << "of " << inked << " inked pixels";
}

}  // namespace
