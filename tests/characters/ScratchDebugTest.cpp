/*
 * Plays the game with the Autoplay bot and prints what happens, with no assertions of its own.
 * Each pass steps the world first and the bot second, so the bot acts on the finished frame. The
 * loop ends after 840 frames, or sooner when the bot's step returns false.
 */
#include "tests/support/TestWorld.h"
#include "characters/Autoplay.h"
#include "characters/Character.h"
#include "characters/Transporter.h"
#include "characters/UserController.h"
#include "characters/ControllerBase.h"
#include "flow/OrvixEvents.h"
#include "platform/input/Joystick.h"
#include <gtest/gtest.h>
#include <cstdio>
#include "puzzle/AlphabetController.h"
#include "puzzle/WordArea.h"
#include "puzzle/LetterBlock.h"
TEST(Scratch, Debug) {
    lxtest::TestWorld tw;
    tw.boot();
    Code::Autoplay bot;
    for (int i = 0; i < 140 * 6; ++i) {
        tw.step();
        if (!bot.step(tw.world())) break;
        // A single dump of slots and cubes, taken once 101 frames have run; n++ < 10 caps the cube
        // lines at ten.
        if (i == 100) {
            auto* f = Code::AlphabetController::Instance();
            std::printf("field=%p\n", (void*)f);
            if (f) { auto* b = f->GetWordAreaByName("player"); std::printf("board=%p slots=%zu\n", (void*)b, b ? b->slots().size() : 0);
              if (b) for (auto& s : b->slots()) std::printf("slot %s complete=%d\n", s->neededLetter.c_str(), s->isComplete); }
            int n=0; for (auto* c : tw.scene().findObjectsOfType<Code::LetterBlock>()) { if (n++<10) std::printf("cube %s stacked=%d speed=%.3f pos=(%.2f %.2f %.2f)\n", c->letter.c_str(), c->stacked, c->speed(), c->transform().position().x, c->transform().position().y, c->transform().position().z); }
        }
        if (i % 35 == 0) {
            for (auto* c : tw.scene().findObjectsOfType<Code::Character>()) {
                auto p = c->transform().position();
                auto* j = tw.scene().findObjectOfType<lx::Joystick>();
                // Missing parts print as marker values: -1 for no transporter, since an empty one
                // reads 0, and 9 on both axes for no joystick.
                std::printf("t=%.2f %s pos=(%.2f %.2f %.2f) stack=%d input=%d state=%d joy=(%.2f %.2f) speed=%.2f\n", tw.world().time().time, c->playerName.c_str(), p.x, p.y, p.z,
                    c->transporter ? c->transporter->stackIndex : -1, c->getComponent<Code::ControllerBase>()->input, int(Orvix::OrvixEvents::gameState),
                    j ? j->direction().x : 9, j ? j->direction().y : 9, c->speed());
            }
        }
    }
}
