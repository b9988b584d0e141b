// The SDL2_mixer audio backend. Effects are decoded once per file into the
// device format; a pitched play uses a resampled copy, cached per (file,
// pitch). Each effect plays on a channel chosen here, so its pan and level
// are set before its first sample is mixed. The level of a channel is
// mixLevel(gain, effects volume); chunks are shared and keep full volume.
// It does not stream effects, fade, or report when a sound ends.
//
// The silent ("dummy") driver's device is opened once per process and kept:
// closing an SDL device makes its thread sleep two buffer periods (46 ms at
// 1024 frames) for a drain that has nothing to drain there, and that wait
// sat on every headless run's exit. A backend on it frees its sounds and
// leaves the device running; the next backend on the silent driver takes
// it over, and one on a real driver closes it first.
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kite/Audio.h"
#include "kite/Log.h"

namespace kite {
namespace {

constexpr int kMixChannels = 32;
constexpr const char* kSilentDriver = "dummy";

// The silent driver's device, open from the first backend on it to the
// process's end (between backends too).
bool gSilentDeviceKept = false;

bool wantsSilentDriver() {
  const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if (!hint) hint = std::getenv("SDL_AUDIODRIVER");
  return hint && std::strcmp(hint, kSilentDriver) == 0;
}

bool onSilentDriver() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver && std::strcmp(driver, kSilentDriver) == 0;
}

void closeKeptSilentDevice() {
  if (!gSilentDeviceKept) return;
  gSilentDeviceKept = false;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int mixVolume(float gain, float volume) {
  return static_cast<int>(std::lround(mixLevel(gain, volume) * MIX_MAX_VOLUME));
}

// Linear-interpolation resampling of interleaved signed 16-bit frames:
// reading the source `pitch` frames per output frame shortens it by pitch.
std::vector<Sint16> resample(const Mix_Chunk& in, int channels, float pitch) {
  const size_t frameBytes = sizeof(Sint16) * static_cast<size_t>(channels);
  const size_t inFrames = in.alen / frameBytes;
  std::vector<Sint16> out;
  if (inFrames == 0) return out;
  const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(inFrames / double(pitch)));
  out.resize(outFrames * static_cast<size_t>(channels));
  auto sample = [&](size_t frame, int c) {
    Sint16 s;
    std::memcpy(&s, in.abuf + frame * frameBytes + static_cast<size_t>(c) * sizeof(Sint16),
                sizeof s);
    return double(s);
  };
  for (size_t i = 0; i < outFrames; ++i) {
    const double at = i * double(pitch);
    const size_t i0 = std::min(static_cast<size_t>(at), inFrames - 1);
    const size_t i1 = std::min(i0 + 1, inFrames - 1);
    const double f = std::min(1.0, at - double(i0));
    for (int c = 0; c < channels; ++c)
      out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<Sint16>(std::lround(sample(i0, c) * (1 - f) + sample(i1, c) * f));
  }
  return out;
}

class SdlAudioBackend : public AudioBackend {
 public:
  ~SdlAudioBackend() override { close(); }
  bool open(std::string* error);

  bool preloadMusic(const std::string& path, std::string* error) override {
    return music(path, error) != nullptr;
  }
  bool playMusic(const std::string& path, bool loop, float volume, std::string* error) override;
  void pauseMusic() override { Mix_PauseMusic(); }
  void resumeMusic() override { Mix_ResumeMusic(); }
  void stopMusic(bool releaseData) override;
  bool isMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
  void setMusicVolume(float volume) override { Mix_VolumeMusic(mixVolume(1, volume)); }

  bool preloadEffect(const std::string& path, std::string* error) override {
    return decoded(path, error) != nullptr;
  }
  bool playEffect(unsigned id, const std::string& path, const EffectParams& params, float volume,
                  std::string* error) override;
  void pauseEffect(unsigned id) override;
  void resumeEffect(unsigned id) override;
  void stopEffect(unsigned id) override;
  void pauseAllEffects() override { Mix_Pause(-1); }
  void resumeAllEffects() override { Mix_Resume(-1); }
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  void unloadEffect(const std::string& path) override;
  double effectSeconds(unsigned id) const override;

 private:
  struct Voice {
    int channel;
    float gain;
    const Mix_Chunk* chunk;
  };
  // A resampled copy; the chunk points into `pcm`.
  struct Pitched {
    std::vector<Sint16> pcm;
    Mix_Chunk* chunk = nullptr;
  };

  void close();
  // Reads the open device's format and sets up the channels.
  bool adoptDevice();
  Mix_Music* music(const std::string& path, std::string* error);
  Mix_Chunk* decoded(const std::string& path, std::string* error);
  Mix_Chunk* chunkFor(const std::string& path, float pitch, std::string* error);
  int freeChannel() const;
  // The channel effect `id` still plays (or pauses) on, or -1.
  int channelOf(unsigned id) const;
  void forgetFinishedVoices();
  void setPan(int channel, float pan) const;

  bool sdlAudio_ = false;
  bool mixOpen_ = false;
  int frequency_ = 0;
  int channels_ = 0;
  Uint16 format_ = 0;
  std::map<std::string, Mix_Music*> musics_;
  std::string currentMusic_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<std::pair<std::string, float>, Pitched> pitched_;
  std::map<unsigned, Voice> voices_;
  std::vector<unsigned> owner_;  // effect id last started on each channel
};

bool SdlAudioBackend::open(std::string* error) {
  if (gSilentDeviceKept && wantsSilentDriver()) {
    gSilentDeviceKept = false;
    sdlAudio_ = mixOpen_ = true;
    return adoptDevice();
  }
  closeKeptSilentDevice();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  sdlAudio_ = true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    *error = Mix_GetError();
    close();
    return false;
  }
  mixOpen_ = true;
  // WAVE is built in; the compressed decoders load on demand.
  const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
  if ((Mix_Init(wanted) & wanted) != wanted)
    log("audio: some decoders are missing: %s", Mix_GetError());
  return adoptDevice();
}

bool SdlAudioBackend::adoptDevice() {
  int channels = 0;
  Mix_QuerySpec(&frequency_, &format_, &channels);
  channels_ = channels;
  owner_.assign(static_cast<size_t>(Mix_AllocateChannels(kMixChannels)), 0);
  return true;
}

void SdlAudioBackend::close() {
  if (mixOpen_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& p : pitched_) Mix_FreeChunk(p.second.chunk);
    for (auto& c : chunks_) Mix_FreeChunk(c.second);
    for (auto& m : musics_) Mix_FreeMusic(m.second);
    pitched_.clear();
    chunks_.clear();
    musics_.clear();
    voices_.clear();
    if (onSilentDriver()) {
      gSilentDeviceKept = true;
      mixOpen_ = sdlAudio_ = false;
      return;
    }
    Mix_CloseAudio();
    Mix_Quit();
    mixOpen_ = false;
  }
  if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdlAudio_ = false;
}

// --- music ---

Mix_Music* SdlAudioBackend::music(const std::string& path, std::string* error) {
  const auto it = musics_.find(path);
  if (it != musics_.end()) return it->second;
  Mix_Music* m = Mix_LoadMUS(path.c_str());
  if (!m) {
    // The file name's extension picks the decoder first; a file whose
    // content is of another format is decoded by what its content says.
    *error = Mix_GetError();
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) m = Mix_LoadMUSType_RW(rw, MUS_NONE, 1);
    if (!m) return nullptr;
    error->clear();
  }
  musics_.emplace(path, m);
  return m;
}

bool SdlAudioBackend::playMusic(const std::string& path, bool loop, float volume,
                                std::string* error) {
  Mix_Music* m = music(path, error);
  if (!m) return false;
  Mix_VolumeMusic(mixVolume(1, volume));
  if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
    *error = Mix_GetError();
    return false;
  }
  currentMusic_ = path;
  return true;
}

void SdlAudioBackend::stopMusic(bool releaseData) {
  Mix_HaltMusic();
  if (!releaseData || currentMusic_.empty()) return;
  const auto it = musics_.find(currentMusic_);
  if (it != musics_.end()) {
    Mix_FreeMusic(it->second);
    musics_.erase(it);
  }
  currentMusic_.clear();
}

// --- effects ---

Mix_Chunk* SdlAudioBackend::decoded(const std::string& path, std::string* error) {
  const auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) {
    *error = Mix_GetError();
    return nullptr;
  }
  chunks_.emplace(path, chunk);
  return chunk;
}

Mix_Chunk* SdlAudioBackend::chunkFor(const std::string& path, float pitch, std::string* error) {
  Mix_Chunk* base = decoded(path, error);
  if (!base || pitch == 1) return base;
  const auto key = std::make_pair(path, pitch);
  const auto it = pitched_.find(key);
  if (it != pitched_.end()) return it->second.chunk;
  if (format_ != AUDIO_S16SYS) {
    log("audio: device format 0x%x cannot be resampled; %s plays at pitch 1", format_,
        path.c_str());
    return base;
  }
  Pitched p;
  p.pcm = resample(*base, channels_, pitch);
  if (p.pcm.empty()) return base;
  p.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(p.pcm.data()),
                              static_cast<Uint32>(p.pcm.size() * sizeof(Sint16)));
  if (!p.chunk) {
    *error = Mix_GetError();
    return nullptr;
  }
  return pitched_.emplace(key, std::move(p)).first->second.chunk;
}

int SdlAudioBackend::freeChannel() const {
  for (int c = 0; c < static_cast<int>(owner_.size()); ++c)
    if (!Mix_Playing(c)) return c;
  return -1;
}

int SdlAudioBackend::channelOf(unsigned id) const {
  const auto it = voices_.find(id);
  if (it == voices_.end()) return -1;
  const int c = it->second.channel;
  return owner_[static_cast<size_t>(c)] == id && Mix_Playing(c) ? c : -1;
}

void SdlAudioBackend::forgetFinishedVoices() {
  for (auto it = voices_.begin(); it != voices_.end();)
    it = channelOf(it->first) < 0 ? voices_.erase(it) : std::next(it);
}

void SdlAudioBackend::setPan(int channel, float pan) const {
  if (channels_ < 2) return;
  // Full level on the near side, the far side fades out; (255, 255) clears it.
  const Uint8 left = static_cast<Uint8>(std::lround(255 * (pan > 0 ? 1 - pan : 1)));
  const Uint8 right = static_cast<Uint8>(std::lround(255 * (pan < 0 ? 1 + pan : 1)));
  Mix_SetPanning(channel, left, right);
}

bool SdlAudioBackend::playEffect(unsigned id, const std::string& path, const EffectParams& params,
                                 float volume, std::string* error) {
  Mix_Chunk* chunk = chunkFor(path, params.pitch, error);
  if (!chunk) return false;
  forgetFinishedVoices();
  const int channel = freeChannel();
  if (channel < 0) {
    *error = "all channels are busy";
    return false;
  }
  Mix_Volume(channel, mixVolume(params.gain, volume));
  setPan(channel, params.pan);
  if (Mix_PlayChannel(channel, chunk, params.loop ? -1 : 0) < 0) {
    *error = Mix_GetError();
    return false;
  }
  owner_[static_cast<size_t>(channel)] = id;
  voices_[id] = Voice{channel, params.gain, chunk};
  return true;
}

void SdlAudioBackend::pauseEffect(unsigned id) {
  const int c = channelOf(id);
  if (c >= 0) Mix_Pause(c);
}

void SdlAudioBackend::resumeEffect(unsigned id) {
  const int c = channelOf(id);
  if (c >= 0) Mix_Resume(c);
}

void SdlAudioBackend::stopEffect(unsigned id) {
  const int c = channelOf(id);
  if (c >= 0) Mix_HaltChannel(c);
  voices_.erase(id);
}

void SdlAudioBackend::stopAllEffects() {
  Mix_HaltChannel(-1);
  voices_.clear();
}

void SdlAudioBackend::setEffectsVolume(float volume) {
  for (const auto& v : voices_)
    if (channelOf(v.first) >= 0) Mix_Volume(v.second.channel, mixVolume(v.second.gain, volume));
}

void SdlAudioBackend::unloadEffect(const std::string& path) {
  // Freeing a chunk halts the channels that play it.
  std::vector<const Mix_Chunk*> freed;
  for (auto it = pitched_.begin(); it != pitched_.end();) {
    if (it->first.first != path) {
      ++it;
      continue;
    }
    freed.push_back(it->second.chunk);
    Mix_FreeChunk(it->second.chunk);
    it = pitched_.erase(it);
  }
  const auto base = chunks_.find(path);
  if (base != chunks_.end()) {
    freed.push_back(base->second);
    Mix_FreeChunk(base->second);
    chunks_.erase(base);
  }
  for (auto it = voices_.begin(); it != voices_.end();) {
    const bool gone = std::find(freed.begin(), freed.end(), it->second.chunk) != freed.end();
    it = gone ? voices_.erase(it) : std::next(it);
  }
}

double SdlAudioBackend::effectSeconds(unsigned id) const {
  const auto it = voices_.find(id);
  if (it == voices_.end() || frequency_ <= 0 || channels_ <= 0) return -1;
  const double frameBytes = double(SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
  return it->second.chunk->alen / frameBytes / frequency_;
}

bool tryOpen(std::unique_ptr<SdlAudioBackend>* out, std::string* error) {
  auto backend = std::make_unique<SdlAudioBackend>();
  if (!backend->open(error)) return false;
  *out = std::move(backend);
  return true;
}

// True when the machine has neither a sound card nor a sound server to talk
// to; probing the real drivers there only fills the console with their
// complaints.
bool noSoundDevice() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return false;
  struct stat st;
  if (stat("/dev/snd", &st) == 0) return false;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"})
      if (stat((std::string(runtime) + socket).c_str(), &st) == 0) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudioBackend() {
  std::unique_ptr<SdlAudioBackend> backend;
  std::string error = "no sound card or sound server";
  if (!noSoundDevice() && tryOpen(&backend, &error)) return backend;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0) {
    log("audio: cannot open the dummy audio driver: %s", error.c_str());
    return nullptr;
  }
  // No sound device: the dummy driver consumes the mix silently, so the
  // game runs the same with or without one. A hint, not the environment:
  // other threads may be reading that.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  std::string dummyError;
  if (tryOpen(&backend, &dummyError)) {
    log("audio: no sound device (%s); playing silently", error.c_str());
    return backend;
  }
  log("audio: no sound device (%s) and no dummy driver (%s)", error.c_str(), dummyError.c_str());
  return nullptr;
}

}  // namespace kite
