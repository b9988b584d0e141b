// Frame hashes: the 64-bit FNV-1a of each drawn frame, and two scripted runs
// of an Emberway level with the same start instant drawing the same frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FrameHashes.h"
#include "Harness.h"
#include "HostProcess.h"

namespace {

// The checks build on each other: first the hash function on known inputs, then the text file that
// FrameHashes writes, then the files of two complete host runs compared frame by frame. A failure
// in an early test therefore explains failures in the later ones.
TEST(FrameHashesTest, Fnv1a64MatchesTheReferenceValues) {
  const std::pair<std::string, uint64_t> cases[] = {
      {"", 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull},
      {"foobar", 0x85944171f73967e8ull},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.first.data());
    EXPECT_EQ(FrameHashes::fnv1a64(bytes, c.first.size()), c.second) << c.first;
  }
}

TEST(FrameHashesTest, FileHasOneLineAFrame) {
  const std::string dir = testing_support::makeTempDir("kite-hashes-");
  {
    // The inner scope destroys the writer before the file is read back, so both lines are on disk
    // by then.
    FrameHashes hashes;
    std::string error;
    ASSERT_TRUE(hashes.open(dir + "/h.txt", error)) << error;
    hashes.add(7, {'f', 'o', 'o', 'b', 'a', 'r'});
    // A frame without bytes still gets its line, holding the hash of empty input.
    hashes.add(8, {});
  }
  std::ifstream in(dir + "/h.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "7 85944171f73967e8\n8 cbf29ce484222325\n");
  testing_support::removeTree(dir);
}

struct HashLine {
  long frame = 0;
  std::string hash;
};

// Stops at the first line that does not parse, so a damaged or missing file shows up as a short
// list.
std::vector<HashLine> readHashes(const std::string& path) {
  std::vector<HashLine> lines;
  std::ifstream in(path);
  for (HashLine l; in >> l.frame >> l.hash;) lines.push_back(l);
  return lines;
}

TEST(FrameHashesTest, SameScriptAndStartTimeDrawTheSameFrames) {
  constexpr long kFrames = 400;
  const std::string dir = testing_support::makeTempDir("kite-hashes-run-");
  // Each run gets its own writable directory, so the second does not start from settings saved by
  // the first.
  auto run = [&](const std::string& name) {
    const testing_support::HostRun r = testing_support::runHost(
        "--quiet --level 0 --frames " + std::to_string(kFrames) +
        " --frame 480x320 --start-time 2026-03-01T08:00:00Z --utc-offset 0 --resources " +
        KITE_DEMO_RESOURCES + " --writable " + dir + "/w-" + name + " --input " + HOST_SCRIPTS_DIR +
        "/emberway_level1_taps.txt --frame-hashes " + dir + "/" + name);
    // EXPECT rather than ASSERT, because the lambda returns a value and ASSERT can only return
    // void.
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    return readHashes(dir + "/" + name);
  };
  const std::vector<HashLine> a = run("a.txt");
  const std::vector<HashLine> b = run("b.txt");
  ASSERT_EQ(a.size(), static_cast<size_t>(kFrames));
  // The equal sizes make indexing b by a's positions valid in the loop.
  ASSERT_EQ(b.size(), a.size());
  std::set<std::string> distinct;
  for (size_t i = 0; i < a.size(); ++i) {
    // Frames count from 1, so index 0 holds frame 1 and index 399 holds frame 400.
    ASSERT_EQ(a[i].frame, static_cast<long>(i) + 1);
    ASSERT_EQ(b[i].frame, a[i].frame);
    ASSERT_EQ(b[i].hash, a[i].hash) << "first frame that differs: " << a[i].frame;
    distinct.insert(a[i].hash);
  }
  // The level moves: the hashes are of real frames, not one still picture.
  EXPECT_GT(distinct.size(), 100u);
  testing_support::removeTree(dir);
}

}  // namespace
