// Stored settings: the cost of set calls and of the end-of-frame save.
//
// The save after one change is timed side by side with a reference in the
// same run, frame by frame: the whole store rewritten as one file and made
// durable (temporary file, fsync, rename, directory fsync), the way a
// single-file store saves. Each row prints the median and the 99th
// percentile (and the maximum) of the main thread's wall time for both, and
// the median CPU time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kite/FileUtils.h"
#include "kite/Settings.h"

namespace {

// A store in a fresh temporary directory, removed afterwards.
class TempStore {
 public:
  TempStore() {
    char pattern[] = "/tmp/kite-settings-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
    kite::Settings::shared().reset();
    kite::Settings::shared().open(dir_ + "/" + kite::Settings::kStoreFile);
  }
  ~TempStore() {
    kite::Settings::shared().reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string file(const char* name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

std::vector<std::string> makeKeys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("level." + std::to_string(i) + ".best\x01");
  return keys;
}

// The reference: every entry as one text line, percent-escaped, the whole
// file replaced durably.
class WholeFileStore {
 public:
  explicit WholeFileStore(std::string path) : path_(std::move(path)) {}
  void set(const std::string& key, int value) { entries_[key] = std::to_string(value); }
  void save() const {
    std::string text = "store 1\n";
    for (const auto& e : entries_) {
      text += "i ";
      escape(e.first, &text);
      text += ' ';
      escape(e.second, &text);
      text += '\n';
    }
    text += "end " + std::to_string(entries_.size()) + '\n';
    kite::FileUtils::shared().writeBytesToFile(text.data(), text.size(), path_);
  }

 private:
  static void escape(const std::string& raw, std::string* out) {
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : raw) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c < 0x21 || c > 0x7E || c == '%') {
        out->push_back('%');
        out->push_back(hex[c >> 4]);
        out->push_back(hex[c & 0xF]);
      } else {
        out->push_back(ch);
      }
    }
  }
  std::string path_;
  std::map<std::string, std::string> entries_;
};

double threadCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[at];
}

struct Timing {
  std::vector<double> wall;
  std::vector<double> cpu;
  template <class F>
  void measure(F&& f) {
    const double cpu0 = threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    cpu.push_back(threadCpuSeconds() - cpu0);
    wall.push_back(std::chrono::duration<double>(t1 - t0).count());
  }
  void report(benchmark::State& state, const char* prefix) const {
    const std::string p = prefix;
    state.counters[p + "_median_ms"] = percentile(wall, 0.5) * 1e3;
    state.counters[p + "_p99_ms"] = percentile(wall, 0.99) * 1e3;
    state.counters[p + "_max_ms"] = percentile(wall, 1.0) * 1e3;
    state.counters[p + "_cpu_ms"] = percentile(cpu, 0.5) * 1e3;
  }
};

// Two values per key, alternated, so every call is a real change.
void BM_SetThousandKeys(benchmark::State& state) {
  constexpr int kKeys = 1000;
  TempStore store;
  const std::vector<std::string> keys = makeKeys(kKeys);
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

// One frame's save after one key changed, in a store of range(0) keys,
// then the whole-file reference for kReferenceSaves frames in the same run
// (it is two orders of magnitude slower). The two run one after the other,
// not interleaved: the reference's syncs leave the disk busy for the frames
// after them, which would put their cost into our tail. The timed figure is
// ours; the counters give the medians and 99th percentiles of both
// ("store_*" ours, "file_*" the reference).
constexpr int kReferenceSaves = 300;

void BM_EndOfFrameSaveAfterOneChange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TempStore store;
  const std::vector<std::string> keys = makeKeys(count);
  kite::Settings& s = kite::Settings::shared();
  WholeFileStore reference(store.file("reference.txt"));
  for (int i = 0; i < count; ++i) {
    s.setIntegerForKey(keys[i], i * 37);
    reference.set(keys[i], i * 37);
  }
  s.flush();
  reference.save();
  const auto keyOf = [&keys](int frame) -> const std::string& {
    return keys[static_cast<size_t>(frame * 7919) % keys.size()];
  };
  Timing ours;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    s.setIntegerForKey(keyOf(frame), frame);
    ours.measure([&] { s.saveIfDirty(); });
    state.SetIterationTime(ours.wall.back());
  }
  Timing file;
  for (int i = 1; i <= kReferenceSaves; ++i) {
    reference.set(keyOf(i), i);
    file.measure([&] { reference.save(); });
  }
  ours.report(state, "store");
  file.report(state, "file");
  state.counters["median_vs_file"] = percentile(ours.wall, 0.5) / percentile(file.wall, 0.5);
}
BENCHMARK(BM_EndOfFrameSaveAfterOneChange)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(2400)
    ->Unit(benchmark::kMillisecond);

// The common frame: nothing changed, so nothing is written.
void BM_EndOfFrameSaveUnchanged(benchmark::State& state) {
  constexpr int kKeys = 1000;
  TempStore store;
  const std::vector<std::string> keys = makeKeys(kKeys);
  kite::Settings& s = kite::Settings::shared();
  for (int i = 0; i < kKeys; ++i) s.setIntegerForKey(keys[i], i);
  s.flush();
  for (auto _ : state) s.saveIfDirty();
}
BENCHMARK(BM_EndOfFrameSaveUnchanged);

}  // namespace
