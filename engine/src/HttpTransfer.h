// One GET at a time through the HTTP module (libcurl), for the HTTP
// client's worker thread. Knows nothing of objects, frames or the main
// thread.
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

struct HttpModuleEntries;
struct HttpModuleTransfer;

// Owns the connection cache (the module's transfer) of one worker thread.
class HttpTransfer {
 public:
  // With no module (it did not load) every perform() fails.
  explicit HttpTransfer(const HttpModuleEntries* module);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Blocks until done, failed or `abort` is seen (after wake()).
  HttpOutcome perform(const HttpJob& job, const std::atomic<bool>& abort);
  // From any thread: a blocked perform() looks at `abort` at once.
  void wake();

 private:
  const HttpModuleEntries* module_;
  HttpModuleTransfer* transfer_;  // null without a module or when libcurl did not start
};

}  // namespace detail
}  // namespace kite
