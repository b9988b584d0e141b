// Liner groups and cut lines.
#include "NomGameScene.h"

std::vector<NomGameScene::LinerGroup> NomGameScene::getAllLinerGroups() const { return {}; }

void NomGameScene::updateCutLinesWithDelta(const LinerGroup&, float) {}

bool NomGameScene::isCutLineExist(const NomObject*, const NomObject*) const { return false; }

void NomGameScene::createCutLineFor(NomObject*, NomObject*) {}

bool NomGameScene::isCutLineValid(const NomCutLine*) const { return false; }
