// EWLevelSelect: the Emberway level select, laid over the play layer's home
// page by EWGame::enterLevelSelect and taken away by exitLevelSelect.
//
// Minimal stand-in: a dark layer over the whole view that swallows every
// touch it takes, a home button that closes the select
// (EWGame::getGame()->exitLevelSelect()), and one numbered button per level
// of the level list in a grid of six columns (tag = level index). The first
// level's button plays the opening story, which ends in that level; any
// other enters its level with EWGame::enterLevel(level, false). After one
// level button has acted, further taps on any button do nothing. Pages,
// page buttons, the gauge, locks and star ratings are not built yet: every
// level is open and shown on one page.
#pragma once

#include "kite/Control.h"
#include "kite/Scene.h"

class QFButton;

class EWLevelSelect : public kite::Layer {
 public:
  static constexpr int kColumns = 6;
  static constexpr float kStoryFade = 0.6f;
  // Depth of the buttons: above the dark cover, which takes what they miss.
  static constexpr int kButtonDepth = 7;

  // Released at the end of the frame unless kept; null when the layer's
  // initialisation fails.
  static EWLevelSelect* create();
  bool init() override;

  // Bound to touch-up-inside.
  void goBackHome(kite::Object* sender, kite::Control::EventType event);
  void levelButtonTapped(kite::Object* sender, kite::Control::EventType event);

  QFButton* getHomeButton() const { return homeButton; }
  // Null for an index outside the level list.
  QFButton* getLevelButton(int level) const;
  // Where the button of `level` sits in the grid.
  static kite::Vec2 levelButtonPosition(int level);

 private:
  void addCover();
  void addHomeButton();
  void addLevelButtons();

  QFButton* homeButton = nullptr;
  kite::Node* levelNode = nullptr;
  bool levelChosen = false;
};
