// Shared set-up of the Nomvale tests: a harness on the generated Nomvale
// resource root as the launch step finds it (search paths "publish" and
// "misc_res", the x2 resolution folder, content scale 2), with the
// harness's own resource root searched first for small fixtures; a fresh
// QFHelper and a recording audio backend. sceneOf() runs a new scene and
// hands back its game layer.
#pragma once

#include "Harness.h"
#include "NomGameScene.h"
#include "QFHelper.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/SceneManager.h"

namespace nom_test {

// The phone held upright, as the game is played: 320 x 480 design units.
inline testing_support::HarnessOptions portrait() {
  testing_support::HarnessOptions options;
  options.frame = kite::Size(640, 960);
  options.design = kite::Size(320, 480);
  return options;
}

struct NomEnv {
  explicit NomEnv(testing_support::HarnessOptions options = portrait()) : h(options) {
    QFHelper::resetForTesting();
    h.useGameResources(KITE_NOMVALE_RESOURCES);
    audio = &kite::Audio::shared().useRecordingBackend();
  }
  ~NomEnv() { QFHelper::resetForTesting(); }

  // Runs a new Nomvale scene (one frame stepped) and returns its layer.
  NomGameScene* runGame() {
    kite::Scene* scene = h.runScene(NomGameScene::createScene());
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<NomGameScene*>(scene->getChildren().at(0));
  }

  testing_support::Harness h;
  kite::RecordingAudioBackend* audio = nullptr;
};

// A running Nomvale scene on its home screen, the tutorial flag off unless
// asked for (a fresh install would start with the tutorial).
struct GameEnv {
  explicit GameEnv(bool tutorial = false, testing_support::HarnessOptions options = portrait())
      : env(options) {
    QFHelper::getInstance()->setIsInTut(tutorial);
    game = env.runGame();
  }
  // The tap to play, below the top band.
  void tapToPlay() {
    env.h.tap(kite::Vec2(game->getGamePlayNode()->getContentSize().width / 2, 100));
  }

  NomEnv env;
  NomGameScene* game = nullptr;
};

}  // namespace nom_test
