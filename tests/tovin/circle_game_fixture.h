// Shared set-up of the Tovin play tests: a harness on the generated Tovin
// resources with the harness's own root searched first, so that a test's
// chunk files replace the demo ones; a fresh QFHelper and a recording audio
// backend. Every chunk file name holds the same test chunk, so whatever the
// stream draws, the layout is the test's.
#pragma once

#include <string>
#include <vector>

#include "CircleGame.h"
#include "CircleGameProbe.h"
#include "GameCircle.h"
#include "GameDot.h"
#include "Harness.h"
#include "QFHelper.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/SceneManager.h"

namespace circle_game_test {

inline std::string num(float v) { return std::to_string(v); }

// A circle of a kind ("CircleType1" ...) at (x, y) of its chunk, with its
// disc (child 99) and any further children.
inline std::string circle(const std::string& kind, float x, float y, int tag = -1,
                          const std::string& extraChildren = "", float scale = 1) {
  std::string children = "{\"kind\": \"sprite\", \"tag\": " + std::to_string(GameCircle::kTagDisc) +
                         ", \"image\": \"circles_quare.png\"}";
  if (!extraChildren.empty()) children += ", " + extraChildren;
  return "{\"kind\": \"node\", \"class\": \"" + kind + "\", \"tag\": " + std::to_string(tag) +
         ", \"position\": [" + num(x) + ", " + num(y) + "], \"scale\": " + num(scale) +
         ", \"children\": [" + children + "]}";
}

// A launcher whose aiming sprite (child 15) sits at (aimX, aimY) of its own
// space, with its inner circle (child 55).
inline std::string launcher(float x, float y, float aimX, float aimY, int tag = -1) {
  return circle("CircleType5", x, y, tag,
                "{\"kind\": \"sprite\", \"tag\": 55, \"image\": \"circles_quare.png\"}, "
                "{\"kind\": \"sprite\", \"tag\": 15, \"image\": \"circles_quare.png\", "
                "\"position\": [" +
                    num(aimX) + ", " + num(aimY) + "]}");
}

// A pickup (tag 100) of colour "#RRGGBB" at (x, y).
inline std::string pickup(float x, float y, const std::string& color) {
  return "{\"kind\": \"sprite\", \"image\": \"circles_quare.png\", \"tag\": " +
         std::to_string(CircleGame::kTagPickup) + ", \"color\": \"" + color +
         "\", \"position\": [" + num(x) + ", " + num(y) + "]}";
}
constexpr const char* kPointColor = "#ff0043";
constexpr const char* kAbsorbColor = "#84f200";

// A group node at (x, y) holding children.
inline std::string group(float x, float y, const std::vector<std::string>& children) {
  std::string list;
  for (const std::string& c : children) list += (list.empty() ? "" : ", ") + c;
  return "{\"kind\": \"node\", \"position\": [" + num(x) + ", " + num(y) + "], \"children\": [" +
         list + "]}";
}

inline std::string chunk(float height, const std::vector<std::string>& children) {
  std::string list;
  for (const std::string& c : children) list += (list.empty() ? "" : ",\n") + c;
  return "{\"version\": 1, \"root\": {\"kind\": \"node\", \"contentSize\": [480, " + num(height) +
         "], \"children\": [\n" + list + "]}}";
}

struct TovinEnv {
  TovinEnv() {
    QFHelper::resetForTesting();
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(std::string(KITE_DEMO_RESOURCES) + "-tovin");
    files.addSearchPath(h.resourceDir());
    files.addSearchPath("publish");
    files.addSearchPath("misc_res");
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    audio = &kite::Audio::shared().useRecordingBackend();
  }
  ~TovinEnv() { QFHelper::resetForTesting(); }

  // Every chunk file name holds this chunk.
  void useChunk(const std::string& file) const {
    for (const char* name : CircleGame::kChunkFiles)
      h.writeResource(std::string(name) + ".scene", file);
  }
  // A new play scene, running, after the layer's first per-frame call;
  // its layer.
  CircleGame* enter() {
    kite::Scene* scene = h.runScene(CircleGame::createScene());
    h.step();
    return scene && scene->getChildrenCount() > 0
               ? dynamic_cast<CircleGame*>(scene->getChildren().at(0))
               : nullptr;
  }
  // Enters, taps the start screen and waits for the start step.
  CircleGame* play() {
    CircleGame* game = enter();
    h.tap(kite::Vec2(240, 160));
    h.stepSeconds(1.6);
    return game;
  }
  // The captured log, one line each (for failure messages).
  std::string logText() {
    std::string text;
    for (const std::string& line : h.log().texts()) text += line + "\n";
    return text;
  }
  // How many effects of this file name were played.
  size_t effects(const std::string& name) const {
    size_t n = 0;
    for (const kite::AudioCall& c : audio->callsNamed("playEffect")) {
      const size_t slash = c.file.find_last_of('/');
      if (c.file.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0)
        ++n;
    }
    return n;
  }
  // The file name (after the path) of the music played last.
  std::string lastMusic() const {
    const std::vector<kite::AudioCall> plays = audio->callsNamed("playMusic");
    if (plays.empty()) return "";
    const std::string& f = plays.back().file;
    return f.substr(f.find_last_of('/') + 1);
  }

  testing_support::Harness h;
  kite::RecordingAudioBackend* audio = nullptr;
};

// The circle at child index i of chunk c of the layer.
template <class T = GameCircle>
T* circleAt(const CircleGame* game, size_t c, size_t i) {
  return dynamic_cast<T*>(game->getChunks().at(c)->getChildren().at(i));
}

// The point of a circle in worldNode coordinates.
inline kite::Vec2 centreOf(const CircleGame* game, const kite::Node* node) {
  return game->getWorldNode()->convertToNodeSpace(
      node->getParent()->convertToWorldSpace(node->getPosition()));
}

// Puts the dot in flight at p (worldNode coordinates) with velocity v.
inline void fly(CircleGame* game, const kite::Vec2& p, const kite::Vec2& v) {
  game->getDot()->setOnCircle(nullptr);
  game->getDot()->setPosition(p);
  game->getDot()->setNonRotateSpeed(v);
}

}  // namespace circle_game_test
