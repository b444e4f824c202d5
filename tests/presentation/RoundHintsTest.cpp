// A new player's first rounds: the hints at the moments they matter, each once, and the FULL sign.
#include "tests/support/TestWorld.h"

#include "characters/Character.h"
#include "characters/UserController.h"
#include "flow/OrvixEvents.h"
#include "platform/core/Random.h"
#include "platform/services/SaveStore.h"
#include "presentation/FullSign.h"
#include "presentation/RoundHints.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Transporter.h"
#include "puzzle/Trash.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

struct FirstRounds {
    lxtest::TestWorld tw;
    explicit FirstRounds(int levelNo = 0, const nlohmann::json& hintsRecord = nullptr) {
        lx::random::seed(3);
        if (levelNo > 0) SaveStore::get().save("UserData", nlohmann::json{{"levelNo", levelNo}});
        if (!hintsRecord.is_null()) SaveStore::get().save(Code::RoundHints::kSaveKey, hintsRecord);
        tw.boot();
        tw.step();
        Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
        tw.step();
    }
    Code::RoundHints& hints() { return *tw.scene().findObjectOfType<Code::RoundHints>(); }
    // The words on the screen, "" when no hint is up.
    std::string showing() {
        auto& h = hints();
        return h.hintPanel && h.hintPanel->activeInHierarchy() ? h.hintText->text : "";
    }
    Code::Character& runner() {
        return *tw.scene().findObjectOfType<Code::UserController>()->getComponent<Code::Character>();
    }
    Code::Transporter& carrier() { return *runner().transporter; }
    Code::WordArea& board() {
        for (auto* a : tw.scene().findObjectsOfType<Code::WordArea>())
            if (a->playerName == runner().playerName) return *a;
        throw std::runtime_error("no board");
    }
    // Cubes lying on the field, the needed ones or the others.
    Code::LetterBlock* fieldCube(bool needed) {
        for (auto* b : tw.scene().findObjectsOfType<Code::LetterBlock>()) {
            bool onField = !b->stacked && !b->getComponentInParent<Code::WordArea>() &&
                           !b->getComponentInParent<Code::Trash>();
            if (onField && (board().targetWord.find(b->letter) != std::string::npos) == needed) return b;
        }
        return nullptr;
    }
    void pickUp(int n) {
        for (int i = 0; i < n; ++i)
            carrier().AddPart(&fieldCube(i % 2 == 0)->transform());
    }
    Code::FullSign& fullSign() { return *carrier().getComponentInChildren<Code::FullSign>(); }
};

} // namespace

TEST(RoundHints, EachHintComesAtItsMomentOnceAndTheFullSignStandsOverAFullStack) {
    FirstRounds g;
    EXPECT_EQ(g.showing(), "") << "nothing before there is something to say";
    g.pickUp(1);
    g.tw.step(2);
    EXPECT_EQ(g.showing(), "Run into your board to unload");
    g.tw.advance(4.5);
    EXPECT_EQ(g.showing(), "");
    // The stack fills: its sign goes up and, the moment it does, the hint says why.
    EXPECT_FALSE(g.fullSign().sign->activeSelf());
    g.pickUp(int(g.carrier().transporterChilds.size() - g.carrier().partList.size()));
    g.tw.step(2);
    EXPECT_TRUE(g.fullSign().full());
    EXPECT_TRUE(g.fullSign().sign->activeInHierarchy());
    EXPECT_EQ(g.showing(), "8 cubes is the most you can carry");
    // A wrong letter on the trash: its hint waits for the one showing, then comes.
    g.board().FillLetterArea(g.fieldCube(false));
    g.tw.advance(1.0);
    EXPECT_EQ(g.showing(), "8 cubes is the most you can carry");
    g.tw.advance(3.5);
    EXPECT_EQ(g.showing(), "Wrong letters go to the trash for 1 point");
    // One cube off the stack takes the sign down.
    g.carrier().TakeLetterBLock();
    g.tw.step(2);
    EXPECT_FALSE(g.fullSign().sign->activeSelf());
    EXPECT_EQ(g.hints().shown(), (std::set<std::string>{"pickup", "full", "trash"}));

    // Kept for the player: the next round on the second level says none of it again.
    const auto& saved = SaveStore::get().load(Code::RoundHints::kSaveKey);
    EXPECT_EQ(saved["shown"].size(), 3u);
    g.tw.advance(4.0);
    auto won = Orvix::DataContainer::Make();
    won->Add("state", true).Add("trueScore", std::int32_t(0)).Add("failScore", std::int32_t(0));
    Orvix::OrvixEvents::EndGame(won);
    g.tw.advance(2.5);
    Orvix::OrvixEvents::NextLevel(Orvix::DataContainer::Make());
    g.tw.step(3);
    Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
    g.tw.step();
    g.pickUp(int(g.carrier().transporterChilds.size()));
    g.board().FillLetterArea(g.fieldCube(false));
    for (int i = 0; i < 140 * 6; ++i) {
        g.tw.step();
        ASSERT_EQ(g.showing(), "") << "frame " << i;
    }
}

TEST(RoundHints, FromTheThirdLevelOnNoHintIsShownButTheFullSignStill) {
    FirstRounds g(2);
    g.pickUp(int(g.carrier().transporterChilds.size()));
    g.tw.step(2);
    EXPECT_TRUE(g.fullSign().sign->activeInHierarchy());
    g.tw.advance(1.0);
    EXPECT_EQ(g.showing(), "");
    EXPECT_TRUE(g.hints().shown().empty());
}

TEST(RoundHints, ADamagedRecordOfShownHintsOnlyMeansTheyComeAgain) {
    FirstRounds g(0, nlohmann::json{{"shown", 7}});
    g.pickUp(1);
    g.tw.step(2);
    EXPECT_EQ(g.showing(), "Run into your board to unload");
}
