// The HTTP module's side of its boundary: libcurl, set up once per
// process, and one bounded GET at a time on a transfer's multi handle (its
// connection cache), http and https only, no redirects, the body capped
// while it arrives.
#include <curl/curl.h>

#include <new>
#include <string>

#include "HttpModule.h"

namespace kite {
namespace detail {

struct HttpModuleTransfer {
  CURLM* multi;
};

namespace {

// State that writeBody keeps across calls. overflow lets performGet tell a body over the cap from
// other write failures.
struct BodySink {
  std::vector<char>* body;
  size_t cap;
  bool overflow = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;
  // Subtracting keeps the test from wrapping, as the body never exceeds cap. With cap 1000 and 900
  // bytes held, a chunk of 100 fits and one of 101 is refused whole.
  if (n > sink->cap - sink->body->size()) {
    sink->overflow = true;
    return 0;  // any short count fails the transfer
  }
  sink->body->insert(sink->body->end(), data, data + n);
  return n;
}

void configure(CURL* easy, const HttpJob& job, BodySink* sink, char* errorBuffer) {
  curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  // Transfers run off the main thread, where libcurl must not use signals for its timeouts.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A 301 therefore ends the transfer normally and is reported by performGet as an HTTP status
  // error.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.timeoutMs);
  // Refuses early when the declared length is over the cap.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, sink);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "kite-http/1");
}

// libcurl does not fill the buffer for every failure, so an empty one falls back to the general
// text for the code.
std::string describe(CURLcode code, const char* errorBuffer) {
  return errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
}

// Once per process, before the first handle, whichever thread comes
// first; libcurl then stays set up until the process ends.
bool curlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// Runs one easy handle on the shared multi handle until it finishes, fails or is aborted. The easy
// handle points at sink and errorBuffer on this stack and is cleaned up before they go.
HttpOutcome performGet(CURLM* multi, const HttpJob& job, const std::atomic<bool>& abort) {
  HttpOutcome out;
  CURL* easy = curl_easy_init();
  if (!easy) {
    out.error = "cannot start a transfer";
    return out;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  BodySink sink{&out.body, job.maxBodyBytes};
  configure(easy, job, &sink, errorBuffer);
  curl_multi_add_handle(multi, easy);

  bool done = false;
  CURLcode code = CURLE_OK;
  while (!done && !abort) {
    int running = 0;
    const CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK) {
      out.error = curl_multi_strerror(mc);
      break;
    }
    int left = 0;
    // Drains the message queue. The transfer's own result arrives here, while mc reports only
    // failures of the multi handle.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
        code = msg->data.result;
        done = true;
      }
    // Sleeps until there is socket activity, a wakeup or one second has passed, after which the
    // loop looks at abort again.
    if (!done) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // The status has to be read while the easy handle still exists.
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.status);
  // Removal comes before cleanup, as libcurl requires. The multi handle lives on with its
  // connections for the next job.
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);

  // The order matters: an overflow also sets code to a write error, so the cap is tested first to
  // give the clearer message. A 404 transfers well but is no success, and its body stays in the
  // outcome.
  if (!done) {
    if (out.error.empty()) out.error = "transfer aborted";
  } else if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
    out.error = "response body larger than " + std::to_string(job.maxBodyBytes) +
                " bytes (http.maxBodyBytes)";
    out.body.clear();
  } else if (code != CURLE_OK) {
    out.error = describe(code, errorBuffer);
  } else if (out.status < 200 || out.status > 299) {
    out.error = "HTTP status " + std::to_string(out.status);
  } else {
    out.success = true;
  }
  return out;
}

HttpModuleTransfer* createTransfer() {
  if (!curlReady()) return nullptr;
  CURLM* multi = curl_multi_init();
  if (!multi) return nullptr;
  HttpModuleTransfer* transfer = new (std::nothrow) HttpModuleTransfer{multi};
  if (!transfer) curl_multi_cleanup(multi);
  return transfer;
}

void perform(HttpModuleTransfer* transfer, const HttpJob* job, const std::atomic<bool>* abort,
             HttpOutcome* outcome) {
  *outcome = performGet(transfer->multi, *job, *abort);
}

// curl_multi_wakeup may be called from another thread while performGet is blocked in
// curl_multi_poll.
void wake(HttpModuleTransfer* transfer) { curl_multi_wakeup(transfer->multi); }

void destroyTransfer(HttpModuleTransfer* transfer) {
  curl_multi_cleanup(transfer->multi);
  delete transfer;
}

}  // namespace
}  // namespace detail
}  // namespace kite

// C linkage and default visibility keep the symbol findable under the plain name in
// kHttpModuleEntriesSymbol. The initialisers are positional and must follow the field order of
// HttpModuleEntries.
extern "C" __attribute__((visibility("default")))
const kite::detail::HttpModuleEntries kite_http_entries = {
    &kite::detail::createTransfer, &kite::detail::perform, &kite::detail::wake,
    &kite::detail::destroyTransfer};
