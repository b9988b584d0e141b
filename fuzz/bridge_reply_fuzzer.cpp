// Feeds arbitrary bytes to the platform bridge as one reply from the platform
// side: through the channel, the parser and the routing, with handlers
// waiting on a running node and on one that has left the scene, and frames
// stepped so the queued handler calls run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PlatformBridge.h"
#include "kite/Dictionary.h"
#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/PlatformChannel.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

namespace {

class Target : public kite::Node {
 public:
  static Target* create() { return kite::create<Target>(); }
  // Reads everything and keeps the dictionary, as the games' handlers do.
  void onReply(kite::Node*, kite::Dictionary* data) {
    kept = data;
    if (data)
      for (const std::string& key : data->keys()) checksum += data->getString(key).size();
    // Churn the registry from inside a handler call.
    removeReplyHandlers("fuzz");
    addReplyHandler("fuzz", "r", &Target::onReply, this);
  }
  kite::RefPtr<kite::Dictionary> kept;
  size_t checksum = 0;
};

struct Fixture {
  Target* running = nullptr;
  Target* gone = nullptr;
};

Fixture& fixture() {
  static Fixture* f = [] {
    kite::setLogSink([](const kite::LogLine&) {});
    auto* fx = new Fixture();
    kite::Scene* scene = kite::Scene::create();
    kite::SceneManager::shared().runWithScene(scene);
    fx->running = Target::create();
    fx->gone = Target::create();
    fx->gone->retain();  // kept outside the scene
    scene->addChild(fx->running);
    addReplyHandler("fuzz", "r", &Target::onReply, fx->running);
    addReplyHandler("other", "receiveOnlinParams", &Target::onReply, fx->running);
    addReplyHandler("gone", "gone", &Target::onReply, fx->gone);
    kite::SceneManager::shared().tick(1.0 / 60);
    return fx;
  }();
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  kite::PlatformChannel::shared().deliverReply(
      std::string(reinterpret_cast<const char*>(data), size));
  kite::SceneManager::shared().tick(1.0 / 60);  // parsed and queued
  kite::SceneManager::shared().tick(1.0 / 60);  // handler runs
  // Calls queued on the node outside the scene never run: drop them so they
  // do not pile up over millions of inputs.
  f.gone->stopAllActions();
  return 0;
}
