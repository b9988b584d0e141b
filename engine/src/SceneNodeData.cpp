/*
 * Gives typed access to one node's JSON entry and remembers which keys were asked for. Each getter
 * looks its key up through take(), which marks it used, and then checks the type. An absent key
 * yields false in silence, while a bad value also yields false but is reported to the reader. Once
 * all getters have run, unusedKeys() tells which keys nobody knew.
 */
#include "kite/SceneNodeData.h"

#include <climits>
#include <cmath>

#include "kite/SceneReader.h"

namespace kite {

bool isNumberValue(const Value& v) {
  return v.type() == Value::Type::Int || v.type() == Value::Type::Float ||
         v.type() == Value::Type::Double;
}

// Takes a list of exactly two finite numbers; `out` is written only on success.
bool readVec2Value(const Value& v, Vec2* out) {
  if (v.type() != Value::Type::Vector) return false;
  const ValueVector& items = v.asValueVector();
  if (items.size() != 2 || !isNumberValue(items[0]) || !isNumberValue(items[1])) return false;
  const float x = items[0].asFloat(), y = items[1].asFloat();
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  *out = Vec2(x, y);
  return true;
}

// Takes "#" and six hex digits of either case. "#1A2b3C" gives 1 * 16 + 10 = 26, then 43 and 60.
bool readColorValue(const Value& v, Color3B* out) {
  if (v.type() != Value::Type::String) return false;
  const std::string s = v.asString();
  if (s.size() != 7 || s[0] != '#') return false;
  unsigned rgb[3];
  for (int i = 0; i < 3; ++i) {
    unsigned n = 0;
    for (int j = 0; j < 2; ++j) {
      // Pair i starts at 1 + 2 * i, past the "#": the green digits are at 3 and 4.
      const char c = s[1 + 2 * i + j];
      unsigned d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return false;
      n = n * 16 + d;
    }
    rgb[i] = n;
  }
  *out = Color3B(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                 static_cast<uint8_t>(rgb[2]));
  return true;
}

SceneNodeData::SceneNodeData(const ValueMap& entry, SceneReader* reader)
    : entry_(entry), reader_(reader) {}

// The key counts as used even if its value later proves wrong, so one mistake is not reported
// again as an unknown property.
const Value* SceneNodeData::take(const std::string& key) {
  auto it = entry_.find(key);
  if (it == entry_.end()) return nullptr;
  used_.insert(key);
  return &it->second;
}

// Returns false so that a getter can report and fail in one statement.
bool SceneNodeData::wrongType(const std::string& key, const char* expected) const {
  reportError("'" + key + "' must be " + expected);
  return false;
}

// On false `out` is untouched, so a caller can put the default in it beforehand and ignore the
// result.
bool SceneNodeData::getFloat(const std::string& key, float* out) {
  const Value* v = take(key);
  if (!v) return false;
  if (!isNumberValue(*v) || !std::isfinite(v->asFloat())) return wrongType(key, "a number");
  *out = v->asFloat();
  return true;
}

// A number such as 3.0 arrives as a Double and is accepted as 3, while 3.5 is refused.
bool SceneNodeData::getInt(const std::string& key, int* out) {
  const Value* v = take(key);
  if (!v) return false;
  if (v->type() == Value::Type::Int) {
    *out = v->asInt();
    return true;
  }
  if (isNumberValue(*v)) {
    const double d = v->asDouble();
    // The range is tested before the cast, which is undefined for a double outside int. NaN fails
    // the first comparison and infinity the range.
    if (std::floor(d) == d && d >= INT_MIN && d <= INT_MAX) {
      *out = static_cast<int>(d);
      return true;
    }
  }
  return wrongType(key, "a whole number");
}

bool SceneNodeData::getBool(const std::string& key, bool* out) {
  const Value* v = take(key);
  if (!v) return false;
  if (v->type() != Value::Type::Bool) return wrongType(key, "true or false");
  *out = v->asBool();
  return true;
}

bool SceneNodeData::getString(const std::string& key, std::string* out) {
  const Value* v = take(key);
  if (!v) return false;
  if (v->type() != Value::Type::String) return wrongType(key, "a string");
  *out = v->asString();
  return true;
}

bool SceneNodeData::getVec2(const std::string& key, Vec2* out) {
  const Value* v = take(key);
  if (!v) return false;
  if (!readVec2Value(*v, out)) return wrongType(key, "[x, y]");
  return true;
}

bool SceneNodeData::getSize(const std::string& key, Size* out) {
  const Value* v = take(key);
  if (!v) return false;
  // Read into a local first, so that a negative size leaves `out` alone. Zero is allowed.
  Vec2 p;
  if (!readVec2Value(*v, &p) || p.x < 0 || p.y < 0)
    return wrongType(key, "[width, height], neither negative");
  *out = Size(p.x, p.y);
  return true;
}

bool SceneNodeData::getColor(const std::string& key, Color3B* out) {
  const Value* v = take(key);
  if (!v) return false;
  if (!readColorValue(*v, out)) return wrongType(key, "a colour \"#RRGGBB\"");
  return true;
}

// A single number scales both axes: 2 gives (2, 2).
bool SceneNodeData::getScale(const std::string& key, Vec2* out) {
  const Value* v = take(key);
  if (!v) return false;
  if (isNumberValue(*v) && std::isfinite(v->asFloat())) {
    *out = Vec2(v->asFloat(), v->asFloat());
    return true;
  }
  if (!readVec2Value(*v, out)) return wrongType(key, "a number or [x, y]");
  return true;
}

bool SceneNodeData::getChoice(const std::string& key, const std::vector<std::string>& choices,
                              std::string* out) {
  const Value* v = take(key);
  if (!v) return false;
  if (v->type() == Value::Type::String)
    for (const std::string& c : choices)
      if (v->asString() == c) {
        *out = c;
        return true;
      }
  // Reached by a string outside the list and by a value of another type alike. For owner and root
  // the text reads: one of "owner", "root".
  std::string expected = "one of";
  for (size_t i = 0; i < choices.size(); ++i) expected += (i ? ", \"" : " \"") + choices[i] + "\"";
  return wrongType(key, expected.c_str());
}

// Only meaningful after everything that reads the entry has run, as a key not yet asked for is
// listed too.
std::vector<std::string> SceneNodeData::unusedKeys() const {
  std::vector<std::string> keys;
  for (const auto& kv : entry_)
    if (!used_.count(kv.first)) keys.push_back(kv.first);
  return keys;
}

void SceneNodeData::reportError(const std::string& message) const {
  // Without a reader the getters still fail, only silently.
  if (reader_) reader_->reportError(message);
}

}  // namespace kite
