// TextureCache: textures by file, loaded synchronously and kept until
// removed. The key is the file's resolved full path, so two names of one
// file share a texture. It does not load asynchronously or evict on memory
// pressure.
#pragma once

#include <string>

#include "kite/Object.h"
#include "kite/Texture2D.h"

namespace kite {

class TextureCache {
 public:
  static TextureCache& shared();

  // The cached texture, or a new one; null (one log line) when the file is
  // missing or cannot be decoded.
  Texture2D* addImage(const std::string& file);
  // Caches a texture of `image` under `key` (returned as is when cached).
  Texture2D* addImage(Image* image, const std::string& key);
  // Null when not cached (no log).
  Texture2D* getTextureForKey(const std::string& file) const;
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& file);
  void removeAllTextures();
  size_t size() const { return textures_.size(); }

 private:
  TextureCache() = default;
  std::string keyFor(const std::string& file) const;

  RefMap<Texture2D> textures_;
};

}  // namespace kite
