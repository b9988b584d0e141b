/*
 * These tests drive the background music's phase machine and the inverted phase tied to it. Some
 * call the machine directly after moving the shared clock by hand, which tests its arithmetic
 * without frames; others step whole frames, so that the overlay's fade and its call-backs run too.
 * The machine adds up the gaps between clock readings, so a first reading must be recorded before
 * any time counts. Waves are switched off wherever a run has to last, since an enemy could end it
 * early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "NomGameScene.h"
#include "kite/Clock.h"
#include "kite/Scene.h"
#include "nom_fixture.h"
#include "nom_support.h"

namespace {

using nom_test::GameEnv;

// Play without waves (a length above 999 stops the wave clock): the phase
// machine alone, no enemy to end the run.
void playWithoutWaves(NomGameScene* game) {
  game->setWaveDuration(1000);
  game->setIsPlaying(true);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string musicNow(const nom_test::NomEnv& env) { return baseName(env.audio->musicFile()); }

// Play under way for the phase machine, its clock read once.
struct MusicEnv {
  // The member e is declared below but is built before this body runs, so the game already exists
  // here.
  MusicEnv() {
    playWithoutWaves(e.game);
    e.game->updateBgmState();
  }
  // Moves the wall clock without a frame, then one machine step.
  void tick(double seconds) {
    kite::Clock::shared().advance(seconds);
    e.game->updateBgmState();
  }
  GameEnv e;
};

// The loop count picks the length: pass 0 plays 0.7 of the track, and each later pass tested plays
// it whole. For phase 0 that is 0.7 * 56 = 39.2 s, then 56 s.
TEST(NomGameMusicTest, PhaseTracksAndLengths) {
  const struct {
    int phase;
    const char* track;
    float firstPass;
    float later;
  } phases[] = {
      {0, "bgm_01.mp3", 0.7f * 56.0f, 56},
      {1, "bgm_02.mp3", 0.7f * 48.0f, 48},
      {2, "bgm_03.mp3", 0.7f * 63.0f, 63},
  };
  for (const auto& p : phases) {
    EXPECT_STREQ(NomGameScene::bgmTrackFor(p.phase), p.track);
    EXPECT_EQ(NomGameScene::bgmPhaseLength(p.phase, 0), p.firstPass);
    EXPECT_EQ(NomGameScene::bgmPhaseLength(p.phase, 1), p.later);
    EXPECT_EQ(NomGameScene::bgmPhaseLength(p.phase, 3), p.later);
  }
  EXPECT_NEAR(NomGameScene::bgmPhaseLength(0, 0), 39.2f, 1e-5);
  EXPECT_NEAR(NomGameScene::bgmPhaseLength(1, 0), 33.6f, 1e-5);
  EXPECT_NEAR(NomGameScene::bgmPhaseLength(2, 0), 44.1f, 1e-5);
}

// Phase 0 is played once only. From then on phases 1 and 2 alternate, and the loop count rises on
// leaving phase 2, which is what switches the lengths from the shortened to the full ones.
TEST(NomGameMusicTest, PhasesRunZeroOneTwoThenOneAndTwo) {
  MusicEnv m;
  NomGameScene* game = m.e.game;
  const struct {
    int phaseBefore;
    int loopBefore;
    int phaseAfter;
    int loopAfter;
  } changes[] = {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 1, 1}, {1, 1, 2, 1}, {2, 1, 1, 2}};
  for (const auto& c : changes) {
    ASSERT_EQ(game->getBgmPhase(), c.phaseBefore);
    ASSERT_EQ(game->getBgmLoopCount(), c.loopBefore);
    // Counted from -10 after a change (from 0 at the start of play).
    const float length = NomGameScene::bgmPhaseLength(c.phaseBefore, c.loopBefore);
    const float from = game->getBgmPhaseTime();
    int steps = 0;
    // The half-second tick stays under the 0.6 s limit above which a gap is dropped. The cap of
    // 1000 ends the loop if the phase never changes; the longest row needs 146 steps.
    while (game->getBgmPhase() == c.phaseBefore && steps < 1000) {
      m.tick(0.5);
      ++steps;
    }
    // The first row needs 39.2 / 0.5 = 78.4, so 79 steps. The fourth runs from -10 to 48, exactly
    // 116 steps, and the 1e-3 keeps float rounding from lifting that to 117.
    EXPECT_EQ(steps, static_cast<int>(std::ceil((length - from) / 0.5f - 1e-3)));
    EXPECT_EQ(game->getBgmPhase(), c.phaseAfter);
    EXPECT_EQ(game->getBgmLoopCount(), c.loopAfter);
    EXPECT_FLOAT_EQ(game->getBgmPhaseTime(), -10);
  }
}

// A gap of exactly 0.6 s still counts in full, while a longer one counts as nothing rather than
// being cut down to 0.6.
TEST(NomGameMusicTest, GapsOfMoreThanPointSixSecondsAreDropped) {
  const struct {
    double gap;
    float counted;
  } cases[] = {{0.5, 0.5f}, {0.6, 0.6f}, {0.7, 0}, {5, 0}, {1.0 / 60, 1.0f / 60}};
  for (const auto& c : cases) {
    MusicEnv m;
    m.tick(c.gap);
    // The clock reads whole milliseconds.
    EXPECT_NEAR(m.e.game->getBgmPhaseTime(), c.counted, 1.5e-3) << c.gap;
    m.tick(0.25);  // the dropped gap was recorded: the next one counts
    EXPECT_NEAR(m.e.game->getBgmPhaseTime(), c.counted + 0.25f, 1.5e-3) << c.gap;
  }
}

TEST(NomGameMusicTest, ClockWrapAndBackwardStepNeitherRewindNorStall) {
  // Put the 32-bit millisecond clock 200 ms before its wrap.
  const int64_t base = 1767225600;
  const uint64_t ms = static_cast<uint64_t>(base) * 1000;
  // The time left to the next multiple of 2^32, less 200 ms. For this base it is 2300925752 ms,
  // passed on below as 2300925 s and 752000 microseconds.
  const uint64_t toWrap = (1ULL << 32) - (ms % (1ULL << 32)) - 200;
  MusicEnv m;
  kite::Clock::shared().setStartInstant(base + static_cast<int64_t>(toWrap / 1000),
                                        static_cast<int64_t>(toWrap % 1000) * 1000);
  // Records the moved clock. The start value is read only afterwards, so the jump itself cannot
  // affect the differences checked below.
  m.e.game->updateBgmState();
  const float start = m.e.game->getBgmPhaseTime();
  // This tick stops 100 ms short of the wrap. The next one ends 200 ms past it, so the last
  // recorded time must be a small number again.
  m.tick(0.1);
  m.tick(0.3);  // across the wrap
  EXPECT_NEAR(m.e.game->getBgmPhaseTime() - start, 0.4f, 1e-3);
  EXPECT_LT(m.e.game->getLastBgmTime(), 1.0);

  // The clock set back: nothing counted, and counting goes on at once.
  const kite::TimeValue now = kite::Clock::shared().now();
  kite::Clock::shared().setStartInstant(now.seconds - 5, now.microseconds);
  m.e.game->updateBgmState();
  EXPECT_NEAR(m.e.game->getBgmPhaseTime() - start, 0.4f, 1e-3);
  m.tick(0.2);
  EXPECT_NEAR(m.e.game->getBgmPhaseTime() - start, 0.6f, 1e-3);

  // A negative difference gets one wrap length added. In the second row 0.1 - (wrap - 0.2) + wrap
  // = 0.3, a real gap across the wrap. In the third, 10 - 12 + wrap is far above 0.6, so a clock
  // set back is dropped as an overlong gap.
  const struct {
    double now, last, gap;
  } gaps[] = {{10.5, 10.0, 0.5},
              {0.1, NomGameScene::kClockWrapSeconds - 0.2, 0.3},
              {10.0, 12.0, NomGameScene::kClockWrapSeconds - 2}};
  for (const auto& g : gaps) EXPECT_NEAR(NomGameScene::clockGap(g.now, g.last), g.gap, 1e-6);
}

// The inverted phase starts 2 s before the first pass of phase 0 ends: 39.2 - 2 = 37.2 s. The
// overlay is therefore fully black at about the moment the phase changes.
TEST(NomGameMusicTest, FirstPassTimelineInFrames) {
  GameEnv e;
  NomGameScene* game = e.game;
  playWithoutWaves(game);
  kite::Scene* scene = game->getScene();
  ASSERT_NE(scene, nullptr);
  e.env.h.step();  // records the clock
  // Up to 37.2 s counted: no inverted phase.
  e.env.h.stepSeconds(37.1);
  EXPECT_FALSE(game->getIsInversed());
  e.env.h.stepSeconds(0.2);
  ASSERT_TRUE(game->getIsInversed());
  kite::Node* overlay = game->getBgNode()->getChildByTag(NomGameScene::kTagInverseOverlay);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->getLocalZOrder(), 30);
  EXPECT_EQ(overlay->getContentSize(), game->getGamePlayNode()->getContentSize());
  EXPECT_EQ(overlay->getColor(), kite::Color3B(0, 0, 0));
  EXPECT_LT(overlay->getOpacity(), 10);
  // The reach is still 100 here: it doubles when the fade-in is complete, not when the inverted
  // phase starts.
  EXPECT_FLOAT_EQ(game->getMainCharObj()->getMaxAbsorbDistance(), 100);

  // Call-back A after the 2 s fade-in; the phase changes at 39.2 s.
  e.env.h.stepSeconds(2.0);
  EXPECT_EQ(overlay->getOpacity(), 255);
  EXPECT_EQ(musicNow(e.env), "inverse.mp3");
  EXPECT_FALSE(e.env.audio->calls().back().loop);
  EXPECT_FLOAT_EQ(game->getMainCharObj()->getMaxAbsorbDistance(), 200);
  EXPECT_EQ(game->getBgmPhase(), 1);

  // Call-back B 12 s after the start: the new phase's track, phase over.
  e.env.h.stepSeconds(9.7);
  EXPECT_TRUE(game->getIsInversed());
  EXPECT_EQ(musicNow(e.env), "inverse.mp3");
  e.env.h.stepSeconds(0.4);
  EXPECT_FALSE(game->getIsInversed());
  EXPECT_EQ(musicNow(e.env), "bgm_02.mp3");
  EXPECT_EQ(game->getBgNode()->getChildByTag(NomGameScene::kTagInverseOverlay), nullptr);
  EXPECT_FLOAT_EQ(game->getMainCharObj()->getMaxAbsorbDistance(), 100);
  EXPECT_EQ(nom_test::debugLines(e.env.h.log(), "music phase 1 (bgm_02.mp3)"), 1u);
}

// Ending an inverted phase that never began must do nothing, and a second start must not lay a
// second overlay over the first.
TEST(NomGameMusicTest, StartAndEndOnlyChangeSomething) {
  GameEnv e;
  e.game->letUsDoInverse(false);
  EXPECT_FALSE(e.game->getIsInversed());
  EXPECT_EQ(e.game->getBgNode()->getChildByTag(NomGameScene::kTagInverseOverlay), nullptr);
  e.game->letUsDoInverse(true);
  e.game->letUsDoInverse(true);
  int overlays = 0;
  for (kite::Node* child : e.game->getBgNode()->getChildren())
    overlays += child->getTag() == NomGameScene::kTagInverseOverlay;
  EXPECT_EQ(overlays, 1);
  e.game->letUsDoInverse(false);
  EXPECT_FALSE(e.game->getIsInversed());
  EXPECT_EQ(e.game->getBgNode()->getChildByTag(NomGameScene::kTagInverseOverlay), nullptr);
}

// Case 0 is the tutorial, case 1 has not begun play and case 2 is a finished run. The 45 s would
// be enough for both the inverted phase at 37.2 s and the phase change at 39.2 s if the machine
// were running.
TEST(NomGameMusicTest, NoPhasesInTheTutorialBeforePlayOrAfterTheRun) {
  for (int c = 0; c < 3; ++c) {
    GameEnv e(c == 0);
    e.game->setIsPlaying(c != 1);
    if (c == 2) e.game->startGameOver();
    e.env.h.stepSeconds(45);
    EXPECT_FALSE(e.game->getIsInversed()) << c;
    EXPECT_EQ(e.game->getBgmPhase(), 0) << c;
    EXPECT_FLOAT_EQ(e.game->getBgmPhaseTime(), 0) << c;
  }
}

TEST(NomGameMusicTest, RunEndingInTheInvertedPhaseLetsTheOverlayFinish) {
  GameEnv e;
  playWithoutWaves(e.game);
  e.env.h.step();
  e.env.h.stepSeconds(38);
  ASSERT_TRUE(e.game->getIsInversed());
  e.game->startGameOver();
  EXPECT_EQ(musicNow(e.env), "prelude.mp3");
  // 38 + 11.5 = 49.5 s, just past call-back B at about 49.2 s. The end of the run stops the phase
  // machine but not the overlay's pending call-backs.
  e.env.h.stepSeconds(11.5);
  EXPECT_FALSE(e.game->getIsInversed());
  // Call-back B plays the current phase's track over the end-of-run music.
  EXPECT_EQ(musicNow(e.env), NomGameScene::bgmTrackFor(e.game->getBgmPhase()));
}

}  // namespace
