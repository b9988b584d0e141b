// The HTTP client against a loopback server: bodies kept exactly, what
// counts as success, transport failures, configured time-out and body cap,
// and completions delivered on the main thread at a later frame.
#include "kite/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"
#include "LoopbackServer.h"
#include "kite/Config.h"
#include "kite/SceneManager.h"

namespace kite {
namespace {

using testing_support::LoopbackReply;

// Filled by the request callback and shared with it, so a completion that arrives after a test has
// stopped waiting still writes to live memory.
struct Completion {
  bool called = false;
  int calls = 0;
  bool onTestThread = false;
  uint64_t frame = 0;
  bool succeed = false;
  // Starts at -1, because a transport failure reports 0 and the two must stay distinct.
  long code = -1;
  std::string error;
  std::string body;
  std::string url;
  std::string tag;
};

class HttpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The client is a singleton that outlives the fixture. Stopping it here, while the harness and
    // server still exist, and clearing its list of sent requests lets the next test start from
    // nothing.
    HttpClient::getInstance()->shutdown();
    HttpClient::getInstance()->clearSentRequests();
  }

  // Sends a GET whose completion fills the returned record.
  std::shared_ptr<Completion> get(const std::string& url, const std::string& tag = "GET",
                                  std::vector<std::string>* order = nullptr) {
    auto done = std::make_shared<Completion>();
    HttpRequest* request = create<HttpRequest>();
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::Get);
    request->setTag(tag);
    const std::thread::id testThread = std::this_thread::get_id();
    // The record is captured by value to keep it alive; order is a bare pointer, so the caller's
    // vector must outlast the request.
    request->setResponseCallback([done, testThread, order](HttpClient*, HttpResponse* response) {
      done->called = true;
      ++done->calls;
      done->onTestThread = std::this_thread::get_id() == testThread;
      done->frame = SceneManager::shared().getFrameNumber();
      done->succeed = response->isSucceed();
      done->code = response->getResponseCode();
      done->error = response->getErrorBuffer();
      done->body = response->getResponseDataString();
      done->url = response->getHttpRequest()->getUrl();
      done->tag = response->getHttpRequest()->getTag();
      if (order) order->push_back(done->tag);
    });
    HttpClient::getInstance()->send(request);
    return done;
  }

  // Steps frames until `ready` holds, for at most 5 s of wall time.
  template <class Ready>
  bool stepUntil(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready() && std::chrono::steady_clock::now() < deadline) {
      // Completions are delivered by frames, so waiting has to step them; the short sleep gives
      // the worker time to make progress.
      h.step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ready();
  }
  bool waitFor(const Completion& c) {
    return stepUntil([&c] { return c.called; });
  }

  void useConfig(const std::string& json) {
    const std::string file = h.writableDir() + "config.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // load() reads it.
    std::ofstream(file) << json;
    ASSERT_TRUE(Config::shared().load(file));
  }

  testing_support::Harness h;
  testing_support::LoopbackServer server;
};

TEST_F(HttpTest, SuccessKeepsTheBodyByteForByte) {
  ASSERT_TRUE(server.isListening());
  // The explicit length is needed because the body starts with a zero byte, which would end a
  // plain C string at once. The 17 bytes include the literal's own closing zero.
  std::string body("\0{\"id\":\"1\"}\0\r\n\xff\xfe", 17);
  // Cycles through all 256 byte values eleven times and more, so any text conversion on the way
  // would show.
  for (int i = 0; i < 3000; ++i) body += static_cast<char>(i & 0xff);
  LoopbackReply reply;
  reply.body = body;
  server.reply("/android_games.json", reply);

  auto done = get(server.url("/android_games.json"));
  ASSERT_TRUE(waitFor(*done));
  EXPECT_TRUE(done->succeed);
  EXPECT_EQ(200, done->code);
  EXPECT_EQ("", done->error);
  EXPECT_EQ(body, done->body);
  EXPECT_EQ(server.url("/android_games.json"), done->url) << "the request outlives its sender";
  EXPECT_EQ("GET", done->tag);
  EXPECT_EQ(1, done->calls);
  EXPECT_EQ(std::vector<std::string>{"GET /android_games.json HTTP/1.1"}, server.requestLines());
  const auto& sent = HttpClient::getInstance()->getSentRequests();
  // Exactly one entry, which relies on TearDown() having cleared what earlier tests sent.
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(server.url("/android_games.json"), sent[0].url);
  EXPECT_EQ("GET", sent[0].tag);
  EXPECT_EQ(0u, HttpClient::getInstance()->getPendingCount());
}

// Requests run in the order sent, and only 2xx succeeds. A failure keeps
// the status and the body; a redirect is not followed.
TEST_F(HttpTest, StatusDecidesSuccessAndFailuresKeepStatusAndBody) {
  struct Case {
    int status;
    const char* body;
    bool succeed;
  };
  // 299 and 301 lie close to either side of the success range, and 204 shows that an empty body is
  // no failure.
  const Case cases[] = {
      {200, "ok", true},     {204, "", true},         {299, "edge", true},
      {301, "moved", false}, {404, "missing", false}, {500, "broken", false},
  };
  std::vector<std::string> order;
  std::vector<std::shared_ptr<Completion>> done;
  for (const Case& c : cases) {
    LoopbackReply reply;
    reply.status = c.status;
    reply.body = c.body;
    // If the client followed the redirect, /elsewhere would appear among the server's request
    // lines, which are checked at the end.
    if (c.status == 301) reply.headers.push_back({"Location", server.url("/elsewhere")});
    const std::string path = "/s" + std::to_string(c.status);
    server.reply(path, reply);
    done.push_back(get(server.url(path), std::to_string(c.status), &order));
  }
  // All six requests are queued before any frame runs, so the order of the tags shows the order in
  // which they completed.
  ASSERT_TRUE(stepUntil([&] { return order.size() == done.size(); }));
  for (size_t i = 0; i < done.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.status);
    EXPECT_EQ(std::to_string(c.status), order[i]);
    EXPECT_EQ(c.succeed, done[i]->succeed);
    EXPECT_EQ(c.status, done[i]->code);
    EXPECT_EQ(c.body, done[i]->body);
    // A 404 gives the error text "HTTP status 404", while a success leaves it empty.
    EXPECT_EQ(c.succeed ? "" : "HTTP status " + std::to_string(c.status), done[i]->error);
  }
  for (const std::string& line : server.requestLines())
    EXPECT_EQ(std::string::npos, line.find("/elsewhere"));
}

TEST_F(HttpTest, TransportFailuresCarryAnErrorText) {
  LoopbackReply hangUp;
  hangUp.closeWithoutResponse = true;
  server.reply("/hang-up", hangUp);
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(testing_support::LoopbackServer::closedPort()) + "/x";
  const std::string cases[] = {
      refused,
      server.url("/hang-up"),
      // Only http and https: neither the server nor local files are reached.
      "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x",
      "file:///etc/hostname",
      "",
  };
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    // The log grows across the cases, so the count taken here shows that this failure added a line
    // of its own.
    const size_t logged = h.log().lines().size();
    auto done = get(url);
    ASSERT_TRUE(waitFor(*done));
    EXPECT_FALSE(done->succeed);
    EXPECT_EQ(0, done->code);
    EXPECT_NE("", done->error);
    EXPECT_EQ("", done->body);
    EXPECT_TRUE(h.log().contains("http: GET " + url + " failed"));
    EXPECT_LT(logged, h.log().lines().size());
  }
  // Only the hang-up case may reach the server. The ftp URL names the same port, so an attempt to
  // connect there could have left a trace here.
  EXPECT_EQ(std::vector<std::string>{"GET /hang-up HTTP/1.1"}, server.requestLines());
}

TEST_F(HttpTest, TimeOutComesFromTheConfiguration) {
  useConfig(R"({"http": {"timeoutSeconds": 0.3}})");
  LoopbackReply slow;
  slow.delaySeconds = 60;
  slow.body = "too late";
  server.reply("/slow", slow);

  auto done = get(server.url("/slow"));
  // waitFor() gives up after 5 s, far above the 0.3 s limit and far below the 60 s reply, so it
  // succeeds only if the configured value is in force.
  ASSERT_TRUE(waitFor(*done)) << "the 60 s reply was not cut off by the 0.3 s time-out";
  EXPECT_FALSE(done->succeed);
  EXPECT_NE(std::string::npos, done->error.find("timed out")) << done->error;
}

TEST_F(HttpTest, BodiesOverTheConfiguredCapFail) {
  useConfig(R"({"http": {"maxBodyBytes": 1000}})");
  struct Case {
    size_t bytes;
    bool declaredLength;
    bool succeed;
  };
  // The cap is inclusive: 1000 bytes pass and 1001 fail. Without a declared length the excess
  // shows only as the body arrives, so both ways are tried.
  const Case cases[] = {
      {1000, true, true}, {1001, true, false}, {1000, false, true}, {5000, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes, length declared " << c.declaredLength);
    LoopbackReply reply;
    reply.body.assign(c.bytes, 'x');
    reply.sendContentLength = c.declaredLength;
    // The suffix keeps the two 1000-byte cases apart, as /b1000l and /b1000.
    const std::string path = "/b" + std::to_string(c.bytes) + (c.declaredLength ? "l" : "");
    server.reply(path, reply);
    auto done = get(server.url(path));
    ASSERT_TRUE(waitFor(*done));
    EXPECT_EQ(c.succeed, done->succeed);
    if (c.succeed) {
      EXPECT_EQ(c.bytes, done->body.size());
    } else {
      EXPECT_EQ(0u, done->body.size()) << "a cut-off body is dropped";
      // The error text names the configured limit.
      EXPECT_NE(std::string::npos, done->error.find("1000")) << done->error;
    }
  }
}

TEST_F(HttpTest, CompletionRunsOnTheMainThreadAtALaterFrame) {
  server.reply("/quick", LoopbackReply());
  h.step(3);
  const uint64_t sentIn = SceneManager::shared().getFrameNumber();
  auto done = get(server.url("/quick"));
  EXPECT_FALSE(done->called) << "never inside send()";
  // However fast the worker is, nothing runs until a frame delivers it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits without stepping a frame, so the worker can get on with the request but nothing can
  // deliver its completion.
  while (server.requestCount() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Leaves time for the reply to come back after the server has seen the request, so the next
  // check tests delivery and not speed.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done->called);

  ASSERT_TRUE(waitFor(*done));
  EXPECT_TRUE(done->succeed);
  EXPECT_TRUE(done->onTestThread);
  EXPECT_GT(done->frame, sentIn);
}

TEST_F(HttpTest, OnlyGetIsSpoken) {
  server.reply("/doc", LoopbackReply());
  HttpRequest* request = create<HttpRequest>();
  request->setUrl(server.url("/doc"));
  // The setter refuses the type: it logs a message and leaves the request as a GET, which can then
  // be sent as usual.
  request->setRequestType(HttpRequest::Type::Post);
  EXPECT_TRUE(h.log().contains("only GET"));
  EXPECT_EQ(HttpRequest::Type::Get, request->getRequestType());
  bool called = false;
  request->setResponseCallback([&called](HttpClient*, HttpResponse*) { called = true; });
  HttpClient::getInstance()->send(request);
  ASSERT_TRUE(stepUntil([&called] { return called; }));
  EXPECT_EQ(std::vector<std::string>{"GET /doc HTTP/1.1"}, server.requestLines());
}

TEST_F(HttpTest, ShutdownDropsRequestsInFlightAndTheClientStartsAgain) {
  LoopbackReply slow;
  slow.delaySeconds = 60;
  server.reply("/slow", slow);
  server.reply("/quick", LoopbackReply());

  auto dropped = get(server.url("/slow"));
  auto queued = get(server.url("/quick"));
  // Requests run one after another, so a count of 1 means the slow one is in flight and the quick
  // one still waits behind it. Shutdown then meets both states.
  ASSERT_TRUE(stepUntil([this] { return server.requestCount() == 1; }));
  HttpClient::getInstance()->shutdown();  // aborts the 60 s wait at once
  EXPECT_EQ(0u, HttpClient::getInstance()->getPendingCount());
  // Gives any completion left over from before the shutdown several frames in which it could
  // wrongly be delivered.
  h.step(5);
  EXPECT_FALSE(dropped->called);
  EXPECT_FALSE(queued->called);

  // Sending is enough to start the client again after a shutdown; the test makes no other call for
  // it.
  auto again = get(server.url("/quick"));
  ASSERT_TRUE(waitFor(*again));
  EXPECT_TRUE(again->succeed);
  EXPECT_FALSE(dropped->called);
}

}  // namespace
}  // namespace kite
