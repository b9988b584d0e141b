/*
 * Freezes a play layer under a dimmed menu and undoes that on close. open() reads the menu, keeps
 * pausePlay()'s record in pausedPlay_, stops the world, and only then adds the dim layer and the
 * menu and binds the buttons. A set menu_ is what marks the menu as open. close() takes both
 * layers down and hands the record to resumePlay(). The switches and the best score go through the
 * shared settings and need no open menu.
 */
#include "PauseMenu.h"

#include "VisibleRect.h"
#include "kite/Audio.h"
#include "kite/EventDispatcher.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Settings.h"

namespace {

// Pauses the node's subtree, each node after its children, skipping nodes
// that are paused already; appends what it paused.
void pauseTree(kite::Node* node, kite::RefVector<kite::Node>& paused) {
  for (kite::Node* child : node->getChildren()) pauseTree(child, paused);
  // Tested after the loop, so the children of a node that is already paused are still visited and
  // recorded.
  if (node->isPaused()) return;
  node->pause();
  paused.pushBack(node);
}

// The cast gives null for a null sender as well as for one that is no node. The callers have
// stored the setting by then, so only the display is lost.
void showSwitch(kite::Object* sender, bool on, const char* which) {
  if (kite::Node* node = dynamic_cast<kite::Node*>(sender)) {
    node->setOpacity(PauseMenu::switchOpacity(on));
  } else {
    kite::log("PauseMenu: the %s switch was used without a sender node", which);
  }
}

}  // namespace

PauseMenu* PauseMenu::create(kite::Node* layer, const Options& options) {
  return kite::create<PauseMenu>(layer, options);
}

PauseMenu* PauseMenu::kept(kite::RefPtr<kite::Object>& control, kite::Node* layer,
                           const Options& options) {
  // Later calls ignore `layer` and `options`. A failed creation leaves `control` null, so the next
  // call tries again.
  if (!control) control = create(layer, options);
  return in(control);
}

bool PauseMenu::init(kite::Node* layer, const Options& options) {
  if (!layer) {
    kite::log("PauseMenu: no layer to pause");
    return false;
  }
  layer_ = layer;
  options_ = options;
  world_ = options.world;
  return true;
}

bool PauseMenu::open(const Handlers& handlers, bool freezePlay) {
  if (isOpen()) return false;
  // Read first, so that a missing file leaves the play running rather than
  // frozen under a menu that cannot be closed.
  kite::SceneReader reader;
  kite::Node* menu = reader.read(kFile, layer_);
  if (!menu) {
    kite::log("PauseMenu: \"%s\" could not be read; the play goes on", kFile);
    return false;
  }
  menu_ = menu;

  // Without a dim layer the menu still opens, but then no touch listener is added either.
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  dim_ = kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), screen.width, screen.height);
  if (dim_) dim_->setOpacity(kDimOpacity);
  kite::Audio::shared().pauseBackgroundMusic();
  kite::TouchListener* listener = kite::TouchListener::create();
  if (listener) {
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](kite::Touch*, kite::Event*) {
      kite::log("%s", kTouchLog);
      return true;
    };
  }

  // Must run before the dim layer and the menu join the layer, or they would be paused with the
  // play and the buttons would go dead. When skipped, pausedPlay_ stays empty and close() resumes
  // nothing.
  if (freezePlay) pausedPlay_ = pausePlay(layer_);
  if (world_) world_->setSpeed(0);
  if (options_.pauseEffects) kite::Audio::shared().pauseAllEffects();

  if (dim_) {
    if (listener)
      kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim_.get());
    dim_->setPosition(0, 0);
    layer_->addChild(dim_.get(), kDimDepth);
  }
  menu_->setPosition(VisibleRect::center());
  layer_->addChild(menu_.get(), kMenuDepth);

  // bind() and getButton() look the buttons up through menu_, so it has to be set by now.
  bind(kHomeTag, handlers.home, "home");
  bind(kContinueTag, handlers.resume, "continue");
  bind(kMusicTag, handlers.music, "music switch");
  bind(kSoundTag, handlers.sound, "sound switch");
  if (kite::Control* music = getButton(kMusicTag)) music->setOpacity(switchOpacity(isMusicOn()));
  if (kite::Control* sound = getButton(kSoundTag)) sound->setOpacity(switchOpacity(isSoundOn()));
  return true;
}

void PauseMenu::bind(int tag, const kite::Control::Handler& handler, const char* role) {
  kite::Node* child = menu_->getChildByTag(tag);
  // A missing child also casts to null, so one branch covers both cases and the log tells them
  // apart.
  kite::Control* button = dynamic_cast<kite::Control*>(child);
  if (!button) {
    kite::log("PauseMenu: \"%s\" has no button with tag %d (%s)%s", kFile, tag, role,
              child ? ": that child is no button" : "");
    return;
  }
  if (handler)
    button->addTargetWithActionForControlEvents(layer_, handler,
                                                kite::Control::EventType::TouchUpInside);
}

kite::Control* PauseMenu::getButton(int tag) const {
  return menu_ ? dynamic_cast<kite::Control*>(menu_->getChildByTag(tag)) : nullptr;
}

void PauseMenu::close() {
  if (!isOpen()) return;
  if (world_) world_->setSpeed(1);
  kite::Audio::shared().resumeBackgroundMusic();
  // Kept until the end of this call: a handler of the menu may be running.
  kite::RefPtr<kite::Node> menu = menu_;
  kite::RefPtr<kite::LayerColor> dim = dim_;
  if (dim) dim->removeFromParent();
  menu->removeFromParent();
  dim_ = nullptr;
  menu_ = nullptr;
  // The record is moved to a local and the members are cleared first, so isOpen() is already false
  // and pausedPlay_ empty when the play starts running again.
  const PausedPlay paused = pausedPlay_;
  pausedPlay_ = PausedPlay();
  resumePlay(layer_, paused);
}

// Changes the volume only; music paused by open() stays paused until close().
void PauseMenu::switchMusic(kite::Object* sender) const {
  const bool on = !isMusicOn();
  kite::Settings::shared().setBoolForKey(kMusicOnKey, on);
  showSwitch(sender, on, "music");
  kite::Audio::shared().setBackgroundMusicVolume(on ? options_.musicVolume : 0.0f);
}

void PauseMenu::switchSound(kite::Object* sender) const {
  const bool on = !isSoundOn();
  kite::Settings::shared().setBoolForKey(kSoundOnKey, on);
  if (options_.soundSwitchResumesEffects) kite::Audio::shared().resumeAllEffects();
  showSwitch(sender, on, "sound");
  kite::Audio::shared().setEffectsVolume(on ? options_.effectsVolume : 0.0f);
}

bool PauseMenu::isMusicOn() { return kite::Settings::shared().getBoolForKey(kMusicOnKey, true); }

bool PauseMenu::isSoundOn() { return kite::Settings::shared().getBoolForKey(kSoundOnKey, true); }

int PauseMenu::storedBest() { return kite::Settings::shared().getIntegerForKey(kBestKey, 0); }

bool PauseMenu::storeBestIfHigher(int score) {
  // A tie is not stored: with a best of 12, a score of 12 returns false and 13 is written. With
  // nothing stored the best reads 0, so a first score must be at least 1.
  if (score <= storedBest()) return false;
  kite::Settings::shared().setIntegerForKey(kBestKey, score);
  return true;
}

PauseMenu::PausedPlay PauseMenu::pausePlay(kite::Node* layer) {
  PausedPlay paused;
  if (!layer) return paused;
  for (kite::Node* child : layer->getChildren()) pauseTree(child, paused.below);
  // A layer that was paused beforehand leaves `paused.layer` false, so resumePlay() will not wake
  // it.
  if (!layer->isPaused()) {
    layer->pause();
    paused.layer = true;
  }
  return paused;
}

void PauseMenu::resumePlay(kite::Node* layer, const PausedPlay& paused) {
  for (kite::Node* node : paused.below) node->resume();
  if (layer && paused.layer) layer->resume();
}
