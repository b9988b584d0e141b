// Turns the text of a scene file into a Value tree with RapidJSON. Internal
// to the scene-file reader; it knows nothing of nodes.
#pragma once

#include <string>
#include <vector>

#include "kite/Value.h"

namespace kite {

// JSON nested deeper than this is refused (it would only be an attack on
// the stack of whatever walks it).
constexpr int kSceneJsonMaxDepth = 256;

// False with a message ("line 3, column 7: ...") for malformed JSON, a
// duplicate key in an object or nesting beyond kSceneJsonMaxDepth. Whole
// numbers in the int range become Int values, other numbers Double.
// Strings and keys that are not valid UTF-8 (raw bytes, or escapes of lone
// surrogates) get U+FFFD for each bad sequence; `repaired`, when given,
// receives the JSON Pointer of each ("/root/children/0/text").
bool parseSceneJson(const std::string& text, Value* out, std::string* error,
                    std::vector<std::string>* repaired = nullptr);

// `text` with every ill-formed UTF-8 sequence (a maximal bad subpart, as
// Unicode counts them) replaced by U+FFFD; true when anything was replaced.
bool repairUtf8(const std::string& text, std::string* out);

}  // namespace kite
