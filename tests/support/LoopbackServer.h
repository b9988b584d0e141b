// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) for tests of the
// HTTP client. Each connection is served on its own thread with the reply
// scripted for its path: status, headers, body, a delay before answering,
// a body cut short of its declared length, or closing without any answer. Unscripted paths get 404
// "not found". One request per connection ("Connection: close"); no TLS, no chunking.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct LoopbackReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  double delaySeconds = 0;            // wait before answering
  bool closeWithoutResponse = false;  // read the request, then hang up
  bool sendContentLength = true;      // false: the body ends at close
  size_t missingBytes = 0;            // declare this many bytes more than sent
};

class LoopbackServer {
 public:
  LoopbackServer();   // binds and starts serving
  ~LoopbackServer();  // stops, ending any delay at once, and joins
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool isListening() const { return listenFd_ >= 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string url(const std::string& path) const;
  void reply(const std::string& path, LoopbackReply reply);

  // Request lines received so far ("GET /path HTTP/1.1"), in arrival order.
  std::vector<std::string> requestLines() const;
  size_t requestCount() const;

  // A port that was just bound and released: connecting to it is refused.
  static int closedPort();

 private:
  void acceptLoop();
  void serve(int fd);
  LoopbackReply replyFor(const std::string& path) const;
  // False when stopped during the wait.
  bool waitFor(double seconds);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, LoopbackReply> replies_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace testing_support
