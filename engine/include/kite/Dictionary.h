// Dictionary: a reference-counted, string-keyed map of Values, for data that
// several owners share by reference (bridge parameters, reply data kept by a
// handler). Keys iterate in sorted order. It holds plain Values, not objects:
// copying a Value out copies it; nothing in it is shared or retained.
#pragma once

#include <string>
#include <vector>

#include "kite/Object.h"
#include "kite/Value.h"

namespace kite {

class Dictionary : public Object {
 public:
  static Dictionary* create();
  static Dictionary* create(ValueMap values);
  bool init() { return true; }
  bool init(ValueMap values);

  // Replaces an existing entry.
  void set(const std::string& key, Value value);
  void set(const std::string& key, std::string text) { set(key, Value(std::move(text))); }
  void set(const std::string& key, const char* text) { set(key, Value(text)); }
  // False when there was no such key.
  bool remove(const std::string& key);
  void clear() { values_.clear(); }

  // Null when absent; valid until the entry is replaced or removed.
  const Value* get(const std::string& key) const;
  // The entry as text (numbers and bools converted), or `fallback` when absent.
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  std::vector<std::string> keys() const;
  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  const ValueMap& values() const { return values_; }

 private:
  ValueMap values_;
};

}  // namespace kite
