#pragma once
// Small scenes of runners, carriers and cubes for the characters tests.
#include "tests/support/TestWorld.h"

#include "characters/Character.h"
#include "characters/UserController.h"
#include "flow/DataBehaviour.h"
#include "flow/OrvixEvents.h"
#include "platform/physics/Physics.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Transporter.h"

#include <string>
#include <vector>

namespace lxtest {

/// A test world in a running round, whose shared tuning record and hub state are put back afterwards.
class RunnerWorld : public TestWorld {
  public:
    RunnerWorld() {
        probe_ = scene().createObject("ConfigProbe")->addComponent<Probe>();
        saved_ = config();
        savedState_ = Orvix::OrvixEvents::gameState;
        // Runners steer only while a round runs.
        Orvix::OrvixEvents::gameState = GameState::Game;
    }
    ~RunnerWorld() {
        config() = saved_;
        Orvix::OrvixEvents::gameState = savedState_;
    }
    Orvix::SOCodes::Config& config() { return probe_->Data().config; }

    /// A carrier with `anchors` anchors sharing its pivot.
    Code::Transporter* carrier(const std::string& player, int anchors = 16, lx::Vec3 at = lx::Vec3(0)) {
        lx::GameObject* go = scene().createObject("Carrier-" + player);
        go->transform().setPosition(at);
        std::vector<lx::Ref<lx::Transform>> list;
        for (int i = 0; i < anchors; ++i)
            list.emplace_back(
                &scene().createObject("Anchor" + std::to_string(i), &go->transform())->transform());
        auto* t = go->addComponent<Code::Transporter>();
        t->playerName = player;
        t->transporterChilds = list;
        return t;
    }

    /// A resting dynamic letter cube.
    Code::LetterBlock* cube(const std::string& letter, lx::Vec3 at = lx::Vec3(0, 0.5f, 0)) {
        lx::GameObject* go = scene().createObject(letter);
        go->transform().setPosition(at);
        go->setActive(false);
        go->addComponent<lx::Rigidbody>();
        go->addComponent<lx::BoxCollider>();
        auto* b = go->addComponent<Code::LetterBlock>();
        go->setActive(true);
        b->letter = letter;
        return b;
    }

    /// A runner steered by a joystick-less player controller (it stands still unless moved by hand).
    Code::Character* runner(const std::string& player, lx::Vec3 at = lx::Vec3(0)) {
        lx::GameObject* go = scene().createObject("Runner-" + player);
        go->transform().setPosition(at);
        go->setActive(false);
        go->addComponent<Code::Character>()->playerName = player;
        go->addComponent<Code::UserController>();
        go->setActive(true);
        return go->getComponent<Code::Character>();
    }

  private:
    struct Probe : Orvix::DataBehaviour<> {};
    Probe* probe_ = nullptr;
    Orvix::SOCodes::Config saved_;
    GameState savedState_ = GameState::Boot;
};

/// Euler angle in degrees folded into (-180, 180].
inline float signedDegrees(float d) {
    return d > 180.0f ? d - 360.0f : d;
}

} // namespace lxtest
