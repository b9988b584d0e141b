// Scripted runs of the real host executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Harness.h"
#include "HostProcess.h"

namespace {

using testing_support::HostRun;
using testing_support::runHost;

// Runs the host executable on a scripted input and judges it by exit status and printed output.
// SetUp() writes the script into a new temporary directory, and args() builds a command line
// around it in which just the writable directory varies. One test compares two such runs; the
// other passes bad arguments of its own.
class HostRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::makeTempDir("kite-host-");
    std::ofstream(dir + "/script.txt") << "# a tap, a pause and a return\n"
                                          "0.5 tap 240 160\n"
                                          "f40 background\n"
                                          "f70 foreground\n"
                                          "f80 down 1 10 10\n"
                                          "f81 move 1 20 20\n"
                                          "f82 up 1 20 20\n";
  }
  void TearDown() override { testing_support::removeTree(dir); }
  // The fixed start time and UTC offset keep the machine's clock and zone out of the log, which
  // must repeat exactly.
  std::string args(const std::string& writable) const {
    return "--frames 120 --start-time 2026-03-01T08:00:00Z --utc-offset 0 --input " + dir +
           "/script.txt --writable " + dir + "/" + writable + " --resources " + dir;
  }
  std::string dir;
};

TEST_F(HostRunTest, SameScriptGivesTheSameLogTwice) {
  // Separate writable directories, so the second run does not start from what the first stored.
  HostRun a = runHost(args("w1"));
  HostRun b = runHost(args("w2"));
  ASSERT_EQ(a.status, 0) << a.output;
  ASSERT_EQ(b.status, 0) << b.output;
  EXPECT_EQ(a.output, b.output);
  EXPECT_NE(a.output.find("host: entering the background"), std::string::npos) << a.output;
  EXPECT_NE(a.output.find("ran 120 frames"), std::string::npos) << a.output;
}

TEST_F(HostRunTest, BadInputIsRefusedWithAReason) {
  std::ofstream(dir + "/bad.txt") << "0.5 tap 240\n";
  HostRun r = runHost("--frames 5 --input " + dir + "/bad.txt --writable " + dir + "/w");
  EXPECT_EQ(WEXITSTATUS(r.status), 2);
  EXPECT_NE(r.output.find("bad.txt:1: tap takes <x> <y>"), std::string::npos) << r.output;

  // A width of 0 is refused with the same exit code as a bad script.
  r = runHost("--frame 0x10");
  EXPECT_EQ(WEXITSTATUS(r.status), 2);
  r = runHost("--help");
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_NE(r.output.find("--input FILE"), std::string::npos);
}

}  // namespace
