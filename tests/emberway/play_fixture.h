// Shared set-up of the Emberway play tests: a harness on the generated demo
// resources as the launch step finds them, with the harness's own resource
// root searched first so that a test's "lv.plist" or "times.plist" replaces
// the demo one; a fresh QFHelper (built after the fixtures are written) and a
// recording audio backend.
#pragma once

#include <string>

#include "EWBlock.h"
#include "EWGame.h"
#include "Harness.h"
#include "QFHelper.h"
#include "QFLoaderLibrary.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/SceneManager.h"

namespace play_test {

// A property list of text entries.
inline std::string plistOfStrings(const std::vector<std::string>& entries) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
  for (const std::string& e : entries) xml += "  <string>" + e + "</string>\n";
  return xml + "</array>\n</plist>\n";
}

// "lv.plist" with levels 1 .. count.
inline std::string levelList(int count) {
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i) entries.push_back(std::to_string(i));
  return plistOfStrings(entries);
}

struct PlayEnv {
  explicit PlayEnv(testing_support::HarnessOptions options = testing_support::HarnessOptions())
      : h(options) {
    QFHelper::resetForTesting();
    h.useGameResources(KITE_DEMO_RESOURCES);
    audio = &kite::Audio::shared().useRecordingBackend();
  }
  ~PlayEnv() { QFHelper::resetForTesting(); }

  // Replaces the level list; call before the first QFHelper use of a test.
  void useLevelCount(int count) const { h.writeResource("lv.plist", levelList(count)); }
  // Sets the current level as the title screen would before a play scene.
  static void setLevel(int level) { QFHelper::getInstance()->setCurrentLevel(level); }

  testing_support::Harness h;
  kite::RecordingAudioBackend* audio = nullptr;
};

// A block of a level file: an EWBlock of shape type with its cube.
inline std::string block(float x, float y, const std::string& type, int tag = -1) {
  return "{\"kind\": \"node\", \"class\": \"EWBlock\", \"tag\": " + std::to_string(tag) +
         ", \"position\": [" + std::to_string(x) + ", " + std::to_string(y) +
         "], \"contentSize\": [38, 38], \"anchor\": [0.5, 0.5], \"properties\": [{\"name\": "
         "\"type\", \"type\": \"text\", \"value\": \"" +
         type + "\"}], \"children\": [{\"kind\": \"sprite\", \"tag\": " +
         std::to_string(EWBlock::kTagCube) + "}]}";
}

// A marker child of a level file's root: a plain node with tag at (x, 0).
inline std::string rootMarker(int tag, float x = 0, const std::string& kind = "node") {
  return "{\"kind\": \"" + kind + "\", \"tag\": " + std::to_string(tag) + ", \"position\": [" +
         std::to_string(x) + ", 0]}";
}

inline std::string level(const std::vector<std::string>& children) {
  std::string list;
  for (const std::string& c : children) list += (list.empty() ? "" : ",\n") + c;
  return "{\"version\": 1, \"root\": {\"kind\": \"node\", \"children\": [\n" + list + "]}}";
}

// A play layer whose level is read at once (as after a death).
struct LevelEnv : PlayEnv {
  LevelEnv() {
    setupQFLoaderLibrary();
    useLevelCount(1);
  }
  EWGame* load(const std::string& file) {
    h.writeResource("level_1.scene", file);
    QFHelper::getInstance()->setSkipLevelOpen(true);
    setLevel(0);
    h.runScene(EWGame::createScene());
    return EWGame::getGame();
  }
  // Loads a level of these children and waits until the heroine stands on
  // its first block with input on; the tap sounds are present.
  EWGame* play(const std::vector<std::string>& children) {
    for (const char* sound : {"1.mp3", "2.mp3", "error1.mp3"}) h.writeResource(sound, "tone");
    EWGame* game = load(level(children));
    h.stepSeconds(1.5);
    return game;
  }
  // The block at child index i of the level.
  static EWBlock* blockAt(EWGame* game, size_t i) {
    return dynamic_cast<EWBlock*>(game->getLevelNode()->getChildren().at(i));
  }
  // How many effects of this file name (the whole name after the path)
  // were played.
  size_t effects(const std::string& name) const {
    size_t n = 0;
    for (const kite::AudioCall& c : audio->callsNamed("playEffect")) {
      const size_t slash = c.file.find_last_of('/');
      if (c.file.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0)
        ++n;
    }
    return n;
  }
};

// A two-block level with the heroine on its start block at (0, 0), the
// camera held still and the game node at a whole-number place, so that
// distances come out exact; hazards (whose sound is written as a resource)
// are added by the test.
struct HazardEnv : LevelEnv {
  explicit HazardEnv(const char* sound) {
    h.writeResource(sound, "tone");
    game = play({block(0, 0, "1"), block(60, 0, "2", EWBlock::kTagGoal)});
    if (!game) return;
    game->setIsCameraFollowingHero(false);
    game->getGameNode()->setPosition(20, -20);
    audio->clear();
    h.log().clear();
  }
  // A hazard at pos of the level, entered into the running scene.
  template <class T>
  T* addHazard(const kite::Vec2& pos, const std::string& name) {
    T* hazard = T::create();
    hazard->setName(name);
    hazard->setPosition(pos);
    game->getLevelNode()->addChild(hazard);
    h.step();
    return hazard;
  }
  EWGame* game = nullptr;
};

// The first child of parent of class T.
template <class T>
T* childOfType(const kite::Node* parent) {
  if (!parent) return nullptr;
  for (kite::Node* child : parent->getChildren())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

// A hazard of a level file: a sprite of class cls at (x, y), with a node
// name (its parameters) and an image when given.
inline std::string hazard(const std::string& cls, float x, float y, const std::string& name = "",
                          const std::string& image = "") {
  std::string entry = "{\"kind\": \"sprite\", \"class\": \"" + cls + "\", \"position\": [" +
                      std::to_string(x) + ", " + std::to_string(y) + "]";
  if (!name.empty()) entry += ", \"name\": \"" + name + "\"";
  if (!image.empty()) entry += ", \"image\": \"" + image + "\"";
  return entry + "}";
}

// Puts the heroine's origin at a point of the level node's space.
inline void putHeroAt(EWGame* game, const kite::Vec2& levelPoint) {
  EWHero* hero = game->getHero();
  hero->setPosition(EWGame::convertBetween(game->getLevelNode(), hero->getParent(), levelPoint));
}

// The gains of the effects of this file name (the whole name after the
// path) played so far.
inline std::vector<float> effectGains(const kite::RecordingAudioBackend& audio,
                                      const std::string& name) {
  std::vector<float> gains;
  for (const kite::AudioCall& c : audio.callsNamed("playEffect")) {
    const size_t slash = c.file.find_last_of('/');
    if (c.file.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0)
      gains.push_back(c.gain);
  }
  return gains;
}

}  // namespace play_test
