// ParallaxScrollNode: a layer that moves each of its sprites by its own
// ratio of a scroll velocity and wraps sets of sprites laid end to end, so
// that a set repeats endlessly. The owner drives it from its per-frame step;
// it has none of its own. Velocities are in units of 32 points a second.
#pragma once

#include <vector>

#include "ParallaxScrollOffset.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scene.h"

class ParallaxScrollNode : public kite::Layer {
 public:
  // Points a unit of velocity moves in a second.
  static constexpr float kPointsPerUnit = 32.0f;

  static ParallaxScrollNode* create();
  // Takes the scene manager's window size as the wrap range.
  bool init() override;

  using kite::Layer::addChild;
  // Adds the sprite at depth z with the anchor (0, 0) at position, and a
  // record of its ratio, wrap distance and own velocity.
  void addChild(kite::Node* sprite, int z, const kite::Vec2& ratio, const kite::Vec2& position,
                const kite::Vec2& scrollOffset, const kite::Vec2& relVelocity);
  void addChild(kite::Node* sprite, int z, const kite::Vec2& ratio, const kite::Vec2& position,
                const kite::Vec2& scrollOffset);
  // Removes the sprite and every record of it.
  void removeChild(kite::Node* child, bool cleanup = true) override;

  // Lays the sprites end to end along direction from position, each
  // wrapping by the whole set's length.
  void addInfiniteScrollWithObjects(const std::vector<kite::Node*>& sprites, int z,
                                    const kite::Vec2& ratio, const kite::Vec2& position,
                                    const kite::Vec2& direction, const kite::Vec2& relVelocity,
                                    const kite::Vec2& spacing);
  void addInfiniteScrollWithObjects(const std::vector<kite::Node*>& sprites, int z,
                                    const kite::Vec2& ratio, const kite::Vec2& position,
                                    const kite::Vec2& direction, const kite::Vec2& relVelocity);
  void addInfiniteScrollWithObjects(const std::vector<kite::Node*>& sprites, int z,
                                    const kite::Vec2& ratio, const kite::Vec2& position,
                                    const kite::Vec2& direction);
  // The sprites up to the first null, laid out along x or y.
  void addInfiniteScrollXWithZ(int z, const kite::Vec2& ratio, const kite::Vec2& position,
                               const std::vector<kite::Node*>& sprites);
  void addInfiniteScrollYWithZ(int z, const kite::Vec2& ratio, const kite::Vec2& position,
                               const std::vector<kite::Node*>& sprites);

  void updateWithVelocity(const kite::Vec2& velocity, float dt);
  // Moves only the sprites of local depth z.
  void updateWithVelocityWithCertainZ(const kite::Vec2& velocity, float dt, int z);
  // Every sprite at its placed y plus y times its vertical ratio.
  void updateWithYPosition(float y, float dt);

  const kite::Size& getRange() const { return range; }
  const kite::RefVector<ParallaxScrollOffset>& getScrollOffsets() const { return scrollOffsets; }

 private:
  void step(ParallaxScrollOffset* record, const kite::Vec2& velocity, float dt);

  kite::Size range;
  kite::RefVector<ParallaxScrollOffset> scrollOffsets;
};
