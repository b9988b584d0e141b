// NomWaveLayout: the vocabulary of Nomvale's wave layout files, shared by the
// scene's wave loader and the scene checker's wave rules: the tags of the
// root's children, the marker's meaning, the design space the places are
// given in, the spawn numbers and the lists the waves are drawn from. A
// layout is a scene file read with the plain node classes; its nodes are
// data, never shown. Static only.
#pragma once

#include <string>
#include <vector>

#include "kite/Geometry.h"

class NomWaveLayout {
 public:
  NomWaveLayout() = delete;

  // Root children by tag. The marker's position x is the wave's length in
  // seconds, y the delay before the enemies appear.
  static constexpr int kTagMarker = 900;
  static constexpr int kTagLeftRocks = 10;
  static constexpr int kTagRightRocks = 11;
  static constexpr int kTagTopRocks = 13;
  static constexpr int kTagBottomRocks = 12;
  // A marker turned by this many degrees brings no rocks.
  static constexpr float kNoRocksRotation = 50;
  // Enemy children carry their kind number as tag.
  static constexpr int kKindBasic = 1;
  static constexpr int kKindSpliter = 2;
  static constexpr int kKindNinja = 3;
  static constexpr int kKindBoom = 4;
  static constexpr int kKindLiner = 5;

  // Places are given in a 320 x 480 space mapped onto the visible area.
  static constexpr float kDesignWidth = 320;
  static constexpr float kDesignHeight = 480;

  // A length above this switches the wave timer off (tutorial waves).
  static constexpr float kUntimedAbove = 999;
  // Waves 1 and 2 get this much on top of their length.
  static constexpr float kEarlyWaveBonus = 2;
  static constexpr int kLastEarlyWave = 2;
  // The per-frame call sets the timer of a nearly empty field to this; a
  // wave longer than it by more than a second then waits for enemies.
  static constexpr float kShortcutTime = 99;
  // The longest length a timed layout may give: with the early bonus it
  // still ends once the field is nearly empty.
  static constexpr float kLongestTimedLength = kShortcutTime + 1 - kEarlyWaveBonus;

  static constexpr float kEnemyUnit = 15;  // size = 15 x size factor
  static constexpr float kEnemyHp = 120;
  static constexpr float kLinerHp = 60;
  static constexpr float kEnemySpeed = 200;     // down, x speed factor
  static constexpr float kEnemyTurning = 600;   // degrees/s, x speed factor
  static constexpr float kRockDelay = 1.0f;     // showRocks' delay
  static constexpr float kPopInSeconds = 0.3f;  // tutorial pop-in
  static constexpr int kMostAliveForNewWave = 29;

  // Waves 1 and 2.
  static const std::vector<std::string>& openingList() {
    static const std::vector<std::string> list = {"l4", "l5", "l1", "l7", "l9"};
    return list;
  }
  // Wave 3 on: "l1", "l4" and "l6" to "l34".
  static const std::vector<std::string>& mainList() {
    static const std::vector<std::string> list = [] {
      std::vector<std::string> files = {"l1", "l4"};
      for (int i = 6; i <= 34; ++i) files.push_back("l" + std::to_string(i));
      return files;
    }();
    return list;
  }
  static const std::vector<std::string>& tutorialList() {
    static const std::vector<std::string> list = {"tut_1", "tut_2", "tut_3", "tut_4"};
    return list;
  }
  // Every layout file the game ships, the lists' files and the unused ones.
  static std::vector<std::string> allFiles() {
    std::vector<std::string> files;
    for (int i = 1; i <= 34; ++i) files.push_back("l" + std::to_string(i));
    for (const std::string& name : tutorialList()) files.push_back(name);
    return files;
  }

  // A stored design point in visible-area coordinates.
  static kite::Vec2 toVisible(const kite::Vec2& design);
  // The speed factor of an enemy of wave `wave` (3 on) whose layout gives
  // `factor`; `draw` in [0, 1) decides whether it is a fast one.
  static float speedFactorForWave(int wave, float factor, double draw);
  // Whether a layout's length ends as the per-frame call expects: at most
  // kLongestTimedLength, or above kUntimedAbove.
  static bool isSoundLength(float length);
};
