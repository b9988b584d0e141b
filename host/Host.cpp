/*
 * Drives the application through a scripted or windowed run and turns the outcome into an exit
 * status. run() sets up logging, paths, settings, audio, clock and view, then starts the bridge
 * and the renderer, and only then creates and launches the application, which can rely on all of
 * them. Each pass of the frame loop posts input, hands over bridge replies, ticks the scene
 * manager by a fixed step and then records what was drawn. tearDown() stops the services and saves
 * the settings last. Nearly all state lives in the engine's shared objects, so the order of these
 * steps matters.
 */
#include "Host.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "AudioLog.h"
#include "BridgeEndpoint.h"
#include "FrameHashes.h"
#include "HostLog.h"
#include "StopSignals.h"
#include "kite/Application.h"
#include "kite/Audio.h"
#include "kite/Clock.h"
#include "kite/Config.h"
#include "kite/FileUtils.h"
#include "kite/Http.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/Renderer.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"

namespace {

// The step given to each tick whatever the real time, so a headless run does not depend on the
// machine's speed.
constexpr double kFrameTime = 1.0 / 60;

std::string absolutePath(const std::string& path) {
  char buf[PATH_MAX];
  // realpath fails when the path does not exist; the path is then used as given.
  if (realpath(path.c_str(), buf)) return buf;
  return path;
}

// The window when asked for and available, else headless; null when GL
// cannot start at all (the run goes on without drawing).
std::unique_ptr<kite::Renderer> createRenderer(const HostOptions& o) {
  const kite::Size frame(static_cast<float>(o.frameWidth), static_cast<float>(o.frameHeight));
  if (o.window) {
    if (auto r = kite::Renderer::create(kite::RenderMode::Window, frame, "Game")) {
      kite::logTagged(kite::LogLevel::Info, "host", "drawing in a window");
      return r;
    }
    kite::logTagged(kite::LogLevel::Info, "host", "no window; drawing headless");
  }
  auto r = kite::Renderer::create(kite::RenderMode::Headless, frame);
  if (!r) kite::logTagged(kite::LogLevel::Info, "host", "no renderer; running without drawing");
  return r;
}

void saveScreenshot(const kite::Renderer& renderer, const std::string& dir, long frame) {
  // Wide enough for any frame number: 6 characters of prefix, at most 19 digits, 4 of suffix and
  // the terminator make 30. Frame 42 becomes "frame-00042.png".
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05ld.png", frame);
  const std::string path = dir + "/" + name;
  if (renderer.saveFrameToPng(path))
    kite::logTagged(kite::LogLevel::Info, "host", "wrote %s", path.c_str());
}

// Holds a window run to 60 frames a second of real time; after a stall it
// resumes from now instead of racing to catch up.
class FramePacer {
 public:
  void wait() {
    using namespace std::chrono;
    // Deadlines advance from the previous deadline, not from now, so small oversleeps do not add
    // up.
    next_ += duration_cast<steady_clock::duration>(duration<double>(kFrameTime));
    const auto now = steady_clock::now();
    // Up to 100 ms behind, the old deadline stands and sleep_until returns at once until the lag
    // is made up: 50 ms takes about three quick frames. Further behind, the lag is dropped.
    if (next_ + milliseconds(100) < now) next_ = now;
    std::this_thread::sleep_until(next_);
  }

 private:
  // Starts at construction, so the pacer is made just before the loop; made earlier, it would
  // count launch time as lag.
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

}  // namespace

bool Host::setUp() {
  // The log sink comes first, so that the steps below already log through it, or stay silent in a
  // quiet run. Failures here go to stderr directly and show either way.
  HostLog::showFrames(options_.logFrames);
  if (!options_.quiet)
    kite::setLogSink([](const kite::LogLine& line) { HostLog::print(line); });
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
  struct stat root {};
  // The resource root must exist already, while the writable directory is created when needed.
  if (::stat(options_.resourceDir.c_str(), &root) != 0 || !S_ISDIR(root.st_mode)) {
    std::fprintf(stderr, "host: resource root '%s' is not a directory (see --resources)\n",
                 options_.resourceDir.c_str());
    return false;
  }
  if (!files.createDirectory(options_.writableDir)) {
    std::fprintf(stderr, "host: cannot create writable directory '%s'\n",
                 options_.writableDir.c_str());
    return false;
  }
  // Both paths must be set before the configuration and the settings are opened, as their file
  // names are built from them.
  files.setResourceRoot(absolutePath(options_.resourceDir));
  files.setWritablePath(absolutePath(options_.writableDir));
  kite::Config::shared().load(options_.configFile.empty() ? files.getResourceRoot() + "config.json"
                                                          : options_.configFile);
  kite::Settings::shared().open(files.getWritablePath() + kite::Settings::kStoreFile);

  // The real mixer, or the recorder when no audio driver opens at all; made
  // at the first sound, so start-up neither loads the mixer nor opens a device.
  const bool audioLog = options_.audioLog;
  // The flag is captured by value because the factory runs after this function has returned. With
  // logging on, a missing backend is replaced inside AudioLog; without it, the null goes back to
  // the engine.
  kite::Audio::shared().useBackendFactory([audioLog] {
    std::unique_ptr<kite::AudioBackend> audio = kite::createSdlAudioBackend();
    if (audioLog) audio = std::make_unique<AudioLog>(std::move(audio));
    return audio;
  });

  kite::Platform::setTargetPlatform(options_.targetOs);
  kite::Platform::setTablet(options_.tablet);
  kite::Platform::setCurrentLanguage(options_.language);

  kite::Clock& clock = kite::Clock::shared();
  // A given start time makes the clock repeatable between runs; otherwise the run starts at the
  // system's current time.
  const int64_t start =
      options_.hasStartTime ? options_.startTime : static_cast<int64_t>(std::time(nullptr));
  clock.setStartInstant(start, 0);
  if (options_.hasUtcOffset) clock.setUtcOffset(options_.utcOffset);

  kite::SceneManager& sm = kite::SceneManager::shared();
  // deliver() and the window events convert coordinates through this view, so it must be in place
  // before the first input.
  sm.setView(kite::View::create("Game", kite::Size(static_cast<float>(options_.frameWidth),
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
      // The values are copied out because the posted function may run after `e` is gone. The
      // conversion back to design coordinates is done inside it, with the view in place at that
      // time.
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
        // The application is looked up when the function runs, and a missing one is skipped.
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
    // Nothing to post: run() sees the quit event itself and leaves the loop.
    case ScriptEvent::Kind::Quit:
      break;
  }
}

// Gives 2 when start-up fails, a stop signal's own status when one arrived, kExitSaveFailed when
// only the last save failed, and otherwise 0.
int Host::run() {
  // Before the audio start-up, which leaves handlers already in place alone.
  StopSignals::install();
  // Dumping needs only the settings store, so it skips the rest of the set-up and launches no
  // application.
  if (options_.dumpSettings) return dumpSettings();
  if (!setUp()) return 2;
  BridgeEndpoint bridge;
  std::string bridgeError;
  // Comes after setUp(), which sets the writable path used for the default transcript, and before
  // the application exists, so messages sent during launch are caught too.
  if (!bridge.start(options_.bridgeReplies,
                    options_.bridgeTranscript.empty()
                        ? kite::FileUtils::shared().getWritablePath() + "bridge-transcript.jsonl"
                        : options_.bridgeTranscript,
                    !options_.quiet, bridgeError)) {
    std::fprintf(stderr, "host: %s\n", bridgeError.c_str());
    return 2;
  }
  kite::logTagged(kite::LogLevel::Info, "host", "frame %dx%d, language %d, os %d, %ld frames",
                  options_.frameWidth, options_.frameHeight, options_.language, options_.targetOs,
                  options_.frames);

  if (!options_.screenshotDir.empty() &&
      !kite::FileUtils::shared().createDirectory(options_.screenshotDir)) {
    std::fprintf(stderr, "host: cannot create screenshot directory '%s'\n",
                 options_.screenshotDir.c_str());
    return 2;
  }
  std::unique_ptr<kite::Renderer> renderer = createRenderer(options_);
  // Asks the renderer, not the options, since a window that was asked for may have fallen back to
  // headless.
  const bool windowed = renderer && renderer->getMode() == kite::RenderMode::Window;
  FrameHashes hashes;
  if (!options_.frameHashesFile.empty()) {
    std::string error;
    if (!hashes.open(options_.frameHashesFile, error)) {
      std::fprintf(stderr, "host: %s\n", error.c_str());
      return 2;
    }
    if (!renderer) kite::logTagged(kite::LogLevel::Info, "host", "no frames drawn to hash");
  }

  kite_application_create();
  kite::Application* app = kite::Application::getInstance();
  if (!app) {
    std::fprintf(stderr, "host: the library created no application\n");
    return 2;
  }
  if (hooks_.beforeLaunch) hooks_.beforeLaunch(*app);
  // A failed launch is only logged and the run goes on; a false result from the afterLaunch hook
  // does end it.
  if (!app->onLaunch()) kite::log("host: the launch step reported failure");
  if (hooks_.afterLaunch && !hooks_.afterLaunch(*app)) {
    tearDown();
    return 2;
  }
  // Again, in case a start-up step put its own in place.
  StopSignals::install();

  kite::SceneManager& sm = kite::SceneManager::shared();
  // Index of the next script event. It only moves forward, so an event placed behind one with a
  // later frame waits for that one.
  size_t next = 0;
  long frame = 1;
  // A window without a length runs until it is closed.
  const long lastFrame = windowed && !options_.framesGiven ? LONG_MAX : options_.frames;
  size_t nextShot = 0;
  FramePacer pacer;
  // The renderer's count after the last frame; a changed count after a tick means that the tick
  // drew something.
  uint64_t drawn = renderer ? renderer->getFramesDrawn() : 0;
  for (; frame <= lastFrame; ++frame) {
    // A stop signal ends the run between frames.
    if (StopSignals::received()) break;
    bool quit = false;
    if (windowed) {
      // The mouse is touch 0; the platform reports frame pixels, y down.
      for (const kite::WindowEvent& w : renderer->pollWindowEvents()) {
        if (w.kind == kite::WindowEvent::Kind::Close) {
          // The other events of this poll are still posted, but the loop ends before another tick.
          quit = true;
          continue;
        }
        ScriptEvent e;
        e.kind = w.kind == kite::WindowEvent::Kind::PointerDown ? ScriptEvent::Kind::TouchDown
                 : w.kind == kite::WindowEvent::Kind::PointerUp ? ScriptEvent::Kind::TouchUp
                                                                : ScriptEvent::Kind::TouchMove;
        // Converted to design coordinates because deliver() expects the script's units and
        // converts them to pixels itself.
        const kite::Vec2 p = sm.getView()->frameToDesign(kite::Vec2(w.x, w.y));
        e.x = p.x;
        e.y = p.y;
        deliver(e);
      }
    }
    // Events for frame 5 are posted before the tick of frame 5. A quit at frame 10 ends the run
    // before that tick, so 9 frames are run.
    while (next < script_.size() && script_[next].frame <= frame) {
      if (script_[next].kind == ScriptEvent::Kind::Quit) quit = true;
      deliver(script_[next++]);
    }
    if (quit) break;
    // Set before the replies and the tick, so that what they log carries this frame's number.
    HostLog::setFrame(frame);
    bridge.beforeFrame(frame);
    sm.tick(kFrameTime);
    // A tick that drew nothing gets no line, so frame numbers in the file can have gaps.
    if (renderer && hashes.isOpen() && renderer->getFramesDrawn() != drawn)
      hashes.add(frame,
                 renderer->readPixels(0, 0, renderer->getFrameWidth(), renderer->getFrameHeight()));
    if (renderer) drawn = renderer->getFramesDrawn();
    // The list must be in ascending order. With 3, 3, 7, frame 3 is saved once, and frame 4 steps
    // over both entries.
    const auto& shots = options_.screenshotFrames;
    while (nextShot < shots.size() && shots[nextShot] < frame) ++nextShot;
    if (renderer && nextShot < shots.size() && shots[nextShot] == frame)
      saveScreenshot(*renderer, options_.screenshotDir, frame);
    // Only a window is held to real time; a headless run goes as fast as it can.
    if (windowed) pacer.wait();
  }
  // Screenshots without times: the last frame of the run.
  if (renderer && !options_.screenshotDir.empty() && options_.screenshotFrames.empty() && frame > 1)
    saveScreenshot(*renderer, options_.screenshotDir, frame - 1);
  const int signal = StopSignals::received();
  if (signal)
    kite::logTagged(kite::LogLevel::Info, "host", "%s: ending the run", StopSignals::name(signal));
  // `frame` is the one not run, whether the loop ended by itself or by a break: after 60 full
  // frames it is 61.
  kite::logTagged(kite::LogLevel::Info, "host", "ran %ld frames", frame - 1);
  hashes.close();
  const bool saved = tearDown();
  if (!saved)
    kite::logTagged(kite::LogLevel::Info, "host", "the last save of %s failed",
                    kite::Settings::shared().getPath().c_str());
  // The signal is read again below because one may have arrived since the first look.
  std::fflush(stdout);
  // A stop signal's status stands over a failed save; one during the
  // tear-down counts too.
  if (const int stop = StopSignals::received()) return StopSignals::exitStatus(stop);
  return saved ? 0 : kExitSaveFailed;
}

bool Host::tearDown() {
  // Network, scenes and audio go down before the flush, so that a setting changed while they stop
  // is still saved. The result is that of the flush alone.
  kite::HttpClient::getInstance()->shutdown();
  kite::SceneManager::shared().reset();
  kite::Audio::shared().reset();
  const bool saved = kite::Settings::shared().flush();
  kite::Settings::shared().checkpoint();
  std::fflush(stdout);
  return saved;
}

int Host::dumpSettings() const {
  kite::FileUtils& files = kite::FileUtils::shared();
  files.setWritablePath(absolutePath(options_.writableDir));
  kite::Settings& settings = kite::Settings::shared();
  settings.open(files.getWritablePath() + kite::Settings::kStoreFile);
  const std::string text = settings.dump();
  // Written by length, so a zero byte in the dump does not cut it short.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  settings.close();
  return 0;
}
