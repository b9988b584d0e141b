// Rocks, edge walls and rock warnings.
#include <algorithm>
#include <cmath>

#include "NomGameScene.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/DrawNode.h"
#include "kite/Log.h"

// Lays four hidden rocks around the screen so that their inner faces lie on its edges. Each wall
// runs one thickness past the corners, so neighbours overlap and leave no gap there: with r = 320,
// t = 480 and k = 80 the right wall covers x 320 to 400 and y -80 to 560. gamePlayNode must exist
// first, as addRock() gives null without it.
void NomGameScene::setupScreenEdgeRocks() {
  const float r = VisibleRect::right().x;
  const float t = VisibleRect::top().y;
  const float k = kEdgeWallThickness;
  const Polygon walls[] = {{{-k, -k}, {-k, t + k}, {0, t + k}, {0, -k}},         // left
                           {{r, -k}, {r, t + k}, {r + k, t + k}, {r + k, -k}},   // right
                           {{-k, -k}, {-k, 0}, {r + k, 0}, {r + k, -k}},         // bottom
                           {{-k, t}, {-k, t + k}, {r + k, t + k}, {r + k, t}}};  // top
  for (const Polygon& wall : walls)
    if (NomRock* rock = addRock(wall, kTagEdgeRock)) rock->hideEntity();
}

NomRock* NomGameScene::addRock(const Polygon& points, int tag) {
  NomRock* rock = NomRock::create(points);
  if (!rock || !gamePlayNode) {
    kite::log("NomGameScene: no rock of %zu points (tag %d)", points.size(), tag);
    return nullptr;
  }
  gamePlayNode->addChild(rock, kRockDepth);
  if (isInversed) rock->drawWithInversed(true);
  // The polygon is already in play-node coordinates, so position (0, 0) shows the rock exactly
  // where it was laid out.
  rock->setPosition(0, 0);
  rock->setTag(tag);
  rocks.pushBack(rock);
  return rock;
}

std::vector<NomRock*> NomGameScene::getRockWithTag(int tag) const {
  std::vector<NomRock*> found;
  for (NomRock* rock : rocks)
    if (rock->getTag() == tag) found.push_back(rock);
  return found;
}

void NomGameScene::showRocks(const Polygons& left, const Polygons& right, const Polygons& top,
                             const Polygons& bottom, float delay) {
  showAlertDashLines(left, right, top, bottom);
  // Gathered before any new rock is added: old and new share kTagWaveRock, so a later search would
  // send the arrivals out as well.
  const std::vector<NomRock*> old = getRockWithTag(kTagWaveRock);
  for (NomRock* rock : old) {
    rock->runAction(
        kite::Sequence::create(kite::MoveTo::create(kRockSlideOutTime, rock->getOutPos()),
                               kite::CallFunc::create([this, rock] {
                                 // A leaving rock stays in rocks until its slide ends, so
                                 // getRockWithTag() still finds it during that half second.
                                 rocks.eraseObject(rock);
                                 rock->removeFromParent();
                               })));
  }
  // The caller's delay counts only when no old rock is leaving. Otherwise the first arrival waits
  // 0.8 s, which is 0.3 s after the old ones have finished sliding.
  const float start = old.empty() ? delay : kRockSlideInAfterOld;
  const float r = VisibleRect::right().x;
  const float t = VisibleRect::top().y;
  struct Side {
    const Polygons& polygons;
    kite::Vec2 a, b, outward;
  };
  // Each side pairs its screen edge, as the line a to b, with the unit vector pointing off screen.
  const Side sides[] = {{left, {0, 0}, {0, t}, {-1, 0}},
                        {right, {r, 0}, {r, t}, {1, 0}},
                        {top, {0, t}, {r, t}, {0, 1}},
                        {bottom, {0, 0}, {r, 0}, {0, -1}}};
  std::vector<NomRock*> arriving;
  for (const Side& side : sides) {
    for (const Polygon& polygon : side.polygons) {
      // A left-hand rock reaching 60 units in from the edge gets 60 + 50 = 110, so once moved out
      // its innermost corner sits 50 units off screen.
      const float dist = furthestDistanceToLine(polygon, side.a, side.b) + kRockOutMargin;
      NomRock* rock = addRock(polygon, kTagWaveRock);
      if (!rock) continue;
      rock->setOriginalPos(rock->getPosition());
      rock->setOutPos(rock->getOriginalPos() + side.outward * dist);
      arriving.push_back(rock);
    }
  }
  // The index runs on across all four sides, so rocks enter one after another: with a start of 0.8
  // s the third sets off at 1.0 s and arrives at 1.8 s.
  for (size_t i = 0; i < arriving.size(); ++i) {
    NomRock* rock = arriving[i];
    // Parked outside at once, since the rock would otherwise show in its final place while its
    // delay runs.
    rock->setPosition(rock->getOutPos());
    rock->runAction(kite::Sequence::create(
        kite::DelayTime::create(start + kRockSlideInStagger * static_cast<float>(i)),
        kite::MoveTo::create(kRockSlideInTime, rock->getOriginalPos())));
  }
}

float NomGameScene::furthestDistanceToLine(const Polygon& points, const kite::Vec2& a,
                                           const kite::Vec2& b) const {
  // Starting at zero makes an empty polygon yield 0, which leaves just the margin in showRocks().
  float furthest = 0;
  for (const kite::Vec2& p : points)
    furthest = std::max(furthest, QFHelper::pointToLineDistance(p, a, b));
  return furthest;
}

void NomGameScene::showAlertDashLines(const Polygons& left, const Polygons& right,
                                      const Polygons& top, const Polygons& bottom) {
  if (!alertDashNode) {
    alertDashNode = kite::DrawNode::create();
    if (!alertDashNode) return;
    addChild(alertDashNode, kAlertDashDepth);
  }
  // The node is kept between waves, so the previous warning's dashes have to go first.
  alertDashNode->clear();
  for (const Polygons* polygons : {&left, &right, &top, &bottom}) drawDashLinesInShape(*polygons);
  alertDashNode->setOpacity(kWarningOpacity);
  // The Hide that ends each warning leaves the node invisible, so it must be shown again before it
  // blinks.
  alertDashNode->setVisible(true);
  alertDashNode->runAction(kite::Sequence::create(
      kite::Blink::create(kWarningBlinkTime, kWarningBlinks), kite::Hide::create()));
}

std::vector<NomGameScene::Dash> NomGameScene::dashSegments(const Polygons& polygons) {
  std::vector<Dash> dashes;
  for (const Polygon& polygon : polygons) {
    for (size_t k = 0; k < polygon.size(); ++k) {
      const kite::Vec2 from = polygon[k];
      const kite::Vec2 to = polygon[(k + 1) % polygon.size()];
      // Rounding down and then dividing the edge evenly stretches the steps to end on the corner:
      // an edge of 35 gets 3 steps of about 11.7, each drawn for about 5.8. An edge shorter than
      // 10 gets no dash, and the divisions by count are never reached.
      const int count = static_cast<int>(std::floor(from.distance(to) / kWarningDashStep));
      for (int j = 0; j < count; ++j) {
        const kite::Vec2 s = from + (to - from) * (static_cast<float>(j) / count);
        const kite::Vec2 e = from + (to - from) * (static_cast<float>(j + 1) / count);
        const kite::Vec2 m = (s + e) * 0.5f;
        // A dash is dropped just when both its ends are off screen, so one that crosses the border
        // is kept.
        if (QFHelper::isPointOutOfBounds(s) && QFHelper::isPointOutOfBounds(m)) continue;
        dashes.push_back({s, m});
      }
    }
  }
  return dashes;
}

void NomGameScene::drawDashLinesInShape(const Polygons& polygons) {
  if (!alertDashNode) return;
  const kite::Color4F colour(1, 1, 1, kWarningAlpha);
  for (const Dash& dash : dashSegments(polygons))
    alertDashNode->drawSegment(dash.from, dash.to, kWarningLineRadius, colour);
}
