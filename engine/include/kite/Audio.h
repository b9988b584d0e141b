// Audio: background music and sound effects. The front end (Audio) resolves
// file names through FileUtils, keeps the two volumes as set and hands
// every call to one backend: a recording backend (the default, used by
// tests) or the SDL2_mixer backend the host selects.
//
// Volumes above 1 are kept as set (1.5 reads back 1.5); a sound is mixed at
// mixLevel(gain, volume), clamped to [0, 1]. A missing or undecodable file
// logs one line and plays nothing (an effect id of 0). Effects honour pitch
// by resampling the decoded sample (2 plays an octave up in half the time).
//
// The host's backend is made on the first call that loads or plays a
// sound (useBackendFactory): a run that plays nothing never opens a device
// or loads the mixer. Until then calls that change what plays have nothing
// to change, and nothing is playing.
//
// It does not stream from the network, mix in software of its own, or
// report when a sound ends. Everything runs on the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kite {

// How one effect is played. The front end sanitises these before a backend
// sees them: pitch in [kMinPitch, kMaxPitch], pan in [-1, 1], gain >= 0.
struct EffectParams {
  bool loop = false;
  float pitch = 1;
  float pan = 0;  // -1 left, 0 centre, 1 right
  float gain = 1;
};

constexpr float kMinPitch = 0.125f;
constexpr float kMaxPitch = 8.f;

// The level a sound is mixed at: gain x volume, clamped to [0, 1].
inline float mixLevel(float gain, float volume) {
  const float level = gain * volume;
  if (!(level > 0)) return 0;  // NaN too
  return level < 1 ? level : 1;
}

// One device behind the front end. Paths are full paths of existing files;
// `volume` is the music or effects volume as set (backends mix it with
// mixLevel). A false result explains itself in `error`.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual bool preloadMusic(const std::string& path, std::string* error) = 0;
  virtual bool playMusic(const std::string& path, bool loop, float volume, std::string* error) = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void stopMusic(bool releaseData) = 0;
  // False when stopped, paused or finished.
  virtual bool isMusicPlaying() const = 0;
  virtual void setMusicVolume(float volume) = 0;

  virtual bool preloadEffect(const std::string& path, std::string* error) = 0;
  virtual bool playEffect(unsigned id, const std::string& path, const EffectParams& params,
                          float volume, std::string* error) = 0;
  virtual void pauseEffect(unsigned id) = 0;
  virtual void resumeEffect(unsigned id) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  virtual void stopAllEffects() = 0;
  virtual void setEffectsVolume(float volume) = 0;
  virtual void unloadEffect(const std::string& path) = 0;

  // Seconds one pass of effect `id` lasts after pitch resampling; negative
  // when the effect is unknown or its length cannot be told.
  virtual double effectSeconds(unsigned id) const = 0;
};

// One call a RecordingAudioBackend received.
struct AudioCall {
  std::string op;    // "playMusic", "pauseMusic", "playEffect", "setEffectsVolume", ...
  std::string file;  // full path, for operations on a file
  unsigned id = 0;   // effect id, for operations on one effect
  bool loop = false;
  bool releaseData = false;  // stopMusic
  float pitch = 1;
  float pan = 0;
  float gain = 1;
  float volume = 0;  // music or effects volume as set (plays and volume changes)
  float level = 0;   // what it is mixed at: mixLevel(gain, volume)
};

// Records every call and keeps the play state the calls imply. It does not
// decode: a file "decodes" unless it is empty or a malformed WAVE file, and
// the length of a WAVE file is read from its header (others: unknown).
class RecordingAudioBackend : public AudioBackend {
 public:
  enum class State { Stopped, Playing, Paused };

  const std::vector<AudioCall>& calls() const { return calls_; }
  std::vector<AudioCall> callsNamed(const std::string& op) const;
  void clear() { calls_.clear(); }

  State musicState() const { return musicState_; }
  const std::string& musicFile() const { return musicFile_; }
  // Stopped for an id never played or already stopped.
  State effectState(unsigned id) const;

  bool preloadMusic(const std::string& path, std::string* error) override;
  bool playMusic(const std::string& path, bool loop, float volume, std::string* error) override;
  void pauseMusic() override;
  void resumeMusic() override;
  void stopMusic(bool releaseData) override;
  bool isMusicPlaying() const override { return musicState_ == State::Playing; }
  void setMusicVolume(float volume) override;

  bool preloadEffect(const std::string& path, std::string* error) override;
  bool playEffect(unsigned id, const std::string& path, const EffectParams& params, float volume,
                  std::string* error) override;
  void pauseEffect(unsigned id) override;
  void resumeEffect(unsigned id) override;
  void stopEffect(unsigned id) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  void unloadEffect(const std::string& path) override;
  double effectSeconds(unsigned id) const override;

 private:
  struct Effect {
    std::string path;
    State state = State::Playing;
    double seconds = -1;
  };
  AudioCall& record(const char* op, const std::string& file = std::string(), unsigned id = 0);

  std::vector<AudioCall> calls_;
  State musicState_ = State::Stopped;
  std::string musicFile_;
  std::map<unsigned, Effect> effects_;
};

// The SDL2_mixer backend: opens the default audio device, or SDL's "dummy"
// driver when there is none. Null, with a log line, when neither opens (or
// the SDL module holding it does not load).
// The host destroys it (Audio::reset) before it shuts SDL down.
std::unique_ptr<AudioBackend> createSdlAudioBackend();

class Audio {
 public:
  static Audio& shared();

  // Replaces the backend (null installs a fresh recording backend); what the
  // old one played stops with it. Volumes stay as set.
  void useBackend(std::unique_ptr<AudioBackend> backend);
  // The backend `make` returns (null: a recording backend) is installed on
  // the first call that loads or plays a sound, or that asks for it.
  using BackendFactory = std::function<std::unique_ptr<AudioBackend>()>;
  void useBackendFactory(BackendFactory make);
  // Installs a fresh recording backend and returns it (tests).
  RecordingAudioBackend& useRecordingBackend();
  AudioBackend& backend() const;
  // A fresh recording backend and both volumes back to 1.
  void reset();

  // --- background music ---
  void preloadBackgroundMusic(const std::string& file);
  // A missing or undecodable file leaves the current track as it was.
  void playBackgroundMusic(const std::string& file, bool loop = false);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  // releaseData false keeps the decoded track for a later play.
  void stopBackgroundMusic(bool releaseData = false);
  // False for a paused, stopped or finished track.
  bool isBackgroundMusicPlaying() const;
  float getBackgroundMusicVolume() const { return musicVolume_; }
  void setBackgroundMusicVolume(float volume);

  // --- effects ---
  void preloadEffect(const std::string& file);
  // The id of the playing effect, or 0 when nothing plays.
  unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                      float gain = 1);
  void pauseEffect(unsigned id);
  void resumeEffect(unsigned id);
  void stopEffect(unsigned id);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  float getEffectsVolume() const { return effectsVolume_; }
  void setEffectsVolume(float volume);
  void unloadEffect(const std::string& file);

 private:
  Audio();
  // The full path of `file`, or "" after logging what `what` wanted.
  std::string resolve(const std::string& file, const char* what) const;
  unsigned nextEffectId();

  // Whether a backend is in place (false while a factory waits).
  bool live() const { return !factory_; }

  mutable std::unique_ptr<AudioBackend> backend_;
  mutable BackendFactory factory_;
  float musicVolume_ = 1;
  float effectsVolume_ = 1;
  unsigned lastEffectId_ = 0;
};

}  // namespace kite
