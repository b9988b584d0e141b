// QFHelper's online services: the online parameters over the bridge (the
// request, the reply kept, QFHelper in the running scene only while it
// waits), the online-parameters document over HTTP, and the house ad
// downloaded from a loopback server, shown, tapped and closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformBridge.h"
#include "QFHelper.h"
#include "feed_fixture.h"
#include "kite/ControlButton.h"
#include "kite/Dictionary.h"
#include "kite/Platform.h"
#include "kite/Sprite.h"

namespace {

using feed_test::FeedEnv;
using feed_test::sentWith;

// Asks for the instance on each call and keeps no pointer, so it holds good after a reset as well.
QFHelper* helper() { return QFHelper::getInstance(); }

// Replaces the stored document. The members follow the "id", so a text that is not empty has to
// begin with a comma: ,"k":"v" gives {"id":"5d3e9a71","k":"v"}, and an empty text leaves the id
// alone.
void storeDocument(const std::string& members) {
  kite::Settings::shared().setStringForKey(QFHelper::kOnlineParamKey,
                                           R"({"id":"5d3e9a71")" + members + "}");
}

// Takes its text with a leading comma too; an empty text gives a reply with no parameters member
// at all.
std::string replyText(const std::string& params) {
  return R"({"calling_method_name":"receiveOnlinParams")" + params + "}";
}

class QFHelperOnlineTest : public ::testing::Test {
 protected:
  // Order matters: QFHelper is created before the record is cleared, so messages sent while it
  // starts are not counted as those of a test.
  void SetUp() override {
    scene = env.h.runScene(kite::Scene::create());
    helper();
    kite::PlatformChannel::shared().clearRecord();
  }
  // Finds the house ad's container by its z-order, 993, among the scene's children. Null means
  // that none is shown. If that depth changes in the code, the tests here would take a shown ad
  // for an absent one.
  kite::Node* overlay() const {
    for (kite::Node* child : scene->getChildren())
      if (child->getLocalZOrder() == 993) return child;
    return nullptr;
  }
  FeedEnv env;
  kite::Scene* scene = nullptr;
};

TEST_F(QFHelperOnlineTest, OnlineParametersReplyIsKeptAndQFHelperLeavesTheScene) {
  helper()->updateOnlinParams();
  helper()->updateOnlinParams();  // asked twice: still one child, one handler
  EXPECT_EQ(scene, helper()->getParent());
  EXPECT_EQ(1u, PlatformBridge::shared().handlerCount());
  // Asking twice attaches once but still sends two requests.
  EXPECT_EQ(2u, sentWith(R"({"calling_method_name":"getOnlineParams"})").size());

  PlatformBridge::shared().receive(replyText(R"(,"calling_method_params":{"ad":"1"})"));
  // QFHelper is checked a few frames after the reply and not at once, which leaves it time to
  // leave the scene.
  env.h.step(3);
  EXPECT_EQ(nullptr, helper()->getParent());
  EXPECT_EQ(0u, PlatformBridge::shared().handlerCount());
  kite::Dictionary* first = helper()->getonlineParams();
  // Asserted, not just expected, because the next line reads through the pointer.
  ASSERT_NE(nullptr, first);
  EXPECT_EQ("1", first->getString("ad"));
  env.h.step(2);
  EXPECT_EQ("1", helper()->getonlineParams()->getString("ad")) << "kept beyond its frame";

  // A reply without parameters keeps a new empty dictionary instead.
  helper()->updateOnlinParams();
  // The reply can be received only because the call before it registered a handler again; the
  // first reply had removed it.
  PlatformBridge::shared().receive(replyText(""));
  env.h.step(3);
  ASSERT_NE(nullptr, helper()->getonlineParams());
  // The new dictionary replaces the old one, so "ad" from the first reply is gone and nothing is
  // merged.
  EXPECT_TRUE(helper()->getonlineParams()->empty());
}

TEST_F(QFHelperOnlineTest, NoRequestWithoutARunningScene) {
  // Takes away the running scene that SetUp made. The request depends on having a scene to join,
  // so attaching, sending and registering are all left out.
  kite::SceneManager::shared().reset();
  helper()->updateOnlinParams();
  EXPECT_EQ(nullptr, helper()->getParent());
  EXPECT_TRUE(sentWith("getOnlineParams").empty());
  EXPECT_EQ(0u, PlatformBridge::shared().handlerCount());
}

TEST_F(QFHelperOnlineTest, OnlineParametersDocumentIsStoredWhenAccepted) {
  const std::string accepted = R"({"id":"5d3e9a71","c_imgae_URL":"http://x/y.png"})";
  env.serve(QFHelper::kOnlineParamsPath, accepted);
  // The request is asynchronous. settle() has to finish before the stored text is read, and its
  // result is asserted so that a request still open is not taken for a refusal.
  helper()->readOnlineParams();
  ASSERT_TRUE(env.settle());
  EXPECT_EQ(accepted, env.stored());
  EXPECT_EQ("http://x/y.png", helper()->getGameParamsWithKey("c_imgae_URL"));

  // The same path now answers with another id. The document is refused whole and the accepted one
  // stays stored unchanged.
  env.serve(QFHelper::kOnlineParamsPath, R"({"id":"ffffffff","c_imgae_URL":"http://z"})");
  helper()->readOnlineParams();
  ASSERT_TRUE(env.settle());
  EXPECT_EQ(accepted, env.stored());
  // Two requests reached the server, so the unchanged store comes from refusing the second reply
  // and not from skipping the download.
  EXPECT_EQ(std::vector<std::string>(2, "GET /moxle.json HTTP/1.1"), env.server.requestLines());
}

TEST_F(QFHelperOnlineTest, ChineseAddressWhenSetElseThePlainOne) {
  struct Case {
    kite::LanguageType language;
    const char* members;
    const char* address;
  };
  // The "_cn" address counts on a Chinese device if it is not empty; otherwise the plain one is
  // used. With neither member the address is an empty text.
  const Case cases[] = {
      {kite::LanguageType::Chinese, R"(,"c_imgae_URL":"http://a","c_imgae_URL_cn":"http://c")",
       "http://c"},
      {kite::LanguageType::Chinese, R"(,"c_imgae_URL":"http://a","c_imgae_URL_cn":"")", "http://a"},
      {kite::LanguageType::English, R"(,"c_imgae_URL":"http://a","c_imgae_URL_cn":"http://c")",
       "http://a"},
      {kite::LanguageType::English, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    // The language and the document change between cases while QFHelper stays the same object, so
    // both have to be read at each call.
    kite::Platform::setCurrentLanguage(static_cast<int>(c.language));
    storeDocument(c.members);
    EXPECT_EQ(c.address, helper()->getOpenAdImageURL());
  }
}

TEST_F(QFHelperOnlineTest, HouseAdDownloadsShowsAndOpensItsLink) {
  const std::string png = feed_test::demoPng();
  env.serve("/house.png", png);
  const std::string address = env.server.url("/house.png");
  storeDocument(R"(,"c_imgae_URL":")" + address +
                R"(","c_imge_open_URL":"https://store.example/house")");
  // The address is known but nothing has been downloaded.
  EXPECT_FALSE(helper()->isOpenAdLoaded());
  helper()->loadOpenAd();
  ASSERT_TRUE(env.settle());
  // The file name is fixed and does not depend on the address, so one image is kept at a time. The
  // setting checked below tells which address it came from.
  EXPECT_EQ(env.h.writableDir() + "openAd.png", helper()->getOpenAdLocalPath());
  EXPECT_EQ(png, feed_test::readFile(helper()->getOpenAdLocalPath()));
  EXPECT_EQ(address, kite::Settings::shared().getStringForKey("loadedOpenImageURL", ""));
  EXPECT_TRUE(helper()->isOpenAdLoaded());
  EXPECT_TRUE(env.h.log().contains("image saved"));
  helper()->loadOpenAd();
  ASSERT_TRUE(env.settle());
  // The server's count is what proves this: a second fetch of the same image would leave the file
  // and the setting looking the same.
  EXPECT_EQ(1u, env.server.requestCount()) << "loaded: not fetched again";

  helper()->showOpenAd(scene);
  kite::Node* container = overlay();
  ASSERT_NE(nullptr, container);
  EXPECT_EQ(1, helper()->getCountOfThings("openAdShownTimesCount"));
  // The count is asserted because the children are then taken by index. The dim layer stands last
  // in the list although its z-order is -1.
  ASSERT_EQ(4u, container->getChildrenCount());
  auto* picture = dynamic_cast<kite::Sprite*>(container->getChildren().at(0));
  auto* open = dynamic_cast<kite::ControlButton*>(container->getChildren().at(1));
  auto* close = dynamic_cast<kite::ControlButton*>(container->getChildren().at(2));
  auto* dim = dynamic_cast<kite::LayerColor*>(container->getChildren().at(3));
  // A failed cast gives null, so this has to pass before the pointers are used.
  ASSERT_TRUE(picture && open && close && dim);
  // 480 wide > 320 high: the 40-unit image scales to (320 - 20) / 40, 300 units.
  EXPECT_EQ(kite::Vec2(240, 160), picture->getPosition());
  // 300 / 40 = 7.5. The image then covers x from 90 to 390 and y from 10 to 310, which the button
  // places and taps below depend on.
  EXPECT_FLOAT_EQ(7.5f, picture->getScaleX());
  // The buttons sit 20 units in from the image's lower corners: open at (370, 30), close at (110,
  // 30).
  EXPECT_EQ(kite::Vec2(240 + 150 - 20, 160 - 150 + 20), open->getPosition());
  EXPECT_EQ(kite::Vec2(240 - 150 + 20, 160 - 150 + 20), close->getPosition());
  EXPECT_TRUE(open->isVisible());
  EXPECT_FLOAT_EQ(1.0f, open->getScaleX());
  // Both buttons are disabled, yet taps at their places work below, so the taps must be handled by
  // position and not by the buttons' own events.
  EXPECT_FALSE(open->isEnabled());
  EXPECT_FALSE(close->isEnabled());
  EXPECT_EQ(150, dim->getOpacity());
  EXPECT_EQ(-1, dim->getLocalZOrder());
  EXPECT_EQ(255, container->getOpacity()) << "no fade-in";
  // Showing alone is not enough for this flag; it turns true after the tap below.
  EXPECT_FALSE(helper()->hasOpenAdShownAndClicked());

  // The open button lies inside the image: its tap is a tap on the image.
  env.h.tap(open->getPosition());
  EXPECT_EQ(
      std::vector<std::string>{
          R"({"calling_method_name":"openLink",)"
          R"("calling_method_params":{"link":"https://store.example/house"}})"},
      sentWith("openLink"));
  // What is recorded is the address of the image, not the link that was opened.
  EXPECT_EQ(address, kite::Settings::shared().getStringForKey("openedOpenImageURL", ""));
  EXPECT_TRUE(helper()->hasOpenAdShownAndClicked());
  EXPECT_EQ(nullptr, overlay()) << "a tap on the image closes the house ad";

  // The close area closes it, even where it overlaps the image; nothing sent.
  helper()->showOpenAd(scene);
  // An ad that has been tapped can be shown again, and each showing adds to the count.
  ASSERT_NE(nullptr, overlay());
  EXPECT_EQ(2, helper()->getCountOfThings("openAdShownTimesCount"));
  // The link opened by the first tap is still in the record and would spoil the check that this
  // tap sends none.
  kite::PlatformChannel::shared().clearRecord();
  // (110, 30) also lies within the image, which starts at x 90 and y 10. The close area therefore
  // has to be tested before the image, or this tap would open the link.
  env.h.tap(kite::Vec2(240 - 150 + 20, 160 - 150 + 20));
  EXPECT_EQ(nullptr, overlay());
  EXPECT_TRUE(sentWith("openLink").empty());
}

TEST_F(QFHelperOnlineTest, HouseAdWithoutALinkStillRecordsAndCloses) {
  env.serve("/house.png", feed_test::demoPng());
  const std::string address = env.server.url("/house.png");
  // "httpfoo" begins with "http" but is no web address, so a check of these four letters alone
  // would let it through.
  storeDocument(R"(,"c_imgae_URL":")" + address + R"(","c_imge_open_URL":"httpfoo")");
  helper()->loadOpenAd();
  ASSERT_TRUE(env.settle());
  helper()->showOpenAd(scene);
  ASSERT_NE(nullptr, overlay());
  env.h.tap(kite::Vec2(240, 160));
  EXPECT_TRUE(sentWith("openLink").empty());
  // The tap counts as an opening even though there was no link to send.
  EXPECT_EQ(address, kite::Settings::shared().getStringForKey("openedOpenImageURL", ""));
  EXPECT_EQ(nullptr, overlay());
}

TEST_F(QFHelperOnlineTest, HouseAdDownloadsAgainWhenItsFileIsMissingAndFailuresKeepState) {
  env.serve("/house.png", feed_test::demoPng());
  const std::string address = env.server.url("/house.png");
  storeDocument(R"(,"c_imgae_URL":")" + address + "\"");
  // Claims the image as loaded while no file exists. Being loaded needs both the file and a
  // setting equal to the current address.
  kite::Settings::shared().setStringForKey("loadedOpenImageURL", address);
  EXPECT_FALSE(helper()->isOpenAdLoaded()) << "the setting alone is not enough";
  helper()->showOpenAd(scene);
  EXPECT_EQ(nullptr, overlay()) << "not shown while it is not loaded";
  helper()->loadOpenAd();
  ASSERT_TRUE(env.settle());
  EXPECT_TRUE(helper()->isOpenAdLoaded());
  // The good image's bytes are kept to show that the failed downloads below do not touch the file.
  const std::string saved = feed_test::readFile(helper()->getOpenAdLocalPath());

  // A new address whose download fails: the file and the setting stay.
  struct Case {
    const char* path;
    int status;
    size_t missing;
  };
  // One reply has an error status and a complete body; the other has status 200 but a body that is
  // cut short. Neither may replace the saved image.
  for (const Case& c : {Case{"/gone.png", 404, 0}, Case{"/cut.png", 200, 40}}) {
    SCOPED_TRACE(c.path);
    testing_support::LoopbackReply reply;
    reply.status = c.status;
    reply.body = "not the image";
    reply.missingBytes = c.missing;
    env.server.reply(c.path, reply);
    storeDocument(R"(,"c_imgae_URL":")" + env.server.url(c.path) + "\"");
    // The old file is still there, but it belongs to another address, so it does not count as the
    // image of the new one.
    EXPECT_FALSE(helper()->isOpenAdLoaded());
    helper()->loadOpenAd();
    ASSERT_TRUE(env.settle());
    EXPECT_EQ(saved, feed_test::readFile(helper()->getOpenAdLocalPath()));
    EXPECT_EQ(address, kite::Settings::shared().getStringForKey("loadedOpenImageURL", ""));
    // A failure is not remembered as a success, so the ad stays unloaded for the new address.
    EXPECT_FALSE(helper()->isOpenAdLoaded());
  }
}

TEST_F(QFHelperOnlineTest, HouseAdAddressesThatAreNoWebAddressesAreNeverRequested) {
  // An empty address, a scheme that merely begins with "http", a file address and a bare path.
  for (const char* address : {"", "httpfoo://x/a.png", "file:///etc/passwd", "/openAd.png"}) {
    SCOPED_TRACE(address);
    storeDocument(std::string(R"(,"c_imgae_URL":")") + address + "\"");
    helper()->loadOpenAd();
    // Read straight after loadOpenAd(), with no settle(), because a request that was made would
    // still be waiting at this point.
    EXPECT_EQ(0u, kite::HttpClient::getInstance()->getPendingCount());
    EXPECT_FALSE(helper()->isOpenAdLoaded());
  }
}

TEST_F(QFHelperOnlineTest, HouseAdThatCannotBeWrittenLeavesNothingBehind) {
  env.serve("/house.png", feed_test::demoPng());
  storeDocument(R"(,"c_imgae_URL":")" + env.server.url("/house.png") + "\"");
  // A directory where the image file would go: the rename over it fails.
  ASSERT_TRUE(kite::FileUtils::shared().createDirectory(helper()->getOpenAdLocalPath()));
  helper()->loadOpenAd();
  ASSERT_TRUE(env.settle());
  // The setting must not be written unless the file is in place; otherwise it would name an image
  // that was never saved.
  EXPECT_FALSE(kite::Settings::shared().hasKey("loadedOpenImageURL"));
  EXPECT_FALSE(env.h.log().contains("image saved"));
  const std::vector<std::string> files = testing_support::filesUnder(env.h.writableDir());
  // The image is written under a temporary name before the rename, so a failed rename has to
  // remove that file too.
  for (const std::string& f : files) EXPECT_EQ(std::string::npos, f.find(".tmp")) << f;
}

}  // namespace
