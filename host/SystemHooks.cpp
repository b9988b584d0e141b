#include "SystemHooks.h"

#include <cstdio>
#include <string>

#include "EWGame.h"
#include "GameApp.h"
#include "QFHelper.h"
#include "SceneTable.h"
#include "kite/Log.h"

namespace {

void printKnownScenes(const std::string& name) {
  std::string known;
  for (const std::string& n : SceneTable::names()) known += (known.empty() ? "" : ", ") + n;
  std::fprintf(stderr, "host: unknown --scene '%s'; known scenes: %s\n", name.c_str(),
               known.c_str());
}

// The level list is read while the launch step builds its first scene, so
// the range is known only after it.
bool enterLevel(long level) {
  const int count = QFHelper::getInstance()->levelCount();
  if (level >= count) {
    std::fprintf(stderr, "host: --level %ld is outside the level list (%d levels, 0 to %d)\n",
                 level, count, count - 1);
    return false;
  }
  kite::logTagged(kite::LogLevel::Info, "host", "entering level %ld", level);
  EWGame::enterLevel(static_cast<int>(level), false);
  return true;
}

}  // namespace

bool SystemHooks::make(HostOptions& options, HostHooks& hooks) {
  SceneTable::Factory factory = nullptr;
  const std::string name = options.firstScene;
  std::string set;
  if (!name.empty()) {
    factory = SceneTable::find(name);
    if (!factory) {
      printKnownScenes(name);
      return false;
    }
    if (!options.resourceDirGiven) set = SceneTable::resourceSet(name);
    if (!set.empty()) {
      while (options.resourceDir.size() > 1 && options.resourceDir.back() == '/')
        options.resourceDir.pop_back();
      options.resourceDir += "-" + set;
    }
  }
  const std::string root = options.resourceDir;
  const bool promo = options.promoAtStart;
  if (factory || promo) {
    // The first-scene factory runs inside the launch step once QFHelper
    // exists (made with the search paths in place) and before any title is
    // built; a null scene keeps the logo scene.
    hooks.beforeLaunch = [name, factory, promo, set, root](kite::Application& app) {
      if (!set.empty())
        kite::logTagged(kite::LogLevel::Info, "host", "--scene %s reads the %s resources in %s",
                        name.c_str(), set.c_str(), root.c_str());
      GameApp* game = dynamic_cast<GameApp*>(&app);
      if (!game) {
        kite::logTagged(kite::LogLevel::Info, "host",
                        "--scene/--promo-at-start: the application is no GameApp");
        return;
      }
      game->setFirstSceneFactory([name, factory, promo]() -> kite::Scene* {
        if (promo) {
          QFHelper::getInstance()->setShowPromoAtStart(true);
          kite::logTagged(kite::LogLevel::Info, "host", "show-promotion flag set");
        }
        if (!factory) return nullptr;
        kite::logTagged(kite::LogLevel::Info, "host", "first scene %s", name.c_str());
        return factory();
      });
    };
  }
  if (options.level >= 0) {
    const long level = options.level;
    hooks.afterLaunch = [level](kite::Application&) { return enterLevel(level); };
  }
  return true;
}
