// QFLoadingNode: the overlay shown while a scene set's art goes into the
// texture cache. It dims the view, swallows every touch, shows the loading
// scene file and caption, loads one texture every loadFrameInterval frames
// and then runs its load-complete call-back once. It never removes itself:
// its owner replaces the scene from the call-back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class QFLoadingNode : public kite::Node {
 public:
  using LoadingCheck = std::function<bool(QFLoadingNode*)>;
  using Completion = std::function<void(QFLoadingNode*)>;

  static constexpr int kDefaultFrameInterval = 5;
  // The loading scene file (read on the built-in node kinds only), and the
  // caption's translation key and font.
  static constexpr const char* kSceneFile = "wisp_loading";
  static constexpr const char* kCaptionKey = "LOADING...";
  static constexpr const char* kCaptionFont = "ws.ttf";

  // Builds the overlay (initData).
  static QFLoadingNode* create();
  // Only initialises the node; the name is ignored.
  static QFLoadingNode* create(const std::string& name);

  bool init() override;
  virtual bool init(const std::string& name);

  virtual std::vector<std::string> getFilesToLoad() const { return filesToLoad; }
  virtual void setFilesToLoad(const std::vector<std::string>& files) {
    if (&files != &filesToLoad) filesToLoad = files;
  }
  virtual int getLoadFrameInterval() const { return loadFrameInterval; }
  virtual void setLoadFrameInterval(int frames) { loadFrameInterval = frames; }
  // No listener calls these.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // Polled every interval once no file is left; true ends the loading.
  void setOnLoading(const LoadingCheck& check) { onLoading = check; }
  void setOnLoadComplete(const Completion& completion) { onLoadComplete = completion; }
  int getLoadedIndex() const { return loadedIndex; }
  kite::LayerColor* getDimLayer() const { return dimLayer.get(); }
  void dismiss() { removeFromParent(); }

  void update(float dt) override;

 private:
  bool initData();
  // Runs onLoadComplete once; it is cleared first, so a call-back that
  // replaces the scene or sets a new call-back is safe.
  void complete();

  std::vector<std::string> filesToLoad;
  int loadedIndex = 0;
  kite::RefPtr<kite::LayerColor> dimLayer;
  LoadingCheck onLoading;
  Completion onLoadComplete;
  int loadFrameInterval = kDefaultFrameInterval;
  int frameCounter = 0;
};
