// Wave layouts and spawning.
#include <algorithm>

#include "NomGameScene.h"
#include "NomObjectBasic.h"
#include "NomObjectBoom.h"
#include "NomObjectLiner.h"
#include "NomObjectNinja.h"
#include "NomObjectSpliter.h"
#include "NomWaveLayout.h"
#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Random.h"
#include "kite/SceneReader.h"

namespace {

// A uniform draw in [0, 1) of the shared generator.
double uniformDraw() { return static_cast<double>(kite::random::next31()) / 2147483648.0; }

NomObject* makeEnemy(int kind, const kite::Size& size) {
  switch (kind) {
    case NomWaveLayout::kKindBasic:
      return NomObjectBasic::create(size, NomWaveLayout::kEnemyHp);
    case NomWaveLayout::kKindSpliter:
      return NomObjectSpliter::create(size, NomWaveLayout::kEnemyHp);
    case NomWaveLayout::kKindNinja:
      return NomObjectNinja::create(size, NomWaveLayout::kEnemyHp);
    case NomWaveLayout::kKindBoom:
      return NomObjectBoom::create(size, NomWaveLayout::kEnemyHp);
    case NomWaveLayout::kKindLiner:
      return NomObjectLiner::create(size, NomWaveLayout::kLinerHp);
    default:
      return nullptr;
  }
}

}  // namespace

void NomGameScene::nextWave() {
  ++waveNumber;
  const std::vector<std::string>& list = waveNumber <= NomWaveLayout::kLastEarlyWave
                                             ? NomWaveLayout::openingList()
                                             : NomWaveLayout::mainList();
  const size_t index = std::min(
      static_cast<size_t>(uniformDraw() * static_cast<double>(list.size())), list.size() - 1);
  loadWaveFromFile(list[index]);
}

void NomGameScene::failWave(const std::string& name, const char* why) {
  kite::logTagged(kite::LogLevel::Warn, "NomGame", "wave layout \"%s\" %s: it spawns nothing",
                  name.c_str(), why);
  waveDuration =
      QFHelper::getInstance()->getIsInTut() ? kFailedTutorialWaveLength : kFailedWaveLength;
  waveSpawned = true;
}

void NomGameScene::loadWaveFromFile(const std::string& name) {
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::newDefault());
  kite::RefPtr<kite::Node> layout = reader->read(name, this);
  if (!layout) return failWave(name, "cannot be read");
  const kite::Node* marker = layout->getChildByTag(NomWaveLayout::kTagMarker);
  if (!marker) return failWave(name, "has no wave marker (tag 900)");

  waveDuration = marker->getPositionX();
  if (waveNumber <= NomWaveLayout::kLastEarlyWave) waveDuration += NomWaveLayout::kEarlyWaveBonus;
  const float delay = std::max(marker->getPositionY(), 0.0f);
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "wave %d loads \"%s\": %.1f s", waveNumber,
                  name.c_str(), static_cast<double>(waveDuration));
  if (marker->getRotation() != NomWaveLayout::kNoRocksRotation) {
    Polygons sides[4];
    const int tags[4] = {NomWaveLayout::kTagLeftRocks, NomWaveLayout::kTagRightRocks,
                         NomWaveLayout::kTagTopRocks, NomWaveLayout::kTagBottomRocks};
    for (int i = 0; i < 4; ++i) {
      kite::Node* group = layout->getChildByTag(tags[i]);
      if (!group)
        kite::log("NomGameScene: wave layout \"%s\" has no rock group %d; it counts as empty",
                  name.c_str(), tags[i]);
      sides[i] = convertToShapePos(group);
    }
    showRocks(sides[0], sides[1], sides[2], sides[3], NomWaveLayout::kRockDelay);
  }
  waveSpawned = false;
  if (!gamePlayNode) return;
  gamePlayNode->runAction(
      kite::Sequence::create(kite::DelayTime::create(delay),
                             kite::CallFunc::create([this, layout] { spawnWave(layout.get()); })));
}

NomGameScene::Polygons NomGameScene::convertToShapePos(kite::Node* group) const {
  Polygons polygons;
  if (!group) return polygons;
  for (const kite::Node* shape : group->getChildren()) {
    Polygon polygon;
    for (const kite::Node* corner : shape->getChildren())
      polygon.push_back(NomWaveLayout::toVisible(corner->getPosition()));
    polygons.push_back(polygon);
  }
  return polygons;
}

void NomGameScene::spawnWave(kite::Node* layout) {
  const int group = linerGroupCounter;
  const bool inTutorial = QFHelper::getInstance()->getIsInTut();
  int count = 0;
  for (const kite::Node* c : layout->getChildren()) {
    const int kind = c->getTag();
    if (kind > NomWaveLayout::kKindLiner) continue;
    const float s = c->getScaleX();
    float v = c->getScaleY();
    if (waveNumber > NomWaveLayout::kLastEarlyWave)
      v = NomWaveLayout::speedFactorForWave(waveNumber, v, uniformDraw());
    NomObject* enemy =
        makeEnemy(kind, kite::Size(NomWaveLayout::kEnemyUnit * s, NomWaveLayout::kEnemyUnit * s));
    if (!enemy || !gamePlayNode) continue;
    if (kind == NomWaveLayout::kKindLiner) enemy->setTag(group);
    enemy->setNormalRotatingSpeedPerSecond(NomWaveLayout::kEnemyTurning * v);
    enemy->setOriginalSpeed(kite::Vec2(0, -NomWaveLayout::kEnemySpeed * v));
    gamePlayNode->addChild(enemy, 0);
    const kite::Vec2 place = NomWaveLayout::toVisible(c->getPosition());
    enemy->setPosition(place);
    enemy->setshouldContactWall(false);
    if (!QFHelper::isPointOutOfBounds(place) && inTutorial) {
      enemy->setScale(0);
      enemy->runAction(kite::Sequence::create(
          kite::EaseBackOut::create(kite::ScaleTo::create(NomWaveLayout::kPopInSeconds, 1)),
          kite::CallFunc::create([enemy] { enemy->updatePhysics(); })));
    }
    movingObjs.pushBack(enemy);
    ++count;
  }
  waveSpawned = true;
  ++linerGroupCounter;
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "wave %d spawned %d enemies", waveNumber,
                  count);
}
