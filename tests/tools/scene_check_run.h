// Runs the scene-check binary on a resource root and collects what it
// printed; a fixture with a temporary directory for the files a test writes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Harness.h"

namespace testing_support {

struct CheckRun {
  int exitCode = -1;
  std::string output;
};

// scene-check with the game's look-up on root (its search paths and x2
// folder), then args; standard error joins standard output.
inline CheckRun runSceneCheck(const std::string& root, const std::string& args) {
  CheckRun r;
  const std::string cmd = std::string(SCENE_CHECK_BINARY) + " --root " + root +
                          " --search-path publish --search-path misc_res --resolution "
                          "resources-iphonehd " +
                          args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Each test gets a new directory; write() puts a file named `name` in it.
class SceneCheckFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir = makeTempDir("kite-scenecheck-"); }
  void TearDown() override { removeTree(dir); }
  std::string writeNamed(const std::string& name, const std::string& text) const {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string dir;
};

}  // namespace testing_support
