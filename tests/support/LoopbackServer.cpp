#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace testing_support {
namespace {

// A listening or bound socket on 127.0.0.1 with an ephemeral port.
int bindLoopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below finds out which, so tests running
  // in parallel do not collide.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    // Any other code still gets a phrase, so a test can reply with a status not listed here.
    default:
      return "Status";
  }
}

bool sendAll(int fd, const std::string& data) {
  size_t at = 0;
  while (at < data.size()) {
    // send may accept just part of the data, so the loop continues from where it stopped.
    // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE that
    // would end the test process.
    const ssize_t n = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// The request head, up to the blank line; empty on a timeout or hang-up.
std::string readHead(int fd, const std::atomic<bool>& stopping) {
  std::string head;
  char buf[4096];
  // A silent client is polled again every 50 ms until stopping_ is set. Stopping, or reaching
  // 65536 bytes, ends the loop with whatever has arrived, which may lack the blank line.
  while (!stopping && head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero means the client hung up and a negative value is an error; a partly read head is
    // dropped in both cases.
    if (n <= 0) return std::string();
    head.append(buf, static_cast<size_t>(n));
  }
  return head;
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listenFd_ = bindLoopback(&port_);
  if (listenFd_ >= 0 && ::listen(listenFd_, 16) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
  // Without a listening socket no thread is started, and the destructor copes with that through
  // its joinable() and descriptor checks.
  if (listenFd_ < 0) {
    std::perror("loopback server");
    return;
  }
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    // Setting the flag under the mutex keeps waitFor() from missing the wake-up between testing
    // the flag and going to sleep. The lock is released before the joins, because connection
    // threads need it to finish.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  // The acceptor has ended, so the list no longer grows.
  for (std::thread& t : connections_) t.join();
  // Closed last, since the acceptor polls this descriptor until it has been joined.
  if (listenFd_ >= 0) ::close(listenFd_);
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// A second reply for the same path replaces the first, and requests looked up from then on get the
// new one.
void LoopbackServer::reply(const std::string& path, LoopbackReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[path] = std::move(reply);
}

std::vector<std::string> LoopbackServer::requestLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so the caller can read it while connection threads add more lines.
  return requests_;
}

size_t LoopbackServer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

// Binding finds a free port and closing gives it up again, so a connection there is refused as
// long as no other program takes it. Returns 0 if no socket could be made or bound.
int LoopbackServer::closedPort() {
  int port = 0;
  const int fd = bindLoopback(&port);
  if (fd >= 0) ::close(fd);
  return port;
}

void LoopbackServer::acceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms limit lets the loop notice stopping_ even when no client connects.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Held while the thread is added to the list; a new connection that needs the mutex waits
    // until the list is complete.
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.emplace_back([this, fd] {
      serve(fd);
      ::close(fd);
    });
  }
}

LoopbackReply LoopbackServer::replyFor(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = replies_.find(path);
  // Copies the reply out under the lock, so a later reply() for the path cannot change it while it
  // is being sent.
  if (it != replies_.end()) return it->second;
  LoopbackReply missing;
  missing.status = 404;
  missing.body = "not found";
  return missing;
}

// Returns true when the full time has passed and false when the server began stopping, so a long
// delay does not hold up the destructor.
bool LoopbackServer::waitFor(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds),
                            [this] { return stopping_.load(); });
}

void LoopbackServer::serve(int fd) {
  const std::string head = readHead(fd, stopping_);
  if (head.empty()) return;
  const std::string line = head.substr(0, head.find("\r\n"));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before any delay or refusal, so a request that never gets a reply is counted as
    // well.
    requests_.push_back(line);
  }
  // "GET /path HTTP/1.1" -> "/path"
  const size_t start = line.find(' ') + 1;
  // In "GET /a?b=1 HTTP/1.1" start is 4 and the path ends at the next space, giving "/a?b=1"; the
  // query is part of the path that reply() must be given.
  const size_t end = line.find(' ', start);
  const LoopbackReply r = replyFor(line.substr(start, end - start));
  if (r.delaySeconds > 0 && !waitFor(r.delaySeconds)) return;
  // Returning makes the accept loop's lambda close the socket, so the client sees the connection
  // end without a single byte.
  if (r.closeWithoutResponse) return;
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
  for (const auto& h : r.headers) out += h.first + ": " + h.second + "\r\n";
  // missingBytes announces more than is sent: a 10-byte body with 5 missing bytes is declared as
  // 15, and the client sees the transfer end early.
  if (r.sendContentLength)
    out += "Content-Length: " + std::to_string(r.body.size() + r.missingBytes) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += r.body;
  if (!sendAll(fd, out)) return;
  // Half-close and wait for the client to hang up, so closing cannot reset
  // the connection before the client has read the whole reply.
  ::shutdown(fd, SHUT_WR);
  char buf[512];
  // Waits for at most 40 rounds of 50 ms, about 2 s, so a client that keeps its side open cannot
  // hold this thread for long. Bytes that still arrive are read and thrown away.
  for (int i = 0; i < 40 && !stopping_; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) break;
  }
}

}  // namespace testing_support
