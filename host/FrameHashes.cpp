/*
 * Keeps one output file open and appends a frame number and pixel hash for each call; without an
 * open file, adding does nothing.
 */
#include "FrameHashes.h"

#include <cinttypes>

FrameHashes::~FrameHashes() { close(); }

uint64_t FrameHashes::fnv1a64(const unsigned char* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    // Xor before multiply makes this FNV-1a; the other order is FNV-1 and gives different hashes.
    hash ^= data[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

bool FrameHashes::open(const std::string& path, std::string& error) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) error = "cannot write frame hashes '" + path + "'";
  return file_ != nullptr;
}

void FrameHashes::add(long frame, const std::vector<unsigned char>& rgba) {
  if (!file_) return;
  std::fprintf(file_, "%ld %016" PRIx64 "\n", frame, fnv1a64(rgba.data(), rgba.size()));
}

void FrameHashes::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}
