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
TEST(Scratch, Debug) {
    lxtest::TestWorld tw;
    tw.boot();
    Code::Autoplay bot;
    for (int i = 0; i < 140 * 6; ++i) {
        tw.step();
        if (!bot.step(tw.world())) break;
        if (i % 35 == 0) {
            for (auto* c : tw.scene().findObjectsOfType<Code::Character>()) {
                auto p = c->transform().position();
                auto* j = tw.scene().findObjectOfType<lx::Joystick>();
                std::printf("t=%.2f %s pos=(%.2f %.2f %.2f) stack=%d input=%d state=%d joy=(%.2f %.2f) speed=%.2f\n", tw.world().time().time, c->playerName.c_str(), p.x, p.y, p.z,
                    c->transporter ? c->transporter->stackIndex : -1, c->getComponent<Code::ControllerBase>()->input, int(Orvix::OrvixEvents::gameState),
                    j ? j->direction().x : 9, j ? j->direction().y : 9, c->speed());
            }
        }
    }
}
