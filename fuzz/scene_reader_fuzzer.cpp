// Feeds arbitrary bytes to the scene-file reader as one scene file: parsing,
// every node kind, registered classes with their call-backs, nested files
// (one of which nests itself), timelines run by name with and without a
// tween, and frames stepped so the timeline actions and call-backs run.
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kite/AnimationManager.h"
#include "kite/FileUtils.h"
#include "kite/Image.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrameCache.h"
#include "kite/View.h"

namespace {

// Implements both the custom-property and node-loaded interfaces on one node; the input gets one
// by naming the "Custom" class registered in fixture().
class Custom : public kite::Node,
               public kite::SceneFileCustomPropertyHandler,
               public kite::SceneFileNodeLoadedListener {
 public:
  bool onAssignCustomProperty(kite::Object*, const std::string& name,
                              const kite::Value& v) override {
    checksum += name.size() + v.asString().size();
    // Lets the input choose the answer through the name's length: "name" is accepted and "tag" is
    // refused.
    return name.size() % 2 == 0;
  }
  void onNodeLoaded(kite::Node* node, kite::NodeLoader*) override {
    // Touch the tree the way games do once a node is loaded.
    for (kite::Node* child : node->getChildren()) checksum += child->getTag();
  }
  size_t checksum = 0;
};

class CustomLoader : public kite::NodeLoader {
 public:
  kite::Node* createNode(kite::Node*, kite::SceneReader*) override {
    return kite::create<Custom>();
  }
};

// Replaces only the creation step, so whatever else SpriteLoader does runs on a plain Sprite.
class CustomSpriteLoader : public kite::SpriteLoader {
 public:
  kite::Node* createNode(kite::Node*, kite::SceneReader*) override {
    return kite::Sprite::create();
  }
};

// Stands in for the object that receives a file's member variables and call-backs. fixture() keeps
// one instance for the whole process, which matters because the call-backs it hands out hold a raw
// pointer to it.
class Owner : public kite::Node,
              public kite::SceneFileMemberVariableAssigner,
              public kite::SceneFileCallbackResolver {
 public:
  bool onAssignMemberVariable(kite::Object*, const std::string& name, kite::Node* node) override {
    if (name == "remove") node->removeFromParent();  // a hostile owner
    // Refuses names whose length is a multiple of three. "remove" has six letters, so that node is
    // both detached and refused.
    return name.size() % 3 != 0;
  }
  std::function<void(kite::Node*)> onResolveCallback(kite::Object*,
                                                     const std::string& name) override {
    // An empty function stands for a call-back that could not be resolved.
    if (name == "none") return {};
    // Captures the name by value, because the call-back runs long after the reference passed in
    // may have gone.
    return [this, name](kite::Node* root) {
      ++calls;
      // Call-backs that restart or stop the timeline mid-step.
      auto* manager = dynamic_cast<kite::AnimationManager*>(root->getUserObject());
      if (manager && name == "restart")
        manager->runAnimationsForSequenceNamed(manager->getRunningSequenceName());
      if (manager && name == "stop") manager->stopAnimations();
      // Takes the tree out of the scene while a frame may still be stepping it.
      if (name == "detach") root->removeFromParent();
    };
  }
  size_t calls = 0;
};

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

struct Fixture {
  kite::Scene* scene = nullptr;
  Owner* owner = nullptr;
  kite::SceneReader* reader = nullptr;
};

// Built on the first input and kept for the process, so files, scene and reader are set up once
// and later inputs pay only for their own scene.
Fixture& fixture() {
  static Fixture* f = [] {
    kite::setLogSink([](const kite::LogLine&) {});
    // A writable array, since mkdtemp replaces the X characters in place with the name of the new
    // directory.
    char pattern[] = "/tmp/kite-scene-fuzz-XXXXXX";
    const std::string dir = std::string(mkdtemp(pattern)) + "/";
    kite::Image image;
    image.initWithSize(8, 8, kite::Color4B(255, 0, 0, 255));
    image.saveToPng(dir + "img.png");
    // A valid nested file whose sequence starts by itself and names itself as the next one. At
    // 0.05 seconds it lasts about three ticks of 1/60.
    writeFile(dir + "inner.scene",
              R"({"root": {"kind": "sprite", "image": "img.png", "id": "r", "children": [
                   {"kind": "node", "id": "c"}]}, "sequences": [{"name": "s", "duration": 0.05,
                   "autoPlay": true, "next": "s", "tracks": [{"node": "c", "property": "rotation",
                   "keyframes": [{"time": 0, "value": 0}, {"time": 0.05, "value": 90}]}]}]})");
    // Names itself as its own child, so the reader has to stop the recursion.
    writeFile(dir + "loop.scene", R"({"root": {"kind": "file", "file": "loop"}})");
    // Few and short-lived particles keep each input cheap.
    writeFile(dir + "p.plist",
              "<plist><dict><key>maxParticles</key><integer>5</integer>"
              "<key>particleLifespan</key><real>0.1</real></dict></plist>");
    kite::FileUtils& files = kite::FileUtils::shared();
    // Set before the sprite frame is created, so that "img.png" and the nested files can be found
    // by their short names.
    files.setResourceRoot(dir);
    files.addSearchPath("/usr/share/fonts/truetype/dejavu");
    kite::SpriteFrameCache::shared().addSpriteFrame(
        kite::SpriteFrame::create("img.png", kite::Rect(0, 0, 4, 4)), "frame");

    // fontconfig loads its configuration once, keeping it behind offsets the
    // leak checker cannot follow: load it here, unwatched.
    __lsan_disable();
    kite::Label::createWithSystemFont("x", "sans-serif", 12);
    __lsan_enable();

    auto* fx = new Fixture();
    kite::SceneManager& sm = kite::SceneManager::shared();
    sm.setView(kite::View::create("fuzz", kite::Size(960, 640)));
    fx->scene = kite::Scene::create();
    sm.runWithScene(fx->scene);
    fx->owner = kite::create<Owner>();
    // Held apart from the scene, so the owner outlives any removal from it.
    fx->owner->retain();
    fx->scene->addChild(fx->owner);
    kite::NodeLoaderLibrary* library = kite::NodeLoaderLibrary::newDefault();
    library->registerLoader("Custom", kite::create<CustomLoader>());
    library->registerLoader("CustomSprite", kite::create<CustomSpriteLoader>());
    fx->reader = kite::SceneReader::create(library);
    // Must come before the tick below, which releases objects that nobody has retained; the
    // fixture's plain pointer holds no reference.
    fx->reader->retain();
    sm.tick(1.0 / 60);
    return fx;
  }();
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  kite::SceneManager& sm = kite::SceneManager::shared();
  // The reader is shared by all inputs, so issues from the last one are cleared first.
  f.reader->clearIssues();
  // The RefPtr keeps the root alive when a "detach" call-back removes it from the scene during a
  // tick; the code below still uses it.
  kite::RefPtr<kite::Node> root = f.reader->readFromString(
      std::string(reinterpret_cast<const char*>(data), size), "fuzz", f.owner);
  if (root) {
    f.scene->addChild(root.get());
    auto* manager = dynamic_cast<kite::AnimationManager*>(root->getUserObject());
    // Gives sequences that start by themselves a frame before others are run by name.
    sm.tick(1.0 / 60);
    if (manager) {
      float tween = 0;
      for (const std::string& name : manager->getSequenceNames()) {
        manager->runAnimationsForSequenceNamedTweenDuration(name, tween);
        // Alternates between no tween and 0.02 seconds. The tween is longer than one 1/60 tick, so
        // the next sequence starts while it is still under way.
        tween = tween > 0 ? 0 : 0.02f;
        manager->getSequenceDuration(name);
        sm.tick(1.0 / 60);
      }
      manager->setSpeed(3);
      sm.tick(1.0 / 60);
    }
    // Leaves the shared scene without this input's tree, so nothing carries over to the next one.
    root->removeFromParent();
  }
  sm.tick(1.0 / 60);  // releases what the input made
  return 0;
}
