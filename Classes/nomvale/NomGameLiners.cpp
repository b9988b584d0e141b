// Liner groups and cut lines.
#include <algorithm>

#include "NomGameScene.h"
#include "NomObjectLiner.h"

// Sorts the liners in movingObjs into groups by tag and links the members of a group with cut
// lines. getAllLinerGroups lists groups in the order their tags first appear, a lone liner forming
// a group of one. updateCutLinesWithDelta takes such a group and adds the missing lines, and
// isCutLineValid tells whether both ends of a line are still in movingObjs.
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

void NomGameScene::updateCutLinesWithDelta(const LinerGroup& group, float) {
  // The loops meet each pair twice, as (a, b) and (b, a). isCutLineExist matches either order, so
  // three liners end up with three lines, not six.
  for (NomObject* a : group)
    for (NomObject* b : group)
      if (a != b && !isCutLineExist(a, b)) createCutLineFor(a, b);
}

bool NomGameScene::isCutLineExist(const NomObject* a, const NomObject* b) const {
  for (const NomCutLine* line : cutLines) {
    if (line->getObject1() == a && line->getObject2() == b) return true;
    if (line->getObject1() == b && line->getObject2() == a) return true;
  }
  return false;
}

void NomGameScene::createCutLineFor(NomObject* a, NomObject* b) {
  NomCutLine* line = NomCutLine::create();
  if (!line || !gamePlayNode) return;
  line->setObject1(a);
  line->setObject2(b);
  gamePlayNode->addChild(line, kCutLineDepth);
  cutLines.pushBack(line);
}

bool NomGameScene::isCutLineValid(const NomCutLine* line) const {
  return line && line->getObject1() && line->getObject2() &&
         movingObjs.contains(line->getObject1()) && movingObjs.contains(line->getObject2());
}
