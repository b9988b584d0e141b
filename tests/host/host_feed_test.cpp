// The real host from launch against a games document served on 127.0.0.1
// and named by a --config file: the document stored, this game's entry in
// the bridge transcript, the other games' images saved under hashed names
// in the writable directory and not fetched again by the next launch; and
// a 404, a document of another identifier and a hostile document, after
// which the stored document is unchanged and nothing lies outside the
// writable directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DownloadedFiles.h"
#include "Harness.h"
#include "HostProcess.h"
#include "LoopbackServer.h"
#include "kite/Settings.h"

namespace {

using testing_support::filesUnder;
using testing_support::isHashedImageName;

namespace fs = std::filesystem;
using testing_support::HostRun;
using testing_support::LoopbackReply;
using testing_support::runHost;

// Each test runs the host as a separate process against the fixture's loopback server and judges
// it by what it leaves behind: the settings store, the bridge transcript, the saved files and the
// server's request count. The working directory and the server last for a whole test, so a later
// launch starts from what the earlier one stored. Replies have to be set before the launch that
// fetches them, and results are read only after runHost has returned.
constexpr const char* kDocPath = "/android_games.json";

// Binary mode keeps image bytes exact for comparison. A file that cannot be opened gives an empty
// string, not an error, which is why the first test checks png before using it.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HostFeedTest : public ::testing::Test {
 protected:
  // The server is a member, so it already exists here and its URL can go into the config. The
  // temporary stream is closed at the end of its statement, so the file is complete before any
  // launch reads it.
  void SetUp() override {
    dir = testing_support::makeTempDir("kite-feed-");
    std::ofstream(dir + "/config.json") << R"({"studio": {"documentHost": ")" << server.url("")
                                        << R"(", "parameterSetId": "5d3e9a71"}})";
    png = readFile(std::string(KITE_DEMO_RESOURCES) + "/publish/resources-iphonehd/ad_yes.png");
  }
  void TearDown() override { testing_support::removeTree(dir); }

  std::string writable() const { return dir + "/w"; }
  // The 900 frames bound the run, so the document and its images have to arrive within them. The
  // exit code is left for the caller to check.
  HostRun launch() const {
    return runHost("--start-time 2026-03-01T08:00:00Z --resources " +
                   std::string(KITE_DEMO_RESOURCES) + " --writable " + writable() + " --config " +
                   dir + "/config.json --frames 900");
  }
  // Opens the host's store in the test process through the shared Settings, so it must not overlap
  // a launch. The text is copied out before the reset, and a store without the key gives an empty
  // string.
  std::string storedDocument() const {
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(writable()));
    const std::string text = s.getStringForKey("online_param", "");
    s.reset();  // leave the file as the host wrote it
    return text;
  }
  std::vector<std::string> transcript() const {
    std::vector<std::string> lines;
    std::ifstream in(writable() + "/bridge-transcript.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Paths come back relative to the writable directory, and only those that start with promo/
  // count as images.
  std::vector<std::string> images() const {
    std::vector<std::string> found;
    for (const std::string& f : filesUnder(writable()))
      if (f.rfind("promo/", 0) == 0) found.push_back(f);
    return found;
  }
  std::string image(const std::string& path) const { return server.url(path); }

  testing_support::LoopbackServer server;
  std::string dir;
  std::string png;
};

// Left open on purpose: each test appends its games and the closing brackets. The id equals the
// parameterSetId in the config, which is what makes the document acceptable.
const std::string kGood = R"({"id":"5d3e9a71","games":[)";

TEST_F(HostFeedTest, LaunchStoresTheDocumentSendsThisGameAndSavesImagesOnce) {
  ASSERT_FALSE(png.empty());
  // Both URLs serve the same bytes, so finding two saved files below shows that the names do not
  // depend on the content alone.
  server.reply("/a.png", LoopbackReply{200, png, {}, 0, false, true, 0});
  server.reply("/b.png", LoopbackReply{200, png, {}, 0, false, true, 0});
  const std::string document = kGood + R"({"name":"ebwy","con":"on","r":4,"tip":"hi"},)" +
                               R"({"name":"nomv","r":1,"c_imgae_URL":")" + image("/a.png") +
                               R"("},{"name":"tovi","r":1,"c_imgae_URL":")" + image("/b.png") +
                               R"("}]})";
  server.reply(kDocPath, LoopbackReply{200, document, {}, 0, false, true, 0});

  const HostRun first = launch();
  ASSERT_EQ(0, first.exitCode()) << first.output;
  EXPECT_EQ(document, storedDocument());
  const std::vector<std::string> lines = transcript();
  // Compares whole lines, so the entry must be sent exactly once and without its "r" value.
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                          R"({"calling_method_name":"sendGameInfoToLocal","calling_method_params":)"
                          R"({"con":"on","name":"ebwy","tip":"hi"}})"))
      << first.output;
  const std::vector<std::string> saved = images();
  ASSERT_EQ(2u, saved.size()) << first.output;
  for (const std::string& f : saved) {
    EXPECT_TRUE(isHashedImageName(f) && f.substr(f.size() - 4) == ".png") << f;
    EXPECT_EQ(png, readFile(writable() + "/" + f));
  }
  // One request for the document and one for each of the two images. The count runs on across
  // launches, so the second launch may only raise it to 4.
  EXPECT_EQ(3u, server.requestCount());

  const HostRun second = launch();
  ASSERT_EQ(0, second.exitCode()) << second.output;
  EXPECT_EQ(4u, server.requestCount()) << "only the document again";
  EXPECT_EQ(std::string::npos, second.output.find("image saved")) << second.output;
  EXPECT_EQ(saved, images());
}

TEST_F(HostFeedTest, BadAndHostileDocumentsChangeNothing) {
  // Names no image, so any file found in promo/ after the bad replies would have come from one of
  // them.
  const std::string first = kGood + R"({"name":"ebwy","con":"on"}]})";
  server.reply(kDocPath, LoopbackReply{200, first, {}, 0, false, true, 0});
  ASSERT_EQ(0, launch().exitCode());
  ASSERT_EQ(first, storedDocument());

  server.reply("/x.png", LoopbackReply{200, png, {}, 0, false, true, 0});
  // Mixes entries of the wrong type with image addresses that climb out of the directory, name an
  // absolute path or hide the climb behind a query. The 70000 filler characters take it over the
  // default size cap but leave it under the 200000 set later.
  const std::string hostile =
      R"({"id":"5d3e9a71","games":[1,"x",{"name":["ebwy"]},{"name":"g","c_imgae_URL":")" +
      image("/../../../x.png") + R"("},{"name":"h","c_imgae_URL":"/etc/passwd"},)" +
      R"({"name":"i","c_imgae_URL":"..\/..\/x.png"},{"name":"j","c_imgae_URL":")" +
      image("/x.png?/../../../../evil") + R"(","huge":")" + std::string(70000, 'z') + R"("}]})";
  struct Case {
    const char* what;
    LoopbackReply reply;
  };
  // The hostile document has to stay last: the launch after the loop sets no new reply and is
  // served this one again.
  const Case cases[] = {
      {"404", LoopbackReply{404, first, {}, 0, false, true, 0}},
      {"other id", LoopbackReply{200, R"({"id":"0badc0de","games":[]})", {}, 0, false, true, 0}},
      {"hostile over the size cap", LoopbackReply{200, hostile, {}, 0, false, true, 0}},
  };
  const std::string root = dir + "/";
  // Taken after the first good launch, so config.json is already listed. Only names are compared,
  // so rewriting that file later does not count as a change.
  std::vector<std::string> outsideBefore;
  for (const std::string& f : filesUnder(root))
    if (f.rfind("w/", 0) != 0) outsideBefore.push_back(f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.reply(kDocPath, c.reply);
    const HostRun run = launch();
    ASSERT_EQ(0, run.exitCode()) << run.output;
    EXPECT_EQ(first, storedDocument());
    EXPECT_TRUE(images().empty());
  }

  // The same hostile document within the cap is stored; whatever it names,
  // every file lands in promo/ under a hashed name.
  std::ofstream(dir + "/config.json") << R"({"studio": {"documentHost": ")" << server.url("")
                                      << R"(", "parameterSetId": "5d3e9a71",)"
                                      << R"( "maxDocumentBytes": 200000}})";
  const HostRun run = launch();
  ASSERT_EQ(0, run.exitCode()) << run.output;
  // A plain comparison keeps a failure from printing both 70000-character texts.
  EXPECT_TRUE(hostile == storedDocument()) << "the hostile document is stored whole";
  EXPECT_FALSE(images().empty()) << run.output.substr(0, 4000);
  for (const std::string& f : images()) EXPECT_TRUE(isHashedImageName(f)) << f;
  std::vector<std::string> outside;
  for (const std::string& f : filesUnder(root))
    if (f.rfind("w/", 0) != 0) outside.push_back(f);
  EXPECT_EQ(outsideBefore, outside);
}

}  // namespace
