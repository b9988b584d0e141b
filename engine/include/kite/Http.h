// Http: GET requests performed in order on one worker thread, with every
// completion delivered on the main thread in phase (a) of a later frame
// (through SceneManager::post), never inside send() and never on the worker.
//
// A response succeeds only when the transfer completed and the status is
// 200-299. A failure keeps the status and body it got and has an error
// text (the transport's, or "HTTP status 404"). Bodies are kept byte for
// byte. Bounds come from the configuration file:
//   http.connectTimeoutSeconds (10), http.timeoutSeconds (30),
//   http.maxBodyBytes (8 MiB: a larger body fails and is dropped).
// Only http and https are spoken, and redirects are not followed (a 3xx is
// a failure with its status): an address from a downloaded document must
// not lead the client to another protocol or host behind the caller's back.
//
// It does not do other methods, request bodies, cookies, caching or retries.
// send(), shutdown() and the completions belong to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kite/Object.h"

namespace kite {

class HttpClient;
class HttpResponse;
namespace detail {
struct HttpOutcome;
}

class HttpRequest : public Object {
 public:
  enum class Type { Get, Post, Put, Delete };
  using Callback = std::function<void(HttpClient*, HttpResponse*)>;

  HttpRequest() = default;
  bool init() { return true; }

  // Only GET is supported; other types are refused with a log line.
  void setRequestType(Type type);
  Type getRequestType() const { return Type::Get; }
  void setUrl(const std::string& url) { url_ = url; }
  const std::string& getUrl() const { return url_; }
  void setTag(const std::string& tag) { tag_ = tag; }
  const std::string& getTag() const { return tag_; }
  void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
  const Callback& getResponseCallback() const { return callback_; }

 private:
  std::string url_;
  std::string tag_;
  Callback callback_;
};

// What a completion gets. The setters let tests build responses by hand.
class HttpResponse : public Object {
 public:
  HttpResponse() = default;
  bool init(HttpRequest* request) {
    request_ = request;
    return true;
  }

  HttpRequest* getHttpRequest() const { return request_.get(); }
  bool isSucceed() const { return succeed_; }
  void setSucceed(bool succeed) { succeed_ = succeed; }
  // The HTTP status, or 0 when none arrived.
  long getResponseCode() const { return code_; }
  void setResponseCode(long code) { code_ = code; }
  // Empty on success.
  const char* getErrorBuffer() const { return error_.c_str(); }
  void setErrorBuffer(const std::string& error) { error_ = error; }
  const std::vector<char>& getResponseData() const { return body_; }
  std::string getResponseDataString() const { return std::string(body_.begin(), body_.end()); }
  void setResponseData(std::vector<char> body) { body_ = std::move(body); }

 private:
  RefPtr<HttpRequest> request_;
  bool succeed_ = false;
  long code_ = 0;
  std::string error_;
  std::vector<char> body_;
};

// One request as sent (the test harness reads these).
struct HttpRecord {
  std::string url;
  std::string tag;
};

class HttpClient {
 public:
  static HttpClient* getInstance();

  // Retains the request until its completion has run. Every request sent
  // gets exactly one completion unless shutdown() comes first; a bad or
  // unsupported address completes as a failure.
  void send(HttpRequest* request);

  // Aborts the transfer in progress, drops queued and undelivered requests
  // (their completions never run) and joins the worker. A later send()
  // starts a new worker. Also run, without the drops, at process exit.
  void shutdown();

  // Sent and not yet completed.
  size_t getPendingCount() const { return pending_.size(); }
  const std::vector<HttpRecord>& getSentRequests() const { return sent_; }
  void clearSentRequests() { sent_.clear(); }

 private:
  HttpClient();
  ~HttpClient() = delete;  // lives until the process ends
  struct Worker;
  void startWorker();
  void stopWorker();
  void deliver(uint64_t id, const detail::HttpOutcome& outcome);

  std::unique_ptr<Worker> worker_;
  std::map<uint64_t, RefPtr<HttpRequest>> pending_;  // main thread only
  std::vector<HttpRecord> sent_;
  uint64_t lastId_ = 0;
};

}  // namespace kite
