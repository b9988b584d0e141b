// The recording audio backend: keeps every call and the play state the
// calls imply, for tests. It reads files only to refuse empty or malformed
// ones and to tell a WAVE file's length; it never decodes or plays.
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "kite/Audio.h"

namespace kite {
namespace {

// Builds a little-endian number byte by byte, whatever the host's byte order. Bytes 10 27 00 00 in
// hex give 10000. Widening before the shift keeps a top byte of 128 or more out of the sign bit of
// int.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Appends to what out already holds; false means the file could not be opened.
bool readAll(const std::string& path, std::vector<unsigned char>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  std::fclose(f);
  return true;
}

// Seconds of sound in a RIFF/WAVE file: data bytes over bytes per second.
// False for a malformed header; *seconds stays negative for other formats.
bool wavSeconds(const std::vector<unsigned char>& data, double* seconds) {
  *seconds = -1;
  // Too short or not RIFF counts as some other format: accepted, with the length left unknown.
  if (data.size() < 12 || std::string(data.begin(), data.begin() + 4) != "RIFF") return true;
  if (std::string(data.begin() + 8, data.begin() + 12) != "WAVE") return false;
  uint32_t byteRate = 0;
  size_t at = 12;
  // Walks the chunks, each an id of four bytes, a size of four bytes and then the body. The
  // condition makes sure a whole chunk header is there to read.
  while (at + 8 <= data.size()) {
    const std::string id(data.begin() + at, data.begin() + at + 4);
    const uint32_t size = le32(&data[at + 4]);
    const size_t body = at + 8;
    // The byte rate sits 8 bytes into the format chunk; a chunk cut short leaves it at 0.
    if (id == "fmt " && size >= 16 && body + 16 <= data.size()) byteRate = le32(&data[body + 8]);
    if (id == "data") {
      // The format has to come before the data, and this also prevents a division by zero below.
      if (byteRate == 0) return false;
      // The size in the header may exceed what the file holds, so the smaller one counts. At
      // 176400 bytes per second, 88200 available bytes make at most 0.5 seconds.
      const size_t available = data.size() - body;
      *seconds = double(size < available ? size : available) / byteRate;
      return true;
    }
    // A body of 5 bytes is followed by one padding byte, so the next chunk starts 6 bytes on.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  // A WAVE file without a data chunk is malformed.
  return false;
}

// The one file check behind preloading and playing, for music and effects alike. On failure it
// writes to error, which must not be null; on success seconds is negative if the length is
// unknown.
bool inspect(const std::string& path, double* seconds, std::string* error) {
  std::vector<unsigned char> data;
  if (!readAll(path, &data)) {
    *error = "cannot read the file";
    return false;
  }
  if (data.empty()) {
    *error = "empty file";
    return false;
  }
  if (!wavSeconds(data, seconds)) {
    *error = "malformed WAVE header";
    return false;
  }
  return true;
}

}  // namespace

// Callers fill in the remaining fields through the returned reference, before anything else is
// recorded.
AudioCall& RecordingAudioBackend::record(const char* op, const std::string& file, unsigned id) {
  AudioCall call;
  call.op = op;
  call.file = file;
  call.id = id;
  calls_.push_back(call);
  return calls_.back();
}

std::vector<AudioCall> RecordingAudioBackend::callsNamed(const std::string& op) const {
  std::vector<AudioCall> out;
  for (const AudioCall& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

// Stopped effects are erased, not marked, so an unknown id, a stopped one and one that failed to
// play all read as Stopped.
RecordingAudioBackend::State RecordingAudioBackend::effectState(unsigned id) const {
  const auto it = effects_.find(id);
  return it == effects_.end() ? State::Stopped : it->second.state;
}

// --- music ---

bool RecordingAudioBackend::preloadMusic(const std::string& path, std::string* error) {
  record("preloadMusic", path);
  double seconds;
  return inspect(path, &seconds, error);
}

bool RecordingAudioBackend::playMusic(const std::string& path, bool loop, float volume,
                                      std::string* error) {
  // Recorded before the file is checked, so a play that fails still shows up among the calls.
  // Music has no gain of its own, hence the 1 in the level.
  AudioCall& call = record("playMusic", path);
  call.loop = loop;
  call.volume = volume;
  call.level = mixLevel(1, volume);
  double seconds;
  // On failure the former music state and file stay as they were.
  if (!inspect(path, &seconds, error)) return false;
  musicState_ = State::Playing;
  musicFile_ = path;
  return true;
}

void RecordingAudioBackend::pauseMusic() {
  record("pauseMusic");
  // Only playing music can be paused, and only paused music resumed, so a pause and resume after a
  // stop does not start it again.
  if (musicState_ == State::Playing) musicState_ = State::Paused;
}

void RecordingAudioBackend::resumeMusic() {
  record("resumeMusic");
  if (musicState_ == State::Paused) musicState_ = State::Playing;
}

void RecordingAudioBackend::stopMusic(bool releaseData) {
  // Names the file last played. musicFile_ is not cleared, so a repeated stop records it again.
  record("stopMusic", musicFile_).releaseData = releaseData;
  musicState_ = State::Stopped;
}

void RecordingAudioBackend::setMusicVolume(float volume) {
  AudioCall& call = record("setMusicVolume");
  call.volume = volume;
  call.level = mixLevel(1, volume);
}

// --- effects ---

bool RecordingAudioBackend::preloadEffect(const std::string& path, std::string* error) {
  record("preloadEffect", path);
  double seconds;
  return inspect(path, &seconds, error);
}

bool RecordingAudioBackend::playEffect(unsigned id, const std::string& path,
                                       const EffectParams& params, float volume,
                                       std::string* error) {
  AudioCall& call = record("playEffect", path, id);
  call.loop = params.loop;
  call.pitch = params.pitch;
  call.pan = params.pan;
  call.gain = params.gain;
  call.volume = volume;
  call.level = mixLevel(params.gain, volume);
  double seconds;
  if (!inspect(path, &seconds, error)) return false;
  // The entry is made only after the file has passed, so a refused effect has no state.
  Effect& effect = effects_[id];
  effect.path = path;
  // Pitch changes the playing time: 3 seconds at pitch 2 last 1.5. An unknown length stays
  // negative. The pitch must not be 0; Audio passes only positive ones.
  effect.seconds = seconds < 0 ? seconds : seconds / params.pitch;
  return true;
}

void RecordingAudioBackend::pauseEffect(unsigned id) {
  record("pauseEffect", std::string(), id);
  const auto it = effects_.find(id);
  if (it != effects_.end() && it->second.state == State::Playing) it->second.state = State::Paused;
}

void RecordingAudioBackend::resumeEffect(unsigned id) {
  record("resumeEffect", std::string(), id);
  const auto it = effects_.find(id);
  if (it != effects_.end() && it->second.state == State::Paused) it->second.state = State::Playing;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
  record("stopEffect", std::string(), id);
  // An unknown id is recorded and otherwise has no effect.
  effects_.erase(id);
}

void RecordingAudioBackend::pauseAllEffects() {
  record("pauseAllEffects");
  for (auto& e : effects_)
    if (e.second.state == State::Playing) e.second.state = State::Paused;
}

void RecordingAudioBackend::resumeAllEffects() {
  record("resumeAllEffects");
  for (auto& e : effects_)
    if (e.second.state == State::Paused) e.second.state = State::Playing;
}

void RecordingAudioBackend::stopAllEffects() {
  record("stopAllEffects");
  effects_.clear();
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
  AudioCall& call = record("setEffectsVolume");
  call.volume = volume;
  // The level for an effect of gain 1; the gains of effects already playing do not enter into it.
  call.level = mixLevel(1, volume);
}

// Unloading stops what plays the file, as a real device must.
void RecordingAudioBackend::unloadEffect(const std::string& path) {
  record("unloadEffect", path);
  // erase returns the following iterator, so the loop advances itself only when it keeps an entry.
  for (auto it = effects_.begin(); it != effects_.end();)
    it = it->second.path == path ? effects_.erase(it) : std::next(it);
}

// A negative result means either that the id is unknown or that the file's length is.
double RecordingAudioBackend::effectSeconds(unsigned id) const {
  const auto it = effects_.find(id);
  return it == effects_.end() ? -1 : it->second.seconds;
}

}  // namespace kite
