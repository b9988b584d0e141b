// Audio: the calls a backend receives, the volume rules, play state,
// files that cannot play, and pitch resampling (recorded and through the
// SDL2_mixer backend on the dummy driver).
#include "kite/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "Harness.h"

namespace kite {

// Readable failures for the call tables.
void PrintTo(const AudioCall& c, std::ostream* os) {
  *os << "{" << c.op << " file=" << c.file << " id=" << c.id << " loop=" << c.loop
      << " release=" << c.releaseData << " pitch=" << c.pitch << " pan=" << c.pan
      << " gain=" << c.gain << " volume=" << c.volume << " level=" << c.level << "}";
}

namespace {

// Compares every field, so a value set on a call that should leave it alone also counts as a
// difference. The floats get a small tolerance because a level is a product: 1.5f * 0.2f need not
// equal 0.3f to the last bit.
bool same(const AudioCall& a, const AudioCall& b) {
  auto near = [](float x, float y) { return std::fabs(x - y) < 1e-6f; };
  return a.op == b.op && a.file == b.file && a.id == b.id && a.loop == b.loop &&
         a.releaseData == b.releaseData && near(a.pitch, b.pitch) && near(a.pan, b.pan) &&
         near(a.gain, b.gain) && near(a.volume, b.volume) && near(a.level, b.level);
}

// Writes the low byte first whatever the byte order of the host: 22050 is 0x5622 and goes out as
// 0x22, 0x56.
void appendLe(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) *s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A 16-bit PCM WAVE file written by hand: `frames` frames of a saw tooth.
std::string wav(uint32_t frames, uint32_t rate, uint32_t channels) {
  // Two bytes for each sample: 11025 mono frames make 22050 bytes.
  const uint32_t dataBytes = frames * channels * 2;
  std::string s = "RIFF";
  // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8
  // for the data header make 36, plus the samples. The half-second file has 22086 here.
  appendLe(&s, 36 + dataBytes, 4);
  s += "WAVEfmt ";
  // The size of the format fields below, without the chunk's own name and size: 2 + 2 + 4 + 4 + 2
  // + 2 = 16.
  appendLe(&s, 16, 4);
  appendLe(&s, 1, 2);  // PCM
  appendLe(&s, channels, 2);
  appendLe(&s, rate, 4);
  // Bytes per second, then bytes per frame: 44100 and 2 for the mono file at 22050 Hz.
  appendLe(&s, rate * channels * 2, 4);
  appendLe(&s, channels * 2, 2);
  appendLe(&s, 16, 2);
  s += "data";
  appendLe(&s, dataBytes, 4);
  // The index runs over samples, not frames, and the wave repeats every 100 of them, from -10000
  // up to 9800. The sum is unsigned and wraps below zero for the first 50; the cast to int16_t
  // brings back the negative value.
  for (uint32_t i = 0; i < frames * channels; ++i)
    appendLe(&s, static_cast<uint16_t>(static_cast<int16_t>((i % 100) * 200 - 10000)), 2);
  return s;
}

constexpr uint32_t kRate = 22050;
constexpr double kHitSeconds = 0.5;  // 11025 frames at 22050 Hz

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Audio is one shared object for the whole process, so volumes and the backend of an earlier
    // test would otherwise carry over into this one.
    Audio::shared().reset();
    // rec points at the backend now in use, so a test that installs another one works with its own
    // reference instead.
    rec = &Audio::shared().useRecordingBackend();
    h.writeResource("sfx/hit.wav", wav(11025, kRate, 1));
    h.writeResource("tune.mp3", wav(11025, kRate, 1));  // WAVE content under an .mp3 name
    // The recording backend takes this file for a playable one, while the SDL backend refuses it;
    // the tests below rely on both.
    h.writeResource("bgm.mp3", "not really an mp3 stream");
    h.writeResource("empty.mp3", "");
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. The file has a RIFF and WAVE head but neither a format nor a data chunk.
    h.writeResource("broken.wav", std::string("RIFF\x10\0\0\0WAVEjunk", 16));
  }
  void TearDown() override { Audio::shared().reset(); }

  // Recorded calls carry the full path, not the name the caller passed. The name is appended
  // directly, so resourceDir() has to end with a separator.
  std::string path(const std::string& name) const { return h.resourceDir() + name; }
  // Fields not set here keep the defaults of AudioCall, and same() then checks that the real call
  // left them at those values too.
  static AudioCall call(const char* op, const std::string& file = "", unsigned id = 0) {
    AudioCall c;
    c.op = op;
    c.file = file;
    c.id = id;
    return c;
  }
  // volume is the setting as kept, level the clamped product with the gain that is actually mixed.
  static AudioCall levels(AudioCall c, float volume, float level) {
    c.volume = volume;
    c.level = level;
    return c;
  }

  testing_support::Harness h;
  Audio& audio = Audio::shared();
  RecordingAudioBackend* rec = nullptr;
};

TEST_F(AudioTest, RecordsEveryCallWithItsArguments) {
  audio.setBackgroundMusicVolume(0.1f);
  audio.preloadBackgroundMusic("bgm.mp3");
  audio.playBackgroundMusic("bgm.mp3", true);
  audio.setEffectsVolume(1.5f);
  audio.preloadEffect("sfx/hit.wav");
  // The expected levels follow from the volume of 1.5: this gain of 0.2 gives 0.3, while the
  // looping effect with gain 1 would reach 1.5 and is held at 1.
  const unsigned crash = audio.playEffect("sfx/hit.wav", false, 1.0f, 0.0f, 0.2f);
  const unsigned loop = audio.playEffect("sfx/hit.wav", true, 2.0f, -0.5f, 1.0f);
  audio.pauseEffect(crash);
  audio.resumeEffect(crash);
  audio.stopEffect(loop);
  audio.pauseBackgroundMusic();
  audio.resumeBackgroundMusic();
  audio.stopBackgroundMusic();
  // The music has already stopped, but this call is passed on as well and still names the file, so
  // that its data can be released.
  audio.stopBackgroundMusic(true);
  audio.pauseAllEffects();
  audio.resumeAllEffects();
  audio.stopAllEffects();
  audio.unloadEffect("sfx/hit.wav");

  ASSERT_NE(0u, crash);
  ASSERT_NE(0u, loop);
  EXPECT_NE(crash, loop);
  AudioCall playMusic = levels(call("playMusic", path("bgm.mp3")), 0.1f, 0.1f);
  playMusic.loop = true;
  AudioCall playCrash = levels(call("playEffect", path("sfx/hit.wav"), crash), 1.5f, 0.3f);
  playCrash.gain = 0.2f;
  AudioCall playLoop = levels(call("playEffect", path("sfx/hit.wav"), loop), 1.5f, 1.0f);
  playLoop.loop = true;
  playLoop.pitch = 2.0f;
  playLoop.pan = -0.5f;
  AudioCall stopKeeping = call("stopMusic", path("bgm.mp3"));
  AudioCall stopReleasing = stopKeeping;
  stopReleasing.releaseData = true;
  const std::vector<AudioCall> expected = {
      levels(call("setMusicVolume"), 0.1f, 0.1f),
      call("preloadMusic", path("bgm.mp3")),
      playMusic,
      levels(call("setEffectsVolume"), 1.5f, 1.0f),
      call("preloadEffect", path("sfx/hit.wav")),
      playCrash,
      playLoop,
      call("pauseEffect", "", crash),
      call("resumeEffect", "", crash),
      call("stopEffect", "", loop),
      call("pauseMusic"),
      call("resumeMusic"),
      stopKeeping,
      stopReleasing,
      call("pauseAllEffects"),
      call("resumeAllEffects"),
      call("stopAllEffects"),
      call("unloadEffect", path("sfx/hit.wav")),
  };
  const std::vector<AudioCall>& got = rec->calls();
  // The loop below indexes both lists, so a difference in length has to end the test first.
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(same(expected[i], got[i]))
        << "call " << i << ": expected " << ::testing::PrintToString(expected[i]) << ", got "
        << ::testing::PrintToString(got[i]);
}

// The games set the effects volume to 1.5 and the music to 0.1; a level is
// clamped only where a sound is mixed.
TEST_F(AudioTest, VolumesAreKeptAsSetAndClampedWhenMixed) {
  struct Case {
    float effectsVolume, gain;
    float keptVolume, mixed;
  };
  // The kept volume loses only its negative part: 1.5 stays 1.5 and -2 becomes 0. The upper limit
  // applies to the product, so 1.5 * 0.2 gives 0.3 and 1.5 * 2 = 3 is mixed at 1.
  const Case cases[] = {
      {1.5f, 1.0f, 1.5f, 1.0f}, {1.5f, 0.2f, 1.5f, 0.3f}, {1.5f, 2.0f, 1.5f, 1.0f},
      {0.5f, 0.4f, 0.5f, 0.2f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-2.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.effectsVolume << " gain " << c.gain);
    audio.setEffectsVolume(c.effectsVolume);
    EXPECT_FLOAT_EQ(c.keptVolume, audio.getEffectsVolume());
    audio.playEffect("sfx/hit.wav", false, 1, 0, c.gain);
    EXPECT_NEAR(c.mixed, rec->calls().back().level, 1e-6);
  }

  audio.setBackgroundMusicVolume(1.5f);
  EXPECT_FLOAT_EQ(1.5f, audio.getBackgroundMusicVolume());
  audio.playBackgroundMusic("bgm.mp3");
  EXPECT_FLOAT_EQ(1.0f, rec->calls().back().level);
  // Changing the volume while music plays is itself a recorded call, and its level is the new one
  // at once.
  audio.setBackgroundMusicVolume(0.1f);
  EXPECT_FLOAT_EQ(0.1f, rec->calls().back().level);

  // Not a number: ignored, logged, the volume in force stays.
  const size_t before = h.log().lines().size();
  audio.setBackgroundMusicVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(0.1f, audio.getBackgroundMusicVolume());
  // Exactly one more line than before.
  EXPECT_EQ(before + 1, h.log().lines().size());
}

TEST_F(AudioTest, PausedMusicIsNotPlaying) {
  struct Step {
    const char* what;
    std::function<void()> run;
    bool playing;
  };
  // The steps share one state, so their order matters. Pausing twice needs only one resume, a
  // failed play leaves the running track alone, and a resume after a stop brings nothing back.
  const Step steps[] = {
      {"nothing yet", [] {}, false},
      {"play", [&] { audio.playBackgroundMusic("bgm.mp3", true); }, true},
      {"pause", [&] { audio.pauseBackgroundMusic(); }, false},
      {"pause again", [&] { audio.pauseBackgroundMusic(); }, false},
      {"resume", [&] { audio.resumeBackgroundMusic(); }, true},
      {"a missing track keeps the current one", [&] { audio.playBackgroundMusic("none.mp3"); },
       true},
      {"stop", [&] { audio.stopBackgroundMusic(); }, false},
      {"resume after stop", [&] { audio.resumeBackgroundMusic(); }, false},
      {"play once", [&] { audio.playBackgroundMusic("sfx/hit.wav", false); }, true},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(s.playing, audio.isBackgroundMusicPlaying()) << s.what;
  }
  EXPECT_EQ(path("sfx/hit.wav"), rec->musicFile());
}

TEST_F(AudioTest, EffectsPauseResumeAndStop) {
  using State = RecordingAudioBackend::State;
  const unsigned a = audio.playEffect("sfx/hit.wav", true);
  const unsigned b = audio.playEffect("sfx/hit.wav");
  struct Step {
    const char* what;
    std::function<void()> run;
    State a, b;
  };
  // Each row gives the state of both effects after its step and builds on the row before. A single
  // effect can be resumed out of a pause of all, and resuming all also wakes a, which had been
  // paused on its own. Stopped is final: the later resume of a changes nothing.
  const Step steps[] = {
      {"started", [] {}, State::Playing, State::Playing},
      {"pause a", [&] { audio.pauseEffect(a); }, State::Paused, State::Playing},
      {"pause all", [&] { audio.pauseAllEffects(); }, State::Paused, State::Paused},
      {"resume b", [&] { audio.resumeEffect(b); }, State::Paused, State::Playing},
      {"resume all", [&] { audio.resumeAllEffects(); }, State::Playing, State::Playing},
      {"stop a", [&] { audio.stopEffect(a); }, State::Stopped, State::Playing},
      {"resume a after stop", [&] { audio.resumeEffect(a); }, State::Stopped, State::Playing},
      {"stop all", [&] { audio.stopAllEffects(); }, State::Stopped, State::Stopped},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(s.a, rec->effectState(a)) << s.what;
    EXPECT_EQ(s.b, rec->effectState(b)) << s.what;
  }
  const unsigned c = audio.playEffect("sfx/hit.wav");
  audio.unloadEffect("sfx/hit.wav");
  EXPECT_EQ(State::Stopped, rec->effectState(c)) << "unloading stops what plays the file";
}

TEST_F(AudioTest, MissingOrUndecodableFilesPlayNothingAndLogOnce) {
  const char* files[] = {"missing.wav", "", "empty.mp3", "broken.wav"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    // Counted afresh for each file, since both attempts below add one line: the effect makes it
    // before + 1 and the music before + 2.
    const size_t before = h.log().lines().size();
    EXPECT_EQ(0u, audio.playEffect(file));
    // A fatal check, because back() needs a line to be there.
    ASSERT_EQ(before + 1, h.log().lines().size());
    EXPECT_NE(std::string::npos, h.log().lines().back().text.find(file));

    audio.playBackgroundMusic(file, true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    ASSERT_EQ(before + 2, h.log().lines().size());
    EXPECT_NE(std::string::npos, h.log().lines().back().text.find(file));
  }
}

TEST_F(AudioTest, PitchResamplesTheEffectLength) {
  struct Case {
    float pitch;
    double seconds;
  };
  // The length is divided by the pitch in use: 0.5 s at pitch 2 lasts 0.25 s and at pitch 0.5 a
  // full second. Four times kMaxPitch plays as kMaxPitch, while 0 is replaced by 1 and not raised
  // to kMinPitch.
  const Case cases[] = {
      {1.0f, kHitSeconds},     {2.0f, kHitSeconds / 2},
      {0.5f, kHitSeconds * 2}, {kMaxPitch * 4, kHitSeconds / kMaxPitch},  // clamped
      {0.0f, kHitSeconds},  // not a pitch: played at 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    const unsigned id = audio.playEffect("sfx/hit.wav", false, c.pitch);
    ASSERT_NE(0u, id);
    EXPECT_NEAR(c.seconds, audio.backend().effectSeconds(id), 1e-9);
  }
  // A negative length stands for unknown: this content is text, from which no length can be read.
  EXPECT_LT(audio.backend().effectSeconds(audio.playEffect("bgm.mp3")), 0) << "length unknown";
}

TEST_F(AudioTest, EffectArgumentsOutOfRangeAreBroughtIntoRange) {
  struct Case {
    float pitch, pan, gain;
    float playedPitch, playedPan, playedGain;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Finite pans are clamped to -1 and 1, and a negative gain becomes 0, but a gain above 1 is kept
  // for the mix to clamp. NaN falls back to the neutral value: pitch 1, pan 0, gain 1. A negative
  // pitch also becomes 1, while a positive one that is too small, such as 0.01, is raised to
  // kMinPitch.
  const Case cases[] = {
      {1, 3, 1, 1, 1, 1},
      {1, -7, 1, 1, -1, 1},
      {nan, 0, 1, 1, 0, 1},
      {-2, nan, 1, 1, 0, 1},
      {1, 0, -1, 1, 0, 0},
      {1, 0, nan, 1, 0, 1},
      {0.01f, 0.25f, 3, kMinPitch, 0.25f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pitch << " " << c.pan << " " << c.gain);
    ASSERT_NE(0u, audio.playEffect("sfx/hit.wav", false, c.pitch, c.pan, c.gain));
    const AudioCall& played = rec->calls().back();
    EXPECT_FLOAT_EQ(c.playedPitch, played.pitch);
    EXPECT_FLOAT_EQ(c.playedPan, played.pan);
    EXPECT_FLOAT_EQ(c.playedGain, played.gain);
  }
}

TEST_F(AudioTest, VolumesOutliveABackendChange) {
  audio.setEffectsVolume(1.5f);
  audio.setBackgroundMusicVolume(0.1f);
  RecordingAudioBackend& fresh = audio.useRecordingBackend();
  // The kept volumes are not replayed as calls on the new backend. They arrive with each play, as
  // the last two checks show.
  EXPECT_TRUE(fresh.calls().empty());
  audio.playEffect("sfx/hit.wav");
  audio.playBackgroundMusic("bgm.mp3");
  EXPECT_FLOAT_EQ(1.5f, fresh.callsNamed("playEffect").at(0).volume);
  EXPECT_FLOAT_EQ(0.1f, fresh.callsNamed("playMusic").at(0).volume);
}

// The host's backend is made at the first load or play; calls before it
// have nothing playing to change, and volumes set meanwhile reach the play.
TEST_F(AudioTest, FactoryBackendIsMadeAtTheFirstSound) {
  int made = 0;
  RecordingAudioBackend* madeBackend = nullptr;
  // The factory hands ownership to Audio; madeBackend only observes the object, so that the test
  // can read its calls.
  audio.useBackendFactory([&] {
    ++made;
    auto backend = std::make_unique<RecordingAudioBackend>();
    madeBackend = backend.get();
    return backend;
  });
  audio.setBackgroundMusicVolume(0.25f);
  audio.setEffectsVolume(0.5f);
  audio.pauseBackgroundMusic();
  audio.stopAllEffects();
  audio.unloadEffect("sfx/hit.wav");
  // Asking for the state does not create the backend either; without one, nothing is playing.
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  EXPECT_EQ(0, made);

  audio.playBackgroundMusic("bgm.mp3", true);
  audio.playEffect("sfx/hit.wav");
  // Both plays share the one backend, made by the first of them.
  EXPECT_EQ(1, made);
  ASSERT_EQ(&audio.backend(), madeBackend);
  EXPECT_FLOAT_EQ(0.25f, madeBackend->callsNamed("playMusic").at(0).volume);
  EXPECT_FLOAT_EQ(0.5f, madeBackend->callsNamed("playEffect").at(0).volume);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());

  // A factory replaced before its first sound is never called.
  audio.useBackendFactory([&] {
    ++made;
    return std::unique_ptr<AudioBackend>();
  });
  // The reset drops the waiting factory, so the play after it leaves the count at 1.
  audio.reset();
  audio.playEffect("sfx/hit.wav");
  EXPECT_EQ(1, made);
}

// The host's backend, on SDL's silent driver so it runs without a device.
TEST_F(AudioTest, SdlBackendResamplesPitchedEffects) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<AudioBackend> sdl = createSdlAudioBackend();
  ASSERT_TRUE(sdl);
  audio.useBackend(std::move(sdl));

  const unsigned normal = audio.playEffect("sfx/hit.wav");
  ASSERT_NE(0u, normal);
  const double normalSeconds = audio.backend().effectSeconds(normal);
  const unsigned high = audio.playEffect("sfx/hit.wav", false, 2.0f, 0.5f, 0.5f);
  ASSERT_NE(0u, high);
  const double highSeconds = audio.backend().effectSeconds(high);
  const double frame = 1.0 / kRate;
  // Converting the file to the device's format may shift the length a little, so two frames, about
  // 0.09 ms, are allowed around 0.5 s.
  EXPECT_NEAR(kHitSeconds, normalSeconds, 2 * frame);
  EXPECT_NEAR(normalSeconds / 2, highSeconds, frame) << "pitch 2 plays half the frames";
  // The resampled copy is cached per (file, pitch): the same length again.
  EXPECT_DOUBLE_EQ(highSeconds,
                   audio.backend().effectSeconds(audio.playEffect("sfx/hit.wav", true, 2.0f)));

  // The same file that the recording backend accepted has to fail here, with id 0 and one log
  // line.
  const size_t before = h.log().lines().size();
  EXPECT_EQ(0u, audio.playEffect("bgm.mp3")) << "text is not a sound";
  EXPECT_EQ(before + 1, h.log().lines().size());

  // Looping keeps the half-second sound from ending by itself, so the state below changes only
  // through the calls.
  audio.playBackgroundMusic("sfx/hit.wav", true);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  audio.pauseBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  audio.resumeBackgroundMusic();
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  audio.stopBackgroundMusic(true);
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());

  // The content decides when the name's extension points at another decoder.
  audio.playBackgroundMusic("tune.mp3", true);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  // The WAVE content under the .mp3 name has to work as an effect too, not only as music.
  EXPECT_NE(0u, audio.playEffect("tune.mp3"));
  audio.stopBackgroundMusic(true);
  audio.stopAllEffects();
}

// The silent driver's device outlives its backend; the next one takes it
// over with its format known and nothing of the last one's state.
TEST_F(AudioTest, SdlBackendsOnTheSilentDriverFollowOneAnother) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The second round repeats the checks on the device that the first one left behind.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<AudioBackend> sdl = createSdlAudioBackend();
    ASSERT_TRUE(sdl);
    audio.useBackend(std::move(sdl));
    const unsigned id = audio.playEffect("sfx/hit.wav", true);
    ASSERT_NE(0u, id);
    // The length is worked out from the device's format, so a second backend that did not know it
    // could not give 0.5 s here.
    EXPECT_NEAR(kHitSeconds, audio.backend().effectSeconds(id), 2.0 / kRate);
    audio.playBackgroundMusic("sfx/hit.wav", true);
    // In the second round this also shows that the pause left by the first backend does not hold
    // the new music back.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Left paused and playing for the next backend.
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    // Drops the backend while its sounds are still paused, without stopping them first, so the
    // next round meets whatever state could be left over.
    audio.reset();
  }
}

}  // namespace
}  // namespace kite
