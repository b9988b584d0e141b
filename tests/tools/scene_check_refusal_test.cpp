// scene-check on file names from data that the look-up refuses (absolute, a
// ".." part): each is an error that fails the run, whether the reader
// reports it itself or, for a name inside a file it opens, only logs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Harness.h"

namespace {

struct CheckRun {
  int exitCode = -1;
  std::string output;
};

// A particle definition: a few emitter values and the texture's name.
std::string particles(const std::string& texture) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "  <key>maxParticles</key><integer>4</integer>\n"
         "  <key>duration</key><real>-1</real>\n"
         "  <key>emissionRate</key><real>2</real>\n"
         "  <key>particleLifespan</key><real>1</real>\n"
         "  <key>textureFileName</key><string>" +
         texture + "</string>\n</dict>\n</plist>\n";
}

class SceneCheckRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing_support::makeTempDir("kite-scenecheck-refusal-");
    std::ofstream(root + "/up.plist") << particles("../x.png");
    std::ofstream(root + "/abs.plist") << particles("/etc/x.png");
    std::ofstream(root + "/fine.plist") << particles("");
  }
  void TearDown() override { testing_support::removeTree(root); }

  CheckRun check(const std::string& child) const {
    const std::string file = root + "/s.scene";
    std::ofstream(file) << R"({"version":1,"root":{"kind":"node","children":[)" << child << "]}}";
    CheckRun r;
    const std::string cmd =
        std::string(SCENE_CHECK_BINARY) + " --root " + root + " " + file + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  std::string root;
};

TEST_F(SceneCheckRefusalTest, RefusedDataNamesAreErrors) {
  struct Case {
    std::string child;
    std::string error;  // a line of the output, after "FILE: "
  };
  const Case cases[] = {
      {R"({"kind":"sprite","image":"/etc/x.png"})",
       "node/sprite[0]: image '/etc/x.png' refused: an absolute path"},
      {R"({"kind":"sprite","image":"../x.png"})",
       "node/sprite[0]: image '../x.png' refused: a '..' part"},
      {R"({"kind":"label","text":"a","font":"../x.ttf","fontSize":10})",
       "node/label[0]: font '../x.ttf' refused: a '..' part"},
      {R"({"kind":"file","file":"/etc/a"})",
       "node/file[0]: scene file '/etc/a.scene' refused: an absolute path"},
      {R"({"kind":"particles","file":"../up.plist"})",
       "node/particles[0]: particle file '../up.plist' refused: a '..' part"},
      // Named inside the particle file: the game only logs these.
      {R"({"kind":"particles","file":"up.plist"})",
       "particle texture '../x.png' refused: a '..' part"},
      {R"({"kind":"particles","file":"abs.plist"})",
       "particle texture '/etc/x.png' refused: an absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    const CheckRun r = check(c.child);
    EXPECT_EQ(r.exitCode, 1);
    // Once: a refusal the reader reports is not repeated from its log.
    const std::string line = root + "/s.scene: " + c.error + "\n";
    const size_t at = r.output.find(line);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << r.output;
  }
}

TEST_F(SceneCheckRefusalTest, AParticleFileWithoutATextureIsClean) {
  const CheckRun r = check(R"({"kind":"particles","file":"fine.plist"})");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "");
}

}  // namespace
