/*
 * Collects what is wrong or doubtful in a level graph that has already been built, as one list of
 * issues. The entry point makes a Checker for the file. Its run() wraps the root in a play layer
 * used only for its searches, fetches the active blocks once for the block and hazard checks, and
 * then lets the other checks walk the root's children. Each finding passes through report(), which
 * adds the file name and the node's path. The play layer must stay alive until the last check is
 * done, since several of them search through it.
 */
#include "LevelRules.h"

#include <rapidjson/document.h>

#include <map>
#include <set>

#include "EWBlock.h"
#include "EWCrashingBoom.h"
#include "EWGame.h"
#include "EWGroundStab.h"
#include "NodePaths.h"
#include "QFHelper.h"
#include "QFTrigger.h"
#include "kite/Node.h"

namespace {

using Severity = kite::SceneIssue::Severity;

// Shapes are compared as text, so a type of "01" counts as unknown although it reads as the number
// 1.
constexpr const char* kMoon = "1";
constexpr const char* kStar = "2";

// A play layer that is never built: it only lends the level its searches.
class LevelProbe : public EWGame {
 public:
  // The probe works on the caller's graph directly, so its searches see the same nodes that the
  // issues are reported on.
  explicit LevelProbe(kite::Node* level) { levelNode = level; }
  // The base destructor runs after this body, so it finds a null levelNode and not the root, which
  // the caller goes on using.
  ~LevelProbe() override { levelNode = nullptr; }
};

// One Checker serves one file and one call of run(), which gives its collected issues away at the
// end.
class Checker {
 public:
  // Children are matched to file entries only under plain groups. Below other kinds a node's path
  // falls back to its parent's path and its child index.
  Checker(kite::Node* root, const std::string& json, const std::string& file)
      : root_(root), paths_(root, json, NodePaths::Follow::PlainGroups), file_(file) {}

  std::vector<kite::SceneIssue> run() {
    kite::RefPtr<LevelProbe> probe = kite::RefPtr<LevelProbe>::adopt(new LevelProbe(root_));
    probe_ = probe.get();
    const std::vector<EWBlock*> blocks = probe_->getAllBlocksInCurrentLevel();
    // Both checks in the other branch rely on a non-empty list, as checkBlocks() takes
    // blocks.front(). The checks after this branch need no block, so a level without one still
    // gets its other faults listed in the same run.
    if (blocks.empty()) {
      report(Severity::Error, root_,
             "no active block: a level needs an EWBlock among its root's "
             "children (the first one is the start block)");
    } else {
      checkBlocks(blocks);
      checkHazards(blocks);
    }
    checkGoalTags();
    checkTriggers();
    checkMarkers();
    checkNested();
    // The probe is released when run() returns, so the plain pointer is cleared first.
    probe_ = nullptr;
    // issues_ is a member, so without the move the return would copy the list.
    return std::move(issues_);
  }

 private:
  // node must not be null: the path look-up asks an unmapped node for its parent.
  void report(Severity severity, const kite::Node* node, const std::string& message) {
    kite::SceneIssue issue;
    issue.severity = severity;
    issue.file = file_;
    issue.path = paths_.of(node);
    issue.message = message;
    issues_.push_back(std::move(issue));
  }

  void checkBlocks(const std::vector<EWBlock*>& blocks) {
    EWBlock* start = blocks.front();
    if (!start->getChildByTag(EWBlock::kTagCube))
      report(Severity::Error, start,
             "the start block has no cube (a child with tag " + std::to_string(EWBlock::kTagCube) +
                 ")");
    // This is reported on the root because no single block is at fault. The loop below still runs,
    // so a lone block is checked as well.
    if (blocks.size() < 2) report(Severity::Error, root_, "a level needs at least two blocks");
    for (EWBlock* block : blocks) {
      block->setGame(probe_);
      // The start block is never jumped to, so its shape is never asked.
      const std::string type = block->getType();
      // An empty type and a wrong one get different messages: "" asks for the missing property,
      // while "3" is quoted back as an unknown shape.
      if (block != start && type != kMoon && type != kStar)
        report(Severity::Error, block,
               type.empty() ? "block without a shape: give it the custom property \"type\", "
                              "\"1\" (moon) or \"2\" (star)"
                            : "unknown shape \"" + type +
                                  "\": \"type\" is \"1\" (moon) or \"2\" "
                                  "(star)");
      // Independent of the shape test, so one block can get both errors. The start block is not
      // exempt here.
      if (block->getTag() == EWBlock::kTagBouncer && !block->findUpperBlock())
        report(Severity::Error, block,
               "bouncer (tag " + std::to_string(EWBlock::kTagBouncer) +
                   ") with no block straight above it: the heroine would hang in the air");
    }
  }

  // The loading gives every block the first spike and the first stone near
  // it; the last block to find one keeps it.
  void checkHazards(const std::vector<EWBlock*>& blocks) {
    // Holds node addresses, so a hazard that several blocks find first is entered once. If two
    // blocks both find spike A first and one of them also finds spike B, only A is taken and B
    // gets the note below.
    std::set<const kite::Node*> taken;
    for (EWBlock* block : blocks) {
      const auto spikes = probe_->findNearbyAvailableStabs(block->getPosition());
      if (!spikes.empty()) taken.insert(spikes.front());
      const auto stones = probe_->findNearbyAvailableCrashBoom(block->getPosition());
      if (!stones.empty()) taken.insert(stones.front());
    }
    for (kite::Node* child : root_->getChildren()) {
      if (taken.count(child)) continue;
      if (dynamic_cast<EWGroundStab*>(child))
        report(Severity::Note, child,
               "ground spike that no block takes: it stays where the file puts it and keeps "
               "rising after the blocks around it have fallen");
      else if (dynamic_cast<EWCrashingBoom*>(child))
        report(Severity::Note, child,
               "crashing stone that no block takes: the darkness never switches it off");
    }
  }

  void checkGoalTags() {
    // Only a wrong carrier of the tag is reported. Each such child gets its own error, and a root
    // without a goal-tagged child adds nothing here.
    for (kite::Node* child : root_->getChildren())
      if (child->getTag() == EWBlock::kTagGoal && !dynamic_cast<EWBlock*>(child))
        report(Severity::Error, child,
               "goal tag " + std::to_string(EWBlock::kTagGoal) +
                   " on a node that is not an EWBlock: the level has no goal");
  }

  // What each trigger's event would find when it runs.
  void checkTriggers() {
    for (kite::Node* child : root_->getChildren())
      if (auto* trigger = dynamic_cast<QFTrigger*>(child)) checkTrigger(trigger);
  }

  // Picks the test by the exact command text, so "Fireball" ends in the unknown-event error while
  // "fireball" passes. A trigger gets at most one issue, because the branches exclude each other.
  void checkTrigger(QFTrigger* trigger) {
    const std::string command = trigger->parameter(QFTrigger::kKeyCommand);
    const std::string param = trigger->parameter(QFTrigger::kKeyParam);
    if (command.empty()) {
      report(Severity::Note, trigger,
             "trigger without an event (\"t:\"): it fires and does nothing");
    } else if (command == QFTrigger::kCommandShowHint) {
      const int tag = QFTrigger::parseInteger(param);
      if (!root_->getChildByTag(tag))
        report(Severity::Error, trigger,
               "\"showHint\" of tag " + std::to_string(tag) +
                   ", which no child of the root carries: the hint would show nothing");
    } else if (command == QFTrigger::kCommandUpdateType) {
      // The cast gives null both when the search finds no node and when the nearest node is
      // something other than a block, so one test covers both cases.
      if (!dynamic_cast<EWBlock*>(probe_->findNodeByPos(trigger->getTargetPos())))
        report(Severity::Error, trigger,
               "\"updateType\" whose target point has no block as the nearest node within 30 "
               "units: the event would change nothing");
    } else if (command == QFTrigger::kCommandShowDialog) {
      if (QFHelper::gosplit(trigger->getPString(), QFTrigger::kLineSeparator).empty())
        report(Severity::Error, trigger,
               "\"showDialog\" without a line: give it the custom property \"pString\", lines "
               "separated by \"//\"");
    } else if (command == QFTrigger::kCommandFallStone) {
      // An empty kind and "normal" pass in silence. Any other unlisted word, such as "lava", gets
      // a note and not an error.
      const std::string kind = trigger->parameter(QFTrigger::kKeyKind);
      if (!kind.empty() && kind != "normal" && kind != "snow" && kind != "volcano")
        report(Severity::Note, trigger,
               "stone kind \"" + kind + "\": only \"snow\" and \"volcano\" change the stone");
    } else if (command != QFTrigger::kCommandFireball && command != QFTrigger::kCommandShowHPBar &&
               command != QFTrigger::kCommandHideHPBar && command != QFTrigger::kCommandShowTut) {
      report(Severity::Error, trigger,
             "unknown event \"" + command +
                 "\": the trigger would do nothing (fireball, fallstone, showHPBar, hideHPBar, "
                 "showHint, updateType, showDialog, showTut; case matters)");
    }
  }

  void checkMarkers() {
    const kite::Node* interval = root_->getChildByTag(EWGame::kTagCollapseInterval);
    // A level without this marker is fine. With one, an x of 0 is noted and an x of 0.5 is not.
    if (interval && interval->getPosition().x <= 0)
      report(Severity::Note, interval,
             "collapse-interval marker (tag " + std::to_string(EWGame::kTagCollapseInterval) +
                 ") at x <= 0: the default interval applies");
  }

  // The game looks only at the root's children.
  void checkNested() {
    // The search starts at the grandchildren, since the root's own children are where the game
    // looks. It also enters blocks, so a spike placed inside a block is noted.
    for (kite::Node* child : root_->getChildren())
      for (kite::Node* inner : child->getChildren()) noteNested(inner);
  }

  void noteNested(kite::Node* node) {
    if (dynamic_cast<EWBlock*>(node))
      report(Severity::Note, node, "EWBlock inside another node: the level leaves it out");
    else if (dynamic_cast<EWGroundStab*>(node) || dynamic_cast<EWCrashingBoom*>(node))
      report(Severity::Note, node, "hazard inside another node: the level never starts it");
    else if (dynamic_cast<QFTrigger*>(node))
      report(Severity::Note, node,
             "trigger inside another node: its target point is not in the level's space");
    // The walk stops at the first node it has noted. A trigger inside a nested block adds no
    // second note, because moving the block out comes first.
    if (dynamic_cast<EWBlock*>(node) || dynamic_cast<EWGroundStab*>(node) ||
        dynamic_cast<EWCrashingBoom*>(node) || dynamic_cast<QFTrigger*>(node))
      return;
    for (kite::Node* inner : node->getChildren()) noteNested(inner);
  }

  kite::Node* root_;
  NodePaths paths_;
  std::string file_;
  // Set only while run() is working; the checks that search through it must not be called outside
  // run().
  LevelProbe* probe_ = nullptr;
  std::vector<kite::SceneIssue> issues_;
};

}  // namespace

std::vector<kite::SceneIssue> LevelRules::check(kite::Node* root, const std::string& json,
                                                const std::string& file) {
  // Returns before a Checker exists, as its checks use the root without testing it.
  if (!root) return {};
  return Checker(root, json, file).run();
}
