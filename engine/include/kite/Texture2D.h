// Texture2D: an image the renderer can draw. Keeps a CPU copy of its
// pixels and makes the GL texture lazily, on first draw in the live
// context, so textures and their sizes work without a renderer. A texture
// made from a file (the texture cache's) lets its copy go once uploaded,
// until something reads or changes its pixels: then it decodes the file
// again and keeps the copy from then on; a new context's upload decodes it
// for the upload alone. Content size = pixel size / the content scale
// factor in effect when the texture was made. Texture coordinates have v = 0
// at the image's top row. Render-target textures (render textures) have no
// CPU copy and their rows run from the bottom.
// It does not mipmap, compress or convert pixel formats (always RGBA8).
#pragma once

#include <cstdint>
#include <string>

#include "kite/Geometry.h"
#include "kite/Image.h"
#include "kite/Object.h"

namespace kite {

class Texture2D : public Object {
 public:
  Texture2D() = default;
  ~Texture2D() override;
  static Texture2D* createWithImage(Image* image);
  // Raw RGBA8, rows from the top.
  static Texture2D* createWithData(const unsigned char* rgba, int pixelsWide, int pixelsHigh);

  bool initWithImage(Image* image);
  bool initWithData(const unsigned char* rgba, int pixelsWide, int pixelsHigh);
  // A texture only the GPU draws into; its GL texture is made on first use.
  bool initAsRenderTarget(int pixelsWide, int pixelsHigh);

  int getPixelsWide() const { return pixelsWide_; }
  int getPixelsHigh() const { return pixelsHigh_; }
  Size getContentSizeInPixels() const {
    return Size(static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_));
  }
  // In points.
  const Size& getContentSize() const { return contentSize_; }
  bool isRenderTarget() const { return renderTarget_; }
  // Straight alpha for images; render targets hold premultiplied colours.
  bool hasPremultipliedAlpha() const { return renderTarget_; }

  // The pixels (rows from the top), or null for a render target (or a
  // file that no longer decodes).
  const Image* getImage() const;
  // Where the pixels can be decoded again: the texture's copy may go once
  // uploaded. Only for a texture made from that file's image unchanged.
  void setSourceFile(const std::string& path) { sourceFile_ = path; }
  // Whether the CPU copy is in memory now.
  bool holdsPixels() const { return image_ != nullptr; }
  // A pixel of the CPU copy, x right and y down from the top-left;
  // transparent black outside or for a render target.
  Color4B getPixel(int x, int y) const;
  // Replaces a region of the CPU copy (rows from the top); uploaded on the
  // next draw. False (logged) outside the texture or for a render target.
  bool updateWithData(const unsigned char* rgba, int x, int y, int width, int height);

  // Nearest-neighbour sampling (pixel art) or linear (the default).
  void setAliasTexParameters() { setLinear(false); }
  void setAntiAliasTexParameters() { setLinear(true); }
  bool isAntiAlias() const { return linear_; }

  // --- for the renderer ---
  // The GL name in the live context, made or refreshed on demand; 0 without
  // a live context. A render target's content does not survive a context change.
  unsigned getName();

 private:
  void setLinear(bool on);
  void setSize(int w, int h);
  // The CPU copy, decoded again from the source file when it was let go;
  // false (logged) when that fails.
  bool loadPixels() const;
  void upload(bool wholeImage);

  mutable RefPtr<Image> image_;
  std::string sourceFile_;
  // Something read or changed the pixels: the copy stays.
  mutable bool keepPixels_ = false;
  int pixelsWide_ = 0;
  int pixelsHigh_ = 0;
  Size contentSize_;
  bool renderTarget_ = false;
  bool linear_ = true;
  bool dirty_ = true;
  bool paramsDirty_ = true;
  unsigned name_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace kite
