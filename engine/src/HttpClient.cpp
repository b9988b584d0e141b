// The HTTP client: a queue of requests, one worker thread that performs
// them in order, and delivery of each completion on the main thread.
// Reference counts are not atomic, so only the main thread touches the
// request objects: the worker sees copies of what it needs (HttpJob) and
// hands back plain data (HttpOutcome), which a posted call turns into a
// response for the pending request with the same id.
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "HttpModule.h"
#include "HttpTransfer.h"
#include "kite/Config.h"
#include "kite/Http.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace kite {
namespace {

constexpr double kConnectTimeoutSeconds = 10;
constexpr double kTimeoutSeconds = 30;
constexpr double kMaxBodyBytes = 8 << 20;

// A positive setting from the configuration, or its default (logged).
double positiveSetting(const char* key, double def) {
  const double v = Config::shared().getDouble(key, def);
  if (std::isfinite(v) && v > 0) return v;
  log("http: %s = %g is not positive, using %g", key, v, def);
  return def;
}

long milliseconds(double seconds) {
  return static_cast<long>(std::fmin(std::ceil(seconds * 1000), 1e9));
}

detail::HttpJob jobFor(uint64_t id, const HttpRequest& request) {
  detail::HttpJob job;
  job.id = id;
  job.url = request.getUrl();
  job.connectTimeoutMs =
      milliseconds(positiveSetting("http.connectTimeoutSeconds", kConnectTimeoutSeconds));
  job.timeoutMs = milliseconds(positiveSetting("http.timeoutSeconds", kTimeoutSeconds));
  job.maxBodyBytes = static_cast<size_t>(
      std::fmin(std::floor(positiveSetting("http.maxBodyBytes", kMaxBodyBytes)), 1e15));
  if (job.maxBodyBytes == 0) job.maxBodyBytes = 1;
  return job;
}

}  // namespace

struct HttpClient::Worker {
  std::mutex mutex;
  std::condition_variable wakeUp;
  std::deque<detail::HttpJob> queue;
  std::atomic<bool> stopping{false};
  detail::HttpTransfer* transfer = nullptr;  // while the thread runs; guarded by mutex
  std::thread thread;

  void run(HttpClient* client, const detail::HttpModuleEntries* module) {
    detail::HttpTransfer own(module);
    {
      std::lock_guard<std::mutex> lock(mutex);
      transfer = &own;
    }
    while (auto job = next()) {
      auto outcome = std::make_shared<detail::HttpOutcome>(own.perform(*job, stopping));
      if (stopping) break;
      const uint64_t id = job->id;
      SceneManager::shared().post([client, id, outcome] { client->deliver(id, *outcome); });
    }
    std::lock_guard<std::mutex> lock(mutex);
    transfer = nullptr;
  }

  // The next job, or none once stopping.
  std::unique_ptr<detail::HttpJob> next() {
    std::unique_lock<std::mutex> lock(mutex);
    wakeUp.wait(lock, [this] { return stopping || !queue.empty(); });
    if (stopping) return nullptr;
    auto job = std::make_unique<detail::HttpJob>(std::move(queue.front()));
    queue.pop_front();
    return job;
  }

  void push(detail::HttpJob job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(std::move(job));
    }
    wakeUp.notify_one();
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      if (transfer) transfer->wake();
    }
    wakeUp.notify_all();
    if (thread.joinable()) thread.join();
  }
};

HttpClient* HttpClient::getInstance() {
  // Never destroyed; the worker is joined at exit (see startWorker).
  static HttpClient* instance = new HttpClient();
  return instance;
}

HttpClient::HttpClient() = default;

void HttpClient::startWorker() {
  if (worker_) return;
  static bool once = [] {
    // Joining at exit keeps the worker off statics being destroyed.
    std::atexit([] { HttpClient::getInstance()->stopWorker(); });
    return true;
  }();
  (void)once;
  // Loaded here, on the main thread, so its one log line (when it does not
  // load) is not written from the worker.
  const detail::HttpModuleEntries* module = detail::httpModule();
  worker_ = std::make_unique<Worker>();
  worker_->thread = std::thread([w = worker_.get(), this, module] { w->run(this, module); });
}

void HttpClient::stopWorker() {
  if (!worker_) return;
  worker_->stop();
  worker_.reset();
}

void HttpClient::send(HttpRequest* request) {
  if (!request) {
    log("http: send got a null request");
    return;
  }
  const uint64_t id = ++lastId_;
  pending_.emplace(id, request);
  sent_.push_back(HttpRecord{request->getUrl(), request->getTag()});
  startWorker();
  worker_->push(jobFor(id, *request));
}

void HttpClient::shutdown() {
  stopWorker();
  pending_.clear();
}

void HttpClient::deliver(uint64_t id, const detail::HttpOutcome& outcome) {
  const auto it = pending_.find(id);
  if (it == pending_.end()) return;  // dropped by shutdown()
  RefPtr<HttpRequest> request = std::move(it->second);
  pending_.erase(it);

  RefPtr<HttpResponse> response = RefPtr<HttpResponse>::adopt(new HttpResponse());
  response->init(request.get());
  response->setSucceed(outcome.success);
  response->setResponseCode(outcome.status);
  response->setErrorBuffer(outcome.error);
  response->setResponseData(outcome.body);
  if (!outcome.success)
    log("http: GET %s failed: %s", request->getUrl().c_str(), outcome.error.c_str());
  // A copy: the callback may replace itself on the request.
  const HttpRequest::Callback callback = request->getResponseCallback();
  if (callback) callback(this, response.get());
}

}  // namespace kite
