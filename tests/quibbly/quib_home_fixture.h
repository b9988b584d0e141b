// Shared set-up of the tests of Quibbly's home screen and carrot window: a
// harness on a portrait phone (design 480 x 852) reading the generated
// "quibbly" root, a fresh QFHelper and bridge, a recording audio backend;
// helpers that read the bridge messages sent and answer them.
#pragma once

#include <string>
#include <vector>

#include "BridgeMessage.h"
#include "GameEnv.h"
#include "Harness.h"
#include "PlatformBridge.h"
#include "QFHelper.h"
#include "QuibMain.h"
#include "kite/Audio.h"
#include "kite/EventDispatcher.h"
#include "kite/Node.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"

namespace quib_home_test {

constexpr int kAndroid = 3;
constexpr int kIPhone = 4;

inline testing_support::HarnessOptions portrait(int os = kAndroid, int language = 0) {
  testing_support::HarnessOptions o;
  o.frame = kite::Size(640, 1136);
  o.targetOs = os;
  o.language = language;
  return o;
}

inline bool shows(const kite::Node* node, const std::string& image) {
  const kite::Sprite* sprite = dynamic_cast<const kite::Sprite*>(node);
  return sprite && sprite->getTexture() &&
         sprite->getTexture() == kite::TextureCache::shared().addImage(image);
}

struct QuibEnv : testing_support::GameEnv {
  explicit QuibEnv(const testing_support::HarnessOptions& options = portrait())
      : GameEnv(KITE_QUIBBLY_RESOURCES, options) {
    QFHelper::getInstance();
  }

  // Runs a new home screen and steps one frame.
  QuibMain* runHome() {
    kite::Scene* scene = QuibMain::createScene();
    h.runScene(scene);
    home = scene->getChildren().empty() ? nullptr
                                        : dynamic_cast<QuibMain*>(scene->getChildren().at(0));
    kite::PlatformChannel::shared().clearRecord();
    return home;
  }

  // A plain running scene holding a node for a carrot shop.
  kite::Node* runHolder() {
    kite::Scene* scene = kite::Scene::create();
    holder = kite::Node::create();
    scene->addChild(holder);
    h.runScene(scene);
    return holder;
  }

  // A reply from the platform side, run by its handler two frames later.
  void reply(const std::string& json) {
    kite::PlatformChannel::shared().deliverReply(json);
    h.step(2);
  }
  // What the application dispatches on its return to the foreground after
  // a rating request.
  static void rateBack() {
    kite::SceneManager::shared().getEventDispatcher().dispatchCustomEvent(QFHelper::kRateBackEvent);
  }

  static int counter(const char* key) { return QFHelper::getInstance()->getCountOfThings(key); }
  static void setCounter(const char* key, int value) {
    QFHelper::getInstance()->setCountOfThings(key, value);
  }

  static std::vector<kite::Sprite*> spritesOf(const kite::Node* parent, const std::string& image);
  static const std::vector<std::string>& sent() { return kite::PlatformChannel::shared().sent(); }
  // The names of the messages sent, in order.
  static std::vector<std::string> sentNames() {
    std::vector<std::string> names;
    for (const std::string& text : sent()) names.push_back(decoded(text).getName());
    return names;
  }
  static BridgeMessage decoded(const std::string& text) {
    BridgeMessage m;
    std::string why;
    BridgeMessage::parse(text, m, why);
    return m;
  }
  static void clearSent() { kite::PlatformChannel::shared().clearRecord(); }

  QuibMain* home = nullptr;
  kite::Node* holder = nullptr;
};

inline std::vector<kite::Sprite*> QuibEnv::spritesOf(const kite::Node* parent,
                                                     const std::string& image) {
  std::vector<kite::Sprite*> found;
  for (kite::Node* child : parent->getChildren())
    if (shows(child, image)) found.push_back(static_cast<kite::Sprite*>(child));
  return found;
}

inline std::string message(const std::string& name) {
  return R"({"calling_method_name":")" + name + R"("})";
}
inline std::string message(const std::string& name, const std::string& params) {
  return R"({"calling_method_name":")" + name + R"(","calling_method_params":)" + params + "}";
}

template <class T>
std::vector<T*> childrenOf(const kite::Node* parent) {
  std::vector<T*> found;
  if (!parent) return found;
  for (kite::Node* child : parent->getChildren())
    if (T* t = dynamic_cast<T*>(child)) found.push_back(t);
  return found;
}

// The world position of a node's centre, where a tap hits it.
inline kite::Vec2 centreOf(const kite::Node* node) {
  const kite::Size& s = node->getContentSize();
  return node->convertToWorldSpace(kite::Vec2(s.width / 2, s.height / 2));
}

}  // namespace quib_home_test
