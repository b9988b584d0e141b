// PromoOverlay: the full-screen overlay that shows a downloaded promotional
// image over a scene, in its two forms: the games document's promotion
// (QFAdManager) and the house ad (QFHelper). A container at depth 993 holds
// a dim layer, the image at the visible centre and two disabled buttons
// whose areas a swallowing listener tests: the close area closes the
// overlay, the image calls the owner back. The forms differ in scale,
// button placement, fade-in and whether a tap on the image closes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kite/Node.h"
#include "kite/Scene.h"

class PromoOverlay {
 public:
  static constexpr int kDepth = 993;
  static constexpr uint8_t kDimOpacity = 150;
  static constexpr const char* kOpenButtonImage = "ad_yes.png";
  static constexpr const char* kCloseButtonImage = "ad_no.png";
  static constexpr const char* kButtonFont = "ws.ttf";
  // The promotion's buttons are scaled to this width.
  static constexpr float kButtonWidth = 30;
  static constexpr float kFadeInSeconds = 0.2f;
  // The house ad's image leaves this margin to the visible height or width.
  static constexpr float kHouseAdMargin = 20;

  enum class Style { Promotion, HouseAd };
  using ImageTapped = std::function<void()>;

  PromoOverlay() = delete;

  // Builds the overlay in scene from the image file; the container, or null
  // (logged, nothing added) when there is no scene or the image cannot be
  // made. onImageTap runs for a tap inside the image outside the close area.
  static kite::Node* show(kite::Scene* scene, const std::string& imageFile, Style style,
                          ImageTapped onImageTap);
};
