// The host and the stored settings: --dump-settings prints the store of the
// writable directory and exits, and a run on a directory holding only the
// old single-file store imports it once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Settings.h"

namespace {

using testing_support::dumpSettings;
using testing_support::runHost;
using testing_support::storeFileIn;

// Checks the host's settings store from outside the host process. One test fills a store through
// kite::Settings and compares the printed dump; the other lets two host runs share a directory
// with an old store file and follows a counter through both. exists() uses lstat, so a symbolic
// link counts even when its target is gone.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

class HostSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-host-store-"); }
  void TearDown() override {
    kite::Settings::shared().reset();
    testing_support::removeTree(dir);
  }
  std::string dir;
};

TEST_F(HostSettingsStoreTest, DumpPrintsEveryStoredEntrySortedAndExits) {
  kite::Settings& s = kite::Settings::shared();
  s.reset();
  s.open(storeFileIn(dir));
  s.setIntegerForKey("bootTimes", 3);
  s.setBoolForKey("musicOn", false);
  s.setStringForKey("name%", "a b\n");
  s.setFloatForKey("volume", 0.5f);
  s.setDoubleForKey("played", 1.25);
  // The explicit length 2 keeps the zero byte in the key; without it the string would end after
  // the first byte.
  s.setStringForKey(std::string("\x01\0", 2), "");
  // Closed here because the host opens the same store from another process.
  s.close();

  const testing_support::HostRun r = runHost("--dump-settings --writable " + dir);
  EXPECT_EQ(r.exitCode(), 0) << r.output;
  // Entries are ordered by key, not by type, and byte 1 sorts before the letters. Space, newline
  // and the percent sign are escaped, so each entry stays on one line.
  EXPECT_EQ(r.output,
            "string %01%00 \n"
            "int bootTimes 3\n"
            "bool musicOn false\n"
            "string name%25 a%20b%0A\n"
            "double played 1.25\n"
            "float volume 0.5\n");
}

TEST_F(HostSettingsStoreTest, ARunImportsTheOldStoreOnce) {
  std::ofstream(dir + "/" + kite::Settings::kLegacyStoreFile) << "kite-settings 1\n"
                                                                 "i bootTimes 41\n"
                                                                 "b musicOn false\n"
                                                                 "end 2\n";
  const std::string args = "--frames 2 --frame 240x160 --start-time 1767225600 --resources " +
                           std::string(KITE_DEMO_RESOURCES) + " --writable " + dir;
  const testing_support::HostRun first = runHost(args);
  ASSERT_EQ(first.exitCode(), 0) << first.output;
  EXPECT_NE(first.output.find("settings: imported 2 keys from "), std::string::npos)
      << first.output;
  EXPECT_FALSE(exists(dir + "/" + kite::Settings::kLegacyStoreFile));
  EXPECT_TRUE(
      exists(dir + "/" + kite::Settings::kLegacyStoreFile + kite::Settings::kImportedSuffix));
  // The launch counted one more boot on top of the imported count.
  const std::string stored = "\n" + dumpSettings(dir);
  // The newline put before the dump lets this search match a whole line even if it is the first.
  EXPECT_NE(stored.find("\nint bootTimes 42\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\nbool musicOn false\n"), std::string::npos) << stored;

  const testing_support::HostRun second = runHost(args);
  ASSERT_EQ(second.exitCode(), 0) << second.output;
  // Importing again would put the count back to 41 and end at 42; 43 shows the run went on from
  // the stored 42.
  EXPECT_EQ(second.output.find("settings: imported"), std::string::npos) << second.output;
  EXPECT_NE(("\n" + dumpSettings(dir)).find("\nint bootTimes 43\n"), std::string::npos);
}

}  // namespace
