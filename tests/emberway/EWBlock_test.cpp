// The block: its kinds by tag, its scene-file properties, the start block,
// the arc of a jump, and the landing rules (the visit list, the start block,
// the goal, queued taps, the spawner and the fall off an inactive block).
#include "EWBlock.h"

#include <gtest/gtest.h>

#include <string>

#include "EWFallingBoom.h"
#include "EWFlyingBoom.h"
#include "EWGame.h"
#include "EWHero.h"
#include "kite/ControlButton.h"
#include "kite/Log.h"
#include "kite/Scene.h"
#include "kite/Sprite.h"
#include "kite/Value.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;

// The length test has to come first: with a shorter text the unsigned subtraction would wrap and
// compare would throw for a start past the end. An empty tail matches any text.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares the end of the recorded path, so the folder in which the sound was found does not
// matter.
size_t effectsPlayed(const kite::RecordingAudioBackend* audio, const std::string& name) {
  size_t n = 0;
  for (const kite::AudioCall& c : audio->callsNamed("playEffect"))
    if (endsWith(c.file, name)) ++n;
  return n;
}

// A running scene with a level node and the heroine, and a play layer (not
// running) that the blocks and the heroine take as theirs.
struct LevelStage {
  // Declared first, so it is built before the scenes and destroyed after playScene has let go of
  // its reference.
  PlayEnv env;
  // This scene is not run, so the reference held here is what keeps it, and the game layer in it,
  // alive for the raw pointer below.
  kite::RefPtr<kite::Scene> playScene;
  EWGame* game = nullptr;
  kite::Scene* stage = nullptr;
  kite::Node* level = nullptr;
  EWHero* hero = nullptr;

  // The play scene is created before getGame is asked for its layer. The heroine is set and input
  // is turned on before any block is added, because the landing and light rules use both.
  LevelStage() {
    playScene = EWGame::createScene();
    game = EWGame::getGame();
    stage = env.h.runScene(kite::Scene::create());
    level = kite::Node::create();
    stage->addChild(level);
    hero = EWHero::create();
    level->addChild(hero);
    game->setHero(hero);
    game->setCanInteractGame(true);
    env.h.step();
  }

  // The level is already in the running scene, so addChild makes the block enter at once. The kind
  // is chosen on that first entry, so the tag has to be set before it; a tag set later needs a
  // call to updateType.
  EWBlock* addBlock(int tag, const kite::Vec2& pos, bool withCube = true) {
    EWBlock* block = EWBlock::create();
    block->setTag(tag);
    block->setPosition(pos);
    if (withCube) block->addChild(kite::Sprite::create(), 0, EWBlock::kTagCube);
    level->addChild(block);
    return block;
  }
};

TEST(EWBlockTest, ConstructionValues) {
  PlayEnv env;
  // The block is not added to a scene, so these are the values before entry has looked at its tag.
  EWBlock* block = EWBlock::create();
  ASSERT_TRUE(block);
  EXPECT_TRUE(block->getBlockActive());
  EXPECT_FALSE(block->getIsStartBlock());
  EXPECT_FALSE(block->getIsBouncer());
  EXPECT_FALSE(block->getIsDirectionBlock());
  EXPECT_EQ(block->getBlockSize(), kite::Size(38, 38));
  EXPECT_TRUE(block->isUpdateScheduled());
  EXPECT_TRUE(block->isCascadeColorEnabled());
  // The second factory runs no initData: no per-frame step.
  EWBlock* bare = EWBlock::create("ignored");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->isUpdateScheduled());
}

TEST(EWBlockTest, CustomPropertiesTypeAndSsAreHandled) {
  PlayEnv env;
  EWBlock* block = EWBlock::create();
  struct Case {
    const char* name;
    kite::Value value;
    bool handled;
    const char* typeAfter;
  };
  // The rows share one block and run in order. The number 1 is stored as the text "1", and that
  // value is still expected after "ss", which is accepted without changing the type, and after
  // "speed", which is refused.
  const Case cases[] = {
      {"type", kite::Value("2"), true, "2"},
      {"type", kite::Value(1), true, "1"},
      {"ss", kite::Value("7"), true, "1"},
      {"speed", kite::Value("3"), false, "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(block->onAssignCustomProperty(block, c.name, c.value), c.handled) << c.name;
    EXPECT_EQ(block->getType(), c.typeAfter) << c.name;
  }
  EXPECT_FALSE(block->onAssignMemberVariable(block, "cube", block));
}

TEST(EWBlockTest, KindsByTagAtFirstEntry) {
  LevelStage s;
  struct Case {
    int tag;
    bool bouncer;
    bool direction;
  };
  const Case cases[] = {
      {EWBlock::kTagBouncer, true, false},
      {EWBlock::kTagArrowLeft, false, true},
      {EWBlock::kTagArrowRight, false, true},
      {EWBlock::kTagSpawner, false, false},
      {EWBlock::kTagCheckpoint, false, false},
      {EWBlock::kTagGoal, false, false},
      {0, false, false},
  };
  // The blocks share one stage and position and differ by tag alone. No frame is stepped, so the
  // checks show that the kind is settled during addChild.
  for (const Case& c : cases) {
    EWBlock* block = s.addBlock(c.tag, kite::Vec2(0, 0));
    EXPECT_TRUE(block->getHasEntered()) << c.tag;
    EXPECT_EQ(block->getGame(), s.game) << c.tag;
    EXPECT_EQ(block->getIsBouncer(), c.bouncer) << c.tag;
    EXPECT_EQ(block->getIsDirectionBlock(), c.direction) << c.tag;
    // The bouncer and the arrows (their arrow is the marker) carry no light.
    EXPECT_EQ(block->getCoin() != nullptr, !c.bouncer && !c.direction) << c.tag;
  }
}

// updateType adds what the new tag calls for without undoing the first entry. The light made under
// tag 0 stays as a hidden child, whereas a block that enters as a bouncer gets none.
TEST(EWBlockTest, RetaggingAddsTheNewKindAndKeepsTheOld) {
  LevelStage s;
  EWBlock* block = s.addBlock(0, kite::Vec2(0, 0));
  ASSERT_FALSE(block->getIsBouncer());
  block->setTag(EWBlock::kTagBouncer);
  block->updateType();
  EXPECT_TRUE(block->getIsBouncer());
  ASSERT_TRUE(block->getCoin());
  EXPECT_FALSE(block->getCoin()->isVisible());
  // An arrow only when no marker is there yet.
  EWBlock* marked = s.addBlock(0, kite::Vec2(0, 0));
  // Any child with the marker tag fills the arrow's place. Finding it, updateType adds no arrow
  // and the block does not become a direction block, although its tag says arrow left.
  marked->addChild(kite::Node::create(), 0, EWBlock::kTagMarker);
  marked->setTag(EWBlock::kTagArrowLeft);
  marked->updateType();
  EXPECT_FALSE(marked->getIsDirectionBlock());
}

TEST(EWBlockTest, StartStoneNeedsItsCube) {
  LevelStage s;
  EWBlock* noCube = s.addBlock(0, kite::Vec2(0, 0), false);
  // A missing cube makes the call fail with a log line and leaves the block as it was, so callers
  // have to check the result.
  EXPECT_FALSE(noCube->changeToStartStone());
  EXPECT_FALSE(noCube->getIsStartBlock());
  EXPECT_TRUE(s.env.h.log().contains("has no cube child"));

  EWBlock* start = s.addBlock(0, kite::Vec2(0, 0));
  start->addChild(kite::Node::create(), 0, EWBlock::kTagMarker);
  EXPECT_TRUE(start->changeToStartStone());
  // One frame passes before the marker is looked for, so its removal need not be immediate.
  s.env.h.step();
  EXPECT_TRUE(start->getIsStartBlock());
  // The start stone counts as a direction block even with tag 0. Its light is kept but hidden.
  EXPECT_TRUE(start->getIsDirectionBlock());
  EXPECT_FALSE(start->getChildByTag(EWBlock::kTagMarker));
  ASSERT_TRUE(start->getCoin());
  EXPECT_FALSE(start->getCoin()->isVisible());
}

TEST(EWBlockTest, JumpPlanTable) {
  const kite::Size size(38, 38);
  struct Case {
    const char* what;
    kite::Vec2 from, to;
    float height, duration;
    const char* sequence;
  };
  // A jump is long when it spans more than 1.5 block widths: 1.5 x 38 = 57 is still short, 58 is
  // long. A climb of 19, half the block, is small, and 20 is not. The big_jump durations fit the
  // height difference / 80, held within 0.4 to 0.6 s: 40 gives 0.5, 44 gives 0.55, 20 is raised to
  // 0.4 and 100 is cut to 0.6.
  const Case cases[] = {
      {"level step", {0, 0}, {38, 0}, 10, 0.2f, "jump"},
      {"small climb", {0, 0}, {38, 19}, 10, 0.2f, "jump"},
      {"small drop", {0, 19}, {38, 0}, 19, 0.2f, "jump"},
      {"long level jump", {0, 0}, {58, 0}, 30, 0.4f, "big_jump"},
      {"just not long", {0, 0}, {57, 0}, 10, 0.2f, "jump"},
      {"climb", {0, 0}, {38, 40}, 10, 0.5f, "big_jump"},
      {"high climb", {0, 0}, {38, 100}, 10, 0.6f, "big_jump"},
      {"short climb floor", {0, 0}, {38, 20}, 10, 0.4f, "big_jump"},
      {"drop capped", {0, 60}, {38, 0}, 40, 0.6f, "big_jump"},
      {"long and drop", {0, 30}, {80, 0}, 40, 0.4f, "big_jump"},
      {"long and climb", {0, 0}, {80, 44}, 30, 0.55f, "big_jump"},
  };
  for (const Case& c : cases) {
    // planJump is static and works from two positions and a size, so the table needs no
    // environment, scene or heroine.
    const EWBlock::JumpPlan plan = EWBlock::planJump(c.from, c.to, size);
    EXPECT_FLOAT_EQ(plan.height, c.height) << c.what;
    EXPECT_FLOAT_EQ(plan.duration, c.duration) << c.what;
    EXPECT_EQ(plan.sequence, c.sequence) << c.what;
  }
}

TEST(EWBlockTest, JumpLandsOnTopAfterItsDurationAndRecordsTheVisit) {
  LevelStage s;
  EWBlock* from = s.addBlock(0, kite::Vec2(0, 0));
  EWBlock* to = s.addBlock(0, kite::Vec2(38, 0));
  // The heroine's position is the middle of her body. Standing on a block at y 0 therefore puts
  // her at 19, half the block's height, plus half her own.
  const float bodyHalf = s.hero->getSpriteBody()->getBoundingBox().size.height / 2;
  s.hero->setPosition(0, 19 + bodyHalf);
  s.hero->setStandingBlock(from);
  // The order is leave, then land: willOutLand clears the standing block, and willLand names the
  // next one and starts the jump. Between the two and during the flight she stands on nothing.
  from->willOutLand();
  EXPECT_EQ(s.hero->getStandingBlock(), nullptr);
  to->willLand();
  EXPECT_EQ(s.hero->getNextStandingBlock(), to);
  // A level step of 38 takes 0.2 s. After 0.1 s she is still in the air, and after 0.25 s in total
  // she has landed.
  s.env.h.stepSeconds(0.1);
  EXPECT_EQ(s.hero->getStandingBlock(), nullptr);
  s.env.h.stepSeconds(0.15);
  EXPECT_EQ(s.hero->getStandingBlock(), to);
  EXPECT_EQ(s.hero->getNextStandingBlock(), nullptr);
  s.env.h.stepSeconds(0.1);  // the dip is over too
  EXPECT_NEAR(s.hero->getPositionX(), 38, 0.01);
  EXPECT_NEAR(s.hero->getPositionY(), 19 + bodyHalf, 0.01);
  // The block's position as she lands, its own dip under way.
  EXPECT_FLOAT_EQ(s.game->getHeroLastPos().x, 38);
  // The block dips by up to 5 units under her and its position is recorded during that movement,
  // hence the wide tolerance. The dip is over before her own height is checked above.
  EXPECT_NEAR(s.game->getHeroLastPos().y, 0, 5.01);
  // The block she started from was set directly and not landed on, so it is not in the visit list.
  ASSERT_EQ(s.game->getHeroHasBeenOnBlocks().size(), 1u);
  EXPECT_EQ(s.game->getHeroHasBeenOnBlocks().at(0), to);
}

TEST(EWBlockTest, LandingFlashFadesInThenOutAndGoes) {
  LevelStage s;
  EWBlock* block = s.addBlock(0, kite::Vec2(0, 0));
  // Counted after entry, so the cube and the light are already included and the difference is what
  // the landing adds.
  const size_t before = block->getChildrenCount();
  block->onLanded();
  // The landing art ("wisp_cude_right") stays; the flash after it goes.
  ASSERT_EQ(block->getChildrenCount(), before + 2);
  EXPECT_EQ(block->getChildren().at(before)->getPosition(), kite::Vec2(18, 31));
  // The flash is added after the landing art and is therefore the last child. It starts fully
  // transparent, has nearly full opacity at 0.1 s and is gone by 0.35 s, which leaves one extra
  // child.
  kite::Node* flash = block->getChildren().at(block->getChildrenCount() - 1);
  EXPECT_EQ(flash->getOpacity(), 0);
  EXPECT_EQ(flash->getPosition(), kite::Vec2(19, 36));
  s.env.h.stepSeconds(0.1);
  EXPECT_GT(flash->getOpacity(), 200);
  s.env.h.stepSeconds(0.25);
  EXPECT_EQ(block->getChildrenCount(), before + 1);
}

TEST(EWBlockTest, LandingRulesByKind) {
  struct Case {
    const char* what;
    int tag;
    bool start;
    bool visited;
    bool facesRight;
  };
  const Case cases[] = {
      {"plain", 0, false, true, false},
      {"start", 0, true, false, true},
      {"start tagged 112", EWBlock::kTagArrowLeft, true, false, false},
      {"arrow left", EWBlock::kTagArrowLeft, false, true, false},
      {"arrow right", EWBlock::kTagArrowRight, false, true, true},
  };
  for (const Case& c : cases) {
    // The visit list, the last position and the direction she faces all outlive a landing, so each
    // row gets its own stage.
    LevelStage s;
    // A position that no block here has. If it is still there after the landing, the start block
    // did not record itself as her last place.
    s.game->setHeroLastPos(kite::Vec2(-5, -5));
    EWBlock* block = s.addBlock(c.tag, kite::Vec2(50, 20));
    if (c.start) {
      ASSERT_TRUE(block->changeToStartStone());
    }
    // Taken after the change to a start stone, which can alter the children itself, so that the
    // later comparison sees the landing art alone.
    const size_t children = block->getChildrenCount();
    block->onLanded();
    EXPECT_EQ(s.hero->getStandingBlock(), block) << c.what;
    EXPECT_EQ(s.game->getHeroHasBeenOnBlocks().size(), c.visited ? 1u : 0u) << c.what;
    EXPECT_EQ(s.game->getHeroLastPos(), c.visited ? kite::Vec2(50, 20) : kite::Vec2(-5, -5))
        << c.what;
    EXPECT_EQ(block->getChildrenCount() > children, !c.start) << c.what;  // landing art
    // A start stone turns her by its tag: right with tag 0, left when it carries the arrow-left
    // tag.
    EXPECT_EQ(s.hero->getDirIsRight(), c.facesRight) << c.what;
  }
}

TEST(EWBlockTest, TwiceLandedIsListedTwiceAndSpawnerFiresEachTime) {
  play_test::LevelEnv env;
  EWGame* game =
      env.play({play_test::block(0, 0, "1"), play_test::block(60, 10, "2", EWBlock::kTagSpawner),
                play_test::block(120, 10, "1", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  EWBlock* spawner = play_test::LevelEnv::blockAt(game, 1);
  // Measured rather than assumed to be zero, because the level has already been started by play.
  const size_t before = game->getHeroHasBeenOnBlocks().size();
  spawner->onLanded();
  spawner->onLanded();
  EXPECT_EQ(game->getHeroHasBeenOnBlocks().size(), before + 2);
  // Each landing sends a stone in from the right at 20 units above the
  // block's top.
  std::vector<EWFlyingBoom*> stones;
  for (kite::Node* child : game->getLevelNode()->getChildren())
    if (auto* stone = dynamic_cast<EWFlyingBoom*>(child)) stones.push_back(stone);
  ASSERT_EQ(stones.size(), 2u);
  // Stones enter at world x 580 but are placed in the level's own space, so the point is
  // converted. No frame has run since the landings, so both stones are still at their entry point.
  // Their height is 10 + 19 + 20 = 49: the block's centre, half its height and the gap.
  const float entryX = game->getLevelNode()->convertToNodeSpace(kite::Vec2(580, 0)).x;
  for (EWFlyingBoom* stone : stones) {
    EXPECT_FLOAT_EQ(stone->getPositionY(), 49);
    EXPECT_FLOAT_EQ(stone->getPositionX(), entryX);
    EXPECT_EQ(stone->getLocalZOrder(), 99);
    EXPECT_EQ(stone->getGame(), game);
    EXPECT_EQ(stone->getKind(), "normal");
  }
}

TEST(EWBlockTest, FallingStoneDropsOntoItsPointAndGoes) {
  play_test::LevelEnv env;
  EWGame* game =
      env.play({play_test::block(0, 0, "1"), play_test::block(60, 0, "2", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getLevelNode());
  const size_t children = game->getLevelNode()->getChildrenCount();
  game->createFallingBoomAtPoint(kite::Vec2(30, 40), "snow");
  ASSERT_EQ(game->getLevelNode()->getChildrenCount(), children + 1);
  // No frame has been stepped since the call, so the newest child is still the last one.
  auto* stone = dynamic_cast<EWFallingBoom*>(game->getLevelNode()->getChildren().back());
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->getKind(), "snow");
  EXPECT_EQ(stone->getLocalZOrder(), 99);
  // The stone goes 0.6 s after it appeared, its smoke 0.3 s after the
  // impact at 0.5 s.
  env.h.stepSeconds(0.9);
  // By 0.9 s the stone (0.6 s) and its smoke (0.5 + 0.3 = 0.8 s) have both removed themselves, so
  // the count is back to where it began.
  EXPECT_EQ(game->getLevelNode()->getChildrenCount(), children);

  // Without a level nothing is made.
  kite::RefPtr<EWGame> bare = EWGame::create();
  // A game made by create alone has no level node. Both calls have to return quietly in that
  // state.
  bare->createFallingBoomAtPoint(kite::Vec2(0, 0), "normal");
  bare->createFlyingBoomAtY(10, "normal");
  EXPECT_EQ(bare->getLevelNode(), nullptr);
}

TEST(EWBlockTest, CheckpointBecomesTheSaveBlock) {
  LevelStage s;
  EWBlock* checkpoint = s.addBlock(EWBlock::kTagCheckpoint, kite::Vec2(0, 0));
  // Landing is what makes the block the save block; no jump or frame is needed for it.
  checkpoint->onLanded();
  EXPECT_EQ(s.game->getSaveBlock(), checkpoint);
}

TEST(EWBlockTest, GoalTurnsInputOffAndLeavesQueuedTaps) {
  LevelStage s;
  // The queue holds one type digit for each waiting tap. A goal does not replay them, so both
  // digits have to be there afterwards.
  s.game->setTapSeq("12");
  EWBlock* goal = s.addBlock(EWBlock::kTagGoal, kite::Vec2(0, 0));
  goal->changeToEndStone();
  goal->onLanded();
  EXPECT_FALSE(s.game->getCanInteractGame());
  EXPECT_EQ(s.game->getTapSeq(), "12");
  EXPECT_EQ(effectsPlayed(s.env.audio, "reach_end.mp3"), 1u);
  EXPECT_EQ(s.env.h.log().count("show game com delay"), 1u);
}

TEST(EWBlockTest, FailedReplayOfAQueuedTapClearsTheQueueAndCountsOneWrongInput) {
  LevelStage s;
  s.game->setTapSeq("21");
  // Starting from 1 tells adding one apart from setting the counter to one. Two taps are queued,
  // yet the result is 2 and not 3: the first failure drops the rest without trying it.
  s.game->setWrongInputTimes(1);
  EWBlock* block = s.addBlock(0, kite::Vec2(0, 0));
  block->onLanded();
  // The play layer is not the running scene's: the replayed tap fails.
  EXPECT_EQ(s.game->getTapSeq(), "");
  EXPECT_EQ(s.game->getWrongInputTimes(), 2);
}

// Falling off a block the darkness took: input off, queue dropped, no
// replay, the other landing steps still run, and the death after the fall.
TEST(EWBlockTest, LandingOnAnInactiveBlockDropsTheHeroine) {
  LevelStage s;
  s.game->setTapSeq("1");
  EWBlock* block = s.addBlock(0, kite::Vec2(10, 0));
  // The landing reads this flag, so it has to be cleared before onLanded.
  block->setBlockActive(false);
  block->onLanded();
  EXPECT_FALSE(s.game->getCanInteractGame());
  EXPECT_FALSE(s.game->getIsCameraFollowingHero());
  EXPECT_EQ(s.game->getTapSeq(), "");
  // The queued tap is dropped without being tried, so it does not count as a wrong input, unlike a
  // failed replay.
  EXPECT_EQ(s.game->getWrongInputTimes(), 0);
  EXPECT_FALSE(s.env.h.log().contains("colorButtonTappedAsType"));
  EXPECT_EQ(s.hero->getStandingBlock(), block);
  EXPECT_EQ(s.game->getHeroHasBeenOnBlocks().size(), 1u);
  // Landing does not kill her at once. She is alive 0.5 s later and dead by 0.7 s, which leaves
  // time for the fall to be seen.
  EXPECT_FALSE(s.hero->getIsDead());
  s.env.h.stepSeconds(0.5);
  EXPECT_FALSE(s.hero->getIsDead());
  s.env.h.stepSeconds(0.2);
  EXPECT_TRUE(s.env.h.log().contains("die from block not active"));
  EXPECT_TRUE(s.hero->getIsDead());
}

// With nothing above it a bouncer is landed on like a plain block.
TEST(EWBlockTest, BouncerWithoutABlockAboveIsLandedOn) {
  LevelStage s;
  EWBlock* bouncer = s.addBlock(EWBlock::kTagBouncer, kite::Vec2(0, 0));
  // One block width to the left and at standing height, so the jump is a level step of 0.2 s and
  // 0.25 s is enough to land.
  s.hero->setPosition(-38, 19 + s.hero->getSpriteBody()->getBoundingBox().size.height / 2);
  bouncer->willLand();
  EXPECT_EQ(bouncer->findUpperBlock(), nullptr);
  EXPECT_EQ(s.hero->getNextStandingBlock(), bouncer);
  // Logged by willLand, so the missing upper block is noticed when the jump begins and not when it
  // ends.
  EXPECT_TRUE(s.env.h.log().contains("has no block above it"));
  s.env.h.stepSeconds(0.25);
  EXPECT_EQ(s.hero->getStandingBlock(), bouncer);
  EXPECT_EQ(s.hero->getNextStandingBlock(), nullptr);
}

// A bouncer with nothing above takes her as a plain block, so a tap queued
// during the jump onto it plays when she lands there.
TEST(EWBlockTest, BouncerTakenAsAPlainBlockReplaysTheQueuedTap) {
  using play_test::block;
  using play_test::LevelEnv;
  using Ev = kite::Control::EventType;
  LevelEnv env;
  EWGame* game = env.play({block(0, 0, "1"), block(38, 0, "2", EWBlock::kTagBouncer),
                           block(76, 0, "1"), block(114, 0, "2", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  EWBlock* bouncer = LevelEnv::blockAt(game, 1);
  ASSERT_TRUE(bouncer->getIsBouncer());
  // The star tap matches the bouncer's type 2 and starts the jump. The moon tap comes while she is
  // in the air, so it is queued as "1" instead of being played.
  game->colorButtonTapped(game->getStarButton(), Ev::TouchDown);
  game->colorButtonTapped(game->getMoonButton(), Ev::TouchDown);
  EXPECT_EQ(game->getTapSeq(), "1");
  // The first jump lands after 0.2 s and the queued tap is replayed there. Type 1 fits the third
  // block, so no wrong input is counted and the second jump is already under way, which makes the
  // jump count 2.
  env.h.stepSeconds(0.25);
  EXPECT_EQ(game->getTapSeq(), "");
  EXPECT_EQ(game->getWrongInputTimes(), 0);
  EXPECT_EQ(game->getJumpCount(), 2);
  EXPECT_EQ(game->getTargetBlock(), LevelEnv::blockAt(game, 2));
  env.h.stepSeconds(0.3);
  EXPECT_EQ(game->getHero()->getStandingBlock(), LevelEnv::blockAt(game, 2));
}

// A bouncer with a block straight above: the bounce sounds, records the
// bouncer as her last place and as visited, and she ends on the upper block.
TEST(EWBlockTest, BouncerSendsHerOnToTheBlockAbove) {
  using play_test::block;
  using play_test::LevelEnv;
  LevelEnv env;
  // Puts a file of this name into the harness resources before the level starts, for the bounce to
  // play.
  env.h.writeResource("bounce.mp3", "tone");
  EWGame* game = env.play({block(0, 0, "1"), block(38, 0, "2", EWBlock::kTagBouncer),
                           block(38, 60, "1"), block(76, 60, "2", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  EWBlock* bouncer = LevelEnv::blockAt(game, 1);
  EWBlock* upper = LevelEnv::blockAt(game, 2);
  EWHero* hero = game->getHero();
  ASSERT_EQ(bouncer->findUpperBlock(), upper);
  // Drops the calls recorded while the level started, so that the count below covers the jump and
  // the bounce.
  env.audio->clear();
  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  // The level step onto the bouncer takes 0.2 s, so this stops shortly after the bounce began. She
  // is in the air again: no standing block, with the bouncer still named as the next one, although
  // it is already listed as visited.
  env.h.stepSeconds(0.25);
  EXPECT_EQ(env.effects("bounce.mp3"), 1u);
  EXPECT_EQ(game->getHeroLastPos(), bouncer->getPosition());
  ASSERT_EQ(game->getHeroHasBeenOnBlocks().size(), 1u);
  EXPECT_EQ(game->getHeroHasBeenOnBlocks().at(0), bouncer);
  EXPECT_EQ(hero->getStandingBlock(), nullptr);
  EXPECT_EQ(hero->getNextStandingBlock(), bouncer);

  env.h.stepSeconds(0.5);
  EXPECT_EQ(hero->getStandingBlock(), upper);
  EXPECT_NE(hero->getStandingBlock(), bouncer);
  ASSERT_EQ(game->getHeroHasBeenOnBlocks().size(), 2u);
  EXPECT_EQ(game->getHeroHasBeenOnBlocks().at(1), upper);
  EXPECT_EQ(game->getHeroLastPos(), upper->getPosition());
  // Half the block plus half her body, the same standing height as after an ordinary jump.
  const float rise =
      upper->getBlockSize().height / 2 + hero->getSpriteBody()->getBoundingBox().size.height / 2;
  // The block and the heroine need not share a parent, so the point is converted into the space
  // her own position is measured in before the two are compared.
  const kite::Vec2 top = EWGame::convertBetween(upper->getParent(), hero->getParent(),
                                                upper->getPosition() + kite::Vec2(0, rise));
  EXPECT_NEAR(hero->getPositionX(), top.x, 0.01);
  EXPECT_NEAR(hero->getPositionY(), top.y, 0.01);
}

// A shown light flies off when she comes within 20 units of it, only while
// taps are accepted.
TEST(EWBlockTest, LightFliesWhenSheComesNear) {
  const struct {
    const char* what;
    float distance;
    bool input;
    bool flies;
  } cases[] = {
      {"19.5 units away", 19.5f, true, true},
      {"20.5 units away", 20.5f, true, false},
      {"near, input off", 5.0f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelStage s;
    EWBlock* block = s.addBlock(0, kite::Vec2(100, 40));
    // Lets a frame pass with the light still hidden and the heroine elsewhere, so that nothing has
    // set it off before the row is prepared.
    s.env.h.step();
    kite::Node* light = block->getCoin();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->getPosition(), kite::Vec2(17, 48));
    light->setVisible(true);
    s.game->setCanInteractGame(c.input);
    // The distance is measured from the light and not from the block. The light's place goes to
    // world space, is shifted sideways by the row's distance and comes back into the level's
    // space, where her position is set. 19.5 and 20.5 lie on either side of the limit of 20.
    const kite::Vec2 lightAt = block->convertToWorldSpace(light->getPosition());
    s.hero->setPosition(s.level->convertToNodeSpace(lightAt + kite::Vec2(c.distance, 0)));
    s.env.h.step();
    // A running action on the light is the sign that it has taken off, and one frame is enough to
    // start it.
    EXPECT_EQ(light->getNumberOfRunningActions() > 0, c.flies);
    if (!c.flies) continue;
    // It stays a child of the block and has faded out by the end of its 3 s.
    s.env.h.stepSeconds(3.0);
    EXPECT_EQ(light->getParent(), block);
    EXPECT_EQ(light->getOpacity(), 0);
    // The light started at y 48 in the block, so a larger value shows that it rose while it faded.
    EXPECT_GT(light->getPositionY(), 48);
  }
}

}  // namespace
