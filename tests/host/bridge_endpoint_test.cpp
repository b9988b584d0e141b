// The host's end of the platform bridge: the scripted-replies format, when
// each reply reaches the library, and the transcript of messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeEndpoint.h"
#include "Harness.h"
#include "HostProcess.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"

namespace {

using namespace std::string_literals;

TEST(ScriptedRepliesTest, ParsesEachForm) {
  const std::string text =
      "# replies of a run\n"
      "\n"
      "at 0.5 {\"calling_method_name\":\"a\"}\n"
      "at f3   {\"calling_method_name\":\"b\",\"calling_method_params\":{\"k\":\"#1 v\"}}  \n"
      "after showVideoAd {\"calling_method_name\":\"showVideoAd\"}\n"
      "after popShare +30 not json at all\n";
  std::vector<ScriptedReply> r;
  std::string error;
  ASSERT_TRUE(parseScriptedReplies(text, "r.txt", r, error)) << error;
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].kind, ScriptedReply::Kind::At);
  // 0.5 s is 30 frames of 1/60 s, and frame 1 starts at 0, so frame 31 starts exactly then.
  EXPECT_EQ(r[0].frame, 31);  // the first frame starting at or after 0.5 s
  EXPECT_EQ(r[0].line, 3);
  EXPECT_EQ(r[1].frame, 3);
  // Spaces around the JSON are dropped, while a # inside it is kept and starts no comment.
  EXPECT_EQ(r[1].json,
            "{\"calling_method_name\":\"b\",\"calling_method_params\":{\"k\":\"#1 v\"}}");
  EXPECT_EQ(r[2].kind, ScriptedReply::Kind::After);
  EXPECT_EQ(r[2].trigger, "showVideoAd");
  EXPECT_EQ(r[2].delay, 0);
  EXPECT_EQ(r[3].trigger, "popShare");
  EXPECT_EQ(r[3].delay, 30);
  // The text after the time or trigger is passed on as it stands; the parser accepts it even when
  // it is not JSON.
  EXPECT_EQ(r[3].json, "not json at all");
}

TEST(ScriptedRepliesTest, BadLinesNameFileLineAndReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"at soon {}", "r.txt:1: bad time 'soon'"},
      {"at f0 {}", "r.txt:1: bad time 'f0'"},
      {"at 1.0", "r.txt:1: the reply's JSON is missing"},
      {"after", "r.txt:1: after takes"},
      {"after x +y {}", "r.txt:1: bad delay '+y'"},
      {"after x +3", "r.txt:1: the reply's JSON is missing"},
      {"at f99999999999999999999 {}", "r.txt:1: bad time"},
      {"at f60000001 {}", "r.txt:1: bad time"},
      {"at 1e300 {}", "r.txt:1: bad time"},
      {"at 10\0garbage {}"s, "r.txt:1: bad time"},
      {"after x +99999999999999999999 {}", "r.txt:1: bad delay"},
      {"after x +60000001 {}", "r.txt:1: bad delay"},
      {"after x +-1 {}", "r.txt:1: bad delay"},
      {"after x +5\0z {}"s, "r.txt:1: bad delay"},
      {"\nreply {}", "r.txt:2: expected 'at <time> <json>'"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptedReply> r;
    std::string error;
    EXPECT_FALSE(parseScriptedReplies(c.first, "r.txt", r, error)) << c.first;
    // Only the start of the message is compared, which lets a case leave out the rest of a long
    // reason.
    EXPECT_EQ(error.rfind(c.second, 0), 0u) << c.first << " -> " << error;
  }
}

class BridgeEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The channel is shared by the whole process, so the receiver it had is kept and put back in
    // TearDown. Each text is stored behind the frame it arrived in, as in "4 B".
    previous = channel.setReceiver([this](const std::string& text) {
      received.push_back(std::to_string(kite::currentFrame()) + " " + text);
    });
  }
  void TearDown() override {
    endpoint.stop();
    // The test's receiver captures this, so it must be replaced before the fixture is destroyed.
    channel.setReceiver(previous);
    channel.clearRecord();
  }
  // Runs frames the way the host loop does.
  void run(long first, long last) {
    // Successive calls must continue the count, as run(1, 2) then run(3, 4) do: f is only told to
    // the endpoint, while the harness advances by its own step.
    for (long f = first; f <= last; ++f) {
      endpoint.beforeFrame(f);
      h.step(1);
    }
  }
  std::string transcriptPath() const { return h.writableDir() + "transcript.jsonl"; }
  void start(const std::string& replies) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // endpoint opens it.
    std::ofstream(h.writableDir() + "replies.txt") << replies;
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test still runs on.
    ASSERT_TRUE(endpoint.start(h.writableDir() + "replies.txt", transcriptPath(), false, error))
        << error;
  }

  // Declared first, so it is destroyed after the endpoint that uses files in its directory.
  testing_support::Harness h;
  kite::PlatformChannel& channel = kite::PlatformChannel::shared();
  kite::PlatformChannel::Receiver previous;
  BridgeEndpoint endpoint;
  std::vector<std::string> received;
};

// A is listed after B but is due earlier, so it comes first; B and C share frame 4 and keep their
// file order.
TEST_F(BridgeEndpointTest, AtRepliesArriveInTheirFrameInFileOrder) {
  start("at f4 B\nat f2 A\nat f4 C\n");
  run(1, 6);
  EXPECT_EQ(received, (std::vector<std::string>{"2 A", "4 B", "4 C"}));
}

// Each after line is used up by one message. The first popShare, sent after frame 2, is answered
// in frame 3; showVideoAd waits three frames more, 3 + 3 = 6. The popShare sent after frame 4
// takes the second line in frame 5, and the last one gets nothing, as does "other".
TEST_F(BridgeEndpointTest, AfterRepliesAnswerOneMessageEach) {
  start("after popShare first\nafter showVideoAd +3 delayed\nafter popShare second\n");
  run(1, 2);
  channel.send(R"({"calling_method_name":"popShare"})");  // between frames 2 and 3
  channel.send(R"({"calling_method_name":"showVideoAd"})");
  channel.send(R"({"calling_method_name":"other"})");
  run(3, 4);
  channel.send(R"({"calling_method_name":"popShare","calling_method_params":{}})");
  channel.send(R"({"calling_method_name":"popShare"})");  // no reply left
  run(5, 8);
  EXPECT_EQ(received, (std::vector<std::string>{"3 first", "5 second", "6 delayed"}));
}

TEST_F(BridgeEndpointTest, TranscriptHoldsOneLinePerMessage) {
  start("");
  channel.send(R"({"calling_method_name":"a"})");
  channel.send(R"({"calling_method_name":"b","calling_method_params":{"k":"\u4E2D"}})");
  endpoint.stop();
  std::ifstream in(transcriptPath());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "{\"calling_method_name\":\"a\"}\n"
            "{\"calling_method_name\":\"b\",\"calling_method_params\":{\"k\":\"\\u4E2D\"}}\n");
}

TEST_F(BridgeEndpointTest, MissingRepliesFileIsRefused) {
  BridgeEndpoint other;
  std::string error;
  EXPECT_FALSE(other.start(h.writableDir() + "nope.txt", transcriptPath(), false, error));
  EXPECT_EQ(error, "cannot open bridge replies '" + h.writableDir() + "nope.txt'");
}

TEST(HostBridgeRunTest, ScriptedReplyIsHandedOverAndPrinted) {
  const std::string dir = testing_support::makeTempDir("kite-host-bridge-");
  std::ofstream(dir + "/replies.txt") << "at f5 {\"calling_method_name\":\"receiveOnlinParams\"}\n";
  std::ofstream(dir + "/bad.txt") << "at f5\n";
  // Ends with the option still waiting for its value, so each run adds its own replies file.
  const std::string base = "--frames 10 --start-time 2026-03-01 --resources " + dir +
                           " --writable " + dir + "/w --bridge-replies ";
  testing_support::HostRun run = testing_support::runHost(base + dir + "/replies.txt");
  std::string out = run.output;
  EXPECT_EQ(run.exitCode(), 0) << out;
  EXPECT_NE(out.find("bridge< {\"calling_method_name\":\"receiveOnlinParams\"}"), std::string::npos)
      << out;
  std::ifstream transcript(dir + "/w/bridge-transcript.jsonl");
  EXPECT_TRUE(transcript.good());  // made at the start of the run, empty here

  run = testing_support::runHost(base + dir + "/bad.txt");
  out = run.output;
  // A malformed replies file ends the run with status 2, and the output carries the parser's
  // message.
  EXPECT_EQ(run.exitCode(), 2);
  EXPECT_NE(out.find("bad.txt:1: the reply's JSON is missing"), std::string::npos) << out;
  testing_support::removeTree(dir);
}

}  // namespace
