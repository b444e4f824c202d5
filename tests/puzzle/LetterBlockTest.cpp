/*
 * Exercises letter cubes on the puzzle fixture: their labels and feedback bundles, the flash on a
 * correct letter, and their removal after being knocked loose. The last test turns to a board slot
 * and its colour revert. Time moves through tw.advance, so an expectation belongs to the simulated
 * moment reached by the advances before it. Fixture cubes start kinematic and stacked, and the
 * removal tests call Destruct to set them loose.
 */
#include "tests/puzzle/PuzzleFixture.h"

#include "flow/OrvixFeel.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/ui/MaterialColor.h"
#include "platform/ui/TextMesh.h"

namespace puzzletest {
namespace {

using Code::LetterBlock;

class LetterBlockTest : public PuzzleTest {
  protected:
    // Returns the first bundle with this tag, still owned by the cube, or null. The cube's
    // orvixFeel must be set, as it is dereferenced unchecked.
    static lx::FeedbackPlayer* bundle(LetterBlock* b, const std::string& tag) {
        for (auto& e : b->orvixFeel->feedbacks)
            if (e.tag == tag) return e.feedbacks.get();
        return nullptr;
    }
};

TEST_F(LetterBlockTest, TemplateCarriesLabelsBodyColliderAndEveryFeedbackTag) {
    LetterBlock* b = cube("W");
    b->SetLetter("QU");
    EXPECT_EQ(b->gameObject().name(), "QU");
    auto labels = b->getComponentsInChildren<lx::TextMesh>();
    ASSERT_GE(labels.size(), 5u);
    for (auto* l : labels)
        EXPECT_EQ(l->text, "QU");
    EXPECT_NE(b->getComponent<lx::Rigidbody>(), nullptr);
    EXPECT_NE(b->getComponent<lx::Collider>(), nullptr);
    ASSERT_TRUE(b->orvixFeel);
    for (const char* tag : {"spawn", "CorrectLetter", "collectingStart", "collectingEnd", "jumpToWordStart",
                            "jumpToWordComplete"}) {
        lx::FeedbackPlayer* fp = bundle(b, tag);
        ASSERT_NE(fp, nullptr) << tag;
        EXPECT_FALSE(fp->effects.empty()) << tag;
    }
}

TEST_F(LetterBlockTest, DoCorrectFlashesTheCubeOnce) {
    LetterBlock* b = cube("A");
    auto* tint = b->getComponent<lx::MaterialColor>();
    ASSERT_NE(tint, nullptr);
    const lx::Color base = tint->color;
    // The second call comes while the first flash is still running and must not count as another
    // play.
    b->DoCorrect();
    b->DoCorrect();
    EXPECT_EQ(bundle(b, "CorrectLetter")->plays(), 1);
    tw.advance(0.15);
    EXPECT_NE(tint->color, base) << "the flash shows on the cube";
    tw.advance(0.5);
    EXPECT_EQ(tint->color, base);
}

TEST_F(LetterBlockTest, LooseCubeGoesAfterFiveSecondsUnlessPickedUpAgain) {
    auto* holder = scene().createObject("Anchor");
    LetterBlock* loose = cube("A");
    LetterBlock* saved = cube("B");
    // The raw pointers dangle once a cube is destroyed; these references turn false instead.
    lx::Ref<LetterBlock> looseRef(loose), savedRef(saved);
    for (LetterBlock* b : {loose, saved}) {
        b->transform().setParent(&holder->transform(), true);
        b->Destruct();
        EXPECT_EQ(b->transform().parent(), nullptr);
        EXPECT_FALSE(b->getComponent<lx::Rigidbody>()->isKinematic());
        EXPECT_TRUE(b->destructed);
        EXPECT_FALSE(b->stacked);
    }
    tw.advance(2);
    saved->stacked = true; // picked up again
    // This reaches 4.9 s after Destruct, just short of the removal; the next advance reaches 5.1
    // s.
    tw.advance(2.9);
    EXPECT_TRUE(looseRef);
    tw.advance(0.2);
    EXPECT_FALSE(looseRef);
    tw.advance(10);
    EXPECT_TRUE(savedRef) << "a carried or delivered cube stays, though destructed remains set";
}

TEST_F(LetterBlockTest, EachKnockOutRunsItsOwnCheck) {
    LetterBlock* b = cube("A");
    lx::Ref<LetterBlock> ref(b);
    b->Destruct();
    tw.advance(1);
    b->stacked = true;
    tw.advance(2);
    b->Destruct(); // knocked loose again at 3 s
    // The clock is now at 5.1 s. A check restarted by the second Destruct would not be due until 8
    // s, so the cube would still exist.
    tw.advance(2.1);
    EXPECT_FALSE(ref) << "the first check, at 5 s, finds it loose";
}

TEST_F(LetterBlockTest, SlotRevertRestoresItsSpritesOnly) {
    Code::WordArea* w = board("p", "A");
    w->Setup("A");
    Code::LetterArea* s = w->slots()[0].get();
    lx::Color out = s->outR->color, in = s->inR->color;
    s->Revert();
    EXPECT_EQ(s->outR->color, out);
    EXPECT_EQ(s->inR->color, in);
    s->isCorrect = true;
    s->outR->color = lx::Color(1, 0, 0, 1);
    // Only colours go back: isCorrect survives, so freeing a slot also means resetting that flag.
    s->Revert();
    EXPECT_EQ(s->outR->color, out);
    EXPECT_TRUE(s->isCorrect);
}

} // namespace
} // namespace puzzletest
