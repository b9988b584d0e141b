/*
 * Wraps a string-keyed value map in an engine object that stores, finds, removes and lists values
 * by key; getString() builds on get().
 */
#include "kite/Dictionary.h"

#include <utility>

namespace kite {

Dictionary* Dictionary::create() { return kite::create<Dictionary>(); }

Dictionary* Dictionary::create(ValueMap values) {
  return kite::create<Dictionary>(std::move(values));
}

bool Dictionary::init(ValueMap values) {
  values_ = std::move(values);
  return true;
}

void Dictionary::set(const std::string& key, Value value) { values_[key] = std::move(value); }

bool Dictionary::remove(const std::string& key) { return values_.erase(key) != 0; }

// The pointer leads into the map itself, so removing the key leaves it dangling; a missing key
// gives null.
const Value* Dictionary::get(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::string Dictionary::getString(const std::string& key, const std::string& fallback) const {
  const Value* v = get(key);
  return v ? v->asString() : fallback;
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& kv : values_) out.push_back(kv.first);
  return out;
}

}  // namespace kite
