// Small checks shared by the Nomvale tests: which image a sprite shows, and
// the sprites of one image among a node's children.
#pragma once

#include <string>
#include <vector>

#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"

namespace nom_test {

inline bool shows(const kite::Node* node, const std::string& image) {
  const kite::Sprite* sprite = dynamic_cast<const kite::Sprite*>(node);
  return sprite && sprite->getTexture() &&
         sprite->getTexture() == kite::TextureCache::shared().addImage(image);
}

inline std::vector<kite::Sprite*> spritesOf(const kite::Node* parent, const std::string& image) {
  std::vector<kite::Sprite*> found;
  for (kite::Node* child : parent->getChildren()) {
    if (shows(child, image)) found.push_back(static_cast<kite::Sprite*>(child));
  }
  return found;
}

// Debug lines of the game ("D/NomGame: ...") whose text holds fragment.
inline size_t debugLines(const kite::LogCapture& log, const std::string& fragment) {
  size_t n = 0;
  for (const kite::LogLine& line : log.lines()) {
    if (line.level == kite::LogLevel::Debug && line.tag == "NomGame" &&
        line.text.find(fragment) != std::string::npos)
      ++n;
  }
  return n;
}

}  // namespace nom_test
