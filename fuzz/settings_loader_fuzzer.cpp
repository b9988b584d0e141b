// Feeds arbitrary bytes to the stored settings as the old single-file store
// found next to a new database at start-up: importing it (or setting a
// corrupt file aside), reading keys of every kind, then a change and a save.
// A saved store must load back whole, with the change, and never be set
// aside: that is checked after every input. Every input starts without a
// database, so each one is imported.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kite/Log.h"
#include "kite/Settings.h"

namespace {

const std::string kKeys[] = {"a", "score", "", "name%", std::string("\0", 1)};

const std::string& directory() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/kite-settings-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made) + "/";
  }();
  return dir;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// Loads of a file the store saved itself must not report it corrupt.
bool sawCorrupt = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kite::setLogSink([](const kite::LogLine& line) {
      if (line.text.find("is corrupt") != std::string::npos) sawCorrupt = true;
    });
    return true;
  }();
  (void)quiet;
  const std::string legacy = directory() + kite::Settings::kLegacyStoreFile;
  const std::string path = directory() + kite::Settings::kStoreFile;
  if (!writeFile(legacy, data, size)) std::abort();
  kite::Settings& settings = kite::Settings::shared();
  settings.reset();
  settings.open(path);
  size_t checksum = 0;
  for (const std::string& key : kKeys) {
    checksum += settings.getBoolForKey(key) ? 1 : 0;
    checksum += static_cast<size_t>(settings.getIntegerForKey(key));
    checksum += settings.getFloatForKey(key) > 0 ? 1 : 0;
    checksum += settings.getDoubleForKey(key) > 0 ? 1 : 0;
    checksum += settings.getStringForKey(key).size();
  }
  const std::string value(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
  settings.setStringForKey("fuzz%\n key", value);
  const bool saved = settings.flush();

  sawCorrupt = false;
  settings.reset();
  settings.open(path);
  if (saved && (sawCorrupt || settings.getStringForKey("fuzz%\n key", "<absent>") != value)) {
    std::fprintf(stderr, "a saved store did not load back\n");
    std::abort();
  }
  settings.reset();
  // The next input meets no database; files set aside pile up otherwise.
  for (const char* suffix : {"", "-wal", "-shm"}) unlink((path + suffix).c_str());
  unlink((legacy + kite::Settings::kImportedSuffix).c_str());
  for (int n = 0; n < 4; ++n) {
    const std::string aside = legacy + ".corrupt" + (n ? "." + std::to_string(n) : "");
    unlink(aside.c_str());
  }
  return checksum == 0xFFFFFFFF ? 1 : 0;
}
