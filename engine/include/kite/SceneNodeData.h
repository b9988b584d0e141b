// SceneNodeData: one node's entry of a scene file, as loaders read it. Every
// reader marks its key as used; the keys no loader used are reported as
// unknown once the node is built. A value of the wrong type is reported
// (file, node path, key, what was expected) and reads as absent, so the
// property keeps the node's own value. It does not create nodes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "kite/Geometry.h"
#include "kite/Value.h"

namespace kite {

class SceneReader;

class SceneNodeData {
 public:
  SceneNodeData(const ValueMap& entry, SceneReader* reader);

  const ValueMap& getEntry() const { return entry_; }
  bool has(const std::string& key) const { return entry_.count(key) != 0; }
  // The raw value, marked used; null when absent.
  const Value* take(const std::string& key);
  void markUsed(const std::string& key) { used_.insert(key); }

  // Typed readers: true and *out set when present and well typed.
  bool getFloat(const std::string& key, float* out);
  // A whole number in the int range (1.0 counts, 1.5 does not).
  bool getInt(const std::string& key, int* out);
  bool getBool(const std::string& key, bool* out);
  bool getString(const std::string& key, std::string* out);
  // [x, y]
  bool getVec2(const std::string& key, Vec2* out);
  // [width, height], neither negative.
  bool getSize(const std::string& key, Size* out);
  // "#RRGGBB"
  bool getColor(const std::string& key, Color3B* out);
  // A number (both axes) or [x, y].
  bool getScale(const std::string& key, Vec2* out);
  // One of `choices`.
  bool getChoice(const std::string& key, const std::vector<std::string>& choices, std::string* out);

  std::vector<std::string> unusedKeys() const;
  SceneReader* getReader() const { return reader_; }
  // Through the reader: "file: node path: message".
  void reportError(const std::string& message) const;

 private:
  bool wrongType(const std::string& key, const char* expected) const;

  const ValueMap& entry_;
  SceneReader* reader_;
  std::set<std::string> used_;
};

// Shared by the node data and the timeline reader.
bool isNumberValue(const Value& v);
bool readVec2Value(const Value& v, Vec2* out);
// "#RRGGBB"
bool readColorValue(const Value& v, Color3B* out);

}  // namespace kite
