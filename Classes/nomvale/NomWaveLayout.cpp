#include "NomWaveLayout.h"

#include <algorithm>

#include "VisibleRect.h"

const std::vector<std::string>& NomWaveLayout::openingList() {
  static const std::vector<std::string> list = {"l4", "l5", "l1", "l7", "l9"};
  return list;
}

const std::vector<std::string>& NomWaveLayout::mainList() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> files = {"l1", "l4"};
    for (int i = 6; i <= 34; ++i) files.push_back("l" + std::to_string(i));
    return files;
  }();
  return list;
}

const std::vector<std::string>& NomWaveLayout::tutorialList() {
  static const std::vector<std::string> list = {"tut_1", "tut_2", "tut_3", "tut_4"};
  return list;
}

std::vector<std::string> NomWaveLayout::allFiles() {
  std::vector<std::string> files;
  for (int i = 1; i <= 34; ++i) files.push_back("l" + std::to_string(i));
  for (const std::string& name : tutorialList()) files.push_back(name);
  return files;
}

kite::Vec2 NomWaveLayout::toVisible(const kite::Vec2& design) {
  return kite::Vec2(design.x / kDesignWidth * VisibleRect::right().x,
                    design.y / kDesignHeight * VisibleRect::top().y);
}

float NomWaveLayout::speedFactorForWave(int wave, float factor, double draw) {
  const int m = wave - 3;
  const float chance = std::min(0.1f * static_cast<float>(m), 0.7f);
  if (draw < chance) return factor * std::min(1 + 0.3f * static_cast<float>(m), 3.0f);
  return factor * std::min(1 + 0.05f * static_cast<float>(m), 3.0f);
}

bool NomWaveLayout::isSoundLength(float length) {
  return length <= kLongestTimedLength || length > kUntimedAbove;
}
