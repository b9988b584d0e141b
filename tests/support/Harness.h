// The engine test harness: starts the engine headless with a chosen frame
// size, language, OS and clock; steps frames at 1/60 s; injects touches and
// life-cycle calls through the main-thread queue like the host; captures the
// log; gives each test a temporary writable directory and resource root.
#pragma once

#include <cstdint>
#include <string>

#include "kite/Geometry.h"
#include "kite/Log.h"

namespace kite {
class Scene;
}

namespace testing_support {

struct HarnessOptions {
  kite::Size frame{960, 640};
  kite::Size design{480, 320};
  int language = 0;
  int targetOs = 3;
  bool tablet = false;
  int64_t startSeconds = 1767225600;  // 2026-01-01T00:00:00Z
  long utcOffset = 0;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = HarnessOptions());
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  static constexpr double kDt = 1.0 / 60;
  void step(int frames = 1);
  void stepSeconds(double seconds);
  // Runs the scene and steps one frame so it is running.
  kite::Scene* runScene(kite::Scene* scene);

  // Touches in design units (y up), delivered in phase (a) of the next frame.
  void touchDown(int id, const kite::Vec2& p);
  void touchMove(int id, const kite::Vec2& p);
  void touchUp(int id, const kite::Vec2& p);
  // Down, one frame, up, one frame.
  void tap(const kite::Vec2& p);
  void background();
  void foreground();

  const std::string& writableDir() const { return writable_; }
  const std::string& resourceDir() const { return resources_; }
  // Writes a fixture file under the resource root (directories created).
  void writeResource(const std::string& relativePath, const std::string& content) const;
  // Re-opens the stored settings as a restarted process would.
  void restartSettings() const;
  // The launch step's look-up on a generated resource root: this harness's
  // own fixture files first, then the root's "publish" and "misc_res"
  // search paths with the x2 art folder, content scale factor 2.
  void useGameResources(const std::string& root) const;

  kite::LogCapture& log() { return log_; }

 private:
  HarnessOptions options_;
  std::string root_;
  std::string writable_;
  std::string resources_;
  kite::LogCapture log_;
};

// A fresh temporary directory; removed by removeTree.
std::string makeTempDir(const char* prefix);
void removeTree(const std::string& path);

}  // namespace testing_support
