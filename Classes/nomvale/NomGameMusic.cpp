// Music phases and the inverted phase.
#include "NomGameScene.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Ease.h"
#include "kite/Log.h"

// Steps the music through its phases by the clock and runs a blacked-out inverted phase near the
// end of each one. updateBgmState adds the time between calls to bgmPhaseTime, starts the
// inversion through letUsDoInverse and moves bgmPhase on when the length is used up. The overlay's
// action sequence then swaps the music and the rocks, and at its end calls changeBGM and turns the
// inversion off.
const char* NomGameScene::bgmTrackFor(int phase) {
  return phase >= 0 && phase < kBgmPhaseCount ? kBgmTracks[phase] : kBgmTracks[0];
}

float NomGameScene::bgmBaseLengthFor(int phase) {
  return phase >= 0 && phase < kBgmPhaseCount ? kBgmBaseLengths[phase] : kBgmBaseLengths[0];
}

float NomGameScene::bgmPhaseLength(int phase, int loopCount) {
  const float base = bgmBaseLengthFor(phase);
  return loopCount == 0 ? base * kFirstPassFactor : base;
}

// With last at 4294967.0 s and now at 0.5 s the raw gap is -4294966.5, and adding 2^32 ms
// (4294967.296 s) gives 0.796 s.
double NomGameScene::clockGap(double now, double last) {
  double gap = now - last;
  // The clock is milliseconds kept in 32 bits: a wrap shows as a drop of
  // 2^32 ms, which the modulus turns back into the real forward gap. Any
  // other backward step comes out as a huge gap and is dropped.
  if (gap < 0) gap += kClockWrapSeconds;
  return gap;
}

void NomGameScene::updateBgmState() {
  if (!isPlaying || isGameOver || QFHelper::getInstance()->getIsInTut()) return;
  const double now = QFHelper::getInstance()->currentTime();
  const double gap = clockGap(now, lastBgmTime);
  // Stored before the length test, so an overlong gap, such as the first one after a halt, is
  // dropped once and the next call measures from here.
  lastBgmTime = now;
  if (gap > kLongestGap) return;
  bgmPhaseTime += static_cast<float>(gap);
  const float length = bgmPhaseLength(bgmPhase, bgmLoopCount);
  if (bgmPhaseTime >= length) {
    bgmPhaseTime = kPhaseRestart;
    // Counted while bgmPhase still holds the finished phase. The phases run 0, 1, 2, 1, 2 and so
    // on, so phase 0 is not entered again.
    if (bgmPhase == 2) ++bgmLoopCount;
    bgmPhase = bgmPhase == 0 ? 1 : (bgmPhase == 1 ? 2 : 1);
    kite::logTagged(kite::LogLevel::Debug, kLogTag, "music phase %d (%s) after %.1f s", bgmPhase,
                    bgmTrackFor(bgmPhase), length);
    return;
  }
  if (bgmPhaseTime > length - kInverseLead && !isInversed) letUsDoInverse(true);
}

void NomGameScene::letUsDoInverse(bool on) {
  // Repeated calls with the same state stop here, so a second overlay is not stacked on a running
  // one.
  if (on == isInversed) return;
  isInversed = on;
  if (!on) {
    // Gathered first and removed afterwards, because removing a child while walking getChildren()
    // would change the list under the loop.
    std::vector<kite::Node*> overlays;
    for (kite::Node* child : bgNode->getChildren()) {
      if (child->getTag() == kTagInverseOverlay) overlays.push_back(child);
    }
    for (kite::Node* overlay : overlays) overlay->removeFromParent();
    redrawRocks(false);
    if (mainCharObj) mainCharObj->setMaxAbsorbDistance(kHeroAbsorbDistance);
    kite::logTagged(kite::LogLevel::Debug, kLogTag, "inverted phase ended");
    return;
  }
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  kite::LayerColor* overlay =
      kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), screen.width, screen.height);
  if (!overlay) return;
  bgNode->addChild(overlay, kOverlayDepth, kTagInverseOverlay);
  overlay->setOpacity(0);
  // The swap to inverted music, rocks and absorb distance waits for the end of the fade-in, when
  // the screen is fully black and the change is hidden.
  overlay->runAction(kite::Sequence::create(
      kite::EaseIn::create(kite::FadeIn::create(kOverlayFadeTime), kOverlayEaseRate),
      kite::CallFunc::create([this]() {
        kite::Audio::shared().playBackgroundMusic(kInverseMusic, false);
        redrawRocks(true);
        if (mainCharObj) mainCharObj->setMaxAbsorbDistance(kHeroInverseAbsorbDistance);
      }),
      kite::DelayTime::create(kOverlayHoldTime),
      kite::EaseIn::create(kite::FadeOut::create(kOverlayFadeTime), kOverlayEaseRate),
      kite::CallFunc::create([this]() {
        // Plays the track of whichever phase is current by now, which may be a later one than when
        // the overlay started.
        changeBGM();
        letUsDoInverse(false);
      })));
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "inverted phase started in music phase %d",
                  bgmPhase);
}

void NomGameScene::redrawRocks(bool inversed) {
  const kite::RefVector<NomRock> all = rocks;
  for (NomRock* rock : all) {
    if (rock->getTag() != kTagEdgeRock) rock->drawWithInversed(inversed);
  }
}

void NomGameScene::changeBGM() {
  kite::Audio::shared().playBackgroundMusic(bgmTrackFor(bgmPhase), false);
}
