// A level's pieces stay on its own ground: a cube pushed off the field comes back where the field
// put it, and runners keep to the level's field and boards, whatever the bounds every level shares.
#include "tests/support/TestWorld.h"

#include "characters/EnemyController.h"
#include "characters/UserController.h"
#include "flow/DataContainer.h"
#include "flow/GameConfig.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/Random.h"
#include "platform/input/Joystick.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/SaveStore.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

using Orvix::Utils::Boundaries;

namespace {

// Physics steps last 0.02 s, so at this frame time a step falls on about one frame in three.
constexpr float kFrame = 1.0f / 140;

// Starts the game on a chosen level with a repeatable layout. The order matters: the save must be
// on disk before the store opens it, and the seed must be set before booting draws random numbers.
// levelNo counts from 0, so 7 is level 8.
void bootLevel(lxtest::TestWorld& tw, int levelNo, uint64_t seed) {
    // The stream is a temporary that closes at the end of this statement, which is what puts the
    // text into the file before the next line reads it.
    std::ofstream(tw.dataDir() / "save.json") << nlohmann::json{{"UserData", {{"levelNo", levelNo}}}}.dump();
    lx::SaveStore::get().open(tw.dataDir());
    lx::random::seed(seed);
    tw.boot();
    tw.step(1, kFrame);
}

// The bounds shared by every level, before they are narrowed to the one being played.
const Boundaries& gameDataBounds() {
    return lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData")->config.characterMovementBounds;
}

// The farthest part of any board a player sees: a slot or the edge of a trash pile's plate.
float farthestBoardPart() {
    // With no board in the scene this very low start value is returned, and the comparisons that
    // use it fail.
    float far = -1e9f;
    for (auto* b : lx::scene().findObjectsOfType<Code::WordArea>())
        far = std::max(far, b->FarZ().value());
    return far;
}

} // namespace

TEST(FieldEdges, ACubePushedOffTheFieldIsReplacedAtItsHomeAndBringsTheLetterABoardNeeds) {
    struct Case {
        const char* name;
        lx::Vec3 to;
    };
    // Level 8's ground reaches 2 units past the runners' bounds on each side.
    const Case cases[] = {{"over the side", {11, 0.5f, 0}},
                          {"past the near edge", {0, 0.5f, -14}},
                          {"beyond reach, still on the ground", {9.2f, 0.5f, 0}},
                          {"through the ground", {0, -5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lxtest::TestWorld tw;
        bootLevel(tw, 7, 3); // EGG
        auto* field = Code::AlphabetController::Instance();
        ASSERT_NE(field, nullptr);
        // Its only E: every other cube showing one shows a letter no board needs.
        Code::LetterBlock* cube = nullptr;
        for (auto* b : tw.scene().findObjectsOfType<Code::LetterBlock>())
            if (b->letter == "E") {
                // Keeps the first E and turns each later one into a Q, so pushing the kept cube
                // away leaves the board without its letter.
                if (!cube)
                    cube = b;
                else
                    b->SetLetter("Q");
            }
        ASSERT_NE(cube, nullptr);
        ASSERT_TRUE(cube->home.has_value());
        const lx::Vec3 home = *cube->home;
        // Turns false once the cube is destroyed, which the plain pointer could not show.
        lx::Ref<Code::LetterBlock> pushed(cube);
        const size_t before = field->blocks().size();
        auto* body = cube->getComponent<lx::Rigidbody>();
        ASSERT_NE(body, nullptr);
        // Body and transform are both moved, so physics and scene agree on the new place, and the
        // zero velocity keeps the cube from drifting on.
        body->setPosition(c.to);
        body->setVelocity(lx::Vec3(0));
        cube->transform().setPosition(c.to);

        // Waits for the longest delay the random respawn can draw, and a little more.
        tw.advance(field->Data().config.reSpawnRandomDuration.y + 0.2, kFrame);
        EXPECT_FALSE(pushed) << "the pushed cube is still in play";
        // The list grows by one although a cube has gone: the old entry keeps its place and the
        // replacement is appended, which is why back() finds it.
        ASSERT_EQ(field->blocks().size(), before + 1) << "no replacement";
        const Code::LetterBlock* fresh = field->blocks().back().get();
        ASSERT_NE(fresh, nullptr);
        lx::Vec3 at = fresh->transform().position();
        // Where the field put it, give or take its neighbours settling around it.
        EXPECT_LT(glm::distance(lx::Vec2(at.x, at.z), lx::Vec2(home.x, home.z)), 0.5f);
        EXPECT_EQ(fresh->letter, "E");
        EXPECT_TRUE(field->StarvedLetters().empty());
    }
}

// In an Extent the field is (x low, x high, z low, z high) and a board is (x low, x high, z far).
// The margin m widens the field's sides and the far end, but not the boards' sides: a field of -4
// to 4 gives -4 - m to 4 + m, while boards reaching 7.45 give exactly 7.45. The near bound keeps
// its shared value of -11 in the bounded cases.
TEST(FieldEdges, TheLevelBoundsFollowItsFieldAndBoardsWithinTheSharedBounds) {
    using Extent = Code::AlphabetController::Extent;
    const float m = Code::AlphabetController::kPastEdge;
    const Boundaries shared{-7.5f, 7.5f, 0, 0, -11, 15};
    struct Case {
        const char* name;
        Boundaries from;
        Extent extent;
        Boundaries expected;
    };
    const Case cases[] = {
        {"short field, boards nearer than the far bound",
         shared,
         {glm::vec4(-5, 5, -7.5f, 3.5f), {glm::vec3(-7.45f, -0.05f, 7.7f), glm::vec3(0.05f, 7.45f, 7.7f)}},
         {-7.45f, 7.45f, 0, 0, -11, 7.7f + m}},
        {"a field wider than its boards",
         shared,
         {glm::vec4(-4, 4, -7.5f, 9), {glm::vec3(-1, 1, 8)}},
         {-4 - m, 4 + m, 0, 0, -11, 9 + m}},
        {"boards past the shared bounds are cut to them",
         shared,
         {std::nullopt, {glm::vec3(-9, 20, 30)}},
         {-7.5f, 7.5f, 0, 0, -11, 15}},
        {"a level wholly beside the bounds stays a box inside them",
         shared,
         {glm::vec4(20, 24, 0, 4), {}},
         {7.5f, 7.5f, 0, 0, -11, 4 + m}},
        {"nothing to narrow to", shared, {}, shared},
        {"unbounded shared bounds are kept", Boundaries{}, {glm::vec4(-1, 1, -1, 1), {}}, Boundaries{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boundaries b = Code::AlphabetController::Narrowed(c.from, c.extent);
        EXPECT_FLOAT_EQ(b.xmin, c.expected.xmin);
        EXPECT_FLOAT_EQ(b.xmax, c.expected.xmax);
        EXPECT_FLOAT_EQ(b.zmin, c.expected.zmin);
        EXPECT_FLOAT_EQ(b.zmax, c.expected.zmax);
        // The float comparison treats infinity as equal to the largest finite float, so this tells
        // the two apart.
        EXPECT_EQ(std::isinf(b.zmax), std::isinf(c.expected.zmax));
        // A field at x 20 to 24 has both sides cut to 7.5. A box of no width is allowed, but one
        // turned inside out is not.
        EXPECT_LE(b.xmin, b.xmax);
    }
}

TEST(FieldEdges, OnAShortFieldThePlayerAndTheRivalsStopShortOfTheGrassPastTheBoards) {
    lxtest::TestWorld tw;
    bootLevel(tw, 6, 4); // APPLE: the boards end nearly 7 units before the shared far bound
    const Boundaries level = Code::AlphabetController::LevelBounds(gameDataBounds());
    const float far = farthestBoardPart() + Code::AlphabetController::kPastEdge;
    // Without a clear gap between the two limits, the shared bound could stop the runners and the
    // test would prove nothing.
    ASSERT_LT(far, gameDataBounds().zmax - 3);
    EXPECT_NEAR(level.zmax, far, 1e-4f);

    Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
    auto* stick = tw.scene().findObjectOfType<lx::Joystick>();
    auto* player = tw.scene().findObjectOfType<Code::UserController>();
    auto rivals = tw.scene().findObjectsOfType<Code::EnemyController>();
    ASSERT_TRUE(stick && player && !rivals.empty());
    stick->setExternalDirection({0.3f, 1}); // straight on past the board, a little to the side
    float playerFar = -1e9f, rivalFar = -1e9f;
    // Twelve seconds of play at 140 frames a second, 1680 frames in all.
    for (int f = 0; f < 12 * 140; ++f) {
        // Set again before every frame, because the controller picks new targets of its own.
        // Keeping the rival's own x sends it straight ahead.
        for (auto* r : rivals)
            r->target = lx::Vec3(r->transform().position().x, 0, 14); // lured past its board
        tw.step(1, kFrame);
        playerFar = std::max(playerFar, player->transform().position().z);
        for (auto* r : rivals)
            rivalFar = std::max(rivalFar, r->transform().position().z);
    }
    EXPECT_LE(playerFar, far + 1e-3f);
    // The lower limit shows that the player really was stopped by the edge, not held up somewhere
    // before it.
    EXPECT_GT(playerFar, far - 0.1f) << "the player should reach the edge, past its board";
    EXPECT_LE(rivalFar, far + 1e-3f);
}
