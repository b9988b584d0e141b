// GameOverPanel: the game-over panel of the scene file "endNode" that
// several games share. It names no game: the play layer hands in what
// differs (the score and its colour, the stored best-score key and whether
// a higher score is stored there, how the best shows, the panel's scale,
// the new-best particles, the picture of child 71 without a new best, and
// the button handlers) and gets back the panel, its dim layer and the best.
//
// show() dims the layer with a black layer that takes every touch (depth
// 100, fading to opacity 150 in 0.4 s), reads "endNode" with the shared
// registry and the layer as owner, adds it at depth 101 at (centre x,
// top y x 1.5) and slides it to the centre with back-out easing in 0.4 s.
// It rebuilds the score and best labels in "ws.ttf", removes child 4,
// compares and stores the best, sends "showFullScreenAds" ("best" only
// after a new best), hides the rank button on Android, binds the replay,
// share, rank and rate buttons (and home when a handler is given) on
// touch-up-inside and fades the buttons in one after another. A panel file
// that cannot be read, or lacks a tagged child, is logged; what is there
// still works.
#pragma once

#include <cstdint>
#include <string>

#include "kite/Control.h"
#include "kite/Geometry.h"

namespace kite {
class Label;
class LayerColor;
class Node;
}  // namespace kite

class GameOverPanel {
 public:
  static constexpr const char* kSceneFile = "endNode";

  // Children of the panel, by tag.
  static constexpr int kScoreTag = 2;
  static constexpr int kBestTag = 3;
  static constexpr int kRemovedTag = 4;
  static constexpr int kReplayTag = 6;
  static constexpr int kShareTag = 7;
  static constexpr int kRankTag = 8;
  static constexpr int kRateTag = 9;
  static constexpr int kHomeTag = 19;
  static constexpr int kPictureTag = 71;
  static constexpr int kNewBestStampTag = 1189;

  static constexpr int kDimDepth = 100;
  static constexpr int kPanelDepth = 101;
  static constexpr int kParticlesDepth = 150;
  static constexpr uint8_t kDimOpacity = 150;
  static constexpr float kDimFade = 0.4f;
  static constexpr float kSlideTime = 0.4f;
  // The panel starts this share of the visible top above the bottom.
  static constexpr float kStartHeight = 1.5f;
  // The particles sit this far above the visible top.
  static constexpr float kParticlesRise = 30;

  static constexpr const char* kFont = "ws.ttf";
  static constexpr float kLabelSize = 30;
  static constexpr float kScoreSize = 50;
  static const kite::Color3B kBestColor;

  // The buttons fade in over this time, each after its own delay.
  static constexpr float kButtonFade = 0.2f;
  static constexpr float kShareDelay = 0.5f;
  static constexpr float kRankDelay = 0.7f;
  static constexpr float kRateDelay = 0.9f;
  static constexpr float kReplayDelay = 1.5f;

  // Bridge messages and the parameters they carry.
  static constexpr const char* kAdsMessage = "showFullScreenAds";
  static constexpr const char* kAdsBestParam = "best";
  static constexpr const char* kShareMessage = "popShare";
  static constexpr const char* kShareWordParam = "word";
  static constexpr const char* kRateMessage = "popRate";
  static constexpr const char* kRankMessage = "popRank";
  // Translated, then filled with the score, the game's title and its store
  // page.
  static constexpr const char* kShareTextKey = "Oh my GOD!I get %d pts in #%s# Download NOW:%s";

  // Bound on touch-up-inside; an empty handler leaves its button as the file
  // has it.
  struct Handlers {
    kite::Control::Handler replay;
    kite::Control::Handler share;
    kite::Control::Handler rank;
    kite::Control::Handler rate;
    kite::Control::Handler home;
  };

  struct Options {
    int score = 0;
    // The text of the score label; empty shows the score in decimal.
    std::string scoreText;
    kite::Color3B scoreColor = kite::Color3B::white();
    // The stored best score's integer key (default 0 when absent).
    std::string bestKey;
    // A score above the stored best is stored as the new best.
    bool storesBest = true;
    // The best label's text; its one "%d" takes the best.
    std::string bestFormat = "%d";
    float scale = 1;
    // Added to the layer after a new best; empty for none.
    std::string newBestParticles;
    // Shown whole by child 71 when there is no new best; empty leaves it.
    std::string noBestPicture;
    Handlers handlers;

    // --- Quibbly: the best is reported by a message of its own name
    // ("reportScore"), with "best" only after a new best; the default keeps
    // it on "showFullScreenAds". ---
    std::string bestReportMessage = kAdsMessage;
  };

  struct Shown {
    // Null when the file could not be read (the dim layer still shows).
    kite::Node* panel = nullptr;
    kite::LayerColor* dim = nullptr;
    int best = 0;
    bool newBest = false;

    // --- Quibbly: the rebuilt score and best labels (they keep no tag), or
    // null. ---
    kite::Label* scoreLabel = nullptr;
    kite::Label* bestLabel = nullptr;
  };

  GameOverPanel() = delete;

  // Shows the panel over the layer; a null layer logs and shows nothing.
  static Shown show(kite::Node* layer, const Options& options);

  // The translated share text filled with the score, title and store page.
  static std::string shareText(int score, const std::string& title, const std::string& storePage);
  // "popShare" with {"word": text}, "popRate", "popRank".
  static void sendShare(const std::string& text);
  static void sendRate();
  static void sendRank();

 private:
  static kite::LayerColor* addDim(kite::Node* layer);
  static void bindButtons(kite::Node* panel, kite::Node* layer, const Handlers& handlers);
  static void fadeInButtons(kite::Node* panel);
};
