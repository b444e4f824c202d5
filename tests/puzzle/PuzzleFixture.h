#pragma once
// A small scene kit for the word puzzle: boards with slots, trash piles, carriers, cubes, a HUD.
#include "flow/GameConfig.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/text/Unicode.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "presentation/InGameUI.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/LevelAuthoring.h"
#include "puzzle/Transporter.h"
#include "puzzle/Trash.h"
#include "puzzle/WordArea.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace puzzletest {

/// Records every end of a round the hub lets through.
struct EndRecorder {
    std::vector<Orvix::DataContainerPtr> ends;
    EndRecorder() { Orvix::OrvixEvents::OnEndGame.Subscribe(this, &EndRecorder::On); }
    ~EndRecorder() { Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &EndRecorder::On); }
    EndRecorder(const EndRecorder&) = delete;
    EndRecorder& operator=(const EndRecorder&) = delete;
    void On(Orvix::DataContainerPtr d) { ends.push_back(d); }
};

/// Whether an error line naming this object was logged.
inline bool loggedErrorAbout(const std::string& objectName) {
    for (auto& l : lx::log::lines())
        if (l.level == lx::LogLevel::Error && l.context == objectName) return true;
    return false;
}

class PuzzleTest : public ::testing::Test {
  protected:
    lxtest::TestWorld tw;

    // The configuration is the game's shared, cached asset: what a test sets goes back afterwards.
    void SetUp() override {
        Orvix::SOCodes::Config& c = config();
        if (!saved_) saved_ = c;
        c.letterBlockPrefab = lx::Content::get().loadPrefab("templates/LetterBlock");
        c.reSpawnRandomDuration = {2, 2};
        c.onePoint = nullptr;
        Orvix::OrvixEvents::endGame = false;
        Orvix::OrvixEvents::gameState = GameState::Game;
    }

    void TearDown() override {
        if (saved_) config() = *saved_;
    }

    /// The running world's scene (a test may open a fresh world for each case of a table).
    static lx::Scene& scene() { return lx::World::current().scene(); }
    static Orvix::SOCodes::Config& config() {
        return lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData")->config;
    }

    /// A board with one slot per character of `letters` (16-bit units), slots 1 apart along x.
    Code::WordArea* board(const std::string& player, const std::string& letters, lx::Vec3 pos = {0, 0, 10}) {
        // Built as one batch, like a template: creation steps run once the fields are set.
        scene().beginBuild();
        lx::GameObject* go = scene().createObject("Board_" + player);
        go->transform().setPosition(pos);
        auto* w = go->addComponent<Code::WordArea>();
        w->playerName = player;
        std::u16string u = lx::text::toUnits(letters);
        for (size_t i = 0; i < u.size(); ++i) {
            std::string l = lx::text::fromUnits(std::u16string_view(&u[i], 1));
            lx::GameObject* s = scene().createObject("Slot" + std::to_string(i), &go->transform());
            s->transform().setLocalPosition({static_cast<float>(i), 0, 0});
            auto* out = scene().createObject("Out", &s->transform())->addComponent<lx::SpriteRenderer>();
            auto* in = scene().createObject("In", &s->transform())->addComponent<lx::SpriteRenderer>();
            out->color = lx::Color(0.1f, 0.2f, 0.3f, 1);
            in->color = lx::Color(0.8f, 0.8f, 0.9f, 1);
            auto* a = s->addComponent<Code::LetterArea>();
            a->neededLetter = l;
            a->outR.reset(out);
            a->inR.reset(in);
        }
        scene().endBuild();
        return w;
    }

    Code::Trash* trash(const std::string& player, lx::Vec3 pos = {5, 0, 10}) {
        lx::GameObject* go = scene().createObject("Trash_" + player);
        go->transform().setPosition(pos);
        auto* t = go->addComponent<Code::Trash>();
        t->playerName = player;
        return t;
    }

    Code::Transporter* carrier(const std::string& player, int anchors = 12) {
        lx::GameObject* go = scene().createObject("Carrier_" + player);
        auto* t = go->addComponent<Code::Transporter>();
        t->playerName = player;
        for (int i = 0; i < anchors; ++i)
            t->transporterChilds.emplace_back(&scene().createObject("Anchor", &go->transform())->transform());
        return t;
    }

    /// The HUD's point counter label.
    lx::Text* hud() {
        lx::GameObject* go = scene().createObject("HUD");
        auto* ui = go->addComponent<Code::InGameUI>();
        auto* text = scene().createObject("Points", &go->transform())->addComponent<lx::Text>();
        ui->pointText.reset(text);
        return text;
    }

    /// A cube from the real template, held still as a carried cube is.
    Code::LetterBlock* cube(const std::string& letter, lx::Vec3 pos = {0, 0, 0}) {
        lx::GameObject* go = scene().instantiate(*config().letterBlockPrefab, pos, lx::Quat(1, 0, 0, 0));
        auto* b = go->getComponent<Code::LetterBlock>();
        b->SetLetter(letter);
        if (auto* body = go->getComponent<lx::Rigidbody>()) body->setIsKinematic(true);
        b->stacked = true;
        return b;
    }

  private:
    std::optional<Orvix::SOCodes::Config> saved_;
};

} // namespace puzzletest
