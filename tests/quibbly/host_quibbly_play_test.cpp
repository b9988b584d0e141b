// The real host running Quibbly's play scene on the quibbly root, with
// answers tapped from the vegetables the run shows: on Android right
// answers, a time-out and the panel with a new best and its share button;
// on another target the save-me with a carrot and its countdown, then
// without one refused into the panel, and with no carrot the shop.
//
// A first short run reads the seed the play logs; the vegetables follow
// from it (a draw below one half keeps the index, otherwise a second draw
// picks one of ten), and every run checks that it showed those vegetables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "PauseMenu.h"
#include "QFHelper.h"
#include "QuibGame.h"
#include "kite/Platform.h"
#include "kite/Random.h"
#include "kite/Settings.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

// The target numbers go to the host as --os and, in this process, to setTargetPlatform. The
// settings a test prepares and the run that reads them have to use the same one.
constexpr int kAndroid = 3;
constexpr int kIPhone = 4;
// The probe and the scored run get the same start time. The tests rely on both then logging the
// same seed, since the taps are worked out from the probe's seed before the scored run starts.
constexpr const char* kStart = "2026-03-01T08:00:00Z";
const char* const kYesTap = "400 80";
const char* const kNoTap = "80 80";
const char* const kAlertYesTap = "290 65";
const char* const kAlertNoTap = "190 65";

// Arguments shared by the probe and the scored run, so that the two differ only in length,
// writable directory, input and screenshots. A scene, target or start time changed for one of them
// alone could make the predicted vegetables wrong.
std::string common(int os) {
  return "--scene QuibGame --resources " + std::string(KITE_DEMO_RESOURCES) + "-quibbly --os " +
         std::to_string(os) + " --start-time " + kStart + " --audio-log --log-frames";
}

// Owns one temporary directory for the length of a test. The scored run and the stored settings
// share its "w" folder, while the probe writes to "probe" and so leaves the prepared settings
// alone.
struct QuibRun {
  explicit QuibRun(const char* name) : dir(testing_support::makeTempDir(name)) {
    ::mkdir((dir + "/w").c_str(), 0755);
  }
  ~QuibRun() { testing_support::removeTree(dir); }

  // Stored settings before the run, on the run's target.
  void store(int os, int carrots, int best) const {
    kite::Platform::setTargetPlatform(os);
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(dir + "/w"));
    // The carrots go through QFHelper, the same way storedCarrots reads them back, while the best
    // score is a plain integer key.
    QFHelper::getInstance()->setCountOfThings(QuibGame::kCarrotsKey, carrots);
    s.setIntegerForKey(PauseMenu::kBestKey, best);
    // The store is closed before the host process opens the same file, and the helper is reset so
    // that nothing it holds is carried into a later read in this process.
    s.close();
    QFHelper::resetForTesting();
  }
  int storedCarrots(int os) const {
    kite::Platform::setTargetPlatform(os);
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(dir + "/w"));
    const int n = QFHelper::getInstance()->getCountOfThings(QuibGame::kCarrotsKey);
    s.close();
    QFHelper::resetForTesting();
    return n;
  }
  // Reads the best score after the host has exited. The default of -1 tells a missing key from a
  // stored score of 0.
  int storedBest() const {
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(dir + "/w"));
    const int best = s.getIntegerForKey(PauseMenu::kBestKey, -1);
    s.close();
    return best;
  }

  // The seed a run on this target logs.
  int probeSeed(int os) const {
    // A run of 0.2 s ends long before the first scripted tap at 1.0 s, and is enough for the seed
    // line to be logged. The seed is the last word of that line: "seed 1234" gives 1234. Without
    // such a line the result is 0, and the vegetable check of the scored run is left to show the
    // mismatch.
    const HostRun r = runHost(common(os) + " --seconds 0.2 --writable " + dir + "/probe");
    const std::vector<Line> seed = matching(framedLines(r.output), "D/QuibGame: seed ");
    if (seed.empty()) return 0;
    return std::stoi(seed[0].text.substr(seed[0].text.rfind(' ') + 1));
  }

  // Writes the script and any replies into the directory, then runs the host on the "w" settings.
  // The member shots must be set before the call, because it goes into the arguments here.
  HostRun play(int os, const std::string& script, double seconds,
               const std::string& replies = "") const {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the host reads it.
    std::ofstream(dir + "/input.txt") << script;
    std::string args = common(os) + " --writable " + dir + "/w --input " + dir +
                       "/input.txt --seconds " + std::to_string(seconds) + " --screenshots " + dir +
                       "/shots --screenshot-at " + shots;
    if (!replies.empty()) {
      std::ofstream(dir + "/replies.txt") << replies;
      args += " --bridge-replies " + dir + "/replies.txt";
    }
    return runHost(args);
  }

  // Bridge messages the host recorded, one JSON text per line in sending order. If the file does
  // not exist the list is empty.
  std::vector<std::string> transcript() const {
    std::vector<std::string> sent;
    std::ifstream in(dir + "/w/bridge-transcript.jsonl");
    for (std::string line; std::getline(in, line);) sent.push_back(line);
    return sent;
  }
  // The file number is one less than the frame number and padded to five digits, so frame 55 is
  // looked up as frame-00054.png.
  bool shot(double seconds) const {
    char name[32];
    std::snprintf(name, sizeof name, "/shots/frame-%05ld.png", frameAt(seconds) - 1);
    return std::ifstream(dir + name).good();
  }

  std::string dir;
  // Comma-separated times in seconds for --screenshot-at. Each test replaces them with moments of
  // its own.
  std::string shots = "0.9";
};

// The indices of the first n vegetables of a run seeded with seed.
std::vector<int> vegetables(int seed, int n) {
  kite::Random48 r(seed);
  // Dividing 31 random bits by 2^31 gives a value from 0 up to but not including 1, so ten times a
  // draw, cut to an integer, is an index from 0 to 9. A draw of 0.37 gives 3.
  auto draw = [&r] { return static_cast<double>(r.next31()) / 2147483648.0; };
  std::vector<int> out{static_cast<int>(draw() * 10)};
  // The number of draws used depends on the outcome, so the order matters. After index 3, a draw
  // of 0.2 keeps 3 and uses one draw; draws of 0.7 and 0.42 use two and give 4. The second draw
  // may also land on the old index, so two equal neighbours do not prove that the first was below
  // one half.
  while (static_cast<int>(out.size()) < n)
    out.push_back(draw() < 0.5 ? out.back() : static_cast<int>(draw() * 10));
  return out;
}

// The tap that answers comparison k (vegetable k + 1 with vegetable k).
std::string answer(const std::vector<int>& v, size_t k, bool right) {
  // Needs k of at least 1 and below v.size(). Yes means "same as before": for equal neighbours the
  // right tap is yes and the wrong one no, and for different neighbours it is the other way round.
  const bool same = v[k] == v[k - 1];
  return same == right ? kYesTap : kNoTap;
}

void expectVegetables(const std::vector<Line>& lines, const std::vector<int>& v, size_t shown) {
  const std::vector<Line> made = matching(lines, "D/QuibGame: vegetable ");
  // The count is checked first because the loop indexes made. A failed ASSERT leaves just this
  // helper, and the calling test goes on. The log numbers vegetables from 1, the list from 0.
  ASSERT_EQ(made.size(), shown);
  for (size_t i = 0; i < shown; ++i)
    EXPECT_EQ(made[i].text, "D/QuibGame: vegetable " + std::to_string(i + 1) + " is index " +
                                std::to_string(v[i]));
}

// nth counts from 0. A missing line gives -1, so the tests first assert that a base frame lies
// after a known tap before they measure other lines against it.
long frameOf(const std::vector<Line>& lines, const std::string& part, size_t nth = 0) {
  const std::vector<Line> found = matching(lines, part);
  return found.size() > nth ? found[nth].frame : -1;
}

TEST(HostQuibblyPlayTest, AndroidRightAnswersThenATimeOutEndInANewBest) {
  QuibRun run("kite-quib-android-");
  run.store(kAndroid, 0, 0);
  // Five vegetables appear: the first, the one after the start tap, and one after each of three
  // right answers. The fourth comparison is left unanswered and runs out.
  const std::vector<int> v = vegetables(run.probeSeed(kAndroid), 5);
  std::ostringstream script;
  script << "1.0 tap 240 250\n"
         << "3.0 tap " << answer(v, 1, true) << "\n"
         << "4.0 tap " << answer(v, 2, true) << "\n"
         << "5.0 tap " << answer(v, 3, true) << "\n"
         << "11.5 tap 160 90\n";  // share on the panel
  // The pictures fall before the start tap, between two answers, between the time-out at about 8.0
  // s and the game over at 8.8 s, and on the open panel.
  run.shots = "0.9,3.5,8.3,11.0";
  const HostRun r = run.play(kAndroid, script.str(), 12);
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);
  expectVegetables(lines, v, 5);

  for (int score = 0; score < 3; ++score)
    EXPECT_EQ(matching(lines, "D/QuibGame: right answer at score " + std::to_string(score)).size(),
              1u);
  EXPECT_TRUE(matching(lines, "wrong answer").empty());
  // Score 3 moved play to row 2: 0.5 s flights, 2.5 s to answer.
  EXPECT_EQ(matching(lines, "currentLevelIndex 2,score req 5").size(), 1u);
  const long timeOut = frameOf(lines, "D/QuibGame: time out after");
  ASSERT_GT(timeOut, frameAt(5.0));
  // The last answer is at 5.0 s, so the time-out is due 180 frames later, give or take 2.
  EXPECT_NEAR(static_cast<double>(timeOut - frameAt(5.0)), (0.5 + 2.5) * 60, 2);
  EXPECT_EQ(frameOf(lines, "audio> effect timeup.mp3"), timeOut);
  const long over = frameOf(lines, "D/QuibGame: game over at score 3");
  // 48 frames are 0.8 s at 60 frames a second.
  EXPECT_EQ(over - timeOut, 48);
  EXPECT_EQ(frameOf(lines, "audio> effect gameover.mp3"), over);
  EXPECT_EQ(frameOf(lines, "D/QuibGame: panel: score 3, best 3 (new best)"), over);
  EXPECT_EQ(matching(lines, "audio> effect clock.mp3").size(), 1u);
  EXPECT_TRUE(matching(lines, "save me?").empty()) << "no save-me on Android";

  const long report = frameOf(lines, R"(bridge> {"calling_method_name":"reportScore")");
  EXPECT_EQ(report, over);
  // The full-screen ad is asked for one second after the game over.
  EXPECT_EQ(frameOf(lines, R"(bridge> {"calling_method_name":"showFullScreenAds"})") - over, 60);
  // The whole transcript is compared, so an extra or reordered message fails too. The share comes
  // last because its tap is at 11.5 s.
  EXPECT_EQ(
      run.transcript(),
      (std::vector<std::string>{
          R"({"calling_method_name":"reportScore","calling_method_params":{"best":"3"}})",
          R"({"calling_method_name":"showFullScreenAds"})",
          R"({"calling_method_name":"popShare","calling_method_params":{"word":"Oh my GOD!I get 3 pts in #Quibbly# Download NOW:https://play.google.com/store/apps/details?id=com.quillfen.quibbly"}})"}));
  EXPECT_EQ(run.storedBest(), 3);
  for (double at : {0.9, 3.5, 8.3, 11.0}) EXPECT_TRUE(run.shot(at)) << at;
}

TEST(HostQuibblyPlayTest, OtherTargetSavesWithACarrotThenRefusesIntoThePanel) {
  QuibRun run("kite-quib-save-");
  run.store(kIPhone, 1, 5);
  // Four vegetables: the first, the one after the start tap, one after the right answer, and one
  // after the save.
  const std::vector<int> v = vegetables(run.probeSeed(kIPhone), 4);
  std::ostringstream script;
  script << "1.0 tap 240 250\n"
         << "3.0 tap " << answer(v, 1, true) << "\n"
         << "4.0 tap " << answer(v, 2, false) << "\n"
         << "5.5 tap " << kAlertYesTap << "\n"
         << "11.0 tap " << answer(v, 3, false) << "\n"
         << "12.5 tap " << kAlertNoTap << "\n";
  // The pictures show the first save-me, the countdown, the second save-me and the panel.
  run.shots = "5.0,7.0,12.0,14.0";
  // The reply line names the message it waits for and then the JSON to deliver, so the shop option
  // arrives once the game has asked for the online parameters.
  const HostRun r = run.play(
      kIPhone, script.str(), 14.5,
      R"(after getOnlineParams {"calling_method_name":"receiveOnlinParams","calling_method_params":{"showShopOptions":"yes"}})"
      "\n");
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);
  expectVegetables(lines, v, 4);

  EXPECT_EQ(matching(lines, "D/QuibGame: right answer at score 0").size(), 1u);
  // Both wrong answers are logged at score 1, which shows that the save kept the score.
  EXPECT_EQ(matching(lines, "D/QuibGame: wrong answer at score 1").size(), 2u);
  // A button answers on the touch-up, the frame after the tap.
  EXPECT_EQ(frameOf(lines, "D/QuibGame: save me? 1 carrots"), frameAt(4.0) + 1);
  const long saved = frameOf(lines, "D/QuibGame: saved: 0 carrots left");
  ASSERT_GT(saved, frameAt(5.5));
  EXPECT_EQ(frameOf(lines, "D/QuibGame: play goes on") - saved, 240) << "a 4 s countdown";
  EXPECT_EQ(frameOf(lines, "D/QuibGame: save me? 0 carrots"), frameAt(11.0) + 1);
  const long panel = frameOf(lines, "D/QuibGame: panel: score 1, best 5");
  ASSERT_GT(panel, frameAt(12.5));
  // 0.23 s is also the delay between the yes tap and the shop in the next test. With a further 0.5
  // s it makes about 44 frames.
  EXPECT_NEAR(static_cast<double>(panel - frameAt(12.5)), (0.23 + 0.5) * 60, 2);
  // The panel text searched for above would also be found in a line that ends in "(new best)", so
  // its absence is checked separately.
  EXPECT_TRUE(matching(lines, "(new best)").empty());
  EXPECT_EQ(matching(lines, "audio> effect clock.mp3").size(), 1u) << "not started again";
  EXPECT_EQ(matching(lines, "audio> effect gameover.mp3").size(), 2u);

  // Score 1 does not beat the stored 5, and the report then carries no "best" member.
  EXPECT_EQ(run.transcript(),
            (std::vector<std::string>{
                R"({"calling_method_name":"getOnlineParams"})",
                R"({"calling_method_name":"reportScore","calling_method_params":{}})",
                R"({"calling_method_name":"showFullScreenAds"})"}));
  EXPECT_EQ(frameOf(lines, R"(bridge> {"calling_method_name":"getOnlineParams"})"), frameAt(0.7));
  EXPECT_EQ(run.storedCarrots(kIPhone), 0);
  EXPECT_EQ(run.storedBest(), 5);
  for (double at : {5.0, 7.0, 12.0, 14.0}) EXPECT_TRUE(run.shot(at)) << at;
}

TEST(HostQuibblyPlayTest, OtherTargetWithoutCarrotsOpensTheShop) {
  QuibRun run("kite-quib-shop-");
  run.store(kIPhone, 0, 0);
  // One comparison is enough here, so two vegetables are shown.
  const std::vector<int> v = vegetables(run.probeSeed(kIPhone), 2);
  std::ostringstream script;
  script << "1.0 tap 240 250\n"
         << "3.0 tap " << answer(v, 1, false) << "\n"
         << "4.5 tap " << kAlertYesTap << "\n";
  run.shots = "5.5";
  const HostRun r = run.play(
      kIPhone, script.str(), 6,
      R"(after getOnlineParams {"calling_method_name":"receiveOnlinParams","calling_method_params":{"showShopOptions":"yes"}})"
      "\n");
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);
  expectVegetables(lines, v, 2);
  EXPECT_EQ(frameOf(lines, "D/QuibGame: save me? 0 carrots"), frameAt(3.0) + 1);
  // "offer yes" reflects the showShopOptions value of the reply. About 14 frames pass between the
  // tap and the shop.
  const long shop = frameOf(lines, "D/QuibGame: no carrot: the shop opens (offer yes)");
  EXPECT_NEAR(static_cast<double>(shop - frameAt(4.5)), 0.23 * 60, 2);
  // With the shop open the game is not yet over, so there must be no panel line.
  EXPECT_TRUE(matching(lines, "D/QuibGame: panel").empty());
  EXPECT_EQ(run.storedCarrots(kIPhone), 0);
  EXPECT_TRUE(run.shot(5.5));
}

}  // namespace
