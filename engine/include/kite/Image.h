// Image: decoded pixels in memory, RGBA8, rows from the top (as files store
// them). Decodes PNG and JPEG (by their signatures, not the file name) and
// writes PNG. It does not scale, convert colour spaces or touch the GPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kite/Geometry.h"
#include "kite/Object.h"

namespace kite {

class Image : public Object {
 public:
  // Larger images are refused: they are a corrupt header, not a game asset.
  static constexpr int kMaxSide = 16384;
  // Decoded PNG and JPEG files are also capped in area (the setting
  // kMaxPixelsSetting of the configuration file), checked on the header
  // before any pixel is allocated.
  static constexpr int kDefaultMaxPixels = 16777216;
  static constexpr const char* kMaxPixelsSetting = "image.maxPixels";

  Image() = default;
  // An empty image (0 x 0); fill it with one of the init calls.
  static Image* create();
  // Null (logged) when the file is missing or cannot be decoded.
  static Image* createWithFile(const std::string& name);
  bool init() { return true; }

  // The name goes through the file search paths. False (one log line) when
  // missing or undecodable; the image is left unchanged then.
  bool initWithFile(const std::string& name);
  // Encoded PNG or JPEG bytes; `source` names them in the log line.
  bool initWithData(const unsigned char* data, size_t size, const std::string& source = "<memory>");
  // Raw RGBA8 pixels, rows from the top.
  bool initWithRawData(const unsigned char* rgba, int width, int height);
  // Raw RGBA8 pixels with rows from the bottom, as GL reads them back.
  bool initWithBottomUpRows(const unsigned char* rgba, int width, int height);
  bool initWithSize(int width, int height, const Color4B& fill = Color4B(0, 0, 0, 0));

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  const unsigned char* getData() const { return pixels_.data(); }
  unsigned char* getData() { return pixels_.data(); }
  size_t getDataLength() const { return pixels_.size(); }
  // The resolved path the pixels came from, or empty.
  const std::string& getFilePath() const { return path_; }

  // x to the right, y down from the top-left; outside reads transparent black.
  Color4B getPixel(int x, int y) const;
  void setPixel(int x, int y, const Color4B& color);

  // Writes the image as an 8-bit RGBA PNG (atomically). False (logged) on failure.
  bool saveToPng(const std::string& path) const;
  // The PNG bytes; empty (logged) on failure.
  std::vector<unsigned char> encodePng() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<unsigned char> pixels_;
  std::string path_;
};

}  // namespace kite
