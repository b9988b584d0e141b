/*
 * Checks a chunk's node tree against what the game expects of it and returns the findings as
 * errors and notes. A Checker serves one call: it tests the root, then sorts the root's direct
 * children into circles, pickups and groups, and applies the same circle checks to circles found
 * inside a group. Depth decides much of this, since the game handles circles only as children of
 * the root or of a group. Findings do not stop the walk; they gather in one list in the order met,
 * with node paths and class names supplied by NodePaths.
 */
#include "ChunkRules.h"

#include <rapidjson/document.h>

#include <map>

#include "CircleGame.h"
#include "CircleKinds.h"
#include "CircleType2.h"
#include "CircleType3.h"
#include "CircleType4.h"
#include "CircleType5.h"
#include "CircleType6.h"
#include "GameCircle.h"
#include "NodePaths.h"
#include "kite/Node.h"
#include "kite/Sprite.h"

namespace {

using Severity = kite::SceneIssue::Severity;

// The colours the game's pickups are drawn in; the red and green test is what
// decides their sort.
constexpr kite::Color3B kPointColour{255, 0, 67};
constexpr kite::Color3B kAbsorbColour{132, 242, 0};
// The dot dies this near either side of the view, whose width (the design
// width) chunk files take as theirs.
constexpr float kSideBand = 10;
constexpr float kViewWidth = 480;

class Checker {
 public:
  Checker(kite::Node* root, const std::string& json, const std::string& file)
      : root_(root), paths_(root, json, NodePaths::Follow::All), file_(file) {}

  // Good for one call per Checker, as the list of issues is moved out at the end. Root findings
  // come first, then those of the children in tree order.
  std::vector<kite::SceneIssue> run() {
    if (root_->getContentSize().height <= 0)
      report(Severity::Error, root_,
             "no content height: give the root \"contentSize\" [w, h] with h > 0 (the next "
             "chunk goes h + 10 above it, and it leaves once h below the view)");
    const auto& children = root_->getChildren();
    // The empty test must come first, as at(0) needs a child. With no child to point at, the issue
    // is placed on the root.
    if (children.empty() || !dynamic_cast<GameCircle*>(children.at(0)))
      report(Severity::Error, children.empty() ? root_ : children.at(0),
             "the first child is not a circle (a CircleType1 to CircleType13 node): the dot "
             "starts on the first child of a chunk");
    // The first child goes through here as well, so one that is no circle can earn further issues
    // of its own.
    for (kite::Node* child : children) checkDirectChild(child);
    return std::move(issues_);
  }

 private:
  void report(Severity severity, const kite::Node* node, const std::string& message) {
    kite::SceneIssue issue;
    issue.severity = severity;
    issue.file = file_;
    issue.path = paths_.of(node);
    issue.message = message;
    issues_.push_back(std::move(issue));
  }

  // The order of the tests matters: a circle is checked as a circle even when it carries the
  // pickup tag, and whatever is neither circle nor pickup counts as a group, even a node without
  // children.
  void checkDirectChild(kite::Node* child) {
    if (auto* circle = dynamic_cast<GameCircle*>(child)) {
      if (child->getTag() == CircleGame::kTagPickup)
        report(Severity::Error, child,
               "circle with tag " + std::to_string(CircleGame::kTagPickup) +
                   ": the game takes it for a pickup too and hides it when the dot passes");
      checkCircle(circle);
      return;
    }
    if (child->getTag() == CircleGame::kTagPickup) {
      checkPickup(child);
      return;
    }
    checkGroup(child);
  }

  void checkPickup(kite::Node* pickup) {
    const kite::Color3B c = pickup->getColor();
    if (c == kPointColour || c == kAbsorbColour) return;
    // Only red and green count. (250, 249, 0) is still a point pickup, while (249, 0, 0) is an
    // absorb one because its red is too low. The usual absorb colour fails on red too, with 132.
    const bool point = c.r >= 250 && c.g <= 249;
    report(Severity::Note, pickup,
           "pickup colour (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
               std::to_string(c.b) + ") makes it " +
               (point ? "a point pickup (drawn (255, 0, 67) elsewhere)"
                      : "an absorb pickup (drawn (132, 242, 0) elsewhere)"));
  }

  // The group may itself be a circle that failed to load, so its class name is checked before its
  // members.
  void checkGroup(kite::Node* group) {
    checkNotCircle(group);
    for (kite::Node* member : group->getChildren()) {
      auto* circle = dynamic_cast<GameCircle*>(member);
      if (!circle) {
        checkNotCircle(member);
        // A plain member is already at the deepest level where a circle counts, so any circle
        // under it is out of the game's reach.
        checkNothingBelow(member);
        if (member->getTag() == CircleGame::kTagPickup)
          report(Severity::Note, member,
                 "tag " + std::to_string(CircleGame::kTagPickup) +
                     " inside a group: only the root's own children are pickups");
        continue;
      }
      if (member->getTag() != CircleGame::kTagDefaultSpeed)
        report(Severity::Note, member,
               "tag " + std::to_string(member->getTag()) +
                   " on a circle inside a group is not read: it turns at its kind's default "
                   "speed");
      checkCircle(circle);
    }
  }

  // A node the file names as a circle class that the reader could not make
  // one of (the class is not registered): the game would not see a circle.
  void checkNotCircle(kite::Node* node) {
    const std::string cls = paths_.classOf(node);
    // rfind from position 0 can match only at the start, so this is a prefix test: "CircleType14"
    // on a plain node is reported, "MyCircleType1" is not.
    if (cls.rfind("CircleType", 0) == 0 && !dynamic_cast<GameCircle*>(node))
      report(Severity::Error, node,
             "class \"" + cls + "\" is no circle class (CircleType1 to CircleType" +
                 std::to_string(CircleKinds::kCount) + ")");
  }

  // Circles below a group's own children are never turned, hit or inverted.
  void checkNothingBelow(kite::Node* node) {
    // Goes down through all levels and carries on below a circle it has reported, so each
    // misplaced circle gets its own issue. The node passed in is not tested itself.
    for (kite::Node* child : node->getChildren()) {
      if (dynamic_cast<GameCircle*>(child))
        report(Severity::Error, child,
               "circle nested deeper than a group's children: the game never turns it nor "
               "lets the dot meet it");
      checkNothingBelow(child);
    }
  }

  void checkCircle(GameCircle* circle) {
    if (!circle->getChildByTag(GameCircle::kTagDisc))
      report(Severity::Error, circle,
             "circle without a disc (a child with tag " + std::to_string(GameCircle::kTagDisc) +
                 "): it shows no landing");
    if (dynamic_cast<CircleType4*>(circle)) needSprite(circle, CircleType4::kTagRing, "the ring");
    // The two parts are looked up separately, so a circle lacking both gets two errors.
    if (dynamic_cast<CircleType5*>(circle)) {
      needSprite(circle, CircleType5::kTagInsideCircle, "the inner circle");
      needSprite(circle, CircleType5::kTagShootingSprite, "the aiming sprite");
    }
    checkSides(circle);
    for (kite::Node* child : circle->getChildren()) checkNothingBelow(child);
  }

  void needSprite(GameCircle* circle, int tag, const char* what) {
    if (circle->getChildByTag<kite::Sprite>(tag)) return;
    report(Severity::Error, circle,
           std::string(paths_.classOf(circle)) + " without " + what + " (a sprite child with tag " +
               std::to_string(tag) + ")");
  }

  // A dot riding the circle would reach a side wall of the view. Deadly
  // kinds and the launcher, which holds the dot at its centre, carry none.
  void checkSides(GameCircle* circle) {
    if (dynamic_cast<CircleType2*>(circle) || dynamic_cast<CircleType3*>(circle) ||
        dynamic_cast<CircleType5*>(circle) || dynamic_cast<CircleType6*>(circle))
      return;
    const kite::Node* parent = circle->getParent();
    // The position is in the parent's space, so it is converted through the parent to count a
    // group's offset: a circle at x 40 in a group at x 200 lies at 240. Subtracting the root's
    // origin makes the result independent of where the root itself is placed.
    const kite::Vec2 centre = parent->convertToWorldSpace(circle->getPosition()) -
                              root_->convertToWorldSpace(kite::Vec2(0, 0));
    const float r = circle->getRadius() * circle->getScale();
    const float right = kViewWidth;
    // Touching the band exactly is allowed. With a radius of 60, a centre at x 70 or 410 passes,
    // as the edge lies at 10 or 470; at 69 or 411 it is noted.
    if (centre.x - r < kSideBand || centre.x + r > right - kSideBand)
      report(Severity::Note, circle,
             "a dot riding this circle reaches within " + std::to_string(int(kSideBand)) +
                 " units of a side of the view and dies there");
  }

  // Not owned: the tree has to stay alive and unchanged while the check runs.
  kite::Node* root_;
  NodePaths paths_;
  std::string file_;
  std::vector<kite::SceneIssue> issues_;
};

}  // namespace

// Each call builds its own Checker, so nothing carries over between files, and an empty result
// means no rule was broken. The root is used without a null test. The JSON must be the text the
// tree was built from, since class names are taken from it.
std::vector<kite::SceneIssue> ChunkRules::check(kite::Node* root, const std::string& json,
                                                const std::string& file) {
  return Checker(root, json, file).run();
}
