// The cross-promotion feed against a real HTTP server on 127.0.0.1: the
// games document fetched, accepted by its identifier and stored, this
// game's entry sent over the bridge, the other games' images saved under
// hashed names inside the writable directory, every kind of bad reply and
// hostile document refused without a trace, and the pick with its overlay.
#include "QFAdManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "PromoDownload.h"
#include "feed_fixture.h"
#include "kite/ControlButton.h"
#include "kite/Platform.h"
#include "kite/Random.h"
#include "kite/Sprite.h"

namespace {

using feed_test::FeedEnv;
using feed_test::gamesDocument;
using feed_test::sentWith;
using testing_support::filesUnder;
using testing_support::isHashedImageName;
using testing_support::LoopbackReply;

// The tests serve the games document at this path; the first one checks that the request goes to
// /android_games.json.
const char* const kDocPath = QFAdManager::kGamesPathAndroid;

// Takes the members without their braces and returns the exact text expected on the bridge, so the
// order of the members counts.
std::string sendInfoText(const std::string& params) {
  return std::string(R"({"calling_method_name":"sendGameInfoToLocal","calling_method_params":{)") +
         params + "}}";
}

// Each test gets a new fixture and with it a new environment. A typical test serves the document
// and images, calls launch, and then reads the stored document, the bridge record, the written
// files and the server's request list.
class QFAdManagerTest : public ::testing::Test {
 protected:
  // The instance is asked for at each use and not kept, because several tests call resetForTesting
  // midway and a kept pointer would outlive that reset.
  QFAdManager* manager() { return QFAdManager::getInstance(); }
  std::string image(const std::string& path) { return env.server.url(path); }
  // Starts the fetch and waits for it to settle, so results may be read after it returns. It
  // returns void because ASSERT_TRUE needs that.
  void launch() {
    manager()->fetchAdsInfo();
    ASSERT_TRUE(env.settle());
  }
  // The files the feed wrote (the settings store aside).
  std::vector<std::string> written() {
    std::vector<std::string> files;
    // The rfind with position 0 is a prefix test. It leaves out the settings file and whatever
    // else starts with its name.
    for (const std::string& f : filesUnder(env.h.writableDir()))
      if (f.rfind(kite::Settings::kStoreFile, 0) != 0) files.push_back(f);
    return files;
  }

  FeedEnv env;
};

TEST_F(QFAdManagerTest, LaunchStoresTheDocumentSendsThisGameAndSavesTheOtherImages) {
  const std::string png = feed_test::demoPng();
  // Were the picture empty, the comparison with the saved file further down would prove nothing.
  ASSERT_FALSE(png.empty());
  env.serve("/img/a.png", png);
  env.serve("/img/b.JPG", "jpeg bytes");
  const std::string a = image("/img/a.png");
  // The extension is in capitals and followed by a query. The saved name must still end in ".jpg",
  // so the query is cut off and the letters made small.
  const std::string b = image("/img/b.JPG?v=2");
  const std::string own = image("/img/own.png");
  const std::string document = gamesDocument(
      R"({"name":"nomv","r":2,"c_imgae_URL":")" + a + R"("},)" +
      R"({"name":"ebwy","con":"on","r":1,"c_imgae_URL":")" + own + R"(","empty":"","rate":"5"},)" +
      R"({"name":"tovi","r":3,"c_imgae_URL":")" + b + R"("})");
  env.serve(kDocPath, document);
  env.serve("/img/b.JPG?v=2", "jpeg bytes");

  launch();
  EXPECT_EQ(document, env.stored());
  // The members arrive in alphabetical order, not in document order, without the empty string and
  // the number.
  EXPECT_EQ(std::vector<std::string>{sendInfoText(R"("c_imgae_URL":")" + own +
                                                  R"(","con":"on","name":"ebwy","rate":"5")")},
            sentWith("sendGameInfoToLocal"));
  const std::vector<std::string> requests = env.server.requestLines();
  // The document and two images. This game's own image is not among the requests.
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("GET /android_games.json HTTP/1.1", requests[0]);
  EXPECT_EQ(png, feed_test::readFile(QFAdManager::getLocalPathForUrl(a)));
  EXPECT_EQ("jpeg bytes", feed_test::readFile(QFAdManager::getLocalPathForUrl(b)));
  EXPECT_NE(QFAdManager::getLocalPathForUrl(a), QFAdManager::getLocalPathForUrl(b));
  EXPECT_EQ(".jpg", QFAdManager::getLocalPathForUrl(b).substr(
                        QFAdManager::getLocalPathForUrl(b).size() - 4));
  // For a saved image the settings hold its address under the address itself. The tests of failed
  // downloads check that this key is missing.
  for (const std::string& address : {a, b})
    EXPECT_EQ(address, kite::Settings::shared().getStringForKey(address, ""));
  EXPECT_EQ("", kite::Settings::shared().getStringForKey(own, "")) << "own image never fetched";
  const std::vector<std::string> files = written();
  EXPECT_EQ(2u, files.size());
  for (const std::string& f : files) EXPECT_TRUE(isHashedImageName(f)) << f;
  EXPECT_TRUE(env.h.log().contains("image saved"));
  EXPECT_TRUE(env.h.log().contains("GET completed"));

  // The next launch finds both files and downloads nothing.
  QFAdManager::resetForTesting();
  // The log is cleared so that "image saved" from the first launch cannot be taken for a second
  // download. The count of 4 is the earlier three requests and one more for the document.
  env.h.log().clear();
  launch();
  EXPECT_EQ(4u, env.server.requestCount());
  EXPECT_FALSE(env.h.log().contains("image saved"));
}

TEST_F(QFAdManagerTest, BadRepliesLeaveTheStoredDocumentAsItWas) {
  // Small limits let the oversized and slow cases fail quickly: 2000 bytes for a document, half a
  // second for a reply.
  env.useConfig(std::string(R"({"studio": {"documentHost": ")") + env.server.url("") +
                R"(", "parameterSetId": "5d3e9a71", "maxDocumentBytes": 2000},)" +
                R"("http": {"timeoutSeconds": 0.5}})");
  // An accepted document without entries. It differs from each reply below, so a reply stored by
  // mistake would show.
  const std::string previous = gamesDocument("");
  const std::string good = gamesDocument(R"({"name":"ebwy","con":"on"})");
  struct Case {
    const char* what;
    LoopbackReply reply;
    const char* logged;
  };
  // The body is a good document, so the refusal must come from the status. The other replies
  // likewise spoil one thing: the identifier, the length, the size, the time or the form.
  LoopbackReply missing;
  missing.status = 404;
  missing.body = good;
  LoopbackReply otherId;
  otherId.body = gamesDocument(R"({"name":"ebwy","con":"on"})", "0badc0de");
  LoopbackReply truncated;
  truncated.body = good;
  // The reply falls 50 bytes short of what was announced, although the body that arrives is a
  // complete document.
  truncated.missingBytes = 50;
  LoopbackReply oversized;
  oversized.body =
      gamesDocument(R"({"name":"ebwy","con":"on","pad":")" + std::string(3000, 'x') + "\"}");
  LoopbackReply slow;
  slow.body = good;
  slow.delaySeconds = 5;
  LoopbackReply notJson;
  notJson.body = "<html>maintenance</html>";
  LoopbackReply notObject;
  // The right identifier is there, but inside an array. The text parses and is refused for its
  // form.
  notObject.body = R"(["5d3e9a71"])";
  const Case cases[] = {{"404", missing, "response failed"},
                        {"other id", otherId, "0badc0de"},
                        {"truncated", truncated, "response failed"},
                        {"oversized", oversized, "maxDocumentBytes"},
                        {"slow", slow, "error buffer: "},
                        {"not json", notJson, "GetParseError "},
                        {"not an object", notObject, "DONE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every round puts back the earlier document and clears the bridge record and the log, so what
    // is checked afterwards comes from this reply alone. The reset lets the fetch start anew.
    kite::Settings::shared().setStringForKey(QFHelper::kOnlineParamKey, previous);
    kite::PlatformChannel::shared().clearRecord();
    env.h.log().clear();
    env.server.reply(kDocPath, c.reply);
    QFAdManager::resetForTesting();
    launch();
    EXPECT_EQ(previous, env.stored());
    EXPECT_TRUE(sentWith("sendGameInfoToLocal").empty());
    EXPECT_TRUE(env.h.log().contains(c.logged));
  }
}

TEST_F(QFAdManagerTest, SlowDocumentArrivesAtALaterFrameWhileFramesRun) {
  LoopbackReply slow;
  slow.body = gamesDocument(R"({"name":"ebwy","con":"on"})");
  slow.delaySeconds = 0.3;
  env.server.reply(kDocPath, slow);
  // Despite its name this is the frame number at the time of the request. More than five frames
  // must pass until the document is in, which shows that the 0.3 s wait does not hold up the
  // frames.
  const uint64_t sent = kite::SceneManager::shared().getFrameNumber();
  launch();
  EXPECT_EQ(slow.body, env.stored());
  EXPECT_GT(kite::SceneManager::shared().getFrameNumber(), sent + 5);
  EXPECT_EQ(1u, sentWith("sendGameInfoToLocal").size());
}

TEST_F(QFAdManagerTest, WithoutAHostNothingIsRequested) {
  // A missing host, another scheme, an address with a query and text that is no address. None may
  // lead to a request, and the pending count shows this at once without waiting.
  for (const char* host : {"", "ftp://127.0.0.1", "http://127.0.0.1/?x", "not a host"}) {
    SCOPED_TRACE(host);
    env.useConfig(std::string(R"({"studio": {"documentHost": ")") + host + "\"}}");
    env.h.log().clear();
    manager()->fetchAdsInfo();
    EXPECT_EQ(0u, kite::HttpClient::getInstance()->getPendingCount());
    EXPECT_TRUE(
        env.h.log().contains("QFAdManager: games document not requested: "
                             "studio.documentHost"));
  }
  EXPECT_EQ(0u, env.server.requestCount());
}

TEST_F(QFAdManagerTest, FailedImagesLeaveNoFileAndNoRecord) {
  // The limit of 1000 bytes is passed by a single byte in /big.png, which is 1001 long.
  env.useConfig(std::string(R"({"studio": {"documentHost": ")") + env.server.url("") +
                R"(", "parameterSetId": "5d3e9a71", "maxImageBytes": 1000}})");
  LoopbackReply truncated;
  truncated.body = "partial image";
  truncated.missingBytes = 100;
  env.server.reply("/cut.png", truncated);
  env.serve("/gone.png", "missing", 404);
  env.serve("/big.png", std::string(1001, 'x'));
  env.serve("/empty.png", "");
  // The first four are on the test server and fail in four ways: cut short, status 404, too large,
  // empty. The rest are not http addresses and must not be requested at all, so the count is the
  // document plus four.
  const std::vector<std::string> addresses = {
      image("/cut.png"),       image("/gone.png"),        image("/big.png"), image("/empty.png"),
      "ftp://127.0.0.1/x.png", "httpx://127.0.0.1/x.png", "/etc/passwd",     "file:///etc/passwd"};
  std::string entries;
  for (size_t i = 0; i < addresses.size(); ++i)
    entries += (i ? "," : "") + std::string(R"({"name":"g)") + std::to_string(i) +
               R"(","c_imgae_URL":")" + addresses[i] + "\"}";
  env.serve(kDocPath, gamesDocument(entries));

  launch();
  EXPECT_EQ(5u, env.server.requestCount()) << "only the http addresses are requested";
  EXPECT_TRUE(written().empty());
  // No settings key may remain for a failed image, since a saved image is recorded under its
  // address.
  for (const std::string& address : addresses)
    EXPECT_FALSE(kite::Settings::shared().hasKey(address)) << address;
  EXPECT_FALSE(env.h.log().contains("image saved"));

  // The next walk tries again.
  QFAdManager::resetForTesting();
  launch();
  // The failures left nothing that would pass for a finished download, so the second launch makes
  // the same five requests again.
  EXPECT_EQ(10u, env.server.requestCount());
}

TEST_F(QFAdManagerTest, UnwritableFolderLeavesNothingBehind) {
  env.serve("/a.png", feed_test::demoPng());
  env.serve(kDocPath, gamesDocument(R"({"name":"g","c_imgae_URL":")" + image("/a.png") + "\"}"));
  // A file where the image folder would go.
  std::ofstream(env.h.writableDir() + "promo") << "in the way";
  launch();
  // The image is still downloaded; the failure comes when it is to be saved.
  EXPECT_EQ(2u, env.server.requestCount());
  // The blocking file is all that may remain, with no partly written image beside it.
  EXPECT_EQ(std::vector<std::string>{"promo"}, written());
  EXPECT_FALSE(kite::Settings::shared().hasKey(image("/a.png")));
  EXPECT_FALSE(env.h.log().contains("image saved"));
  EXPECT_TRUE(env.h.log().contains("not saved"));
}

TEST_F(QFAdManagerTest, HostileDocumentWritesOnlyHashedFilesInsideTheWritableDirectory) {
  const std::string png = feed_test::demoPng();
  // Addresses with parent-directory steps, plain and percent-encoded, an absolute path and names
  // without an extension. The files must get hashed names whatever the address says.
  const std::vector<std::string> paths = {"/x/../../../evil.png", "/a/..%2f..%2fevil.png",
                                          "/%2e%2e/%2e%2e/etc/x", "/tmp/abs.png",
                                          "/deep/aaaa/../evil"};
  // Entries of the wrong type come first, to show that the walk goes on past them. This game's
  // entry mixes strings, one of them 20000 characters long, with a number and an object.
  std::string entries = R"("x",null,[],{"name":{"a":1}},{"name":"ebwy","con":"on",)"
                        R"("path":"../../etc/passwd","huge":")" +
                        std::string(20000, 'h') + R"(","num":5,"obj":{"k":"v"}},)";
  for (size_t i = 0; i < paths.size(); ++i) {
    env.serve(paths[i], png);
    // The weight is a string here. It matters for the pick, not for the download.
    entries += R"({"name":"g)" + std::to_string(i) + R"(","r":"heavy","c_imgae_URL":")" +
               image(paths[i]) + R"("},)";
  }
  entries += R"({"name":"abs","c_imgae_URL":"/etc/passwd"},{"name":"n","c_imgae_URL":7})";
  env.serve(kDocPath, gamesDocument(entries));
  // The parent of the writable directory is listed before and after the launch, so a file written
  // one level too high would show up as a difference.
  const std::string root = env.h.writableDir() + "../";
  const std::vector<std::string> before = filesUnder(root);

  launch();
  ASSERT_FALSE(env.stored().empty());
  for (const std::string& f : written()) EXPECT_TRUE(isHashedImageName(f)) << f;
  // Without this the loop over the names would also pass if nothing had been saved.
  EXPECT_FALSE(written().empty());
  // Outside the writable directory nothing changed.
  std::vector<std::string> outside, outsideBefore;
  for (const std::string& f : filesUnder(root))
    if (f.rfind("writable/", 0) != 0) outside.push_back(f);
  for (const std::string& f : before)
    if (f.rfind("writable/", 0) != 0) outsideBefore.push_back(f);
  EXPECT_EQ(outsideBefore, outside);
  // Only string members of this game's entry reach the bridge.
  const std::vector<std::string> info = sentWith("sendGameInfoToLocal");
  ASSERT_EQ(1u, info.size());
  // The string goes to the bridge unchanged even though it looks like a path.
  EXPECT_NE(std::string::npos, info[0].find(R"("path":"../../etc/passwd")"));
  EXPECT_EQ(std::string::npos, info[0].find(R"("num")"));
  EXPECT_EQ(std::string::npos, info[0].find(R"("obj")"));
}

TEST_F(QFAdManagerTest, OffSwitchEndsTheWalkAndSendsNothing) {
  env.serve("/before.png", feed_test::demoPng());
  env.serve("/after.png", feed_test::demoPng());
  env.serve(kDocPath,
            gamesDocument(R"({"name":"a","c_imgae_URL":")" + image("/before.png") +
                          R"("},{"name":"ebwy","con":"off","x":"y"},)" +
                          R"({"name":"b","c_imgae_URL":")" + image("/after.png") + "\"}"));
  launch();
  // Switching off also marks the promotion as shown. Tests that want to see the pick itself decide
  // must clear that flag first.
  EXPECT_TRUE(manager()->gethadShownAd());
  EXPECT_EQ(nullptr, manager()->getMAppInfoDict());
  EXPECT_TRUE(sentWith("sendGameInfoToLocal").empty());
  EXPECT_TRUE(feed_test::readFile(QFAdManager::getLocalPathForUrl(image("/before.png"))).size());
  EXPECT_EQ(2u, env.server.requestCount()) << "the entry after \"off\" is not looked at";
}

TEST_F(QFAdManagerTest, ChineseDeviceUsesTheChineseImageAndStillSendsItsEntry) {
  // The language is set before the launch because it decides which image member the walk reads.
  kite::Platform::setCurrentLanguage(static_cast<int>(kite::LanguageType::Chinese));
  env.serve("/cn.png", feed_test::demoPng());
  env.serve(kDocPath,
            gamesDocument(R"({"name":"ebwy","con":"on"},)"
                          R"({"name":"a","c_imgae_URL":")" +
                          image("/en.png") + R"(","c_imgae_URL_cn":")" + image("/cn.png") +
                          R"("},{"name":"b","c_imgae_URL":")" + image("/en2.png") + "\"}"));
  launch();
  // The document and the one Chinese image. The entry that has just the plain member is not
  // requested.
  EXPECT_EQ(2u, env.server.requestCount());
  EXPECT_EQ("GET /cn.png HTTP/1.1", env.server.requestLines().back());
  EXPECT_EQ(1u, sentWith("sendGameInfoToLocal").size());
}

// The pick and the overlay, which nothing in the game calls.
class QFAdManagerPickTest : public QFAdManagerTest {
 protected:
  // The scene must be running before an overlay is asked for. The images are served here, ahead of
  // the launch in storeWeights that downloads them.
  void SetUp() override {
    scene = env.h.runScene(kite::Scene::create());
    env.serve("/p1.png", feed_test::demoPng());
    env.serve("/p2.png", feed_test::demoPng());
  }
  // Builds a document with this game first and two weighted entries after it, then launches, so
  // both images are on disk when the pick runs. The last parameter replaces the switch of this
  // game's entry.
  void storeWeights(int first, int second, const std::string& own = R"("con":"on")") {
    env.serve(
        kDocPath,
        gamesDocument(R"({"name":"ebwy",)" + own + R"(},{"name":"a","r":)" + std::to_string(first) +
                      R"(,"c_imgae_URL":")" + image("/p1.png") +
                      R"(","c_imge_open_URL":"https://store.example/a"},)" + R"({"name":"b","r":)" +
                      std::to_string(second) + R"(,"c_imgae_URL":")" + image("/p2.png") +
                      R"(","c_imge_open_URL":"https://store.example/b"})"));
    launch();
  }
  // Finds the overlay by its z order of 993 among the children of the scene, and gives null if
  // none is open.
  kite::Node* overlay() const {
    for (kite::Node* child : scene->getChildren())
      if (child->getLocalZOrder() == 993) return child;
    return nullptr;
  }
  // The link the shown promotion opens, found by tapping its image.
  std::string tapImage() {
    // The record is cleared first so that just this tap is counted. The point is the middle of the
    // 480 x 320 design. Unless exactly one link was sent, the result is empty.
    kite::PlatformChannel::shared().clearRecord();
    env.h.tap(kite::Vec2(240, 160));
    const std::vector<std::string> sent = sentWith("openLink");
    return sent.size() == 1 ? sent[0] : "";
  }
  static std::string openLink(const char* link) {
    return std::string(R"({"calling_method_name":"openLink","calling_method_params":{"link":")") +
           link + "\"}}";
  }
  kite::Scene* scene = nullptr;
};

TEST_F(QFAdManagerPickTest, OverlayLayoutAndTaps) {
  storeWeights(0, 0);
  manager()->showLocalAvailableAd();
  kite::Node* container = overlay();
  ASSERT_NE(nullptr, container);
  EXPECT_TRUE(manager()->gethadShownAd());
  // The dim layer is fourth in the list although its z order of -1 places it behind the other
  // three.
  ASSERT_EQ(4u, container->getChildrenCount());
  auto* picture = dynamic_cast<kite::Sprite*>(container->getChildren().at(0));
  auto* open = dynamic_cast<kite::ControlButton*>(container->getChildren().at(1));
  auto* close = dynamic_cast<kite::ControlButton*>(container->getChildren().at(2));
  auto* dim = dynamic_cast<kite::LayerColor*>(container->getChildren().at(3));
  ASSERT_TRUE(picture && open && close && dim);
  // A 40-unit image: min(0.9 * 320 / 40, 0.83 * 480 / 40) = 7.2, so 288 wide.
  EXPECT_EQ(kite::Vec2(240, 160), picture->getPosition());
  EXPECT_FLOAT_EQ(7.2f, picture->getScaleX());
  // Half of the 288 units is 144. The open button sits 20 units in from the lower right corner, at
  // (364, 36), and the close button 10 units in from the upper right one, at (374, 294).
  EXPECT_EQ(kite::Vec2(240 + 144 - 20, 160 - 144 + 20), open->getPosition());
  EXPECT_EQ(kite::Vec2(240 + 144 - 10, 160 + 144 - 10), close->getPosition());
  EXPECT_FALSE(open->isVisible());
  EXPECT_TRUE(close->isVisible());
  // Both buttons start disabled. The tap on the close button further down works because the fade
  // has been stepped through by then.
  EXPECT_FALSE(open->isEnabled());
  EXPECT_FALSE(close->isEnabled());
  EXPECT_FLOAT_EQ(30.0f / close->getContentSize().width, close->getScaleX());
  EXPECT_FLOAT_EQ(30.0f / open->getContentSize().width, open->getScaleX());
  EXPECT_EQ(-1, dim->getLocalZOrder());
  EXPECT_EQ(150, dim->getOpacity());
  EXPECT_TRUE(container->isCascadeOpacityEnabled());
  EXPECT_EQ(0, container->getOpacity());
  env.h.stepSeconds(0.25);
  EXPECT_EQ(255, container->getOpacity()) << "fades in over 0.2 s";

  // Weights 0 and 0 draw t = 0: the first candidate.
  EXPECT_EQ(openLink("https://store.example/a"), tapImage());
  // A tap on the image leaves a mark under its address with "opened" appended. The second half of
  // the test shows that a marked image is passed over.
  EXPECT_EQ("yes", kite::Settings::shared().getStringForKey(image("/p1.png") + "opened", ""));
  EXPECT_EQ(container, overlay()) << "a tap on the image leaves it open";
  env.h.tap(kite::Vec2(100, 300));
  EXPECT_EQ(container, overlay()) << "a tap elsewhere does nothing";
  // The position is used directly as a tap point, which relies on the container having the same
  // coordinates as the scene.
  env.h.tap(close->getPosition());
  EXPECT_EQ(nullptr, overlay());

  // Shown once a run; and an opened promotion is no candidate again.
  manager()->showLocalAvailableAd();
  EXPECT_EQ(nullptr, overlay());
  // Clearing the flag allows a second overlay in the same run. The first image is marked as
  // opened, so the second is the one left.
  manager()->sethadShownAd(false);
  manager()->showLocalAvailableAd();
  ASSERT_NE(nullptr, overlay());
  EXPECT_EQ(openLink("https://store.example/b"), tapImage());
}

TEST_F(QFAdManagerPickTest, WeightsChooseByTheRunningSum) {
  storeWeights(3, 5);
  // Weights 3 and 5: t = floor(d / 2^31 * 8); 0..3 picks the first, 4..8 the second.
  bool sawFirst = false, sawSecond = false;
  for (long seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    kite::random::seed(seed);
    // The same single-precision arithmetic as in the expected pick. A draw close to 2^31 can round
    // to 1.0, and t is then 8, which is why the upper range includes it.
    const float unit = static_cast<float>(kite::random::next31()) / 2147483648.0f;
    const int t = static_cast<int>(unit * 8.0f);
    // The generator is seeded again so that the manager's draw is the very number just used for
    // the prediction.
    kite::random::seed(seed);
    manager()->sethadShownAd(false);
    manager()->showLocalAvailableAd();
    ASSERT_NE(nullptr, overlay());
    // The first candidate wins while t does not exceed its running sum of 3. A draw of 0.45 gives
    // 3.6, so t is 3 and the first is chosen; 0.5 gives 4 and the second.
    const bool first = t <= 3;
    (first ? sawFirst : sawSecond) = true;
    EXPECT_EQ(openLink(first ? "https://store.example/a" : "https://store.example/b"), tapImage());
    // The tap marked the shown image as opened. Both marks are removed so that the next seed again
    // chooses between two candidates.
    kite::Settings::shared().removeKey(image("/p1.png") + "opened");
    kite::Settings::shared().removeKey(image("/p2.png") + "opened");
    // An overlay stays open after a tap on its image, and the search by z order would find this
    // one again in the next round.
    overlay()->removeFromParent();
  }
  // Twelve seeds must produce both outcomes, otherwise the loop would have tested one branch.
  EXPECT_TRUE(sawFirst && sawSecond);
}

TEST_F(QFAdManagerPickTest, NothingShownUnlessThisGameIsOn) {
  // The pick needs the exact "on". The value "yes" does not end the walk as "off" does, yet it
  // shows nothing either.
  for (const char* own : {R"("con":"off")", R"("con":"yes")", R"("x":"y")"}) {
    SCOPED_TRACE(own);
    QFAdManager::resetForTesting();
    storeWeights(1, 1, own);
    // The "off" case sets the flag during the launch. With it cleared, the missing overlay is due
    // to the switch and not to an earlier showing.
    manager()->sethadShownAd(false);
    manager()->showLocalAvailableAd();
    EXPECT_EQ(nullptr, overlay());
  }
}

TEST_F(QFAdManagerPickTest, LinkThatIsNoWebAddressOpensNothingButIsRecorded) {
  // This launch saves the image, which is then shown directly with a chosen link, without the
  // pick.
  storeWeights(1, 0);
  manager()->showAdInScene(scene, image("/p1.png"), "market://details?id=x");
  ASSERT_NE(nullptr, overlay());
  EXPECT_EQ("", tapImage());
  // The mark is set by the tap itself, whether or not the link is passed on.
  EXPECT_EQ("yes", kite::Settings::shared().getStringForKey(image("/p1.png") + "opened", ""));
}

}  // namespace
