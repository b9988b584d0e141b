// Liner groups and cut lines.
#include <algorithm>

#include "NomGameScene.h"
#include "NomObjectLiner.h"

std::vector<NomGameScene::LinerGroup> NomGameScene::getAllLinerGroups() const {
  LinerGroup liners;
  for (NomObject* enemy : movingObjs)
    if (dynamic_cast<NomObjectLiner*>(enemy)) liners.push_back(enemy);
  std::vector<LinerGroup> groups;
  std::vector<int> seen;
  for (NomObject* liner : liners) {
    const int tag = liner->getTag();
    if (std::find(seen.begin(), seen.end(), tag) != seen.end()) continue;
    seen.push_back(tag);
    LinerGroup group;
    for (NomObject* other : liners)
      if (other->getTag() == tag) group.push_back(other);
    groups.push_back(group);
  }
  return groups;
}
