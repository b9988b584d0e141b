// FrameHashes: the host's --frame-hashes file. One line a drawn frame,
// "<frame> <hash>", the hash being the 64-bit FNV-1a of the frame's RGBA
// pixels (rows from the bottom) as 16 lower-case hex digits. Two runs that
// draw the same frames write the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class FrameHashes {
 public:
  FrameHashes() = default;
  ~FrameHashes();
  FrameHashes(const FrameHashes&) = delete;
  FrameHashes& operator=(const FrameHashes&) = delete;

  static uint64_t fnv1a64(const unsigned char* data, size_t size);

  // Starts an empty file; false with `error` set when it cannot be written.
  bool open(const std::string& path, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  void add(long frame, const std::vector<unsigned char>& rgba);
  void close();

 private:
  std::FILE* file_ = nullptr;
};
