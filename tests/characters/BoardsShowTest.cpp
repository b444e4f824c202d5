// Boards show what they hold: a placed letter keeps its slot's size however the round went, and a
// loose cube never comes to rest on a board.
#include "tests/characters/RunnerFixture.h"

#include "characters/Autoplay.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/SaveStore.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace lx;

namespace {

// At this frame length, 30 * 140 steps make thirty seconds of game time.
constexpr float kFrame = 1.0f / 140;

// The order matters: the stream is a temporary, so the save file is flushed and closed by the end
// of its statement, before the store opens that directory. The seed is set before the boot, so
// random draws made while the level is built already follow it.
void bootLevel(lxtest::TestWorld& tw, int levelNo, uint64_t seed) {
    std::ofstream(tw.dataDir() / "save.json") << nlohmann::json{{"UserData", {{"levelNo", levelNo}}}}.dump();
    SaveStore::get().open(tw.dataDir());
    random::seed(seed);
    tw.boot();
}

} // namespace

TEST(BoardsShow, EveryPlacedLetterIsTheSizeOfItsSlotAfterThirtySecondsOfPlay) {
    for (uint64_t seed : {5u, 11u, 23u}) {
        SCOPED_TRACE(seed);
        lxtest::TestWorld tw;
        bootLevel(tw, 7, seed); // three runners, five letters each
        Code::Autoplay bot;
        bool playing = true;
        for (int f = 0; f < 30 * 140; ++f) {
            tw.step(1, kFrame);
            // Once the bot reports that play is over it isn't asked again, but the world keeps
            // stepping for the full thirty seconds, so the sizes are checked after things have
            // settled too.
            if (playing) playing = bot.step(tw.world());
        }
        int placed = 0;
        for (auto* board : tw.scene().findObjectsOfType<Code::WordArea>())
            for (auto& slot : board->slots()) {
                // Empty entries and slots still waiting for a letter have nothing to compare.
                if (!slot || !slot->isComplete) continue;
                for (Transform* child : slot->transform().children()) {
                    auto* cube = child->gameObject().getComponent<Code::LetterBlock>();
                    if (!cube) continue;
                    ++placed;
                    // World scales are compared rather than local ones, so a wrong scale inherited
                    // from a parent shows up as well.
                    Vec3 want = slot->transform().lossyScale(), got = child->lossyScale();
                    EXPECT_NEAR(got.x, want.x, 1e-3f) << board->playerName << " " << cube->letter;
                    EXPECT_NEAR(got.y, want.y, 1e-3f) << board->playerName << " " << cube->letter;
                    EXPECT_NEAR(got.z, want.z, 1e-3f) << board->playerName << " " << cube->letter;
                }
            }
        // Without this floor, a round in which nothing was placed would pass with no comparison
        // made.
        EXPECT_GE(placed, 5);
    }
}

TEST(BoardsShow, ALooseCubeDroppedOntoABoardIsOffItsSlotsWithinASecond) {
    lxtest::TestWorld tw;
    bootLevel(tw, 7, 3); // slots in two rows: the longest way off
    tw.step(1, kFrame);
    auto* field = Code::AlphabetController::Instance();
    ASSERT_NE(field, nullptr);
    std::vector<Code::LetterBlock*> free;
    for (auto& cube : field->blocks())
        if (cube && !cube->stacked) free.push_back(cube.get());
    struct Drop {
        Code::LetterBlock* cube;
        Code::WordArea* board;
    };
    std::vector<Drop> drops;
    // Onto the slot farthest from the field and onto the nearest one, from a cube's height and
    // laid at rest on it.
    for (auto* board : tw.scene().findObjectsOfType<Code::WordArea>()) {
        // The far slot has the largest z and the near one the smallest. Both comparisons are
        // strict, so the first slot found wins a tie, and a board with a single slot uses it for
        // both drops.
        Code::LetterArea *far = nullptr, *near = nullptr;
        for (auto& slot : board->slots()) {
            float z = slot->transform().position().z;
            if (!far || z > far->transform().position().z) far = slot.get();
            if (!near || z < near->transform().position().z) near = slot.get();
        }
        ASSERT_TRUE(far && near);
        for (auto [slot, height] : {std::pair{far, 1.5f}, std::pair{near, 0.5f}}) {
            ASSERT_FALSE(free.empty());
            Code::LetterBlock* cube = free.back();
            free.pop_back();
            cube->Destruct();
            auto* body = cube->getComponent<Rigidbody>();
            // Multiplying by (1, 0, 1) drops the slot's own height, so the cube's height counts
            // from y = 0: 1.5 is the drop, 0.5 the cube laid at rest.
            body->setPosition(slot->transform().position() * Vec3(1, 0, 1) + Vec3(0, height, 0));
            // Cleared after Destruct, so the cube starts from rest whatever motion it had before.
            body->setVelocity(Vec3(0));
            drops.push_back({cube, board});
        }
    }
    tw.advance(1.0, kFrame);
    for (const Drop& d : drops) {
        Vec3 p = d.cube->transform().position();
        EXPECT_FALSE(d.board->OverSlots(p, 0.5f))
            << d.board->playerName << " " << d.cube->letter << " at " << p.x << ", " << p.z;
        // A cube that left the slots by being stacked or delivered would not prove the rule, so
        // both are ruled out.
        EXPECT_FALSE(d.cube->stacked || d.cube->delivered);
    }
}
