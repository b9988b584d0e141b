// The real host running the system's launch step on the demo resources:
// the entry's tagged line, the launch count in the stored settings across
// runs with background and foreground calls, and the counters kept by a
// host killed without a background call or a flush.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Settings.h"

namespace {

using testing_support::HostRun;
using testing_support::runHost;

// What the stored settings say, read as the next process would.
struct Stored {
  int bootTimes = -1;
  int attempt0 = -1;
  int attempt99 = -1;
  bool shipOwned = false;
};

Stored readSettings(const std::string& path) {
  kite::Settings& s = kite::Settings::shared();
  s.open(path);
  Stored out;
  out.bootTimes = s.getIntegerForKey("bootTimes", -1);
  out.attempt0 = s.getIntegerForKey("attempt_lv_0", -1);
  out.attempt99 = s.getIntegerForKey("attempt_lv_99", -1);
  out.shipOwned = s.getBoolForKey("sU:0", false);
  s.reset();  // leave the file as the host wrote it
  return out;
}

class HostLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-launch-"); }
  void TearDown() override { testing_support::removeTree(dir); }
  std::string writable() const { return dir + "/w"; }
  std::string settingsFile() const { return testing_support::storeFileIn(writable()); }
  std::string baseArgs() const {
    return "--start-time 2026-03-01T08:00:00Z --utc-offset 0 --resources " +
           std::string(KITE_DEMO_RESOURCES) + " --writable " + writable();
  }
  std::string dir;
};

TEST_F(HostLaunchTest, LaunchesOnTheDemoResourcesAndCountsEachRun) {
  std::ofstream(dir + "/script.txt") << "f20 background\n"
                                        "f50 foreground\n"
                                        "f70 background\n"
                                        "f80 foreground\n";
  const std::string args = baseArgs() + " --frames 100 --input " + dir + "/script.txt";
  HostRun first = runHost(args);
  ASSERT_EQ(WEXITSTATUS(first.status), 0) << first.output;
  EXPECT_NE(first.output.find("D/main: kite_application_create"), std::string::npos)
      << first.output;
  // The entry's line comes before anything the launch step writes.
  EXPECT_LT(first.output.find("D/main: "), first.output.find("getting "));
  EXPECT_NE(first.output.find("host: returning to the foreground"), std::string::npos);
  EXPECT_NE(first.output.find("ran 100 frames"), std::string::npos);
  // The demo configuration gives every setting the launch reads.
  EXPECT_EQ(first.output.find("config: no value for"), std::string::npos) << first.output;
  Stored s = readSettings(settingsFile());
  EXPECT_EQ(s.bootTimes, 1);
  EXPECT_EQ(s.attempt0, 0);
  EXPECT_EQ(s.attempt99, -1);  // never written
  EXPECT_TRUE(s.shipOwned);

  HostRun second = runHost(args);
  ASSERT_EQ(WEXITSTATUS(second.status), 0) << second.output;
  EXPECT_EQ(readSettings(settingsFile()).bootTimes, 2);
}

// The counters are plain settings written without a flush: the end-of-frame
// save keeps them in a host killed with neither a background call nor the
// flush of a normal exit.
TEST_F(HostLaunchTest, AKilledHostKeepsItsCounters) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::string binary = HOST_BINARY;
  const std::string resources = KITE_DEMO_RESOURCES;
  const std::string w = writable();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execl(binary.c_str(), binary.c_str(), "--seconds", "100000", "--resources", resources.c_str(),
          "--writable", w.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);

  // Wait for the entry's line, then for the first frame's save.
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (output.find("D/main: ") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[4096];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      output.append(buf, static_cast<size_t>(n));
    }
  }
  // The store exists from the open; the first frame's save holds the count.
  while (readSettings(settingsFile()).bootTimes < 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  ASSERT_NE(output.find("D/main: "), std::string::npos) << output;
  // Still running when killed: no normal exit flushed anything.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << output;

  Stored s = readSettings(settingsFile());
  EXPECT_EQ(s.bootTimes, 1);
  EXPECT_EQ(s.attempt0, 0);
  EXPECT_TRUE(s.shipOwned);
}

}  // namespace
