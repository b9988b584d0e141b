// Feeds arbitrary bytes to the property-list reader, read both as a map and
// as a vector, and walks every value it returns the way callers do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/Value.h"

namespace {

// The reader bounds the nesting, so this walk may recurse.
size_t walk(const kite::Value& v) {
  size_t sum = v.asString().size() + static_cast<size_t>(v.asInt()) + (v.asBool() ? 1 : 0);
  if (v.type() == kite::Value::Type::Map)
    for (const auto& kv : v.asValueMap()) sum += kv.first.size() + walk(kv.second);
  if (v.type() == kite::Value::Type::Vector)
    for (const kite::Value& item : v.asValueVector()) sum += walk(item);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kite::setLogSink([](const kite::LogLine&) {});
    return true;
  }();
  (void)quiet;
  const std::string xml(reinterpret_cast<const char*>(data), size);
  kite::FileUtils& files = kite::FileUtils::shared();
  size_t sum = walk(kite::Value(files.valueMapFromPlistString(xml, "fuzz")));
  sum += walk(kite::Value(files.valueVectorFromPlistString(xml, "fuzz")));
  return sum == 0xFFFFFFFF ? 1 : 0;
}
