// Wave layouts and spawning.
#include "NomGameScene.h"

void NomGameScene::nextWave() {}

void NomGameScene::loadWaveFromFile(const std::string&) {}

NomGameScene::Polygons NomGameScene::convertToShapePos(kite::Node*) const { return {}; }
