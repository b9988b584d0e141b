#include "QFButton.h"

#include <new>

#include "kite/Audio.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NineSliceSprite.h"

namespace {

// The image, or an empty background when it cannot be read. A button made
// without an image asks for none, so nothing is looked up or logged.
kite::NineSliceSprite* backgroundOf(const std::string& image) {
  if (image.empty()) return kite::NineSliceSprite::create();
  if (kite::NineSliceSprite* sprite = kite::NineSliceSprite::create(image)) return sprite;
  kite::log("QFButton: no image \"%s\"; the button gets an empty background", image.c_str());
  return kite::NineSliceSprite::create();
}

// An empty title asks for nothing to show, so a size of 0 (the games' way of
// saying "image only") takes the platform's default size instead of failing.
kite::Label* titleOf(const std::string& title, const std::string& font, float size) {
  if (title.empty() && !(size > 0)) size = kite::ControlButton::kDefaultTitleFontSize;
  if (kite::Label* label = kite::Label::createWithTTF(title, font, size)) return label;
  kite::log("QFButton: the title \"%s\" in \"%s\" at %g could not be made; the button has none",
            title.c_str(), font.c_str(), static_cast<double>(size));
  return nullptr;
}

// Sized to the image: the background's untrimmed size (zero for an empty
// background, which leaves the button sizing itself to its title).
QFButton* finish(QFButton* button, kite::NineSliceSprite* background, bool initialised,
                 const std::string& image) {
  if (!initialised) kite::log("QFButton: the button of \"%s\" did not initialise", image.c_str());
  if (background) button->setPreferredSize(background->getOriginalSize());
  button->autorelease();
  return button;
}

void click(kite::ControlButton* button) {
  if (QFButton::getTouchDownActiveSound(button))
    kite::Audio::shared().playEffect(QFButton::kClickSound, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

QFButton* QFButton::create(const std::string& image, const std::string& title,
                           const std::string& font, float size) {
  auto* button = new (std::nothrow) QFButton();
  if (!button) {
    kite::log("QFButton: no memory for the button of \"%s\"", image.c_str());
    return nullptr;
  }
  kite::NineSliceSprite* background = backgroundOf(image);
  const bool ok = button->initWithLabelAndBackgroundSprite(titleOf(title, font, size), background);
  return finish(button, background, ok, image);
}

QFButton* QFButton::createWithImage(const std::string& image) {
  auto* button = new (std::nothrow) QFButton();
  if (!button) {
    kite::log("QFButton: no memory for the button of \"%s\"", image.c_str());
    return nullptr;
  }
  kite::NineSliceSprite* background = backgroundOf(image);
  const bool ok = button->initWithBackgroundSprite(background);
  return finish(button, background, ok, image);
}

// --- properties of this button ---

bool QFButton::getTouchDownActiveSound() const { return isTouchDownHookEnabled(); }

void QFButton::setTouchDownActiveSound(bool on) { setTouchDownHookEnabled(on); }

float QFButton::getOriginalTouchUpScale() const { return ControlButton::getBaseScale(); }

void QFButton::setOriginalTouchUpScale(float scale) { ControlButton::setBaseScale(scale); }

// --- the same on any button ---

bool QFButton::getTouchDownActiveSound(const kite::ControlButton* button) {
  if (!button) {
    kite::log("QFButton: getTouchDownActiveSound got no button");
    return true;
  }
  if (const auto* own = dynamic_cast<const QFButton*>(button))
    return own->getTouchDownActiveSound();
  return button->isTouchDownHookEnabled();
}

void QFButton::setTouchDownActiveSound(kite::ControlButton* button, bool on) {
  if (!button) {
    kite::log("QFButton: setTouchDownActiveSound(%d) got no button", on ? 1 : 0);
    return;
  }
  if (auto* own = dynamic_cast<QFButton*>(button))
    own->setTouchDownActiveSound(on);
  else
    button->setTouchDownHookEnabled(on);
}

float QFButton::getOriginalTouchUpScale(const kite::ControlButton* button) {
  if (!button) {
    kite::log("QFButton: getOriginalTouchUpScale got no button");
    return 1.0f;
  }
  return button->getBaseScale();  // a QFButton answers through its override
}

void QFButton::setOriginalTouchUpScale(kite::ControlButton* button, float scale) {
  if (!button) {
    kite::log("QFButton: setOriginalTouchUpScale(%g) got no button", static_cast<double>(scale));
    return;
  }
  button->setBaseScale(scale);
}

void QFButton::installTouchDownClick() { kite::ControlButton::setTouchDownHook(click); }
