// The host's logging audio backend: one line per sound started, and a
// run that goes on when no audio backend could be made at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AudioLog.h"
#include "Harness.h"

namespace {

TEST(AudioLogTest, WithoutABackendItStillLogsEachSound) {
  testing_support::Harness h;
  AudioLog audio(nullptr);
  std::string error;
  kite::EffectParams params;
  params.gain = 0.5f;
  audio.playEffect(1, "/res/sfx/hit.wav", params, 1, &error);
  audio.playMusic("/res/bgm.mp3", true, 1, &error);
  audio.pauseAllEffects();
  audio.stopMusic(true);
  EXPECT_EQ(h.log().count("audio> effect hit.wav gain 0.50"), 1u);
  EXPECT_EQ(h.log().count("audio> music bgm.mp3 loop"), 1u);
}

}  // namespace
