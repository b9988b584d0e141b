// Feeds arbitrary bytes to the configuration reader as one configuration
// file, then reads keys of every kind, nested and not, present or not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kite/Config.h"
#include "kite/Log.h"

namespace {

// Mixes plain and dotted paths with awkward ones: an empty key, a lone dot, an empty middle part
// and a bare digit.
const char* const kKeys[] = {"a",
                             "a.b",
                             "a.b.c",
                             "http.timeoutSeconds",
                             "http.maxBodyBytes",
                             "image.maxPixels",
                             "studio.scrambleKey",
                             "",
                             ".",
                             "a..b",
                             "0"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    // Discards log lines, which malformed inputs would otherwise print on run after run.
    kite::setLogSink([](const kite::LogLine&) {});
    return true;
  }();
  (void)quiet;
  kite::Config& config = kite::Config::shared();
  config.loadFromString(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  size_t checksum = 0;
  // Each key is read through all four getters, whatever type the input gave it, so mismatched
  // conversions run too.
  for (const char* key : kKeys) {
    checksum += config.getString(key, "d").size();
    // The cast makes a negative int wrap as unsigned, which is well defined.
    checksum += static_cast<size_t>(config.getInt(key, 1));
    checksum += config.getBool(key, false) ? 1 : 0;
    checksum += config.getDouble(key, 0.5) > 0 ? 1 : 0;
  }
  // Using the sum keeps the reads from being dropped as unused.
  return checksum == 0xFFFFFFFF ? 1 : 0;
}
