// AudioLog: an audio backend that passes every call on to another backend
// and logs each sound started, as "audio> effect NAME gain G" and
// "audio> music NAME", so that a scripted run shows what it played. Only
// the file's base name is logged; nothing else is recorded.
#pragma once

#include <memory>
#include <string>

#include "kite/Audio.h"

class AudioLog : public kite::AudioBackend {
 public:
  explicit AudioLog(std::unique_ptr<kite::AudioBackend> inner);

  bool preloadMusic(const std::string& path, std::string* error) override;
  bool playMusic(const std::string& path, bool loop, float volume, std::string* error) override;
  void pauseMusic() override;
  void resumeMusic() override;
  void stopMusic(bool releaseData) override;
  bool isMusicPlaying() const override;
  void setMusicVolume(float volume) override;

  bool preloadEffect(const std::string& path, std::string* error) override;
  bool playEffect(unsigned id, const std::string& path, const kite::EffectParams& params,
                  float volume, std::string* error) override;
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
  std::unique_ptr<kite::AudioBackend> inner_;
};
