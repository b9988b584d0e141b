/*
 * Maps layout points onto the visible area and applies the speed and length rules of the waves.
 */
#include "NomWaveLayout.h"

#include <algorithm>

#include "VisibleRect.h"

kite::Vec2 NomWaveLayout::toVisible(const kite::Vec2& design) {
  return kite::Vec2(design.x / kDesignWidth * VisibleRect::right().x,
                    design.y / kDesignHeight * VisibleRect::top().y);
}

float NomWaveLayout::speedFactorForWave(int wave, float factor, double draw) {
  // At wave 3 m is 0, so no draw is fast; wave 8 gives chance 0.5 and 2.5 x factor.
  const int m = wave - 3;
  const float chance = std::min(0.1f * static_cast<float>(m), 0.7f);
  if (draw < chance) return factor * std::min(1 + 0.3f * static_cast<float>(m), 3.0f);
  return factor * std::min(1 + 0.05f * static_cast<float>(m), 3.0f);
}

bool NomWaveLayout::isSoundLength(float length) {
  return length <= kLongestTimedLength || length > kUntimedAbove;
}
