// PauseMenu: the pause menu that several games share, read from the scene
// file "kh_pause_menu", and the stored settings the games share ("musicOn",
// "soundOn", the best score "bKey"). It names no game: each game hands it
// its play layer, its switch volumes, whether the physics world freezes, and
// the handlers of the four tagged buttons (music, sound, home, continue).
//
// Opening dims the layer with a black layer that takes every touch, pauses
// every node of the layer's tree that is not paused already, however deep,
// and then the layer (their per-frame calls, actions, timers and touch
// handlers), pauses the music and shows the menu at the visible centre with
// the switches at opacity 255 (on) or 100 (off). Closing (continue) resumes
// exactly the nodes the opening paused, in the same order. A menu
// file without a tagged button logs it and leaves the button out; a file
// that cannot be read logs it and pauses nothing.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kite/Control.h"
#include "kite/Node.h"
#include "kite/Object.h"

namespace kite {
class LayerColor;
class PhysicsWorld;
}  // namespace kite

class PauseMenu : public kite::Object {
 public:
  static constexpr const char* kFile = "kh_pause_menu";
  // The menu's buttons, by tag.
  static constexpr int kMusicTag = 0;
  static constexpr int kSoundTag = 1;
  static constexpr int kHomeTag = 2;
  static constexpr int kContinueTag = 3;
  static constexpr int kDimDepth = 90;
  static constexpr int kMenuDepth = 91;
  static constexpr uint8_t kDimOpacity = 150;
  // A switch shows its state by opacity.
  static constexpr uint8_t kOnOpacity = 255;
  static constexpr uint8_t kOffOpacity = 100;
  static constexpr const char* kTouchLog = "touch menu";

  // Stored settings shared by every game: switches default to on, the best
  // score to 0.
  static constexpr const char* kMusicOnKey = "musicOn";
  static constexpr const char* kSoundOnKey = "soundOn";
  static constexpr const char* kBestKey = "bKey";

  struct Options {
    // The volumes the switches set when they turn on (off sets 0).
    float musicVolume = 1;
    float effectsVolume = 0.4f;
    // Frozen (speed 0) while open, speed 1 again on close; null for none.
    kite::PhysicsWorld* world = nullptr;
    // All sound effects pause when the menu opens (they stay paused after
    // close unless the sound switch resumed them).
    bool pauseEffects = false;
    // The sound switch resumes all paused effects each time it is used.
    bool soundSwitchResumesEffects = false;
  };

  // Bound on touch-up-inside to the children of the four tags; an empty
  // handler leaves its child unbound.
  struct Handlers {
    kite::Control::Handler music;
    kite::Control::Handler sound;
    kite::Control::Handler home;
    kite::Control::Handler resume;
  };

  // A member function of the target as a handler:
  //   PauseMenu::handler(this, &NomGameScene::musicButtonTapped)
  template <class T, class C>
  static kite::Control::Handler handler(T* target, void (C::*action)(kite::Object*,
                                                                     kite::Control::EventType)) {
    static_assert(std::is_base_of<C, T>::value, "the action must be a member of the target");
    if (!target || !action) return kite::Control::Handler();
    return [target, action](kite::Object* sender, kite::Control::EventType event) {
      (target->*action)(sender, event);
    };
  }

  // The layer keeps the menu; the menu does not keep the layer. Null for a
  // null layer (logged).
  static PauseMenu* create(kite::Node* layer, const Options& options);
  bool init(kite::Node* layer, const Options& options);
  // The menu a game keeps in `control` (a plain object reference, so the
  // game's header needs no PauseMenu), made over `layer` with `options` on
  // the first call; null when it cannot be made.
  static PauseMenu* kept(kite::RefPtr<kite::Object>& control, kite::Node* layer,
                         const Options& options);
  // The menu kept in `control`, or null while none was made.
  static PauseMenu* in(const kite::RefPtr<kite::Object>& control) {
    return static_cast<PauseMenu*>(control.get());
  }

  // Opens the menu over the layer. With `freezePlay` false the layer's
  // tree keeps running (a game that pauses before its play has started).
  // False, changing nothing, when it is open already or the file cannot be
  // read.
  bool open(const Handlers& handlers, bool freezePlay = true);
  // Continue: the world's speed back to 1, the music resumes, the dim layer
  // and the menu leave the layer, then what open() paused resumes. Nothing
  // when closed.
  void close();
  bool isOpen() const { return menu_.get() != nullptr; }
  // Null while closed.
  kite::LayerColor* getDim() const { return dim_.get(); }
  kite::Node* getMenu() const { return menu_.get(); }
  // The tagged button of the open menu, or null.
  kite::Control* getButton(int tag) const;

  // The switches: store the setting inverted, show the new state on the
  // sender (when it is a node) and set the music or effects volume.
  void switchMusic(kite::Object* sender) const;
  void switchSound(kite::Object* sender) const;

  // --- shared stored settings ---
  static bool isMusicOn();
  static bool isSoundOn();
  static int storedBest();
  // Stores `score` as the best when it is greater than the stored best;
  // whether it did.
  static bool storeBestIfHigher(int score);
  static uint8_t switchOpacity(bool on) { return on ? kOnOpacity : kOffOpacity; }

  // What pausePlay paused: the nodes below the layer, each after its
  // children, retained; and whether the layer itself, which is not retained
  // (it keeps the menu that keeps this).
  struct PausedPlay {
    kite::RefVector<kite::Node> below;
    bool layer = false;
  };
  // Pauses every node of the layer's tree that is not paused already, each
  // after its children, the layer last, so that nothing however deep in
  // the play runs while the menu is open. resumePlay resumes exactly those,
  // in the same order, so a node that was paused on its own stays paused.
  static PausedPlay pausePlay(kite::Node* layer);
  static void resumePlay(kite::Node* layer, const PausedPlay& paused);

 private:
  void bind(int tag, const kite::Control::Handler& handler, const char* role);

  kite::Node* layer_ = nullptr;
  Options options_;
  kite::RefPtr<kite::PhysicsWorld> world_;
  kite::RefPtr<kite::LayerColor> dim_;
  kite::RefPtr<kite::Node> menu_;
  // What open() paused, for close() to resume.
  PausedPlay pausedPlay_;
};
