// The raw platform channel: messages go out synchronously and are recorded;
// replies, from any thread, reach the receiver on the main thread in phase (a)
// of the next frame, in arrival order.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Harness.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"

namespace {

// Records what the shared channel delivers and compares it with what each test sent or posted. The
// receiver stores text, frame number and thread id side by side, so one index describes one reply
// in all three vectors. A posted reply waits until h.step() runs a frame. The channel is shared,
// so TearDown() must put the earlier receiver back: the lambda holds this and would otherwise
// outlive the fixture.
class PlatformChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    channel.clearRecord();
    previousReceiver = channel.setReceiver([this](const std::string& text) {
      received.push_back(text);
      frames.push_back(kite::currentFrame());
      threads.push_back(std::this_thread::get_id());
    });
  }
  void TearDown() override {
    channel.setReceiver(previousReceiver);
    channel.clearRecord();
  }

  testing_support::Harness h;
  kite::PlatformChannel& channel = kite::PlatformChannel::shared();
  kite::PlatformChannel::Receiver previousReceiver;
  std::vector<std::string> received;
  std::vector<uint64_t> frames;
  std::vector<std::thread::id> threads;
};

TEST_F(PlatformChannelTest, ReplyFromAnotherThreadArrivesOnTheMainThreadNextTick) {
  h.step(2);
  const uint64_t before = kite::currentFrame();
  std::thread worker([this] {
    channel.deliverReply("first");
    channel.deliverReply("second");
  });
  // Joining first puts both replies in the queue before the checks, so their order does not depend
  // on thread timing.
  worker.join();
  EXPECT_TRUE(received.empty());  // nothing runs outside the frame loop
  h.step(1);
  ASSERT_EQ(received, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(frames[0], before + 1);
  EXPECT_EQ(frames[1], before + 1);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  h.step(2);
  EXPECT_EQ(received.size(), 2u);
}

TEST_F(PlatformChannelTest, RepliesFromManyThreadsAllArriveOnce) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([this, t] {
      // Thread 3 posts 300 to 349; 4 x 50 gives 200 distinct texts. The threads interleave freely,
      // so order is not checked.
      for (int i = 0; i < 50; ++i) channel.deliverReply(std::to_string(t * 100 + i));
    });
  for (auto& w : workers) w.join();
  h.step(1);
  EXPECT_EQ(received.size(), 200u);
  for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(PlatformChannelTest, ReplyWithoutAReceiverIsLoggedAndDropped) {
  channel.setReceiver(nullptr);
  channel.deliverReply("lost");
  h.step(1);
  EXPECT_TRUE(h.log().contains("no receiver; reply dropped: lost"));
}

TEST_F(PlatformChannelTest, SendIsSynchronousAndRecorded) {
  std::vector<std::string> platform;
  auto previous = channel.setSender([&platform](const std::string& t) { platform.push_back(t); });
  channel.send("{\"a\":1}");
  EXPECT_EQ(platform, (std::vector<std::string>{"{\"a\":1}"}));
  // Without a sender the message is logged as undelivered but still recorded, so sent() lists
  // both.
  channel.setSender(nullptr);
  channel.send("second");
  EXPECT_TRUE(h.log().contains("message undelivered: second"));
  EXPECT_EQ(channel.sent(), (std::vector<std::string>{"{\"a\":1}", "second"}));
  channel.clearRecord();
  EXPECT_TRUE(channel.sent().empty());
  channel.setSender(previous);
}

TEST_F(PlatformChannelTest, ReplyPostedWhileTheLoopIsStoppedStillArrives) {
  kite::SceneManager::shared().stopFrameLoop();
  channel.deliverReply("while stopped");
  // Stepping by hand delivers the reply even though the loop was stopped.
  h.step(1);
  EXPECT_EQ(received, (std::vector<std::string>{"while stopped"}));
  kite::SceneManager::shared().startFrameLoop();
}

}  // namespace
