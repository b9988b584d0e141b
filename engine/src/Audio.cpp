// Audio front end: file resolution, volumes as set, effect ids and input
// checks; the playing itself is the backend's.
#include "kite/Audio.h"

#include <algorithm>
#include <cmath>

#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace kite {

namespace {

// A volume or gain as kept: finite and not negative.
bool checkLevel(const char* what, float* value) {
  // NaN and infinity return false, and the caller keeps its former level. A negative value is
  // changed to 0 in place and accepted.
  if (!std::isfinite(*value)) {
    log("audio: %s %g is not a number, ignored", what, *value);
    return false;
  }
  if (*value < 0) {
    log("audio: %s %g is negative, using 0", what, *value);
    *value = 0;
  }
  return true;
}

// Bad parameters are replaced, not refused, so they never keep an effect from being played.
EffectParams sanitised(const std::string& file, bool loop, float pitch, float pan, float gain) {
  EffectParams p;
  p.loop = loop;
  if (!std::isfinite(pitch) || pitch <= 0) {
    log("audio: pitch %g for %s is not positive, using 1", pitch, file.c_str());
    pitch = 1;
  } else if (pitch < kMinPitch || pitch > kMaxPitch) {
    // Only positive, finite pitches get here, so the nearest limit is a sensible substitute;
    // anything else has already become 1.
    const float clamped = std::clamp(pitch, kMinPitch, kMaxPitch);
    log("audio: pitch %g for %s is out of range, using %g", pitch, file.c_str(), clamped);
    pitch = clamped;
  }
  p.pitch = pitch;
  if (!std::isfinite(pan)) {
    log("audio: pan %g for %s is not a number, using 0", pan, file.c_str());
    pan = 0;
  }
  // NaN has to be gone by now, as std::clamp would pass it through.
  p.pan = std::clamp(pan, -1.f, 1.f);
  if (!std::isfinite(gain) || gain < 0) {
    log("audio: gain %g for %s is not a level, using %g", gain, file.c_str(), gain < 0 ? 0. : 1.);
    // Negative gains, minus infinity included, become silence. NaN and plus infinity fail the
    // comparison with 0 and become 1.
    gain = gain < 0 ? 0 : 1;
  }
  p.gain = gain;
  return p;
}

}  // namespace

Audio& Audio::shared() {
  // Never destroyed: a device must not be closed during static destruction.
  static Audio* instance = new Audio();
  return *instance;
}

// Starting with a recorder means backend_ can be used without a null check.
Audio::Audio() : backend_(std::make_unique<RecordingAudioBackend>()) {}

void Audio::useBackend(std::unique_ptr<AudioBackend> backend) {
  // Drops a waiting factory, which would otherwise replace this backend at the next call of
  // backend().
  factory_ = nullptr;
  if (!backend) backend = std::make_unique<RecordingAudioBackend>();
  backend_ = std::move(backend);
}

// Puts off making the backend until backend() is first called, so a device need not be opened
// before something is loaded or played. Until then a recorder stands in. An empty factory acts
// like useBackend with null.
void Audio::useBackendFactory(BackendFactory make) {
  if (!make) {
    useBackend(nullptr);
    return;
  }
  // The old backend stops now, as with useBackend.
  backend_ = std::make_unique<RecordingAudioBackend>();
  factory_ = std::move(make);
}

AudioBackend& Audio::backend() const {
  if (factory_) {
    // The factory is taken out and cleared before it runs, so it runs once, and a call to
    // backend() from inside it gets the recorder instead of recursing. If it makes nothing, a new
    // recorder is used.
    const BackendFactory make = std::move(factory_);
    factory_ = nullptr;
    std::unique_ptr<AudioBackend> made = make();
    backend_ = made ? std::move(made) : std::make_unique<RecordingAudioBackend>();
  }
  return *backend_;
}

// The reference is good only until the backend is next replaced.
RecordingAudioBackend& Audio::useRecordingBackend() {
  factory_ = nullptr;
  auto recorder = std::make_unique<RecordingAudioBackend>();
  RecordingAudioBackend& ref = *recorder;
  backend_ = std::move(recorder);
  return ref;
}

// lastEffectId_ is left alone, so ids handed out earlier are not soon given out again.
void Audio::reset() {
  useBackend(nullptr);
  musicVolume_ = 1;
  effectsVolume_ = 1;
}

// An empty result means not found, already logged. An empty name does not reach the file lookup.
std::string Audio::resolve(const std::string& file, const char* what) const {
  const std::string path =
      file.empty() ? std::string() : FileUtils::shared().fullPathForFilename(file);
  if (path.empty()) log("audio: no file '%s' for %s", file.c_str(), what);
  return path;
}

unsigned Audio::nextEffectId() {
  // The unsigned counter wraps round to 0 after its largest value, and the second increment then
  // gives 1.
  if (++lastEffectId_ == 0) ++lastEffectId_;  // 0 means "nothing played"
  return lastEffectId_;
}

// --- background music ---

void Audio::preloadBackgroundMusic(const std::string& file) {
  const std::string path = resolve(file, "background music");
  std::string error;
  // The path is tested first, so a missing file does not cause a waiting backend to be made.
  if (!path.empty() && !backend().preloadMusic(path, &error))
    log("audio: cannot load music %s: %s", path.c_str(), error.c_str());
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
  const std::string path = resolve(file, "background music");
  std::string error;
  // The kept volume goes along with each play, which is how a backend made after the volume was
  // set learns of it.
  if (!path.empty() && !backend().playMusic(path, loop, musicVolume_, &error))
    log("audio: cannot play music %s: %s", path.c_str(), error.c_str());
}

// This and the other controls guarded by live() use backend_ directly, not backend(), so they do
// not themselves set off a waiting factory.
void Audio::pauseBackgroundMusic() {
  if (live()) backend_->pauseMusic();
}

void Audio::resumeBackgroundMusic() {
  if (live()) backend_->resumeMusic();
}

void Audio::stopBackgroundMusic(bool releaseData) {
  if (live()) backend_->stopMusic(releaseData);
}

bool Audio::isBackgroundMusicPlaying() const { return live() && backend_->isMusicPlaying(); }

void Audio::setBackgroundMusicVolume(float volume) {
  if (!checkLevel("music volume", &volume)) return;
  // Kept even when no backend is live, for the next playBackgroundMusic.
  musicVolume_ = volume;
  if (live()) backend_->setMusicVolume(volume);
}

// --- effects ---

void Audio::preloadEffect(const std::string& file) {
  const std::string path = resolve(file, "effect");
  std::string error;
  if (!path.empty() && !backend().preloadEffect(path, &error))
    log("audio: cannot load effect %s: %s", path.c_str(), error.c_str());
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  const std::string path = resolve(file, "effect");
  if (path.empty()) return 0;
  const EffectParams params = sanitised(file, loop, pitch, pan, gain);
  // The id is used up even if the backend then refuses the effect; the caller gets 0 in that case.
  const unsigned id = nextEffectId();
  std::string error;
  if (!backend().playEffect(id, path, params, effectsVolume_, &error)) {
    log("audio: cannot play effect %s: %s", path.c_str(), error.c_str());
    return 0;
  }
  return id;
}

void Audio::pauseEffect(unsigned id) {
  if (live()) backend_->pauseEffect(id);
}

void Audio::resumeEffect(unsigned id) {
  if (live()) backend_->resumeEffect(id);
}

void Audio::stopEffect(unsigned id) {
  if (live()) backend_->stopEffect(id);
}

void Audio::pauseAllEffects() {
  if (live()) backend_->pauseAllEffects();
}

void Audio::resumeAllEffects() {
  if (live()) backend_->resumeAllEffects();
}

void Audio::stopAllEffects() {
  if (live()) backend_->stopAllEffects();
}

void Audio::setEffectsVolume(float volume) {
  if (!checkLevel("effects volume", &volume)) return;
  effectsVolume_ = volume;
  if (live()) backend_->setEffectsVolume(volume);
}

void Audio::unloadEffect(const std::string& file) {
  // Does not go through resolve, so unloading a file that cannot be found is silent.
  const std::string path = FileUtils::shared().fullPathForFilename(file);
  if (!path.empty() && live()) backend_->unloadEffect(path);
}

}  // namespace kite
