/*
 * Wraps another audio backend and forwards the calls to it, handing its results and error texts
 * back untouched. The two calls that start a sound write their log line first and forward second,
 * so a line shows that a sound was asked for, not that the backend managed to play it.
 */
#include "AudioLog.h"

#include "kite/Log.h"

namespace {

// "sfx/ui/tap.ogg" gives "tap.ogg"; a path without a slash comes back whole, and one that ends in
// a slash gives an empty name.
std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// No backend at all (no driver, no SDL module): a recorder, so the run goes
// on silent.
AudioLog::AudioLog(std::unique_ptr<kite::AudioBackend> inner)
    : inner_(inner ? std::move(inner) : std::make_unique<kite::RecordingAudioBackend>()) {}

bool AudioLog::preloadMusic(const std::string& path, std::string* error) {
  return inner_->preloadMusic(path, error);
}

bool AudioLog::playMusic(const std::string& path, bool loop, float volume, std::string* error) {
  // Logged before the call, so a failed start still leaves its line. The volume is passed on but
  // not shown.
  kite::log("audio> music %s%s", baseName(path).c_str(), loop ? " loop" : "");
  return inner_->playMusic(path, loop, volume, error);
}

void AudioLog::pauseMusic() { inner_->pauseMusic(); }
void AudioLog::resumeMusic() { inner_->resumeMusic(); }
void AudioLog::stopMusic(bool releaseData) { inner_->stopMusic(releaseData); }
bool AudioLog::isMusicPlaying() const { return inner_->isMusicPlaying(); }
void AudioLog::setMusicVolume(float volume) { inner_->setMusicVolume(volume); }

bool AudioLog::preloadEffect(const std::string& path, std::string* error) {
  return inner_->preloadEffect(path, error);
}

bool AudioLog::playEffect(unsigned id, const std::string& path, const kite::EffectParams& params,
                          float volume, std::string* error) {
  // The gain shown is the effect's own, from its params; the separate volume argument is not
  // multiplied in.
  kite::log("audio> effect %s gain %.2f", baseName(path).c_str(), params.gain);
  return inner_->playEffect(id, path, params, volume, error);
}

void AudioLog::pauseEffect(unsigned id) { inner_->pauseEffect(id); }
void AudioLog::resumeEffect(unsigned id) { inner_->resumeEffect(id); }
void AudioLog::stopEffect(unsigned id) { inner_->stopEffect(id); }
void AudioLog::pauseAllEffects() { inner_->pauseAllEffects(); }
void AudioLog::resumeAllEffects() { inner_->resumeAllEffects(); }
void AudioLog::stopAllEffects() { inner_->stopAllEffects(); }
void AudioLog::setEffectsVolume(float volume) { inner_->setEffectsVolume(volume); }
void AudioLog::unloadEffect(const std::string& path) { inner_->unloadEffect(path); }
double AudioLog::effectSeconds(unsigned id) const { return inner_->effectSeconds(id); }
