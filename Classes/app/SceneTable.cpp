/*
 * Maps scene class names to the functions that build them, from one constant table. Lookups by
 * name scan the rows in order, and names() lists them in that order. Nothing is built until a
 * caller invokes the factory it was given.
 */
#include "SceneTable.h"

#include "CircleGame.h"
#include "CirclesMain.h"
#include "EWGame.h"
#include "EWLogoScene.h"
#include "EWOpenAnimationLayer.h"
#include "EWOverAnimationLayer.h"
#include "NomGameScene.h"
#include "QFAboutUs.h"
#include "QFLogoScene.h"
#include "QFShop.h"
#include "QuibGame.h"
#include "QuibMain.h"

namespace {

struct Row {
  const char* name;
  SceneTable::Factory factory;
  // Rows that omit this use the common root. It must not be null, because resourceSet() builds a
  // std::string from it.
  const char* resourceSet = "";
};

// One row for every class with a createScene.
const Row kRows[] = {
    {"QFLogoScene", &QFLogoScene::createScene},
    {"QFAboutUs", &QFAboutUs::createScene},
    {"EWLogoScene", &EWLogoScene::createScene},
    {"EWOpenAnimationLayer", &EWOpenAnimationLayer::createScene},
    {"EWGame", &EWGame::createScene},
    {"EWOverAnimationLayer", &EWOverAnimationLayer::createScene},
    {"NomGameScene", &NomGameScene::createScene, SceneTable::kNomvaleResources},
    {"QFShop", &QFShop::createScene},
    {"CircleGame", &CircleGame::createScene, SceneTable::kTovinResources},
    {"CirclesMain", &CirclesMain::createScene, SceneTable::kTovinResources},
    {"QuibMain", &QuibMain::createScene, SceneTable::kQuibblyResources},
    {"QuibGame", &QuibGame::createScene, SceneTable::kQuibblyResources},
};

}  // namespace

// The match is exact and case-sensitive.
SceneTable::Factory SceneTable::find(const std::string& name) {
  for (const Row& row : kRows)
    if (name == row.name) return row.factory;
  return nullptr;
}

std::string SceneTable::resourceSet(const std::string& name) {
  for (const Row& row : kRows)
    if (name == row.name) return row.resourceSet;
  // Empty is also the answer for "EWGame", a known name, so only find() tells an unknown name
  // apart.
  return {};
}

std::vector<std::string> SceneTable::names() {
  std::vector<std::string> out;
  for (const Row& row : kRows) out.emplace_back(row.name);
  return out;
}
