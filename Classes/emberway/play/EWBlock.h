// EWBlock: a stepping stone of an Emberway level, made by the level scene
// file. It learns its kind from its tag and its shape from the custom
// property "type", adds the art of its kind and an optional light, runs the
// heroine's jump onto itself and applies the landing rules. The play layer
// finds the next block for a tap and the darkness takes blocks away.
#pragma once

#include <string>
#include <vector>

#include "kite/Geometry.h"
#include "kite/Node.h"
#include "kite/SceneFileCallbacks.h"

namespace kite {
class Event;
class Sprite;
class Touch;
}  // namespace kite

class EWGame;

class EWBlock : public kite::Node,
                public kite::SceneFileCustomPropertyHandler,
                public kite::SceneFileMemberVariableAssigner {
 public:
  // Tags of the block kinds.
  static constexpr int kTagSpawner = 11;
  static constexpr int kTagArrowLeft = 112;
  static constexpr int kTagArrowRight = 113;
  static constexpr int kTagBouncer = 114;
  static constexpr int kTagCheckpoint = 119;
  static constexpr int kTagGoal = 999;
  // Tags of children and actions.
  static constexpr int kTagCube = 1;
  static constexpr int kTagMarker = 1188;
  static constexpr int kTagErrorCube = 11822;
  static constexpr int kTagCubeOverlay = 117;
  // The part of the arrow scene file "wisp_return" whose opacity cascades.
  static constexpr int kTagArrowInner = 11;
  static constexpr int kTagHeroDip = 114;
  static constexpr int kTagBlockDip = 118889;

  // The arc of a jump onto a block that is not a bouncer.
  struct JumpPlan {
    float height = 0;
    float duration = 0;
    std::string sequence;
  };
  // from: the heroine's position; target: where she lands (both in her
  // parent's space).
  static JumpPlan planJump(const kite::Vec2& from, const kite::Vec2& target,
                           const kite::Size& blockSize);

  static EWBlock* create();
  // Runs the node's initialisation only (no per-frame step); the name is
  // ignored.
  static EWBlock* create(const std::string& name);
  bool init() override;
  virtual bool init(const std::string& name);
  bool initData();

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  virtual bool getBlockActive() const { return blockActive; }
  virtual void setBlockActive(bool on) { blockActive = on; }
  virtual bool getIsStartBlock() const { return isStartBlock; }
  virtual void setIsStartBlock(bool on) { isStartBlock = on; }
  virtual bool getIsLanded() const { return isLanded; }
  virtual void setIsLanded(bool on) { isLanded = on; }
  virtual kite::Node* getCoin() const { return coin; }
  virtual void setCoin(kite::Node* node) { coin = node; }
  virtual bool getIsBouncer() const { return isBouncer; }
  virtual void setIsBouncer(bool on) { isBouncer = on; }
  virtual bool getIsDirectionBlock() const { return isDirectionBlock; }
  virtual void setIsDirectionBlock(bool on) { isDirectionBlock = on; }
  virtual kite::Size getBlockSize() const { return blockSize; }
  virtual void setBlockSize(const kite::Size& size) { blockSize = size; }
  virtual EWGame* getGame() const { return game; }
  virtual void setGame(EWGame* layer) { game = layer; }
  virtual kite::Sprite* getBlockBody() const { return blockBody; }
  virtual void setBlockBody(kite::Sprite* body) { blockBody = body; }
  virtual std::string getType() const { return type; }
  virtual void setType(const std::string& shape) { type = shape; }

  bool onAssignCustomProperty(kite::Object* target, const std::string& name,
                              const kite::Value& value) override;
  bool onAssignMemberVariable(kite::Object* target, const std::string& memberName,
                              kite::Node* node) override;
  // No listener is attached to a block.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  void updateType();
  // False (logged) when the block has no cube child; the block then is not
  // the start block.
  bool changeToStartStone();
  void changeToEndStone();
  void initWithType();

  void willOutLand();
  void willLand();
  EWBlock* findUpperBlock() const;
  void onLanded();
  std::vector<EWBlock*> findNextBlock() const;

  kite::Node* getUpNode() const { return upNode; }
  bool getHasEntered() const { return hasEntered; }

 private:
  void buildLight();
  void hideLight();
  void addLandingArt();
  void addGoalLights();
  void bounceOn();
  void replayQueuedTap();
  // The y, in the block's space, of the level 30 units above the visible top.
  float aboveTopInBlockSpace(float worldX) const;

  bool blockActive = true;
  bool isStartBlock = false;
  bool isLanded = false;
  kite::Node* upNode = nullptr;
  kite::Node* coin = nullptr;
  bool hasEntered = false;
  bool isBouncer = false;
  // The jump under way took her onto this bouncer as onto a plain block
  // (nothing above it), so her landing replays a queued tap.
  bool landedAsPlain = false;
  bool isDirectionBlock = false;
  kite::Size blockSize = kite::Size(38, 38);
  EWGame* game = nullptr;
  kite::Sprite* blockBody = nullptr;
  std::string type;
};
