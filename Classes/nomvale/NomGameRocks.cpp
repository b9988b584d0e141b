// Rocks, edge walls and rock warnings.
#include "NomGameScene.h"

void NomGameScene::setupScreenEdgeRocks() {}

NomRock* NomGameScene::addRock(const Polygon&, int) { return nullptr; }

std::vector<NomRock*> NomGameScene::getRockWithTag(int) const { return {}; }

void NomGameScene::showRocks(const Polygons&, const Polygons&, const Polygons&, const Polygons&,
                             float) {}

float NomGameScene::furthestDistanceToLine(const Polygon&, const kite::Vec2&,
                                           const kite::Vec2&) const {
  return 0;
}

void NomGameScene::showAlertDashLines(const Polygons&, const Polygons&, const Polygons&,
                                      const Polygons&) {}

void NomGameScene::drawDashLinesInShape(const Polygons&) {}
