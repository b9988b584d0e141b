// GraphCheck: structural invariants of the scene graph, checked at the end of
// every frame in sanitizer builds (KITE_SANITIZE): no node is its own
// ancestor, every child names its parent, every node of a running scene runs
// and every running node is in a running scene. A violation is logged and
// aborts. Other builds compile none of it.
#pragma once

#include <cstddef>

namespace kite {

class Scene;

namespace graph_check {

// Nodes whose running flag is set, wherever they are (kept by Node).
void nodeStartedRunning();
void nodeStoppedRunning();
// Checks the trees of the given roots (either may be null); aborts on a fault.
void validate(const Scene* running, const Scene* outgoing);

}  // namespace graph_check
}  // namespace kite
