// Stored settings: the cost of set calls and of the end-of-frame save.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kite/Settings.h"

namespace {

constexpr int kKeys = 1000;

// A store file in a fresh temporary directory, removed afterwards.
class TempStore {
 public:
  TempStore() {
    char pattern[] = "/tmp/kite-settings-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
    kite::Settings::shared().reset();
    kite::Settings::shared().open(dir_ + "/settings.dat");
  }
  ~TempStore() {
    kite::Settings::shared().reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};

std::vector<std::string> makeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back("level." + std::to_string(i) + ".best\x01");
  return keys;
}

// Two values per key, alternated, so every call is a real change.
void BM_SetThousandKeys(benchmark::State& state) {
  TempStore store;
  const std::vector<std::string> keys = makeKeys();
  const std::string values[2] = {"score 1234567 \x02\xFF", "score 7654321 %\n"};
  kite::Settings& s = kite::Settings::shared();
  int round = 0;
  for (auto _ : state) {
    const std::string& value = values[round++ & 1];
    for (const auto& key : keys) s.setStringForKey(key, value);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_SetThousandKeys);

// One frame's save of a 1,000-key store after one key changed (a durable
// write: temporary file, fsync, rename, directory fsync).
void BM_EndOfFrameSaveAfterOneChange(benchmark::State& state) {
  TempStore store;
  const std::vector<std::string> keys = makeKeys();
  kite::Settings& s = kite::Settings::shared();
  for (int i = 0; i < kKeys; ++i) s.setIntegerForKey(keys[i], i * 37);
  s.flush();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    s.setIntegerForKey(keys[frame % kKeys], frame);
    s.saveIfDirty();
  }
}
BENCHMARK(BM_EndOfFrameSaveAfterOneChange);

// The common frame: nothing changed, so nothing is written.
void BM_EndOfFrameSaveUnchanged(benchmark::State& state) {
  TempStore store;
  const std::vector<std::string> keys = makeKeys();
  kite::Settings& s = kite::Settings::shared();
  for (int i = 0; i < kKeys; ++i) s.setIntegerForKey(keys[i], i);
  s.flush();
  for (auto _ : state) s.saveIfDirty();
}
BENCHMARK(BM_EndOfFrameSaveUnchanged);

}  // namespace
