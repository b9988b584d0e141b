// Images, textures, the texture cache, sprite frames and sprite geometry:
// everything here works without a GL context.
#include "kite/Image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Harness.h"
#include "kite/Config.h"
#include "kite/FileUtils.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrameCache.h"
#include "kite/Texture2D.h"
#include "kite/TextureCache.h"
#include "render_fixture.h"

namespace {

using namespace render_test;
using kite::Color4B;
using kite::Image;
using kite::Rect;
using kite::Size;
using kite::Sprite;
using kite::Vec2;

// A 16x16 JPEG: left half red, right half blue (quality 95, no chroma subsampling).
const unsigned char kJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02,
    0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04,
    0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06,
    0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x06, 0x08,
    0x0b, 0x0c, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a, 0x07, 0x06, 0x07, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0xff, 0xc0,
    0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xff, 0xc4, 0x00, 0x1f, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05,
    0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7d, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21,
    0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23,
    0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17,
    0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7,
    0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5,
    0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xff, 0xc4, 0x00, 0x1f, 0x01, 0x00, 0x03,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x11, 0x00,
    0x02, 0x01, 0x02, 0x04, 0x04, 0x03, 0x04, 0x07, 0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00,
    0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15,
    0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27,
    0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6,
    0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4,
    0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9,
    0xfa, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0xf8,
    0xbe, 0xbf, 0x94, 0xcf, 0xf7, 0xf0, 0xf9, 0x0e, 0xbf, 0xea, 0xa0, 0xff, 0x00, 0x9a, 0xf3, 0xeb,
    0xca, 0xff, 0x00, 0x95, 0x73, 0xfe, 0x94, 0x0f, 0x90, 0xeb, 0xfe, 0xaa, 0x0f, 0xf9, 0xaf, 0x3f,
    0xff, 0xd9,
};

// The texture and frame caches are reached through shared(), so entries from one test would still
// be there for the next; this fixture empties them between tests. gtest builds a new fixture
// object for each test, so each one also gets its own Harness, which the tests use to write
// resource files, to find the writable directory and to read the log.
class ImageTest : public ::testing::Test {
 protected:
  // gtest calls this before it destroys the fixture, so the caches are emptied while h still
  // exists. Tests reuse file names with other contents: q.png is 8 pixels wide in one and 4 in
  // another, and wide.png is 11x10 in one and 64x32 in another. A texture left in the cache could
  // answer for the wrong file.
  void TearDown() override {
    kite::TextureCache::shared().removeAllTextures();
    kite::SpriteFrameCache::shared().removeSpriteFrames();
  }
  testing_support::Harness h;
};

// Reads one pixel from each corner of a picture with four differently coloured quadrants, so a
// flipped row order or mirrored columns would put a wrong colour in at least one corner.
TEST_F(ImageTest, PngRoundTripKeepsEveryPixelAndRowOrder) {
  const std::string name = writeQuadrants(h, "q.png", 8);
  Image* image = Image::createWithFile(name);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getWidth(), 8);
  EXPECT_EQ(image->getHeight(), 8);
  EXPECT_EQ(image->getPixel(0, 0), kRed);  // the file's first row is the top
  EXPECT_EQ(image->getPixel(7, 0), kGreen);
  EXPECT_EQ(image->getPixel(0, 7), kBlue);
  EXPECT_EQ(image->getPixel(7, 7), kWhite);
  // Column 8 is one past the end of an 8 pixel wide row. Reading there must give transparent
  // black, not the first pixel of the next row.
  EXPECT_EQ(image->getPixel(8, 0), Color4B(0, 0, 0, 0));
  // The image stores the resolved path under the resource directory, not just the short file name.
  EXPECT_EQ(image->getFilePath(), h.resourceDir() + "q.png");

  // Four different channel values show up any swap of channels, and the low alpha shows up colour
  // multiplied by alpha on the way: 10 * 40 / 255 would come back as about 2 instead of 10. Pixel
  // (2, 1) is the last one of the 3x2 image.
  Image translucent;
  translucent.initWithSize(3, 2, Color4B(10, 20, 30, 40));
  ASSERT_TRUE(translucent.saveToPng(h.writableDir() + "t.png"));
  Image back;
  ASSERT_TRUE(back.initWithFile(h.writableDir() + "t.png"));
  EXPECT_EQ(back.getPixel(2, 1), Color4B(10, 20, 30, 40));
}

// JPEG is lossy, so colours are compared with a tolerance of 8, at columns 2 and 13, well away
// from the red and blue border between columns 7 and 8. Alpha is compared exactly: a JPEG has
// none, so the decoder must fill in 255.
TEST_F(ImageTest, JpegDecodesToOpaqueRgba) {
  Image image;
  ASSERT_TRUE(image.initWithData(kJpeg, sizeof kJpeg, "fixture.jpg"));
  EXPECT_EQ(image.getWidth(), 16);
  EXPECT_EQ(image.getHeight(), 16);
  EXPECT_TRUE(colorNear(image.getPixel(2, 8), kRed, 8));
  EXPECT_TRUE(colorNear(image.getPixel(13, 8), kBlue, 8));
  EXPECT_EQ(image.getPixel(13, 8).a, 255);
}

// Each bad input must leave the image empty and write a single log line with both the reason and
// the file name. The callers built on top of the decoder, the texture cache and Sprite::create,
// must then pass the failure on as null.
TEST_F(ImageTest, UndecodableOrMissingFilesFailWithOneLogLine) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  Image good;
  good.initWithSize(4, 4, kRed);
  std::vector<unsigned char> png = good.encodePng();
  // Half of the encoded bytes still begin with a valid PNG signature, so this case gets past
  // format detection and fails on the data that is missing. The 200 bytes of JPEG below do the
  // same for the other decoder.
  const std::string truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  const std::string jpegHead(reinterpret_cast<const char*>(kJpeg), 200);
  const Case cases[] = {
      {"text.png", "not an image at all", "cannot decode image"},
      {"cut.png", truncated, "cannot decode image"},
      {"cut.jpg", jpegHead, "cannot decode image"},
      {"empty.png", "", "cannot decode image"},
  };
  for (const Case& c : cases) {
    h.writeResource(c.name, c.bytes);
    // Cleared after the file is written and just before the load, so the count below covers this
    // one load.
    h.log().clear();
    Image image;
    EXPECT_FALSE(image.initWithFile(c.name)) << c.name;
    EXPECT_TRUE(image.isEmpty()) << c.name;
    EXPECT_EQ(h.log().lines().size(), 1u) << c.name;
    EXPECT_TRUE(h.log().contains(c.logged)) << c.name;
    EXPECT_TRUE(h.log().contains(c.name)) << c.name;
    // These two calls try the same bad file again, so they come after the log checks; lines they
    // add would spoil the count of one.
    EXPECT_EQ(kite::TextureCache::shared().addImage(c.name), nullptr) << c.name;
    EXPECT_EQ(Sprite::create(c.name), nullptr) << c.name;
  }
  h.log().clear();
  EXPECT_EQ(Sprite::create("nowhere.png"), nullptr);
  EXPECT_EQ(h.log().lines().size(), 1u);
  EXPECT_TRUE(h.log().contains("image 'nowhere.png' not found"));
}

// Bitwise CRC-32 in the form that PNG uses: start with all bits set, take each byte from its
// lowest bit up, and invert the result. The test needs it because a chunk with a wrong checksum
// could be refused for that reason and never reach the size check.
uint32_t crc32Of(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    // Through unsigned char first: a plain char may be signed, and a byte such as 0x89 would then
    // be extended with ones into the upper 24 bits.
    crc ^= static_cast<unsigned char>(ch);
    // 0u - (crc & 1u) is a mask: all ones when the lowest bit is set and zero when it is not, so
    // the polynomial is mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores its integers with the highest byte first. Each cast keeps the low eight bits of the
// shifted value, so 16384 (0x4000) gives the bytes 00 00 40 00.
std::string bigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// Builds length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data together. An empty IEND chunk therefore has length 0 and takes 12 bytes in
// all.
std::string pngChunk(const std::string& type, const std::string& data) {
  return bigEndian(static_cast<uint32_t>(data.size())) + type + data +
         bigEndian(crc32Of(type + data));
}

// A well-formed PNG header declaring width x height RGBA, with a token
// IDAT: a decoder that trusts it allocates the whole image.
std::string pngDeclaring(uint32_t width, uint32_t height) {
  // The explicit length 5 is needed because the literal holds zero bytes; without it the string
  // would end at the first one. With the two 4-byte sizes this makes the 13 bytes that an IHDR
  // chunk must have. The literals below pass their length for the same reason.
  const std::string ihdr = bigEndian(width) + bigEndian(height) + std::string("\x08\x06\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
         pngChunk("IDAT", std::string("\x78\x9c\x03\0\0\0\0\x01", 8)) + pngChunk("IEND", "");
}

// The 16x16 fixture with its frame header claiming width x height.
std::string jpegDeclaring(uint16_t width, uint16_t height) {
  std::string bytes(reinterpret_cast<const char*>(kJpeg), sizeof kJpeg);
  // After the two marker bytes come two bytes of length and one of sample precision, so the sizes
  // start at offset 5. JPEG puts the height before the width, each with its high byte first: a
  // height of 4097 is written as 0x10, 0x01 at offsets 5 and 6.
  const size_t sof = bytes.find("\xff\xc0");
  bytes[sof + 5] = static_cast<char>(height >> 8);
  bytes[sof + 6] = static_cast<char>(height & 0xFF);
  bytes[sof + 7] = static_cast<char>(width >> 8);
  bytes[sof + 8] = static_cast<char>(width & 0xFF);
  return bytes;
}

// Small inputs that claim huge sizes must be refused with a message giving the claimed size. The
// cap of 16777216 is 4096 * 4096, so 4097x4096 is over it by one column of 4096 pixels. A side of
// 16384 is refused only for its area, while 1x16385 has a tiny area and is refused for its side.
TEST_F(ImageTest, DecodersRefuseAnAreaOverTheCapBeforeAllocating) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  const Case cases[] = {
      {"side.png", pngDeclaring(16384, 16384),
       "16384x16384 is more than image.maxPixels (16777216)"},
      {"area.png", pngDeclaring(4097, 4096), "4097x4096 is more than image.maxPixels (16777216)"},
      {"tall.png", pngDeclaring(1, 16384 + 1), "bad size 1x16385"},
      {"area.jpg", jpegDeclaring(4096, 4097), "4096x4097 is more than image.maxPixels (16777216)"},
      {"side.jpg", jpegDeclaring(16384, 16384), "16384x16384 is more than image.maxPixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.log().clear();
    Image image;
    EXPECT_FALSE(image.initWithData(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                    c.bytes.size(), c.name));
    EXPECT_TRUE(image.isEmpty());
    ASSERT_EQ(h.log().lines().size(), 1u);
    EXPECT_TRUE(h.log().contains(std::string("cannot decode image '") + c.name + "': " + c.logged))
        << h.log().texts()[0];
  }
  // At the cap the header is accepted: what fails then is the token data.
  h.log().clear();
  // 4096 * 4096 is exactly the cap, so this shows that the comparison is "more than" and not "at
  // least". Decoding still fails, which is why the check is on the message and not on the result.
  const std::string atCap = pngDeclaring(4096, 4096);
  Image image;
  EXPECT_FALSE(image.initWithData(reinterpret_cast<const unsigned char*>(atCap.data()),
                                  atCap.size(), "cap.png"));
  EXPECT_FALSE(h.log().contains("maxPixels"));
}

TEST_F(ImageTest, TheAreaCapIsASetting) {
  // With a cap of 100, 10x10 is exactly at it and loads, while 11x10 = 110 and the 16x16 fixture =
  // 256 are refused.
  ASSERT_TRUE(kite::Config::shared().loadFromString(R"({"image": {"maxPixels": 100}})"));
  const std::string ten = writeSolid(h, "ten.png", 10, 10, kRed);
  const std::string wide = writeSolid(h, "wide.png", 11, 10, kRed);
  h.log().clear();
  EXPECT_NE(Image::createWithFile(ten), nullptr);
  EXPECT_EQ(Image::createWithFile(wide), nullptr);
  EXPECT_TRUE(h.log().contains("11x10 is more than image.maxPixels (100) pixels"));
  EXPECT_FALSE(Image().initWithData(kJpeg, sizeof kJpeg, "fixture.jpg"));  // 16 x 16

  // A value that is no positive integer logs and keeps the default.
  for (const char* bad : {R"({"image": {"maxPixels": 0}})", R"({"image": {"maxPixels": "x"}})"}) {
    SCOPED_TRACE(bad);
    ASSERT_TRUE(kite::Config::shared().loadFromString(bad));
    h.log().clear();
    // 256 pixels would fail under the cap of 100 set earlier, so this success shows that a bad
    // value brings back the default and not the last good setting.
    EXPECT_TRUE(Image().initWithData(kJpeg, sizeof kJpeg, "fixture.jpg"));
    EXPECT_EQ(h.log().lines().size(), 1u);
    EXPECT_TRUE(h.log().contains("image.maxPixels"));
  }
}

TEST_F(ImageTest, ContentSizeIsPixelsOverTheContentScaleFactor) {
  const std::string name = writeSolid(h, "wide.png", 64, 32, kRed);
  for (float factor : {1.f, 2.f, 4.f}) {
    // Emptying the cache before changing the factor makes each round load its own texture instead
    // of getting the one made under the previous factor.
    kite::TextureCache::shared().removeAllTextures();
    kite::SceneManager::shared().setContentScaleFactor(factor);
    kite::Texture2D* texture = kite::TextureCache::shared().addImage(name);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide(), 64);
    EXPECT_EQ(texture->getContentSize(), Size(64 / factor, 32 / factor)) << factor;
    Sprite* sprite = Sprite::create(name);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(64 / factor, 32 / factor)) << factor;
    // A rect is in points.
    Sprite* part = Sprite::create(name, Rect(0, 0, 8, 4));
    // The sprite keeps its 8x4 points at each factor, and the frame's pixel rect grows instead: at
    // factor 2, Rect(2, 2, 8, 4) becomes (4, 4, 16, 8). At factor 4 the whole texture is 16x8
    // points, so the rect still fits.
    EXPECT_EQ(part->getContentSize(), Size(8, 4));
    EXPECT_EQ(kite::SpriteFrame::createWithTexture(texture, Rect(2, 2, 8, 4))->getRectInPixels(),
              Rect(2 * factor, 2 * factor, 8 * factor, 4 * factor));
  }
}

// A bare name found through a search path, a relative path and an absolute path all lead to one
// file, so they must share one cache entry. Otherwise the same picture would be held in memory
// several times.
TEST_F(ImageTest, CacheKeysByResolvedPath) {
  writeSolid(h, "sub/a.png", 4, 4, kRed);
  kite::FileUtils::shared().addSearchPath("sub");
  kite::TextureCache& cache = kite::TextureCache::shared();
  kite::Texture2D* byName = cache.addImage("a.png");
  ASSERT_TRUE(byName);
  EXPECT_EQ(cache.addImage("sub/a.png"), byName);
  EXPECT_EQ(cache.addImage(h.resourceDir() + "sub/a.png"), byName);
  EXPECT_EQ(cache.getTextureForKey("a.png"), byName);
  EXPECT_EQ(cache.size(), 1u);
  // The cache keeps its texture alive; removing it gives a fresh one next time.
  byName->retain();
  // The retain above keeps the old texture alive once the cache lets go of it. Without it the
  // memory could be freed and the new texture could land at the same address, which would upset
  // the comparison of pointers. The release at the end balances the retain.
  cache.removeAllTextures();
  EXPECT_EQ(cache.getTextureForKey("a.png"), nullptr);
  kite::Texture2D* again = cache.addImage("a.png");
  EXPECT_NE(again, byName);
  byName->release();
}

// The texture holds a copy of its image that can be read without GL, and updateWithData must
// change that copy too. Pixel (3, 0) is the top right corner of a 4x4 picture, so it starts green.
// An update at x = 4 lies outside and must be refused with one log line.
TEST_F(ImageTest, TextureKeepsItsPixelsForCollisionTests) {
  const std::string name = writeQuadrants(h, "q.png", 4);
  kite::Texture2D* texture = kite::TextureCache::shared().addImage(name);
  ASSERT_TRUE(texture && texture->getImage());
  EXPECT_EQ(texture->getPixel(3, 0), kGreen);
  const unsigned char blue[4] = {0, 0, 255, 255};
  EXPECT_TRUE(texture->updateWithData(blue, 3, 0, 1, 1));
  EXPECT_EQ(texture->getPixel(3, 0), kBlue);
  h.log().clear();
  EXPECT_FALSE(texture->updateWithData(blue, 4, 0, 1, 1));
  EXPECT_EQ(h.log().lines().size(), 1u);
}

TEST_F(ImageTest, SpriteDefaultsAndTextureSwaps) {
  Sprite* empty = Sprite::create();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->getContentSize(), Size());
  EXPECT_EQ(empty->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(empty->getTexture(), nullptr);

  const std::string small = writeSolid(h, "small.png", 10, 6, kRed);
  const std::string big = writeSolid(h, "big.png", 40, 30, kBlue);
  // A sprite that had no image takes the whole first texture.
  empty->setTexture(kite::TextureCache::shared().addImage(small));
  EXPECT_EQ(empty->getContentSize(), Size(10, 6));
  // Swapping a texture keeps the rect; by file it shows the whole image.
  empty->setTexture(kite::TextureCache::shared().addImage(big));
  EXPECT_EQ(empty->getContentSize(), Size(10, 6));
  empty->setTexture(big);
  EXPECT_EQ(empty->getContentSize(), Size(40, 30));
  // A file that cannot be loaded leaves the sprite as it was, still 40x30, and is named in the
  // log.
  h.log().clear();
  empty->setTexture("missing.png");
  EXPECT_EQ(empty->getContentSize(), Size(40, 30));
  EXPECT_TRUE(h.log().contains("missing.png"));

  empty->setTextureRect(Rect(5, 5, 20, 10));
  EXPECT_EQ(empty->getContentSize(), Size(20, 10));
  // With no scale or rotation set, the bounding box has the same size as the content.
  EXPECT_EQ(empty->getBoundingBox().size, Size(20, 10));
}

TEST_F(ImageTest, SpriteFramesByNameAndTrimmedFrames) {
  const std::string name = writeSolid(h, "sheet.png", 64, 64, kRed);
  kite::SpriteFrameCache& frames = kite::SpriteFrameCache::shared();
  kite::SpriteFrame* frame = kite::SpriteFrame::create(name, Rect(8, 8, 16, 12));
  ASSERT_TRUE(frame);
  frames.addSpriteFrame(frame, "piece");
  Sprite* sprite = Sprite::createWithSpriteFrameName("piece");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->getContentSize(), Size(16, 12));
  // The sprite made by name must show the very frame that was registered under it.
  EXPECT_TRUE(sprite->isFrameDisplayed(frame));

  // A trimmed frame keeps its untrimmed size and places the quad by its offset.
  kite::SpriteFrame* trimmed = kite::SpriteFrame::createWithTexture(
      frame->getTexture(), Rect(0, 0, 10, 10), false, Vec2(3, -2), Size(30, 20));
  sprite->setSpriteFrame(trimmed);
  EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
  // The 10x10 quad is centred in the untrimmed 30x20 and then moved by the offset: (30 - 10) / 2 +
  // 3 = 13 and (20 - 10) / 2 - 2 = 3.
  EXPECT_EQ(sprite->getOffsetPosition(), Vec2(10 + 3, 5 - 2));

  h.log().clear();
  EXPECT_EQ(Sprite::createWithSpriteFrameName("nope"), nullptr);
  EXPECT_TRUE(h.log().contains("no sprite frame named 'nope'"));
  EXPECT_EQ(kite::SpriteFrame::create("absent.png", Rect(0, 0, 1, 1)), nullptr);
}

}  // namespace
