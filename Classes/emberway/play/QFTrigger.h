// QFTrigger: the scripting element of an Emberway level file. An invisible
// 20 x 40 rectangle centred on the node; each time the heroine enters it,
// it waits the node name's "delay:" seconds and runs one event: a flying or
// falling stone at its target point, a story dialog, a tutorial word, a
// hint, a block's new kind, or an HP-bar step. The node name carries the
// parameters ("t:", "tm:", "p:", "delay:", comma-ended); the custom
// property "pString" carries the dialog text. Leaving the rectangle re-arms
// it; nothing fires or re-arms while the heroine is dead.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/SceneFileCallbacks.h"
#include "kite/Sprite.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class QFTrigger : public kite::Sprite,
                  public kite::SceneFileCustomPropertyHandler,
                  public kite::SceneFileMemberVariableAssigner {
 public:
  // Name-parameter keys and the custom property.
  static constexpr const char* kKeyDelay = "delay:";
  static constexpr const char* kKeyCommand = "t:";
  static constexpr const char* kKeyKind = "tm:";
  static constexpr const char* kKeyParam = "p:";
  static constexpr const char* kPropertyText = "pString";
  // The events, compared exactly.
  static constexpr const char* kCommandFireball = "fireball";
  static constexpr const char* kCommandFallStone = "fallstone";
  static constexpr const char* kCommandShowHPBar = "showHPBar";
  static constexpr const char* kCommandHideHPBar = "hideHPBar";
  static constexpr const char* kCommandShowHint = "showHint";
  static constexpr const char* kCommandUpdateType = "updateType";
  static constexpr const char* kCommandShowDialog = "showDialog";
  static constexpr const char* kCommandShowTut = "showTut";
  // The stone kind when "tm:" is empty.
  static constexpr const char* kDefaultKind = "normal";
  // The dialog text's line separator, handed to QFHelper::gosplit.
  static constexpr const char* kLineSeparator = "//";
  // The child that marks the target point.
  static constexpr int kTagTarget = 11;
  // The rectangle around the node's position.
  static constexpr float kHalfWidth = 10.0f;
  static constexpr float kHalfHeight = 20.0f;

  static QFTrigger* create();
  // Runs only the sprite's initialisation (no per-frame step); the name is
  // ignored.
  static QFTrigger* create(const std::string& name);
  bool init() override;
  virtual bool init(const std::string& name);
  ~QFTrigger() override = default;

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  virtual bool getHasStarted() const { return hasStarted; }
  // The revive sets it for the triggers next to the heroine, so that the
  // visit in progress does not fire them again.
  virtual void setHasStarted(bool started) { hasStarted = started; }

  // "pString" sets the dialog text; every other property is refused.
  bool onAssignCustomProperty(kite::Object* target, const std::string& name,
                              const kite::Value& value) override;
  // Takes nothing.
  bool onAssignMemberVariable(kite::Object* target, const std::string& memberName,
                              kite::Node* node) override;
  // No listener is attached to a trigger.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // Runs the event of "t:" on the play layer that exists now.
  void triggerEvent();
  // The target point in the parent's space: the child tagged 11, else the
  // first child, else the trigger's own position.
  kite::Vec2 getTargetPos() const;

  const std::string& getPString() const { return pString; }
  bool getHeroInside() const { return heroInside; }
  // The rectangle in the parent's space, edges inside.
  kite::Rect getTriggerRect() const;
  // The name's value for key, as QFHelper::findPropertyFrom reads it.
  std::string parameter(const char* key) const;
  // A decimal integer from the text's leading digits; 0 without any.
  static int parseInteger(const std::string& text);
  // A decimal number from the start of the text; 0 when it has none.
  static float parseSeconds(const std::string& text);

 private:
  bool initData();

  std::string pString;
  bool hasEntered = false;
  bool hasStarted = false;
  bool heroInside = false;
};
