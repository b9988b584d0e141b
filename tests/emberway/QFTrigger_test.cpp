// Level triggers: the 20 x 40 rectangle and its edges, one event per visit
// with re-arming on leaving, the delay (queued, never cancelled), a dead
// heroine, the revive's setHasStarted, the target point, the reader's
// callbacks and every event of "t:".
#include "QFTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWFallingBoom.h"
#include "EWFlyingBoom.h"
#include "EWGame.h"
#include "EWHero.h"
#include "kite/Label.h"
#include "kite/Value.h"
#include "play_fixture.h"

namespace {

using play_test::block;
using play_test::childOfType;
using play_test::LevelEnv;

// A trigger of a level file: name parameters, dialog text and children.
std::string trigger(const std::string& name, float x, float y, const std::string& text = "",
                    const std::string& children = "") {
  std::string e = R"({"kind":"sprite","class":"QFTrigger","name":")" + name + R"(","position":[)" +
                  std::to_string(x) + "," + std::to_string(y) + "]";
  if (!text.empty())
    e += std::string(R"(,"properties":[{"name":")") + QFTrigger::kPropertyText +
         R"(","type":"text","value":")" + text + R"("}])";
  if (!children.empty()) e += R"(,"children":[)" + children + "]";
  return e + "}";
}

// Start block, a second block and the goal, far from the triggers at
// (200, 100) and beyond.
std::vector<std::string> path(const std::vector<std::string>& more) {
  std::vector<std::string> c = {block(-60, 0, "1"), block(0, 0, "2"),
                                block(60, 0, "1", EWBlock::kTagGoal)};
  c.insert(c.end(), more.begin(), more.end());
  return c;
}

struct TriggerEnv : LevelEnv {
  EWGame* game = nullptr;

  // Plays a level of the path and these triggers; the level counts two
  // entries so that a dialog tap does not start the ending story.
  void start(const std::vector<std::string>& triggers) {
    useLevelCount(2);
    game = play(path(triggers));
  }
  QFTrigger* triggerAt(size_t i) const {
    return dynamic_cast<QFTrigger*>(game->getLevelNode()->getChildren().at(3 + i));
  }
  // Puts the heroine at a point of the level's space.
  void heroAt(const kite::Vec2& p) const {
    EWHero* hero = game->getHero();
    hero->stopAllActions();
    hero->setPosition(EWGame::convertBetween(game->getLevelNode(), hero->getParent(), p));
  }
  // How many times a dialog of one line "x" was shown: one per fire.
  size_t fires() { return h.log().count("dialog line 0: \"x\""); }
};

const kite::Vec2 kAt(200, 100);
const kite::Vec2 kAway(-200, 100);

TEST(QFTriggerTest, FiresOncePerVisitOneActionStepAfterTheEntry) {
  TriggerEnv env;
  env.start({trigger("t:showDialog,", kAt.x, kAt.y, "x")});
  QFTrigger* t = env.triggerAt(0);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->isVisible());  // the image only marks it in the editor
  env.heroAt(kAway);
  env.h.step();
  EXPECT_EQ(env.fires(), 0u);

  env.heroAt(kAt);
  env.h.step();
  EXPECT_TRUE(t->getHasStarted());
  EXPECT_EQ(env.fires(), 0u);  // not inside the step that saw her enter
  env.h.step();
  EXPECT_EQ(env.fires(), 1u);

  env.heroAt(kAt + kite::Vec2(5, 5));  // staying inside fires nothing more
  env.h.stepSeconds(1);
  EXPECT_EQ(env.fires(), 1u);

  env.heroAt(kAway);  // leaving re-arms
  env.h.step();
  EXPECT_FALSE(t->getHasStarted());
  env.heroAt(kAt);
  env.h.step(2);
  EXPECT_EQ(env.fires(), 2u);
}

TEST(QFTriggerTest, RectangleIsTwentyByFortyWithItsEdgesInside) {
  struct Case {
    kite::Vec2 offset;
    bool inside;
  };
  const Case cases[] = {
      {{10, 0}, true},  {{-10, 0}, true},    {{0, 20}, true},      {{0, -20}, true},
      {{10, 20}, true}, {{10.5f, 0}, false}, {{0, -20.5f}, false}, {{-10.5f, 20}, false},
  };
  TriggerEnv env;
  env.start({trigger("", kAt.x, kAt.y)});
  QFTrigger* t = env.triggerAt(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
    env.heroAt(kAway);
    env.h.step();
    env.heroAt(kAt + c.offset);
    env.h.step();
    EXPECT_EQ(t->getHasStarted(), c.inside);
    EXPECT_EQ(t->getHeroInside(), c.inside);
  }
}

TEST(QFTriggerTest, DelayedEventRunsEvenAfterSheLeftAndAReEntryQueuesAnother) {
  TriggerEnv env;
  env.start({trigger("t:showDialog,delay:2,", kAt.x, kAt.y, "x")});
  env.heroAt(kAt);
  env.h.step();
  env.h.stepSeconds(0.5);
  env.heroAt(kAway);
  env.h.stepSeconds(0.5);
  env.heroAt(kAt);  // 1 s after the first entry
  env.h.step();
  env.h.stepSeconds(0.9);
  EXPECT_EQ(env.fires(), 0u);
  env.h.stepSeconds(0.15);  // 2 s after the first entry
  EXPECT_EQ(env.fires(), 1u);
  env.h.stepSeconds(1);  // 2 s after the second
  EXPECT_EQ(env.fires(), 2u);
}

TEST(QFTriggerTest, DeadHeroineNeitherFiresNorReArms) {
  TriggerEnv env;
  env.start({trigger("t:showDialog,", kAt.x, kAt.y, "x")});
  QFTrigger* t = env.triggerAt(0);
  EWHero* hero = env.game->getHero();
  hero->setIsDead(true);
  env.heroAt(kAt);
  env.h.step(3);
  EXPECT_FALSE(t->getHasStarted());
  EXPECT_EQ(env.fires(), 0u);

  hero->setIsDead(false);
  env.h.step(2);
  EXPECT_EQ(env.fires(), 1u);
  hero->setIsDead(true);
  env.heroAt(kAway);
  env.h.step();
  EXPECT_TRUE(t->getHasStarted());  // leaving while dead does not re-arm
  EXPECT_TRUE(t->getHeroInside());
}

// The revive marks the triggers beside her as fired for the visit in
// progress; she has to leave and come back.
TEST(QFTriggerTest, StartedFromOutsideStaysQuietUntilSheLeavesAndReturns) {
  TriggerEnv env;
  env.start({trigger("t:showDialog,", kAt.x, kAt.y, "x")});
  QFTrigger* t = env.triggerAt(0);
  env.heroAt(kAt);
  t->setHasStarted(true);
  env.h.stepSeconds(1);
  EXPECT_EQ(env.fires(), 0u);
  env.heroAt(kAway);
  env.h.step();
  env.heroAt(kAt);
  env.h.step(2);
  EXPECT_EQ(env.fires(), 1u);
}

TEST(QFTriggerTest, TargetIsTheChildTaggedElevenElseTheFirstChildElseItself) {
  LevelEnv env;
  kite::RefPtr<kite::Node> parent(kite::Node::create());
  struct Case {
    const char* what;
    std::vector<std::pair<int, kite::Vec2>> children;  // tag, position
    kite::Vec2 expected;
  };
  // The trigger stands at (100, 50) with a 40 x 80 box around its anchor, so
  // its own space starts at (80, 10).
  const Case cases[] = {
      {"no child", {}, {100, 50}},
      {"first child without tag 11", {{3, {5, 7}}, {4, {30, 30}}}, {85, 17}},
      {"tag 11 even when not first", {{3, {5, 7}}, {QFTrigger::kTagTarget, {0, 60}}}, {80, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFTrigger* t = QFTrigger::create();
    ASSERT_TRUE(t);
    t->setContentSize(kite::Size(40, 80));
    t->setPosition(100, 50);
    parent->addChild(t);
    for (const auto& [tag, pos] : c.children) {
      kite::Node* child = kite::Node::create();
      child->setPosition(pos);
      t->addChild(child, 0, tag);
    }
    EXPECT_EQ(t->getTargetPos(), c.expected);
    t->removeFromParent();
  }
}

TEST(QFTriggerTest, ReaderHandsOnlyThePStringProperty) {
  LevelEnv env;
  kite::RefPtr<QFTrigger> t(QFTrigger::create());
  EXPECT_TRUE(t->onAssignCustomProperty(t.get(), "pString", kite::Value("one//two")));
  EXPECT_EQ(t->getPString(), "one//two");
  EXPECT_FALSE(t->onAssignCustomProperty(t.get(), "type", kite::Value("1")));
  EXPECT_FALSE(t->onAssignMemberVariable(t.get(), "anything", t.get()));
  EXPECT_EQ(t->getPString(), "one//two");
  // Read from a file, the property reaches the trigger.
  EWGame* game = env.load(play_test::level(path({trigger("t:showDialog,", 0, 0, "a//b")})));
  auto* read = dynamic_cast<QFTrigger*>(game->getLevelNode()->getChildren().at(3));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getPString(), "a//b");
}

TEST(QFTriggerTest, StoneEventsAtTheTargetPoint) {
  TriggerEnv env;
  const std::string target =
      R"({"kind":"node","position":[0,0]},{"kind":"node","tag":11,"position":[0,60]})";
  env.start({trigger("t:fireball,tm:snow,", 200, 100, "", target),
             trigger("t:fallstone,", 260, 100, "", target),
             trigger("t:fallstone,tm:volcano,", 320, 100, "", target)});
  kite::Node* level = env.game->getLevelNode();
  for (size_t i = 0; i < 3; ++i) env.triggerAt(i)->triggerEvent();

  std::vector<EWFlyingBoom*> flying;
  std::vector<EWFallingBoom*> falling;
  for (kite::Node* child : level->getChildren()) {
    if (auto* f = dynamic_cast<EWFlyingBoom*>(child)) flying.push_back(f);
    if (auto* f = dynamic_cast<EWFallingBoom*>(child)) falling.push_back(f);
  }
  ASSERT_EQ(flying.size(), 1u);
  EXPECT_FLOAT_EQ(flying[0]->getPositionY(), 160);  // the tag-11 child's height
  ASSERT_EQ(falling.size(), 2u);
  EXPECT_EQ(falling[0]->getKind(), "normal");  // an empty "tm:"
  EXPECT_EQ(falling[1]->getKind(), "volcano");
}

TEST(QFTriggerTest, UpdateTypeGivesTheNearestBlockItsNewKind) {
  struct Case {
    const char* what;
    std::string name;
    kite::Vec2 target;  // the trigger's tag-11 child, from the trigger
    int expectedTag;    // of the block at (0, 0)
  };
  const Case cases[] = {
      {"block within 30", "t:updateType,p:112,", {-29, 0}, EWBlock::kTagArrowLeft},
      {"exactly 30 away: nothing", "t:updateType,p:112,", {-30, 0}, -1},
      {"no number in p: uses 0", "t:updateType,p:x,", {0, 0}, 0},
      {"nearest is no block", "t:updateType,p:112,", {25, 25}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriggerEnv env;
    // The trigger sits on the block at (0, 0); a plain node at (30, 30).
    const std::string marker = R"({"kind":"node","tag":11,"position":[)" +
                               std::to_string(c.target.x) + "," + std::to_string(c.target.y) + "]}";
    env.start({R"({"kind":"node","position":[30,30]})", trigger(c.name, 0, 0, "", marker)});
    QFTrigger* t = env.triggerAt(1);
    t->setContentSize(kite::Size(0, 0));
    EWBlock* b = LevelEnv::blockAt(env.game, 1);
    t->triggerEvent();
    EXPECT_EQ(b->getTag(), c.expectedTag);
    if (c.expectedTag == EWBlock::kTagArrowLeft) {
      EXPECT_TRUE(b->getIsDirectionBlock());
    }
  }
}

TEST(QFTriggerTest, DialogTutorialHintAndHpBarEvents) {
  TriggerEnv env;
  env.start({trigger("t:showDialog,", 200, 100, "one//two"),
             trigger("t:showDialog,", 200, 160, "///"), trigger("t:showTut,p:Hello,", 200, 220),
             trigger("t:showHint,p:7,", 200, 280), trigger("t:hideHPBar,", 200, 340),
             trigger("t:showHPBar,", 200, 400), trigger("t:ShowTut,p:case,", 200, 460),
             R"({"kind":"node","tag":7,"position":[100,-60]})"});
  EWGame* game = env.game;

  env.triggerAt(0)->triggerEvent();
  EXPECT_EQ(game->getDialogs(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(game->getDialogIndex(), 0);
  ASSERT_TRUE(game->getDialogNode());
  auto* line = game->getDialogNode()->getChildByTag<kite::Label>(EWGame::kTagDialogLine);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->getString(), "one");

  // Only slashes: the index goes back to 0 and nothing else changes.
  game->setDialogIndex(1);
  env.triggerAt(1)->triggerEvent();
  EXPECT_EQ(game->getDialogIndex(), 0);
  EXPECT_EQ(game->getDialogs().size(), 2u);

  env.triggerAt(2)->triggerEvent();
  env.h.stepSeconds(1.4);
  ASSERT_TRUE(game->getTutWordLabel());
  EXPECT_EQ(game->getTutWordLabel()->getString(), "Hello");

  env.triggerAt(3)->triggerEvent();
  ASSERT_TRUE(game->getHintOverlay());
  EXPECT_FALSE(game->getCanInteractGame());

  game->getHpBar()->setVisible(true);
  env.triggerAt(5)->triggerEvent();  // showHPBar changes nothing
  EXPECT_TRUE(game->getHpBar()->isVisible());
  env.triggerAt(4)->triggerEvent();
  EXPECT_FALSE(game->getHpBar()->isVisible());

  // Commands are compared exactly.
  env.triggerAt(6)->triggerEvent();
  env.h.stepSeconds(1);
  EXPECT_EQ(game->getTutWordLabel()->getString(), "Hello");
}

TEST(QFTriggerTest, EmptyShowTutClearsTheWord) {
  TriggerEnv env;
  env.start({trigger("t:showTut,p:Hello,", 200, 100), trigger("t:showTut,", 200, 160)});
  env.triggerAt(0)->triggerEvent();
  env.h.stepSeconds(1.4);
  env.triggerAt(1)->triggerEvent();
  env.h.stepSeconds(0.7);
  ASSERT_TRUE(env.game->getTutWordLabel());
  EXPECT_EQ(env.game->getTutWordLabel()->getString(), "");
}

}  // namespace
