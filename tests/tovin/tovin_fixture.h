// Shared set-up of the Tovin tests: a harness on a portrait phone (design
// 480 x 852) reading the generated "tovin" resource root as the game finds
// it, with the harness's own resource root searched first so that a test's
// fixture file replaces a generated one; the circle kinds registered in the
// shared registry, a recording audio backend and a running scene with a
// holder node standing in for a chunk.
#pragma once

#include <string>

#include "CircleKinds.h"
#include "Harness.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"

namespace tovin_test {

inline testing_support::HarnessOptions portrait() {
  testing_support::HarnessOptions o;
  o.frame = kite::Size(640, 1136);
  return o;
}

struct TovinEnv {
  explicit TovinEnv(testing_support::HarnessOptions options = portrait()) : h(options) {
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(KITE_TOVIN_RESOURCES);
    files.addSearchPath(h.resourceDir());
    files.addSearchPath("publish");
    files.addSearchPath("misc_res");
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    audio = &kite::Audio::shared().useRecordingBackend();
    CircleKinds::registerLoaders();
  }

  // Runs a plain scene holding `holder` (at origin) and steps one frame.
  void runHolder(const kite::Vec2& origin = kite::Vec2(0, 0)) {
    scene = kite::Scene::create();
    holder = kite::Node::create();
    holder->setPosition(origin);
    scene->addChild(holder);
    h.runScene(scene);
  }

  // The root of a scene file read with the shared registry; null when it
  // cannot be read.
  static kite::Node* read(const std::string& name, kite::Object* owner = nullptr) {
    kite::RefPtr<kite::SceneReader> reader =
        kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
    return reader->read(name, owner);
  }

  // A scene file from text, written to the harness's resource root.
  void writeScene(const std::string& name, const std::string& json) const {
    h.writeResource(name + ".scene", json);
  }

  testing_support::Harness h;
  kite::RecordingAudioBackend* audio = nullptr;
  kite::Scene* scene = nullptr;
  kite::Node* holder = nullptr;
};

}  // namespace tovin_test
