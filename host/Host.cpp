#include "Host.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "kite/Application.h"
#include "kite/Clock.h"
#include "kite/Config.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"

namespace {

constexpr double kFrameTime = 1.0 / 60;

std::string absolutePath(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  return path;
}

void printLine(const kite::LogLine& line) {
  if (line.level == kite::LogLevel::Plain) {
    std::printf("%s\n", line.text.c_str());
  } else {
    static const char* names[] = {"", "D", "I", "W", "E"};
    std::printf("%s/%s: %s\n", names[static_cast<int>(line.level)], line.tag.c_str(),
                line.text.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

bool Host::setUp() {
  if (!options_.quiet)
    kite::setLogSink(printLine);
  else
    kite::setLogSink([](const kite::LogLine&) {});

  if (!options_.inputFile.empty()) {
    std::FILE* f = std::fopen(options_.inputFile.c_str(), "rb");
    if (!f) {
      std::fprintf(stderr, "host: cannot open input '%s'\n", options_.inputFile.c_str());
      return false;
    }
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::string error;
    if (!parseScript(text, options_.inputFile, script_, error)) {
      std::fprintf(stderr, "host: %s\n", error.c_str());
      return false;
    }
  }

  kite::FileUtils& files = kite::FileUtils::shared();
  if (!files.createDirectory(options_.writableDir)) {
    std::fprintf(stderr, "host: cannot create writable directory '%s'\n",
                 options_.writableDir.c_str());
    return false;
  }
  files.setResourceRoot(absolutePath(options_.resourceDir));
  files.setWritablePath(absolutePath(options_.writableDir));
  kite::Config::shared().load(options_.configFile.empty()
                                  ? files.getResourceRoot() + "config.json"
                                  : options_.configFile);
  kite::Settings::shared().open(files.getWritablePath() + "settings.dat");

  kite::Platform::setTargetPlatform(options_.targetOs);
  kite::Platform::setTablet(options_.tablet);
  kite::Platform::setCurrentLanguage(options_.language);

  kite::Clock& clock = kite::Clock::shared();
  const int64_t start = options_.hasStartTime ? options_.startTime
                                              : static_cast<int64_t>(std::time(nullptr));
  clock.setStartInstant(start, 0);
  if (options_.hasUtcOffset) clock.setUtcOffset(options_.utcOffset);

  kite::SceneManager& sm = kite::SceneManager::shared();
  sm.setView(kite::View::create(
      "Game", kite::Size(static_cast<float>(options_.frameWidth),
                         static_cast<float>(options_.frameHeight))));
  return true;
}

void Host::deliver(const ScriptEvent& e) {
  kite::SceneManager& sm = kite::SceneManager::shared();
  switch (e.kind) {
    case ScriptEvent::Kind::TouchDown:
    case ScriptEvent::Kind::TouchMove:
    case ScriptEvent::Kind::TouchUp:
    case ScriptEvent::Kind::TouchCancel: {
      // The platform reports frame pixels, y down; the engine converts back.
      const kite::Vec2 pixels = sm.getView()->designToFrame(kite::Vec2(e.x, e.y));
      const ScriptEvent::Kind kind = e.kind;
      const int id = e.touchId;
      sm.post([kind, id, pixels] {
        kite::SceneManager& m = kite::SceneManager::shared();
        const kite::Vec2 p = m.getView()->frameToDesign(pixels);
        kite::EventDispatcher& d = m.getEventDispatcher();
        if (kind == ScriptEvent::Kind::TouchDown)
          d.touchBegan(id, p);
        else if (kind == ScriptEvent::Kind::TouchMove)
          d.touchMoved(id, p);
        else if (kind == ScriptEvent::Kind::TouchUp)
          d.touchEnded(id, p);
        else
          d.touchCancelled(id, p);
      });
      break;
    }
    case ScriptEvent::Kind::Background:
      sm.post([] {
        kite::log("host: entering the background");
        if (kite::Application* app = kite::Application::getInstance()) app->onEnterBackground();
      });
      break;
    case ScriptEvent::Kind::Foreground:
      sm.post([] {
        kite::log("host: returning to the foreground");
        if (kite::Application* app = kite::Application::getInstance()) app->onEnterForeground();
        kite::SceneManager::shared().getEventDispatcher().dispatchCustomEvent(
            kite::kEventComeToForeground);
      });
      break;
    case ScriptEvent::Kind::Quit:
      break;
  }
}

int Host::run() {
  if (!setUp()) return 2;
  kite::logTagged(kite::LogLevel::Info, "host", "frame %dx%d, language %d, os %d, %ld frames",
                  options_.frameWidth, options_.frameHeight, options_.language, options_.targetOs,
                  options_.frames);

  kite_application_create();
  kite::Application* app = kite::Application::getInstance();
  if (!app) {
    std::fprintf(stderr, "host: the library created no application\n");
    return 2;
  }
  if (!app->onLaunch()) kite::log("host: the launch step reported failure");

  kite::SceneManager& sm = kite::SceneManager::shared();
  size_t next = 0;
  long frame = 1;
  for (; frame <= options_.frames; ++frame) {
    bool quit = false;
    while (next < script_.size() && script_[next].frame <= frame) {
      if (script_[next].kind == ScriptEvent::Kind::Quit) quit = true;
      deliver(script_[next++]);
    }
    if (quit) break;
    sm.tick(kFrameTime);
  }
  kite::logTagged(kite::LogLevel::Info, "host", "ran %ld frames", frame - 1);
  tearDown();
  return 0;
}

void Host::tearDown() {
  kite::SceneManager::shared().reset();
  kite::Settings::shared().flush();
  std::fflush(stdout);
}
