#include "kite/TextureCache.h"

#include "GLContext.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace kite {

TextureCache& TextureCache::shared() {
  // Never destroyed: textures released at exit must not outlive their cache.
  static TextureCache* instance = new TextureCache();
  return *instance;
}

std::string TextureCache::keyFor(const std::string& file) const {
  return FileUtils::shared().fullPathForFilename(file);
}

Texture2D* TextureCache::addImage(const std::string& file) {
  const std::string key = keyFor(file);
  if (key.empty()) {
    log("kite: image '%s' not found", file.c_str());
    return nullptr;
  }
  if (Texture2D* cached = textures_.at(key)) return cached;
  RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
  if (!image->initWithFile(key)) return nullptr;  // logged by the decoder
  Texture2D* texture = Texture2D::createWithImage(image.get());
  if (!texture) return nullptr;
  // Its pixels can be decoded again: the copy goes once uploaded.
  texture->setSourceFile(key);
  // With a context, upload now: the decoded copy goes at once rather than
  // living beside the others until the first draw.
  if (GLContext::currentGeneration() != 0) texture->getName();
  textures_.insert(key, texture);
  return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
  if (Texture2D* cached = textures_.at(key)) return cached;
  Texture2D* texture = Texture2D::createWithImage(image);
  if (!texture) return nullptr;
  textures_.insert(key, texture);
  return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
  if (Texture2D* t = textures_.at(file)) return t;
  const std::string key = keyFor(file);
  return key.empty() ? nullptr : textures_.at(key);
}

void TextureCache::removeTexture(Texture2D* texture) {
  if (!texture) return;
  for (const auto& [key, t] : textures_)
    if (t == texture) {
      const std::string found = key;
      textures_.erase(found);
      return;
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
  if (!textures_.erase(file)) {
    const std::string key = keyFor(file);
    if (!key.empty()) textures_.erase(key);
  }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace kite
