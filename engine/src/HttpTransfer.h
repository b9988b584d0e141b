// One GET at a time with libcurl, for the HTTP client's worker thread.
// Knows nothing of objects, frames or the main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace detail {

struct HttpJob {
  uint64_t id = 0;
  std::string url;
  long connectTimeoutMs = 10000;
  long timeoutMs = 30000;
  size_t maxBodyBytes = 8u << 20;
};

struct HttpOutcome {
  bool success = false;  // transferred and a 2xx status
  long status = 0;
  std::string error;  // empty on success
  std::vector<char> body;
};

// Owns the connection cache (a curl multi handle) of one worker thread.
class HttpTransfer {
 public:
  HttpTransfer();
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Blocks until done, failed or `abort` is seen (after wake()).
  HttpOutcome perform(const HttpJob& job, const std::atomic<bool>& abort);
  // From any thread: a blocked perform() looks at `abort` at once.
  void wake();

 private:
  void* multi_;  // CURLM*, kept out of the header
};

}  // namespace detail
}  // namespace kite
