/*
 * Walks the trees of the running scenes depth first and aborts at the first node that breaks a
 * rule. Node reports each change of its running flag through nodeStartedRunning and
 * nodeStoppedRunning, which keep one global count. validate counts the nodes it reaches from both
 * roots and compares that with the global count, so a running node outside the scenes shows up as
 * a difference.
 */
#include "GraphCheck.h"

#ifdef KITE_SANITIZE

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "kite/ClippingNode.h"
#include "kite/Log.h"
#include "kite/Scene.h"

namespace kite {
namespace graph_check {

namespace {

size_t g_running = 0;

// Also straight to stderr: tests capture the log, and the process ends here.
[[noreturn]] void abortWith(const std::string& what) {
  log("kite: graph check: %s", what.c_str());
  std::fprintf(stderr, "kite: graph check: %s\n", what.c_str());
  std::abort();
}

// A long name is cut to fit the 512 bytes.
[[noreturn]] void fail(const char* what, const Node* node) {
  char text[512];
  std::snprintf(text, sizeof text, "%s (node %p, tag %d, name '%s')", what,
                static_cast<const void*>(node), node->getTag(), node->getName().c_str());
  abortWith(text);
}

struct Walk {
  std::unordered_set<const Node*> seen;
  size_t running = 0;

  void visit(const Node* node, const Node* parent) {
    // Tested before the recursion, so a cycle ends here instead of recursing without end.
    if (!seen.insert(node).second) fail("node reached twice: it is its own ancestor", node);
    if (node->getParent() != parent) fail("child does not name its parent", node);
    if (!node->isRunning()) fail("node of a running scene is not running", node);
    ++running;
    for (const Node* child : node->getChildren()) visit(child, node);
    // A stencil runs with its clipping node without being its child.
    if (const auto* clip = dynamic_cast<const ClippingNode*>(node))
      if (const Node* stencil = clip->getStencil()) visit(stencil, stencil->getParent());
  }
};

}  // namespace

void nodeStartedRunning() { ++g_running; }

void nodeStoppedRunning() { --g_running; }

void validate(const Scene* running, const Scene* outgoing) {
  Walk walk;
  for (const Scene* root : {running, outgoing})
    if (root && root->isRunning()) walk.visit(root, nullptr);
  // Each visited node was found running, so with 12 counted and 11 reached, one runs outside both
  // trees.
  if (walk.running != g_running)
    abortWith(std::to_string(g_running) + " nodes run but " + std::to_string(walk.running) +
              " are in running scenes");
}

}  // namespace graph_check
}  // namespace kite

#endif  // KITE_SANITIZE
