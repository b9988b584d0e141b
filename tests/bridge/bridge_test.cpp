// The platform bridge: message encoding, reply routing by name to the first
// handler, handler groups, and replies the bridge must drop.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "BridgeMessage.h"
#include "Harness.h"
#include "PlatformBridge.h"
#include "kite/Dictionary.h"
#include "kite/Node.h"
#include "kite/PlatformChannel.h"
#include "kite/Scene.h"

namespace {

// A target that records each handler call.
class Listener : public kite::Node {
 public:
  static Listener* create() { return kite::create<Listener>(); }
  void onReply(kite::Node* node, kite::Dictionary* data) {
    // The RefPtr keeps the dictionary alive after the handler returns, so a test can read it
    // frames later. A reply without parameters stores null.
    calls.push_back({node, kite::RefPtr<kite::Dictionary>(data)});
  }
  struct Call {
    // Not retained, so use it for comparison and don't follow it once the node may be gone.
    kite::Node* node;
    kite::RefPtr<kite::Dictionary> data;
  };
  std::vector<Call> calls;
};

// The bridge and the channel are process-wide, so handlers and sent messages would carry over from
// one test to the next without the resets here.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformBridge::shared().reset();
    kite::PlatformChannel::shared().clearRecord();
    scene = h.runScene(kite::Scene::create());
  }
  // Runs before the harness is destroyed. Some tests register lambdas that capture their locals by
  // reference; those locals are gone by now, so the handlers have to go before another frame could
  // call them.
  void TearDown() override { PlatformBridge::shared().reset(); }

  // The scene owns the listener. The returned pointer holds no reference, so a test that removes
  // the node and still wants to read it has to retain it first.
  Listener* addListener() {
    Listener* l = Listener::create();
    scene->addChild(l);
    return l;
  }
  static void reply(const std::string& text) { kite::PlatformChannel::shared().deliverReply(text); }
  static const std::vector<std::string>& sent() { return kite::PlatformChannel::shared().sent(); }

  testing_support::Harness h;
  kite::Scene* scene = nullptr;
};

// --- encoding ---

struct EncodeCase {
  const char* what;
  std::string name;
  // Tells a null dictionary from an empty one, which the params map alone cannot do, being empty
  // in both cases.
  bool withParams;
  kite::ValueMap params;
  std::string json;
};

TEST_F(BridgeTest, EncodesOneCompactAsciiObject) {
  const std::vector<EncodeCase> cases = {
      {"no dictionary", "showBanner", false, {}, R"({"calling_method_name":"showBanner"})"},
      {"empty dictionary",
       "reportScore",
       true,
       {},
       R"({"calling_method_name":"reportScore","calling_method_params":{}})"},
      {"two parameters in key order",
       "showFullScreenAds",
       true,
       {{"pass", kite::Value("1")}, {"lv", kite::Value("12")}},
       R"({"calling_method_name":"showFullScreenAds","calling_method_params":{"lv":"12","pass":"1"}})"},
      {"accented, CJK and emoji escaped",
       "share",
       true,
       {{"text", kite::Value("caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80")}},
       R"({"calling_method_name":"share","calling_method_params":{"text":"caf\u00E9 \u4E2D \uD83D\uDE00"}})"},
      {"quotes, backslashes and control characters",
       "openLink",
       true,
       {{"link", kite::Value("a\"b\\c\nd\x01")}},
       R"({"calling_method_name":"openLink","calling_method_params":{"link":"a\"b\\c\nd\u0001"}})"},
      {"non-string values go as text",
       "reportScore",
       true,
       {{"best", kite::Value(42)}, {"on", kite::Value(true)}, {"ratio", kite::Value(0.5)}},
       R"({"calling_method_name":"reportScore","calling_method_params":{"best":"42","on":"true","ratio":"0.5"}})"},
      {"ill-formed UTF-8 becomes U+FFFD",
       "logInUmeng",
       true,
       {{"k", kite::Value("a\xFF"
                          "b")}},
       R"({"calling_method_name":"logInUmeng","calling_method_params":{"k":"a\uFFFDb"}})"},
  };
  for (const EncodeCase& c : cases) {
    // Without this the messages of earlier cases would still be in the record and the count of one
    // would fail.
    kite::PlatformChannel::shared().clearRecord();
    // A null dictionary leaves the params key out altogether, while an empty one is sent as {}.
    sendBridgeMessage(c.name, c.withParams ? kite::Dictionary::create(c.params) : nullptr);
    ASSERT_EQ(sent().size(), 1u) << c.what;
    EXPECT_EQ(sent()[0], c.json) << c.what;
  }
}

TEST_F(BridgeTest, MessageWithoutAPlatformSideIsLoggedAsUndelivered) {
  // No sender is installed in this test, so the message has nowhere to go and only the log tells
  // of it.
  sendBridgeMessage("hideBanner");
  EXPECT_TRUE(h.log().contains("undelivered")) << ::testing::PrintToString(h.log().texts());
}

TEST_F(BridgeTest, SenderGetsTheTextSynchronously) {
  std::vector<std::string> got;
  // setSender hands back the sender it replaces. The lambda refers to a local, so the old sender
  // has to be back before this test returns; that is why it is restored ahead of the fatal check
  // below.
  auto previous = kite::PlatformChannel::shared().setSender(
      [&got](const std::string& text) { got.push_back(text); });
  sendBridgeMessage("popRate");
  kite::PlatformChannel::shared().setSender(previous);
  // No frame has been stepped, so the text can only have arrived during the send itself.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], R"({"calling_method_name":"popRate"})");
}

// --- routing ---

TEST_F(BridgeTest, ReplyRunsTheHandlerOnItsTargetAtALaterFrame) {
  Listener* l = addListener();
  addReplyHandler("g", "receiveOnlinParams", &Listener::onReply, l);
  reply(R"({"calling_method_name":"receiveOnlinParams","calling_method_params":{"a":"1","n":7}})");
  h.step(1);  // the reply is parsed and its call queued on the target
  EXPECT_TRUE(l->calls.empty());
  h.step(1);
  ASSERT_EQ(l->calls.size(), 1u);
  EXPECT_EQ(l->calls[0].node, l);
  ASSERT_TRUE(l->calls[0].data);
  EXPECT_EQ(l->calls[0].data->getString("a"), "1");
  // The reply carries the number 7; parameters reach handlers as text.
  EXPECT_EQ(l->calls[0].data->getString("n"), "7");
  EXPECT_EQ(l->calls[0].data->size(), 2u);
  // Further frames show that a queued call runs once and does not repeat.
  h.step(3);
  EXPECT_EQ(l->calls.size(), 1u);
}

TEST_F(BridgeTest, ReplyWithoutParamsGivesNullDataAndEmptyParamsAnEmptyDictionary) {
  Listener* l = addListener();
  addReplyHandler("g", "showVideoAd", &Listener::onReply, l);
  // Both replies are delivered before any frame runs, so the check also covers their order: the
  // one without params comes first.
  reply(R"({"calling_method_name":"showVideoAd"})");
  reply(R"({"calling_method_name":"showVideoAd","calling_method_params":{}})");
  // A reply needs two frames, one to be parsed and queued on the target and one to run there. The
  // other tests step by 2 for the same reason.
  h.step(2);
  ASSERT_EQ(l->calls.size(), 2u);
  EXPECT_FALSE(l->calls[0].data);
  ASSERT_TRUE(l->calls[1].data);
  EXPECT_TRUE(l->calls[1].data->empty());
}

TEST_F(BridgeTest, HandlerMayKeepTheDictionaryPastTheFrame) {
  Listener* l = addListener();
  addReplyHandler("g", "r", &Listener::onReply, l);
  reply(R"({"calling_method_name":"r","calling_method_params":{"k":"\u4e2d"}})");
  // Three frames more than delivery needs, so other holders have time to let go before the
  // reference count is read.
  h.step(5);
  ASSERT_EQ(l->calls.size(), 1u);
  ASSERT_TRUE(l->calls[0].data);
  EXPECT_EQ(l->calls[0].data->referenceCount(), 1u);  // only the listener's own reference
  EXPECT_EQ(l->calls[0].data->getString("k"), "\xE4\xB8\xAD");
}

TEST_F(BridgeTest, ReplyGoesToTheFirstHandlerOfItsNameAcrossGroups) {
  Listener* first = addListener();
  Listener* second = addListener();
  Listener* other = addListener();
  addReplyHandler("other", "different", &Listener::onReply, other);
  // Group "b" is registered before group "a", so the winner shows that registration order decides
  // and not the order of the group names.
  addReplyHandler("b", "shareDoneCallBack", &Listener::onReply, first);
  addReplyHandler("a", "shareDoneCallBack", &Listener::onReply, second);
  reply(R"({"calling_method_name":"shareDoneCallBack"})");
  h.step(2);
  EXPECT_EQ(first->calls.size(), 1u);
  EXPECT_TRUE(second->calls.empty());
  EXPECT_TRUE(other->calls.empty());
}

TEST_F(BridgeTest, RemovingAGroupRemovesOnlyThatGroup) {
  Listener* a = addListener();
  Listener* b = addListener();
  addReplyHandler("showVideoAd", "showVideoAd", &Listener::onReply, a);
  // The same registration twice, so the removal has to take out every entry of the group and not
  // stop at the first match.
  addReplyHandler("showVideoAd", "showVideoAd", &Listener::onReply, a);
  addReplyHandler("keep", "showVideoAd", &Listener::onReply, b);
  addReplyHandler("keep", "callBackFromNative", &Listener::onReply, b);
  removeReplyHandlers("showVideoAd");
  // A group nobody registered is a no-op; the two handlers under "keep" stay.
  removeReplyHandlers("never-registered");
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 2u);
  reply(R"({"calling_method_name":"showVideoAd"})");
  reply(R"({"calling_method_name":"callBackFromNative"})");
  h.step(2);
  EXPECT_TRUE(a->calls.empty());
  // One call for each reply. The handler for "showVideoAd" was behind the two of the removed group
  // and is now the first of its name.
  EXPECT_EQ(b->calls.size(), 2u);
}

TEST_F(BridgeTest, HandlerMayRemoveItsGroupWhileRunning) {
  Listener* l = addListener();
  int calls = 0;
  addReplyHandler(
      "once", "r",
      [&calls](kite::Node*, kite::Dictionary*) {
        ++calls;
        // This removes the registration whose handler is running at that moment, so the bridge has
        // to keep the callable alive until the call returns.
        removeReplyHandlers("once");
      },
      l);
  reply(R"({"calling_method_name":"r"})");
  h.step(2);
  // The second reply finds the group gone: the count stays at 1 and the log gets the dropped line.
  reply(R"({"calling_method_name":"r"})");
  h.step(2);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(h.log().contains("bridge: reply \"r\" dropped, no handler"));
}

TEST_F(BridgeTest, ReplyWithoutAHandlerIsLoggedAndDropped) {
  reply(R"({"calling_method_name":"receiveOnlinParams"})");
  h.step(2);
  EXPECT_EQ(h.log().count("bridge: reply \"receiveOnlinParams\" dropped, no handler is registered "
                          "for it"),
            1u)
      << ::testing::PrintToString(h.log().texts());
}

TEST_F(BridgeTest, MalformedRepliesAreLoggedAndDropped) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each reason is a fragment looked for in the log. A bare string such as "r" is reported as not
  // being JSON, while an array is parsed and then refused for its type. A null name is reported by
  // kind just like a number, and params may be absent but not of another type.
  const std::vector<Case> cases = {
      {"not json at all", "bridge: reply dropped, not JSON"},
      {"", "bridge: reply dropped, not JSON"},
      {R"({"calling_method_name":"r")", "bridge: reply dropped, not JSON"},
      {R"(["calling_method_name","r"])", "not an object but an array"},
      {R"("r")", "bridge: reply dropped, not JSON"},
      {R"({"calling_method_params":{}})", "no \"calling_method_name\""},
      {R"({"calling_method_name":7})", "\"calling_method_name\" is a number, not a string"},
      {R"({"calling_method_name":null})", "\"calling_method_name\" is null, not a string"},
      {R"({"calling_method_name":"r","calling_method_params":"a"})",
       "\"calling_method_params\" is a string, not an object"},
      {R"({"calling_method_name":"r","calling_method_params":[1]})",
       "\"calling_method_params\" is an array, not an object"},
  };
  Listener* l = addListener();
  // Registered under the name used in the bad replies, so one accepted by mistake would show up as
  // a call.
  addReplyHandler("g", "r", &Listener::onReply, l);
  for (const Case& c : cases) {
    // Several cases share a reason, so a line left from an earlier case could make a later one
    // pass.
    h.log().clear();
    reply(c.text);
    h.step(2);
    EXPECT_TRUE(h.log().contains(c.reason))
        << c.text << " -> " << ::testing::PrintToString(h.log().texts());
  }
  EXPECT_TRUE(l->calls.empty());
}

TEST_F(BridgeTest, NonStringParamsArriveAsText) {
  Listener* l = addListener();
  addReplyHandler("g", "r", &Listener::onReply, l);
  reply(R"({"calling_method_name":"r","calling_method_params":)"
        R"({"i":-3,"f":1.5,"t":true,"n":null,"o":{"x":"\u00e9"},"a":[1,"b"]}})");
  h.step(2);
  ASSERT_EQ(l->calls.size(), 1u);
  kite::Dictionary* d = l->calls[0].data.get();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->getString("i"), "-3");
  EXPECT_EQ(d->getString("f"), "1.5");
  EXPECT_EQ(d->getString("t"), "true");
  // The key is present with an empty value: a JSON null does not count as missing, or the default
  // "absent" would come back.
  EXPECT_EQ(d->getString("n", "absent"), "");
  EXPECT_EQ(d->getString("o"), R"({"x":"\u00E9"})");
  EXPECT_EQ(d->getString("a"), R"([1,"b"])");
}

TEST_F(BridgeTest, ReplyForANodeThatLeftTheSceneNeverRuns) {
  Listener* gone = addListener();
  Listener* kept = addListener();
  int keptCalls = 0;
  addReplyHandler("g", "r", &Listener::onReply, gone);
  addReplyHandler(
      "k", "k", [&keptCalls](kite::Node*, kite::Dictionary*) { ++keptCalls; }, kept);
  gone->retain();  // observe it after it has left
  gone->removeFromParent();
  reply(R"({"calling_method_name":"r"})");
  h.step(3);
  EXPECT_TRUE(gone->calls.empty());
  // The registration still exists while the test holds the node, so the reply is matched and
  // queued. Outside the scene the node does not run its queue, and the log says that the call
  // waits.
  EXPECT_TRUE(h.log().contains("bridge: reply \"r\" waits"));
  // Once nothing else keeps it, the registry lets go; the queued call goes
  // with the node.
  gone->release();
  // Gives the registry frames in which to notice that nobody else holds the node.
  h.step(2);
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("r"));
  // Only the handler on the node still in the scene is left, and the reply after this shows that
  // it keeps working.
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 1u);
  reply(R"({"calling_method_name":"k"})");
  h.step(2);
  EXPECT_EQ(keptCalls, 1);
}

TEST_F(BridgeTest, ReleasedTargetNoLongerShadowsALaterHandler) {
  Listener* old = addListener();
  addReplyHandler("showVideoAd", "showVideoAd", &Listener::onReply, old);
  old->removeFromParent();  // released with nothing else holding it
  // The stale registration goes during this frame. If it stayed, it would be the first of its name
  // and take the reply meant for the new listener.
  h.step(1);
  Listener* current = addListener();
  addReplyHandler("showVideoAd", "showVideoAd", &Listener::onReply, current);
  reply(R"({"calling_method_name":"showVideoAd"})");
  h.step(2);
  EXPECT_EQ(current->calls.size(), 1u);
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 1u);
}

// A node whose destructor removes its own group, as the layers that register
// for their whole life do.
class SelfRemoving : public kite::Node {
 public:
  static SelfRemoving* create() { return kite::create<SelfRemoving>(); }
  // Calls back into the bridge from a destructor, which may run just as the bridge gives up its
  // own hold on the node.
  ~SelfRemoving() override { removeReplyHandlers("self"); }
  void onReply(kite::Node*, kite::Dictionary*) {}
};

TEST_F(BridgeTest, TargetDestructorMayRemoveItsGroup) {
  SelfRemoving* n = SelfRemoving::create();
  scene->addChild(n);
  addReplyHandler("self", "callBackFromNative", &SelfRemoving::onReply, n);
  // A second entry in the group, so the destructor's removal also has to deal with one besides the
  // entry being dropped.
  addReplyHandler("self", "other", &SelfRemoving::onReply, n);
  n->removeFromParent();
  h.step(1);
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 0u);
}

TEST_F(BridgeTest, ReplyQueuedOnAPausedTargetRunsWhenItResumes) {
  Listener* l = addListener();
  addReplyHandler("g", "r", &Listener::onReply, l);
  // Pausing the target does not stop the parsing: the call is queued on the node and held there.
  l->pause();
  reply(R"({"calling_method_name":"r"})");
  h.step(3);
  EXPECT_TRUE(l->calls.empty());
  l->resume();
  // One frame is enough, because the reply was parsed and queued while the target was paused.
  h.step(1);
  EXPECT_EQ(l->calls.size(), 1u);
}

TEST_F(BridgeTest, HandlerWithoutATargetIsNotRegistered) {
  addReplyHandler(
      "g", "r", [](kite::Node*, kite::Dictionary*) {}, nullptr);
  Listener* l = addListener();
  // The mirror case: the target is valid but the handler is empty. Either one missing refuses the
  // registration with its own log line.
  addReplyHandler("g", "r", ReplyHandler(), l);
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 0u);
  EXPECT_TRUE(h.log().contains("not registered: no target"));
  EXPECT_TRUE(h.log().contains("not registered: no handler"));
}

TEST_F(BridgeTest, ReplyFromAnotherThreadArrivesOnTheMainThread) {
  Listener* l = addListener();
  // A default id stands for no thread, so the comparison at the end also fails if the handler
  // never runs.
  std::thread::id ranOn;
  addReplyHandler(
      "g", "r", [&ranOn](kite::Node*, kite::Dictionary*) { ranOn = std::this_thread::get_id(); },
      l);
  std::thread worker([] { reply(R"({"calling_method_name":"r"})"); });
  // Joined before the frames are stepped, so the reply is certain to be delivered by then and two
  // frames suffice.
  worker.join();
  h.step(2);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(BridgeMessageTest, ParsedReplyKeepsNameAndParams) {
  testing_support::Harness h;  // drains the autoreleased dictionary at the end
  BridgeMessage m;
  std::string why;
  // The escaped NULs have to survive parsing in the name and in a value, and the unknown key
  // "extra" is no reason to refuse the reply.
  ASSERT_TRUE(BridgeMessage::parse(
      R"({"calling_method_name":"a\u0000b","calling_method_params":{"k":"x\u0000y"},"extra":1})", m,
      why));
  // The length is given because a string built from the bare literal would end at the NUL and hold
  // only "a".
  EXPECT_EQ(m.getName(), std::string("a\0b", 3));
  ASSERT_TRUE(m.getParams());
  EXPECT_EQ(m.getParams()->getString("k"), std::string("x\0y", 3));
}

}  // namespace
