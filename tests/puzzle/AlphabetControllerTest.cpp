/*
 * Checks how the letter field lays out its blocks, draws letters from its pool, respawns picked-up
 * blocks and passes letter checks on to the runners' boards. Boards and the field are created
 * first, and the first tw.step() then makes the field fill its grid and set up the boards. After
 * that the tests read blocks() or call the field directly. Respawning is a coroutine run by
 * another object, so it depends on that host as well as on the field.
 */
#include "tests/puzzle/PuzzleFixture.h"

#include "platform/ui/TextMesh.h"

#include <algorithm>

namespace puzzletest {
namespace {

using Code::AlphabetController;

class AlphabetControllerTest : public PuzzleTest {
  protected:
    /// A field whose first frame is still to come.
    AlphabetController* field(lx::Vec3 pos, glm::ivec2 size, lx::Vec2 space, std::vector<std::string> pool) {
        // The settings are written before the build ends and before the caller's first step, so
        // the first frame lays out the grid from them and not from the defaults.
        scene().beginBuild();
        lx::GameObject* go = scene().createObject("Field");
        go->transform().setPosition(pos);
        auto* f = go->addComponent<AlphabetController>();
        f->size = size;
        f->space = space;
        f->targetAlphabet = std::move(pool);
        f->targetWord = "CAT";
        scene().endBuild();
        return f;
    }
};

TEST_F(AlphabetControllerTest, LaysOutTheGridColumnByColumnFromTheFieldsPosition) {
    Code::WordArea* w = board("player", "CAT");
    AlphabetController* f = field({10, 0, 5}, {3, 2}, {1.5f, 2}, {"Q"});
    tw.step(1);
    // Rows along z vary fastest: block i sits in column i / 2, row i % 2. Block 3 is column 1, row
    // 1, giving x = 10 + 1.5 and z = 5 + 2.
    const std::vector<lx::Vec3> expected{{10, 0, 5},    {10, 0, 7}, {11.5f, 0, 5},
                                         {11.5f, 0, 7}, {13, 0, 5}, {13, 0, 7}};
    ASSERT_EQ(f->blocks().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        Code::LetterBlock* b = f->blocks()[i].get();
        ASSERT_NE(b, nullptr);
        EXPECT_LT(glm::length(b->transform().position() - expected[i]), 0.01f) << i;
        EXPECT_EQ(b->transform().parent(), &f->transform());
        EXPECT_EQ(b->gameObject().name(), "Q");
        for (auto* label : b->getComponentsInChildren<lx::TextMesh>())
            EXPECT_EQ(label->text, "Q");
    }
    EXPECT_TRUE(w->isSetUp());
    EXPECT_EQ(w->targetWord, "CAT");
}

TEST_F(AlphabetControllerTest, AnEmptyGridStillSetsUpTheBoards) {
    Code::WordArea* w = board("player", "CAT");
    AlphabetController* f = field({0, 0, 0}, {0, 4}, {1, 1}, {"A"});
    tw.step(1);
    EXPECT_TRUE(f->blocks().empty());
    EXPECT_TRUE(w->isSetUp());
}

TEST_F(AlphabetControllerTest, DrawsEveryLetterFromThePoolInProportion) {
    AlphabetController* f = field({0, 0, 0}, {20, 20}, {1, 1}, {"A", "A", "A", "B"});
    tw.step(1);
    int a = 0, b = 0;
    for (auto& c : f->blocks()) {
        ASSERT_TRUE(c->letter == "A" || c->letter == "B") << c->letter;
        ++(c->letter == "A" ? a : b);
    }
    EXPECT_EQ(a + b, 400);
    // Three of the four pool entries are A, so about 300 of 400 blocks should be A and 100 B. The
    // bounds leave wide room for chance, yet a draw that ignored duplicates would give about 200
    // each and fail the first.
    EXPECT_GT(a, 250);
    EXPECT_GT(b, 60);
}

TEST_F(AlphabetControllerTest, RespawnsExactlyTwoSecondsAfterThePickUpAtThatPlace) {
    AlphabetController* f = field({0, 0, 0}, {1, 1}, {1, 1}, {"K"});
    tw.step(1);
    // No ground here: held still, or it would fall off the field and be replaced for that.
    f->blocks()[0]->getComponent<lx::Rigidbody>()->setIsKinematic(true);
    lx::GameObject* host = scene().createObject("Carrier");
    auto* t = host->addComponent<Code::Trash>();
    const lx::Vec3 where{3, 0.5f, -2};
    double start = lx::time().time;
    t->startCoroutine(f->RespawnSequence(where));
    const float dt = 0.005f;
    // Stops on the frame the new block appears, which makes the elapsed time exact to one 5 ms
    // frame. The 3 s cap ends the loop if no block comes.
    while (f->blocks().size() == 1 && lx::time().time - start < 3)
        tw.step(1, dt);
    ASSERT_EQ(f->blocks().size(), 2u);
    EXPECT_NEAR(lx::time().time - start, 2.0, dt + 1e-6);
    EXPECT_LT(glm::length(f->blocks()[1]->transform().position() - where), 1e-4);
    EXPECT_EQ(f->blocks()[1]->letter, "K");
}

TEST_F(AlphabetControllerTest, RespawnIsDroppedWhenItsHostGoesFirst) {
    AlphabetController* f = field({0, 0, 0}, {1, 1}, {1, 1}, {"K"});
    tw.step(1);
    // No ground here: held still, or it would fall off the field and be replaced for that.
    f->blocks()[0]->getComponent<lx::Rigidbody>()->setIsKinematic(true);
    lx::GameObject* host = scene().createObject("Carrier");
    host->addComponent<Code::Trash>()->startCoroutine(f->RespawnSequence({0, 0, 0}));
    tw.advance(1);
    scene().destroy(host);
    // Brings the total to 3 s, well past the 2 s at which the respawn would have happened.
    tw.advance(2);
    EXPECT_EQ(f->blocks().size(), 1u);
}

TEST_F(AlphabetControllerTest, GeneratesThePoolFromTheUpperCasedWordThenFillers) {
    struct Case {
        const char* word;
        int difficult;
        std::vector<std::string> head;
    };
    // Each head lists the letters the pool must start with, one entry per letter and not per byte:
    // É is two bytes but one entry. The ç literal is split because a hex escape takes in every hex
    // digit that follows, and "a" is one.
    const std::vector<Case> cases{
        {"Cat", 1, {"C", "A", "T"}},
        {"Cat", 2, {"C", "A", "T"}},
        {"BOOK", 1, {"B", "O", "O", "K"}},
        {"café", 3, {"C", "A", "F", "\xC3\x89"}},
        {"\xC3\xA7"
         "a",
         1,
         {"\xC3\x87", "A"}},
    };
    lx::GameObject* go = scene().createObject("Field");
    auto* f = go->addComponent<AlphabetController>();
    f->FillAlphabet();
    ASSERT_EQ(f->alphabet.size(), 26u);
    EXPECT_EQ(f->alphabet.front(), "A");
    EXPECT_EQ(f->alphabet.back(), "Z");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        f->targetWord = c.word;
        f->difficult = c.difficult;
        f->GenerateTargetAlphabet();
        // The difficulty multiplies the word length: "Cat" at 2 gives 6 entries, the word and 3
        // fillers, while at 1 there are no fillers. The same field serves every case, so a pool
        // that was appended to instead of replaced would fail here.
        size_t n = c.head.size() * static_cast<size_t>(c.difficult);
        ASSERT_EQ(f->targetAlphabet.size(), n);
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), f->targetAlphabet.begin()));
        for (size_t k = c.head.size(); k < n; ++k)
            EXPECT_NE(std::find(f->alphabet.begin(), f->alphabet.end(), f->targetAlphabet[k]),
                      f->alphabet.end());
    }
    // Works on the pool left by the last case, so adding or reordering cases changes the expected
    // count.
    f->AddRandomLetter();
    EXPECT_EQ(f->targetAlphabet.size(), 3u) << "two letters of ça plus one";
    f->targetWord = "CAT";
    f->UpdateTargetWord();
    EXPECT_EQ(go->name(), "ALPHABETCAT");
}

TEST_F(AlphabetControllerTest, RoutesChecksToTheFirstBoardOfARunner) {
    Code::WordArea* first = board("player", "A");
    Code::WordArea* second = board("player", "A", {0, 0, 20});
    for (int i = 0; i < 1; ++i) {
        trash("player");
        carrier("player");
    }
    AlphabetController* f = field({0, 0, 0}, {0, 0}, {1, 1}, {"A"});
    tw.step(1);
    EXPECT_TRUE(second->isSetUp()) << "every board is set up";
    EXPECT_EQ(f->GetWordAreaByName("player"), first);
    EXPECT_TRUE(f->Check("player", "A"));
    // A check uses up the slot it matches. The second board has a free A slot too, but it shares
    // the runner's name and is not consulted, so the letter is refused.
    EXPECT_FALSE(f->Check("player", "A")) << "the first board's only A slot is reserved";
    EXPECT_FALSE(second->slots()[0]->isCorrect);
    f->ClearWordArea("player");
    EXPECT_FALSE(first->slots()[0]->isCorrect);
}

TEST_F(AlphabetControllerTest, UnknownRunnersAndAnEmptyPoolLogAnErrorNamingTheField) {
    AlphabetController* f = field({0, 0, 0}, {2, 2}, {1, 1}, {});
    lx::log::clear();
    tw.step(1);
    EXPECT_TRUE(f->blocks().empty());
    EXPECT_TRUE(loggedErrorAbout("Field"));

    // Cleared before each call so that an earlier error cannot satisfy the next check.
    lx::log::clear();
    EXPECT_FALSE(f->Check("ghost", "A"));
    EXPECT_TRUE(loggedErrorAbout("Field"));
    lx::log::clear();
    f->ClearWordArea("ghost");
    EXPECT_TRUE(loggedErrorAbout("Field"));
    EXPECT_EQ(f->GetWordAreaByName("ghost"), nullptr);

    lx::GameObject* host = scene().createObject("Carrier");
    host->addComponent<Code::Trash>()->startCoroutine(f->RespawnSequence({0, 0, 0}));
    // Runs past the 2 s wait, so the respawn itself meets the empty pool and must add nothing.
    tw.advance(2.1);
    EXPECT_TRUE(f->blocks().empty());
}

} // namespace
} // namespace puzzletest
