// How a host run ends: SIGINT and SIGTERM end it cleanly at the end of a
// frame with 128 + the signal's number, and a run whose last save of the
// settings failed exits non-zero. Saves are made to fail by planting a
// non-empty directory where the store keeps its journal, so the store
// cannot be opened and the run goes on in memory; that holds for any user,
// root included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Harness.h"
#include "HostProcess.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class HostExitStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::makeTempDir("kite-host-exit-");
    writable = dir + "/w";
    // The run's marker that the frame loop is going: a frame-2 log line.
    std::ofstream(dir + "/script.txt") << "f2 background\nf3 foreground\n";
  }
  void TearDown() override { testing_support::removeTree(dir); }

  std::string args(long frames) const {
    return "--frames " + std::to_string(frames) + " --frame 240x160 --start-time 1767225600" +
           " --log-frames --resources " + KITE_DEMO_RESOURCES + " --writable " + writable +
           " --bridge-transcript " + dir + "/transcript.jsonl --input " + dir + "/script.txt";
  }

  // Makes every later save of the settings fail.
  void blockSaves() const {
    const std::string store = testing_support::storeFileIn(writable);
    std::remove((store + "-shm").c_str());
    std::remove((store + "-wal").c_str());
    const std::string blocker = store + "-wal";
    ASSERT_EQ(::mkdir(blocker.c_str(), 0755), 0);
    std::ofstream(blocker + "/keep") << "x";
  }

  // Starts a long run, sends `signal` once the loop is in frame 2 and
  // returns the exit status (-1 when the run did not end in time).
  int runUntilSignal(int signal) {
    const std::string out = dir + "/out.txt";
    std::remove(out.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string cmd =
          "exec " + std::string(HOST_BINARY) + " " + args(100000000) + " >" + out + " 2>&1";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    bool sent = false;
    for (int i = 0; i < 6000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        output = readAll(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (!sent && readAll(out).find("[f2] host: entering the background") != std::string::npos) {
        kill(pid, signal);
        sent = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    output = readAll(out);
    return -1;
  }

  std::string dir;
  std::string writable;
  std::string output;
};

TEST_F(HostExitStatusTest, StopSignalsEndTheRunCleanlyWithTheirStatus) {
  const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    testing_support::removeTree(writable);
    EXPECT_EQ(runUntilSignal(c.first), c.second) << output;
    EXPECT_NE(output.find(c.first == SIGINT ? "I/host: SIGINT: ending the run"
                                            : "I/host: SIGTERM: ending the run"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("I/host: ran "), std::string::npos) << output;
    // The tear-down ran: the settings were saved, and the journal moved
    // into the database.
    const std::string store = testing_support::storeFileIn(writable);
    EXPECT_NE(testing_support::dumpSettings(writable).find("int bootTimes 1\n"), std::string::npos);
    struct stat journal {};
    EXPECT_TRUE(::stat((store + "-wal").c_str(), &journal) != 0 || journal.st_size == 0);
  }
}

TEST_F(HostExitStatusTest, ARunWhoseLastSaveFailedExitsNonZero) {
  testing_support::HostRun first = testing_support::runHost(args(5));
  ASSERT_EQ(first.exitCode(), 0) << first.output;

  // The same directory, now refusing the store's writes; the launch counts
  // one more boot, so there is a change to save.
  blockSaves();
  testing_support::HostRun second = testing_support::runHost(args(5));
  EXPECT_EQ(second.exitCode(), 1) << second.output;
  EXPECT_NE(second.output.find("settings: cannot open"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("I/host: the last save of"), std::string::npos) << second.output;
}

TEST_F(HostExitStatusTest, AStopSignalsStatusStandsOverAFailedSave) {
  ASSERT_EQ(testing_support::runHost(args(1)).exitCode(), 0);
  blockSaves();
  EXPECT_EQ(runUntilSignal(SIGTERM), 143) << output;
  EXPECT_NE(output.find("I/host: the last save of"), std::string::npos) << output;
}

}  // namespace
