/*
 * Checks that a level record passes its target word to the letter field built beside it, and that
 * a record with no field can still generate. The first test reads the word right after
 * instantiation, without stepping a frame in between.
 */
#include "tests/support/TestWorld.h"

#include "puzzle/AlphabetController.h"
#include "puzzle/Level.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

TEST(LevelRecord, HandsItsWordToTheFieldBuiltWithItBeforeTheFieldStarts) {
    lxtest::TestWorld tw;
    // Level content: the record and the field come in one template, the record first.
    CodePrefab content("Level", [](GameObject& root) {
        Scene& s = root.scene();
        auto* level = s.createObject("Record", &root.transform())->addComponent<Code::Level>();
        // Assigned only after addComponent has returned, so "CAT" can reach the field only through
        // something that runs later in the build.
        level->targetWord = "CAT";
        s.createObject("Field", &root.transform())->addComponent<Code::AlphabetController>();
    });
    GameObject* root = tw.scene().instantiate(content);
    auto* field = root->getComponentInChildren<Code::AlphabetController>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->targetWord, "CAT");
    EXPECT_EQ(Code::Level::Instance(), root->getComponentInChildren<Code::Level>());
}

TEST(LevelRecord, WithoutAFieldTheRecordStillLoads) {
    lxtest::TestWorld tw;
    auto* level = tw.scene().createObject("Record")->addComponent<Code::Level>();
    level->targetWord = "DOG";
    level->Generate();
    EXPECT_EQ(level->targetWord, "DOG");
}

} // namespace
