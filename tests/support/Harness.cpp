/*
 * Brings the engine's process-wide singletons to a known state for one test and clears them again
 * afterwards. The constructor makes a temporary directory, points files and settings at it,
 * applies the options and creates the view; the destructor undoes this and deletes the directory.
 * Touches and life-cycle calls are only queued, so they take effect when a later step() ticks the
 * scene manager. Because the singletons are shared, two harnesses must not be alive at the same
 * time.
 */
#include "Harness.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "kite/Application.h"
#include "kite/Audio.h"
#include "kite/Clock.h"
#include "kite/Config.h"
#include "kite/FileUtils.h"
#include "kite/Http.h"
#include "kite/Platform.h"
#include "kite/PlatformChannel.h"
#include "kite/Random.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace testing_support {

// mkdtemp replaces the six X characters in place, which is why it gets the string's own writable
// buffer. Returns an empty string when the directory cannot be made.
std::string makeTempDir(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  char* made = mkdtemp(&pattern[0]);
  return made ? std::string(made) : std::string();
}

void removeTree(const std::string& path) {
  // An empty path is what a failed makeTempDir returns, so there is nothing to delete.
  if (path.empty()) return;
  // FTW_DEPTH visits a directory's contents before the directory, which remove() needs because it
  // deletes only empty ones. FTW_PHYS does not follow symbolic links, so their targets outside the
  // tree survive. The walk stops at the first entry that cannot be removed.
  nftw(
      path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

Harness::Harness(HarnessOptions options) : options_(options) {
  root_ = makeTempDir("kite-test-");
  writable_ = root_ + "/writable/";
  resources_ = root_ + "/resources/";
  mkdir(writable_.c_str(), 0755);
  mkdir(resources_.c_str(), 0755);

  kite::SceneManager& sm = kite::SceneManager::shared();
  sm.reset();
  kite::FileUtils& files = kite::FileUtils::shared();
  files.reset();
  files.setResourceRoot(resources_);
  files.setWritablePath(writable_);
  kite::Config::shared().reset();
  // The shared settings may still be open on an earlier test's file, so they are closed before
  // opening this harness's own.
  kite::Settings::shared().close();
  kite::Settings::shared().open(writable_ + kite::Settings::kStoreFile);
  kite::Platform::setTargetPlatform(options_.targetOs);
  kite::Platform::setTablet(options_.tablet);
  kite::Platform::setCurrentLanguage(options_.language);
  kite::Clock::shared().setStartInstant(options_.startSeconds, 0);
  kite::Clock::shared().setUtcOffset(options_.utcOffset);
  // A fixed seed gives each test the same random sequence on every run.
  kite::random::seed(0);
  kite::Audio::shared().reset();
  kite::PlatformChannel::shared().clearRecord();

  sm.setView(kite::View::create("test", options_.frame));
  sm.getView()->setDesignResolutionSize(options_.design.width, options_.design.height,
                                        kite::ResolutionPolicy::FixedWidth);
}

Harness::~Harness() {
  // HTTP work stops first, so no request is still running while the singletons below are cleared.
  // Scenes go before the textures and sprite frames they use, and the settings are closed before
  // their file is deleted with the root.
  kite::HttpClient::getInstance()->shutdown();
  kite::HttpClient::getInstance()->clearSentRequests();
  kite::SceneManager::shared().reset();
  kite::Audio::shared().reset();
  kite::TextureCache::shared().removeAllTextures();
  kite::SpriteFrameCache::shared().removeSpriteFrames();
  kite::Settings::shared().close();
  kite::FileUtils::shared().reset();
  kite::Config::shared().reset();
  removeTree(root_);
}

void Harness::step(int frames) {
  // Each tick advances by the fixed kDt however long it really took, so results do not depend on
  // the speed of the machine.
  for (int i = 0; i < frames; ++i) kite::SceneManager::shared().tick(kDt);
}

// Rounds to the nearest frame: 2 s is 120 frames, and 0.01 s is 0.6 of a frame and becomes 1.
void Harness::stepSeconds(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }

kite::Scene* Harness::runScene(kite::Scene* scene) {
  kite::SceneManager::shared().runWithScene(scene);
  step(1);
  return scene;
}

// The lambda copies the id and the point, so the caller may pass a temporary even though the touch
// is delivered in a later frame.
void Harness::touchDown(int id, const kite::Vec2& p) {
  kite::SceneManager::shared().post(
      [id, p] { kite::SceneManager::shared().getEventDispatcher().touchBegan(id, p); });
}

void Harness::touchMove(int id, const kite::Vec2& p) {
  kite::SceneManager::shared().post(
      [id, p] { kite::SceneManager::shared().getEventDispatcher().touchMoved(id, p); });
}

void Harness::touchUp(int id, const kite::Vec2& p) {
  kite::SceneManager::shared().post(
      [id, p] { kite::SceneManager::shared().getEventDispatcher().touchEnded(id, p); });
}

void Harness::tap(const kite::Vec2& p) {
  touchDown(0, p);
  // The press gets a frame of its own, so the release arrives as a separate event in the next one.
  step(1);
  touchUp(0, p);
  step(1);
}

void Harness::background() {
  kite::SceneManager::shared().post([] {
    // Tests may run without an Application, hence the null check.
    if (auto* app = kite::Application::getInstance()) app->onEnterBackground();
  });
}

void Harness::foreground() {
  kite::SceneManager::shared().post([] {
    // The application resumes before the event goes out, so listeners run after it. The event is
    // sent even without an application.
    if (auto* app = kite::Application::getInstance()) app->onEnterForeground();
    kite::SceneManager::shared().getEventDispatcher().dispatchCustomEvent(
        kite::kEventComeToForeground);
  });
}

void Harness::writeResource(const std::string& relativePath, const std::string& content) const {
  std::string path = resources_ + relativePath;
  // Creates each parent directory in turn, starting behind the resource root: "publish/a/b.png"
  // makes "publish", then "publish/a". A directory that already exists makes mkdir fail, which is
  // harmless and ignored.
  for (size_t i = resources_.size(); i < path.size(); ++i)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  std::ofstream out(path, std::ios::binary);
  out << content;
}

void Harness::useGameResources(const std::string& root) const {
  kite::FileUtils& files = kite::FileUtils::shared();
  // writeResource() keeps writing to resources_, so a test can put its own files in front of the
  // generated ones without changing the generated root.
  files.setResourceRoot(root);
  files.addSearchPath(resources_);
  files.addSearchPath("publish");
  files.addSearchPath("misc_res");
  files.addResolutionDirectory("resources-iphonehd");
  kite::SceneManager::shared().setContentScaleFactor(2);
}

void Harness::restartSettings() const {
  kite::Settings::shared().close();
  kite::Settings::shared().open(writable_ + kite::Settings::kStoreFile);
}

}  // namespace testing_support
