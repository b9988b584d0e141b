/*
 * Checks a wave layout by the tags of the root's children and returns the findings as a list of
 * issues. The marker comes first, because its presence and rotation decide how the rock groups are
 * judged: required, ignored or skipped. Where rocks count, each shape's corners are tested as a
 * polygon. A last pass over the root's children finds duplicates, unknown tags and enemies with
 * unusable factors.
 */
#include "WaveRules.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <map>

#include "NodePaths.h"
#include "NomWaveLayout.h"
#include "kite/Node.h"

namespace {

using Severity = kite::SceneIssue::Severity;

// %g drops trailing zeros, so 2.0 is printed as "2".
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Each segment must have the other's ends strictly on opposite sides. For (0,0)-(2,2) and
// (0,2)-(2,0) the products are 4, -4, -4 and 4, so they cross. A product of 0, as when an end only
// touches the other segment, does not count.
bool segmentsCross(const kite::Vec2& a, const kite::Vec2& b, const kite::Vec2& c,
                   const kite::Vec2& d) {
  const float d1 = (b - a).cross(c - a), d2 = (b - a).cross(d - a);
  const float d3 = (d - c).cross(a - c), d4 = (d - c).cross(b - c);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Why the physics would refuse the polygon as a rock's body, or empty.
std::string polygonProblem(const std::vector<kite::Vec2>& points) {
  if (points.size() < 3) return "fewer than 3 corners";
  bool onOneLine = true;
  // Tries pairs of corners against the first one until a product is not 0. Testing against a fixed
  // second corner would not do: if it lay on the first, each product would be 0.
  for (size_t i = 1; i < points.size() && onOneLine; ++i)
    for (size_t j = i + 1; j < points.size() && onOneLine; ++j)
      onOneLine = (points[i] - points[0]).cross(points[j] - points[0]) == 0;
  if (onOneLine) return "its corners lie on one line";
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    // The index wraps, so a last corner that repeats the first to close the outline is refused
    // too.
    if (points[i] == points[(i + 1) % n]) return "two corners in a row at one place";
    // Starts two edges on, since the next edge shares a corner with this one. With 4 corners the
    // pairs tested are 0-2 and 1-3; with 3 there are none.
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (segmentsCross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
        return "its edges cross";
    }
  }
  return "";
}

struct Group {
  int tag;
  const char* side;
};

// Both the search for missing groups and the search for duplicates go through this table.
const Group kGroups[] = {{NomWaveLayout::kTagLeftRocks, "left"},
                         {NomWaveLayout::kTagRightRocks, "right"},
                         {NomWaveLayout::kTagTopRocks, "top"},
                         {NomWaveLayout::kTagBottomRocks, "bottom"}};

class Checker {
 public:
  Checker(kite::Node* root, const std::string& json, const std::string& file)
      : root_(root), paths_(root, json, NodePaths::Follow::All), file_(file) {}

  std::vector<kite::SceneIssue> run() {
    const kite::Node* marker = root_->getChildByTag(NomWaveLayout::kTagMarker);
    if (!marker) {
      report(Severity::Error, root_,
             "no wave marker: a wave layout needs a child tagged " +
                 std::to_string(NomWaveLayout::kTagMarker) +
                 " (position x: the length in s, y: the spawn delay in s)");
    } else {
      checkMarker(marker);
    }
    // False without a marker as well as with one turned to the no-rocks value, so checkGroup() is
    // also told whether a marker exists. Without one, the groups are neither missed nor called
    // ignored, and their shapes are not examined.
    const bool rocks = marker && marker->getRotation() != NomWaveLayout::kNoRocksRotation;
    for (const Group& group : kGroups) checkGroup(group, marker != nullptr, rocks);
    for (const kite::Node* child : root_->getChildren()) checkChild(child, marker);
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

  void checkMarker(const kite::Node* marker) {
    const float length = marker->getPositionX();
    if (!NomWaveLayout::isSoundLength(length)) {
      report(Severity::Error, marker,
             "wave length " + number(length) + " s: above " +
                 number(NomWaveLayout::kLongestTimedLength) + " s and up to " +
                 number(NomWaveLayout::kUntimedAbove) +
                 " s a wave would not end while the field is empty; give at most " +
                 number(NomWaveLayout::kLongestTimedLength) + " s, or above " +
                 number(NomWaveLayout::kUntimedAbove) + " s for a wave that ends when cleared");
    } else if (length <= 0) {
      report(Severity::Note, marker,
             "wave length " + number(length) + " s: the next wave follows at once");
    }
    // Tested apart from the length, so a marker can get two issues. A delay of 0 passes.
    if (marker->getPositionY() < 0)
      report(Severity::Error, marker,
             "spawn delay " + number(marker->getPositionY()) + " s: a delay cannot be negative");
  }

  void checkGroup(const Group& group, bool hasMarker, bool rocks) {
    const kite::Node* node = root_->getChildByTag(group.tag);
    if (!node) {
      if (hasMarker && rocks)
        report(Severity::Error, root_,
               std::string("no ") + group.side + " rock group (tag " + std::to_string(group.tag) +
                   "): a wave that brings rocks needs all four groups (turn the marker by " +
                   number(NomWaveLayout::kNoRocksRotation) + " for a wave without rocks)");
      return;
    }
    if (!rocks) {
      if (hasMarker)
        report(Severity::Note, node,
               std::string(group.side) + " rock group ignored: the marker's rotation of " +
                   number(NomWaveLayout::kNoRocksRotation) + " says the wave brings no rocks");
      return;
    }
    // Each child of the group is one shape and each child of a shape is one corner. Their order in
    // the file gives the edges, so swapping two corners can make a sound outline cross itself.
    for (const kite::Node* shape : node->getChildren()) {
      std::vector<kite::Vec2> points;
      for (const kite::Node* corner : shape->getChildren()) points.push_back(corner->getPosition());
      const std::string problem = polygonProblem(points);
      if (!problem.empty())
        report(Severity::Error, shape, "rock shape refused by the physics: " + problem);
    }
  }

  void checkChild(const kite::Node* child, const kite::Node* marker) {
    const int tag = child->getTag();
    if (tag == NomWaveLayout::kTagMarker) {
      // Compared by address with the node found by tag, so only the further markers are reported.
      if (child != marker)
        report(Severity::Error, child, "a second wave marker: the game reads only the first");
      return;
    }
    // Marker and rock tags are settled before the range test below, which would otherwise judge
    // them as enemy kinds.
    for (const Group& group : kGroups) {
      if (tag != group.tag) continue;
      if (child != root_->getChildByTag(tag))
        report(
            Severity::Error, child,
            std::string("a second ") + group.side + " rock group: the game reads only the first");
      return;
    }
    if (tag < NomWaveLayout::kKindBasic || tag > NomWaveLayout::kKindLiner) {
      report(
          Severity::Note, child,
          "tag " + std::to_string(tag) + " is no enemy kind (1 to 5): the game ignores the node");
      return;
    }
    // A size of 0 is an error, but a speed factor of 0 passes: only a negative one is noted. A
    // child can get both issues.
    if (child->getScaleX() <= 0)
      report(Severity::Error, child,
             "size factor (scale x) " + number(child->getScaleX()) +
                 ": an enemy needs a size above 0");
    if (child->getScaleY() < 0)
      report(Severity::Note, child,
             "speed factor (scale y) " + number(child->getScaleY()) + ": the enemy moves up");
  }

  kite::Node* root_;
  NodePaths paths_;
  std::string file_;
  std::vector<kite::SceneIssue> issues_;
};

}  // namespace

std::vector<kite::SceneIssue> WaveRules::check(kite::Node* root, const std::string& json,
                                               const std::string& file) {
  // root must not be null, as run() searches its children at once.
  return Checker(root, json, file).run();
}
