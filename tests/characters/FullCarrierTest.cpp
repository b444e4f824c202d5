// A runner whose shipped carrier is full, in the booted game.
#include "tests/support/TestWorld.h"

#include "characters/Character.h"
#include "flow/DataBehaviour.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>

using namespace lx;

TEST(FullCarrier, ARunnerWithAFullStackLeavesANeededCubeOnTheFieldAndReservesNoSlot) {
    lxtest::TestWorld tw;
    tw.boot();
    tw.advance(3.0); // the field's cubes settle
    // Exists only to reach the shared config through Data(), here for the letter cube's prefab.
    struct Probe : Orvix::DataBehaviour<> {};
    auto& cfg = tw.scene().createObject("Probe")->addComponent<Probe>()->Data().config;
    Code::Character* player = nullptr;
    for (auto* r : tw.scene().findObjectsOfType<Code::Character>())
        if (r->playerName == "player") player = r;
    ASSERT_TRUE(player && player->transporter);
    Code::WordArea* board = nullptr;
    for (auto* b : tw.scene().findObjectsOfType<Code::WordArea>())
        if (b->playerName == "player") board = b;
    ASSERT_TRUE(board);
    // Counts the slots marked isCorrect and passes over empty references.
    auto reserved = [&] {
        int n = 0;
        for (auto& s : board->slots())
            n += s && s->isCorrect ? 1 : 0;
        return n;
    };

    Code::Transporter& t = *player->transporter;
    // Each accepted cube raises stackIndex until it equals the number of anchors. The assertion
    // also ends the loop if a cube is refused early, which would otherwise repeat forever.
    while (size_t(t.stackIndex) < t.transporterChilds.size())
        ASSERT_TRUE(t.AddPart(&tw.scene()
                                   .instantiate(*cfg.letterBlockPrefab, Vec3(0, 0.5f, -30), Quat(1, 0, 0, 0))
                                   ->transform()));
    // A resting cube of the field whose letter the board still needs.
    Code::LetterBlock* needed = nullptr;
    // Takes the last loose cube that is nearly at rest and whose letter occurs in the board's
    // target word.
    for (auto* c : tw.scene().findObjectsOfType<Code::LetterBlock>())
        if (!c->stacked && c->speed() < 1 && board->targetWord.find(c->letter) != std::string::npos)
            needed = c;
    ASSERT_TRUE(needed);

    Transform* field = needed->transform().parent();
    // Calling the handler directly stands for the runner touching the cube, without having to walk
    // there.
    player->onTriggerEnter(*needed->getComponent<Collider>());
    EXPECT_FALSE(needed->stacked);
    EXPECT_EQ(needed->transform().parent(), field) << "it stays on the field";
    // A body that is not kinematic is still moved by physics, so the refused cube has not been
    // half picked up.
    EXPECT_FALSE(needed->getComponentInChildren<Rigidbody>(true)->isKinematic());
    EXPECT_EQ(size_t(t.stackIndex), t.transporterChilds.size());
    EXPECT_EQ(reserved(), 0) << "no slot waits for a cube the runner does not carry";

    // With room again the same cube is taken, and its slot lights up.
    t.TakeLetterBLock();
    // Taking one cube off the stack made room, so the very same call now succeeds.
    player->onTriggerEnter(*needed->getComponent<Collider>());
    EXPECT_TRUE(needed->stacked);
    EXPECT_EQ(reserved(), 1);
}
