// The loading overlay: one texture every loadFrameInterval frames, the
// load-complete call-back once, the outside poll, touches swallowed, and a
// call-back that drops the overlay or replaces the scene.
#include "QFLoadingNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLoaderLibrary.h"
#include "QFO.h"
#include "VisibleRect.h"
#include "kite/ControlButton.h"
#include "kite/FileUtils.h"
#include "kite/Label.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/TextureCache.h"
#include "overlay_fixture.h"

namespace {

using overlay_test::OverlayEnv;

// Puts the overlay over a parent node, steps frames and records on which frame its call-backs run.
// Files are taken first, one per interval of five frames, and the completion runs in the same
// frame as the last one; with a poll set, asking starts an interval later. Later tests let the
// completion call-back destroy the overlay or its scene, so a node pointer kept by a test must not
// be used after that. These three pictures make a list long enough to tell single steps from
// loading everything at once.
const std::vector<std::string> kThreeFiles = {"about_app_emberway.png", "about_app_tovin.png",
                                              "about_app_kelvey.png"};

// The parent becomes the overlay's owner and the returned pointer is only borrowed. The overlay's
// origin is put at the view's centre, which is why its children have positions relative to that
// point.
QFLoadingNode* showOverlay(OverlayEnv& env) {
  QFLoadingNode* node = QFLoadingNode::create();
  if (!node) return nullptr;
  env.parent->addChild(node);
  node->setPosition(VisibleRect::center());
  return node;
}

kite::Label* captionOf(const QFLoadingNode* node) {
  // Looks at direct children only and returns the first label, or null when there is none.
  for (kite::Node* child : node->getChildren())
    if (auto* label = dynamic_cast<kite::Label*>(child)) return label;
  return nullptr;
}

// The scene file's root: the child that is neither the dim layer nor the caption.
kite::Node* sceneRootOf(const QFLoadingNode* node) {
  for (kite::Node* child : node->getChildren())
    if (child != node->getDimLayer() && !dynamic_cast<kite::Label*>(child)) return child;
  return nullptr;
}

TEST(QFLoadingNodeTest, BuildsTheDimLayerSceneFileAndCaption) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  ASSERT_TRUE(node);
  ASSERT_TRUE(node->getDimLayer());
  EXPECT_EQ(node->getDimLayer()->getColor(), kite::Color3B(0, 0, 0));
  EXPECT_EQ(node->getDimLayer()->getOpacity(), 200);
  // With the overlay at (240, 160), this offset brings the layer's corner back to (0, 0), so it
  // starts at the view's corner.
  EXPECT_EQ(node->getDimLayer()->getPosition(), kite::Vec2(-240, -160));
  EXPECT_EQ(node->getDimLayer()->getLocalZOrder(), 0);
  EXPECT_EQ(node->getChildrenCount(), 3u) << "dim layer, scene file root, caption";
  EXPECT_FALSE(env.h.log().contains("could not be read"));
  EXPECT_EQ(node->getLoadFrameInterval(), 5);

  kite::Node* root = sceneRootOf(node);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getPosition(), kite::Vec2(0, 0));
  // Above the dim layer's 0, so the spinner is drawn over the darkening and not under it.
  EXPECT_EQ(root->getLocalZOrder(), 4);
  EXPECT_EQ(root->getChildrenCount(), 1u) << "the spinner of \"wisp_loading\"";

  const kite::Label* caption = captionOf(node);
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->getTTFConfig().fontFilePath, QFLoadingNode::kCaptionFont);
  EXPECT_FLOAT_EQ(caption->getFontSize(), 15);
  EXPECT_EQ(caption->getPosition(), kite::Vec2(0, -30)) << "30 units below the centre";
  EXPECT_EQ(caption->getLocalZOrder(), 4);
}

TEST(QFLoadingNodeTest, CaptionIsTheTranslationOfLoading) {
  const struct {
    kite::LanguageType language;
    const char* caption;
  } cases[] = {
      {kite::LanguageType::English, QFLoadingNode::kCaptionKey},
      {kite::LanguageType::Chinese, "加载中..."},
      {kite::LanguageType::French, "CHARGEMENT..."},
      {kite::LanguageType::Spanish, "CARGANDO..."},
      {kite::LanguageType::Korean, "로딩 중..."},
      {kite::LanguageType::Japanese, "読み込み中..."},
      {kite::LanguageType::German, QFLoadingNode::kCaptionKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    testing_support::HarnessOptions options;
    // The language goes in with the options because the caption is made when the overlay is
    // created, so it must be set before that.
    options.language = static_cast<int>(c.language);
    OverlayEnv env(options);
    QFLoadingNode* node = showOverlay(env);
    ASSERT_TRUE(node && captionOf(node));
    EXPECT_EQ(captionOf(node)->getString(), c.caption);
  }
}

// The loading scene file is read on the engine's built-in kinds only: a class that
// the shared registry knows is built as its plain kind here.
TEST(QFLoadingNodeTest, TheSceneFileIsReadWithoutTheSharedRegistry) {
  OverlayEnv env;
  setupQFLoaderLibrary();
  // Replaces the overlay's scene file with a root that names a registered class, so the two ways
  // of reading it give different types.
  env.h.writeResource(
      std::string("publish/") + QFLoadingNode::kSceneFile + kite::SceneReader::kExtension,
      R"({"version": 1, "root": {"kind": "node", "class": "QFO"}})");
  kite::FileUtils::shared().setResourceRoot(env.h.resourceDir());
  kite::RefPtr<kite::SceneReader> shared(kite::SceneReader::create(nullptr));
  // This is the control: it proves that the file names the class correctly. Without it, a misspelt
  // class would also yield a plain node and the last check would pass for nothing.
  ASSERT_TRUE(dynamic_cast<QFO*>(shared->read(QFLoadingNode::kSceneFile)))
      << "the shared registry builds the class";

  QFLoadingNode* node = showOverlay(env);
  ASSERT_TRUE(node);
  // Checked for null first, so that the failed cast below means another type and not a missing
  // root.
  kite::Node* root = sceneRootOf(node);
  ASSERT_TRUE(root);
  EXPECT_EQ(dynamic_cast<QFO*>(root), nullptr);
}

// Frame n is the n-th frame after the overlay was added to the running scene.
TEST(QFLoadingNodeTest, LoadsOneFileEveryFiveFramesThenCompletesOnce) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  ASSERT_TRUE(node);
  std::vector<int> completedOn;
  int frame = 0;
  node->setFilesToLoad(kThreeFiles);
  // The call-back reads `frame` by reference, so it notes the frame being stepped when it runs.
  node->setOnLoadComplete([&](QFLoadingNode* sender) {
    EXPECT_EQ(sender, node);
    completedOn.push_back(frame);
  });
  // Each load is checked on the frame before it and on its own frame, such as 4 and 5. The last
  // row runs on to frame 40 to show that the index stops at 3.
  const struct {
    int frame, loaded;
  } expected[] = {{4, 0}, {5, 1}, {9, 1}, {10, 2}, {14, 2}, {15, 3}, {40, 3}};
  for (const auto& e : expected) {
    while (frame < e.frame) {
      // Counted up before the step, so a call-back in the fifth step records 5 and not 4.
      ++frame;
      env.h.step();
    }
    SCOPED_TRACE(frame);
    EXPECT_EQ(node->getLoadedIndex(), e.loaded);
  }
  // One entry proves both the frame and that the 25 frames after it brought no second call.
  EXPECT_EQ(completedOn, std::vector<int>{15});
  for (const std::string& file : kThreeFiles)
    EXPECT_NE(kite::TextureCache::shared().getTextureForKey(file), nullptr) << file;
}

TEST(QFLoadingNodeTest, AMissingFileStillCountsAsAStep) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  int completions = 0;
  // The missing file comes first: it uses up frame 5, and the second file on frame 10 still
  // completes the list.
  node->setFilesToLoad({"no_such_art.png", "about_app_tovin.png"});
  node->setOnLoadComplete([&](QFLoadingNode*) { ++completions; });
  env.h.step(10);
  EXPECT_EQ(node->getLoadedIndex(), 2);
  EXPECT_EQ(completions, 1);
}

TEST(QFLoadingNodeTest, AnEmptyListWithoutPollNeverCompletes) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  int completions = 0;
  node->setOnLoadComplete([&](QFLoadingNode*) { ++completions; });
  // Covers 24 intervals of five frames, so completing on any of them would show.
  env.h.step(120);
  EXPECT_EQ(completions, 0);
}

TEST(QFLoadingNodeTest, ThePollIsAskedEveryIntervalUntilItAnswersTrue) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  int frame = 0;
  std::vector<int> askedOn, completedOn;
  node->setOnLoading([&](QFLoadingNode*) {
    askedOn.push_back(frame);
    // False on frames 5 and 10, true on 15. The loop goes on to frame 40, so asking again after
    // the true answer would add entries.
    return askedOn.size() == 3;
  });
  node->setOnLoadComplete([&](QFLoadingNode*) { completedOn.push_back(frame); });
  for (frame = 1; frame <= 40; ++frame) env.h.step();
  EXPECT_EQ(askedOn, (std::vector<int>{5, 10, 15}));
  EXPECT_EQ(completedOn, std::vector<int>{15});
}

TEST(QFLoadingNodeTest, ThePollStartsOnceEveryFileIsLoaded) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  int frame = 0;
  std::vector<int> askedOn, completedOn;
  node->setFilesToLoad({"about_app_tovin.png"});
  node->setOnLoading([&](QFLoadingNode*) {
    askedOn.push_back(frame);
    return true;
  });
  node->setOnLoadComplete([&](QFLoadingNode*) { completedOn.push_back(frame); });
  for (frame = 1; frame <= 20; ++frame) env.h.step();
  // The completion ran with the load on frame 5; the poll's true finds it gone.
  EXPECT_EQ(completedOn, std::vector<int>{5});
  // The load took frame 5, so the first question falls on frame 10. Its true answer ends the
  // asking, or 15 and 20 would follow.
  EXPECT_EQ(askedOn, std::vector<int>{10});
}

// The call-back drops the overlay (its only owner is the parent) or replaces
// the scene: nothing may touch the overlay's members afterwards (ASan).
TEST(QFLoadingNodeTest, CallBackThatDropsTheOverlayIsSafe) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  node->setFilesToLoad({"about_app_tovin.png"});
  int completions = 0;
  node->setOnLoadComplete([&completions](QFLoadingNode* sender) {
    ++completions;
    sender->dismiss();
  });
  env.h.step();
  // The step has released the reference left from creation, so the parent holds the last one. With
  // another holder, dismiss() would not destroy the node and the test would prove nothing.
  ASSERT_EQ(node->referenceCount(), 1u);
  // The overlay goes on the fourth of these steps; the rest run without it. From then on `node`
  // dangles and only the parent is asked.
  env.h.step(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(env.parent->getChildrenCount(), 0u);
}

// The per-frame step run straight from a caller (no scheduler holding the
// node): the call-back that drops the overlay's only owner, and with it the
// call-back itself, must find nothing touched afterwards.
TEST(QFLoadingNodeTest, DirectStepWithCallBackThatDropsTheOverlayIsSafe) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  env.h.step();
  // Leaves the direct update() call below as the only thing that drives the overlay.
  node->unscheduleUpdate();
  // With an interval of 1, a single update loads the only file and completes.
  node->setLoadFrameInterval(1);
  node->setFilesToLoad({"about_app_tovin.png"});
  // Shared and captured by value, so the test can still read the counter after the call-back has
  // been destroyed with the overlay.
  auto completions = std::make_shared<int>(0);
  node->setOnLoadComplete([completions](QFLoadingNode* sender) {
    ++*completions;
    sender->dismiss();
    ++*completions;  // the call-back's own captures are still there
  });
  ASSERT_EQ(node->referenceCount(), 1u);
  // The interval counts calls and not seconds, so a time step of 0 is enough. `node` is gone when
  // this returns.
  node->update(0);
  EXPECT_EQ(*completions, 2);
  EXPECT_EQ(env.parent->getChildrenCount(), 0u);
}

TEST(QFLoadingNodeTest, CallBackThatReplacesTheSceneIsSafe) {
  OverlayEnv env;
  QFLoadingNode* node = showOverlay(env);
  node->setFilesToLoad(kThreeFiles);
  int completions = 0;
  kite::Scene* next = nullptr;
  node->setOnLoadComplete([&](QFLoadingNode*) {
    ++completions;
    next = kite::Scene::create();
    kite::SceneManager::shared().replaceScene(next);
  });
  // Completion falls on frame 15, which leaves 15 frames for the new scene to take over and for a
  // stray second call to show.
  env.h.step(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(kite::SceneManager::shared().getRunningScene(), next);
}

TEST(QFLoadingNodeTest, TouchesReachNothingBelowTheOverlay) {
  OverlayEnv env;
  int below = 0;
  kite::ControlButton* under = kite::ControlButton::create("under", "ws.ttf", 20);
  // As large as the view, so each of the three taps would press it if the overlay let touches
  // through.
  under->setPreferredSize(kite::Size(480, 320));
  under->setPosition(240, 160);
  under->addTargetWithActionForControlEvents(
      under, [&below](kite::Object*, kite::Control::EventType) { ++below; },
      kite::Control::EventType::TouchDown);
  env.parent->addChild(under);
  showOverlay(env);
  env.h.step();
  for (const kite::Vec2& p : {kite::Vec2(5, 5), kite::Vec2(240, 160), kite::Vec2(475, 315)})
    env.h.tap(p);
  EXPECT_EQ(below, 0);
  // Shows that the overlay received every tap, so the zero above is not due to taps that reached
  // nothing. The text is matched exactly as it is logged.
  EXPECT_EQ(env.h.log().count("touch loding menu"), 3u);
}

TEST(QFLoadingNodeTest, NamedFactoryOnlyInitialises) {
  OverlayEnv env;
  // This form skips the building done by create(), so code using it must expect a null dim layer
  // and no caption.
  QFLoadingNode* node = QFLoadingNode::create("ignored");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getChildrenCount(), 0u);
  EXPECT_EQ(node->getDimLayer(), nullptr);
}

}  // namespace
