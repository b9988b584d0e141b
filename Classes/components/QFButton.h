// QFButton: the studio's image push button: the two factories every game
// uses, and the two properties the studio adds to every push button, the
// touch-down click ("button.mp3", on unless switched off) and the original
// touch-up scale (the scale the press zoom starts from and returns to).
//
// The properties live in the engine's button, so they reach every push
// button, also the kite::ControlButton nodes that the scene-file reader
// builds: the sound switch is the button's touch-down hook switch, the
// original touch-up scale its base scale, and the click itself is the
// process-wide touch-down hook that installTouchDownClick() sets (the launch
// step calls it). For a button made by a factory, call the member functions;
// for any other button (reader-built ones), the static forms taking the
// button do the same thing and reach a QFButton's overrides as well.
//
// The factories do not fail on a missing image or font: the button then has
// an empty background or no title, with a log line, so callers that use the
// result unchecked still work. Null only when memory runs out.
#pragma once

#include <string>

#include "kite/ControlButton.h"

class QFButton : public kite::ControlButton {
 public:
  static constexpr const char* kClickSound = "button.mp3";

  QFButton() = default;

  // A nine-slice background of `image` and a TTF title of `title` in `font`
  // at `size`; the button is exactly as large as the image, whatever the
  // title's length. An empty title with a size of 0 shows the image alone.
  static QFButton* create(const std::string& image, const std::string& title,
                          const std::string& font, float size);
  // The image alone, with the platform's empty default title.
  static QFButton* createWithImage(const std::string& image);

  // Whether a touch landing on the button plays the click.
  virtual bool getTouchDownActiveSound() const;
  virtual void setTouchDownActiveSound(bool on);
  // Setting it does not change the button's scale: a button shown at scale
  // s is given s here too, so that its press zoom is relative to s.
  virtual float getOriginalTouchUpScale() const;
  virtual void setOriginalTouchUpScale(float scale);

  // The press zoom reads these; they answer from the original touch-up
  // scale so that an override of it is what the zoom uses.
  float getBaseScale() const override { return getOriginalTouchUpScale(); }
  void setBaseScale(float scale) override { setOriginalTouchUpScale(scale); }

  // The same properties on any push button (null is logged and ignored, the
  // getters then answer the defaults true and 1).
  static bool getTouchDownActiveSound(const kite::ControlButton* button);
  static void setTouchDownActiveSound(kite::ControlButton* button, bool on);
  static float getOriginalTouchUpScale(const kite::ControlButton* button);
  static void setOriginalTouchUpScale(kite::ControlButton* button, float scale);

  // Sets the process-wide touch-down hook to the click: "button.mp3" once,
  // no loop, pitch 1, pan 0, gain 1, under the effect volume, after the
  // button's TouchDown handlers ran. Replaces any hook set before; calling
  // it again changes nothing.
  static void installTouchDownClick();
};
