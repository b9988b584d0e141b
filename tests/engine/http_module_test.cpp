// The HTTP client's libraries: libcurl is mapped only once a request is
// made, and without the HTTP module requests fail with an error instead of
// bringing the process down.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Harness.h"
#include "HttpModule.h"
#include "HttpTransfer.h"
#include "LoopbackServer.h"
#include "kite/Http.h"
#include "kite/Log.h"

namespace kite {
namespace {

// Whether a file whose name holds `name` is mapped into this process.
bool isMapped(const std::string& name) {
  // Linux lists each mapping of the process here, one to a line, with the file's path at the end
  // if it has one.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // Searching from the last slash matches the file name alone: a library under a directory
    // called libcurl would not count. Lines with no slash, such as the heap's, are skipped.
    const size_t slash = line.rfind('/');
    if (slash != std::string::npos && line.find(name, slash) != std::string::npos) return true;
  }
  return false;
}

TEST(HttpModuleTest, LibcurlIsLoadedWithTheFirstRequest) {
  testing_support::Harness h;
  // A loaded module stays mapped for the rest of the process, so the state before loading can be
  // seen only if no earlier test sent a request.
  if (isMapped(detail::kHttpModuleFile)) GTEST_SKIP() << "an earlier test in this process sent one";
  EXPECT_FALSE(isMapped("libcurl"));
  testing_support::LoopbackServer server;
  server.reply("/first", testing_support::LoopbackReply());
  h.step(2);
  EXPECT_FALSE(isMapped("libcurl")) << "loaded before any request";

  bool called = false, succeed = false;
  HttpRequest* request = create<HttpRequest>();
  request->setUrl(server.url("/first"));
  request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
    called = true;
    succeed = response->isSucceed();
  });
  HttpClient::getInstance()->send(request);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!called && std::chrono::steady_clock::now() < deadline) {
    h.step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Comes before the ASSERT, which can leave the test early: the callback holds references to the
  // two locals and must not run after they are gone.
  HttpClient::getInstance()->shutdown();
  HttpClient::getInstance()->clearSentRequests();
  ASSERT_TRUE(called);
  EXPECT_TRUE(succeed);
  EXPECT_TRUE(isMapped(detail::kHttpModuleFile));
  EXPECT_TRUE(isMapped("libcurl"));
}

TEST(HttpModuleTest, WithoutTheModuleEachRequestFailsWithAnError) {
  LogCapture log;
  // Both the plain name and the fallback path fail to load. The result is null with a single log
  // line, which names the first.
  EXPECT_EQ(nullptr, detail::loadHttpModule("kite_http_missing.so", "/nonexistent/kite_http.so"));
  ASSERT_EQ(1u, log.lines().size());
  const std::string prefix = "kite: cannot load kite_http_missing.so: ";
  EXPECT_EQ(prefix, log.lines()[0].text.substr(0, prefix.size()));
  EXPECT_GT(log.lines()[0].text.size(), prefix.size()) << "the loader's reason";

  // A null module stands for the failed load, so perform() must report the error by itself, for
  // http and https alike.
  detail::HttpTransfer transfer(nullptr);
  const std::atomic<bool> abort{false};
  for (const char* url : {"http://127.0.0.1:1/a", "https://127.0.0.1:1/b"}) {
    SCOPED_TRACE(url);
    detail::HttpJob job;
    job.url = url;
    const detail::HttpOutcome outcome = transfer.perform(job, abort);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("HTTP module unavailable (kite_http.so did not load)", outcome.error);
    EXPECT_TRUE(outcome.body.empty());
  }
  // There is no result to compare: the call has to return normally without a module too.
  transfer.wake();
}

}  // namespace
}  // namespace kite
