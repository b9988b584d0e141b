// Turns the text of a scene file into a Value tree with RapidJSON. Internal
// to the scene-file reader; it knows nothing of nodes.
#pragma once

#include <string>

#include "kite/Value.h"

namespace kite {

// JSON nested deeper than this is refused (it would only be an attack on
// the stack of whatever walks it).
constexpr int kSceneJsonMaxDepth = 256;

// False with a message ("line 3, column 7: ...") for malformed JSON, a
// duplicate key in an object or nesting beyond kSceneJsonMaxDepth. Whole
// numbers in the int range become Int values, other numbers Double.
bool parseSceneJson(const std::string& text, Value* out, std::string* error);

}  // namespace kite
