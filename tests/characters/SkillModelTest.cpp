// The simulated player's skill models: the shipped parameters keep to the human floors, broken files
// are refused with the file and field named, and a human model plays like one through the joystick.
#include "tests/support/TestWorld.h"

#include "characters/Autoplay.h"
#include "characters/Character.h"
#include "characters/SkillModel.h"
#include "characters/UserController.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/Random.h"
#include "puzzle/Level.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

// The floors are lower bounds, not the expected values, so a model file can be tuned upwards
// without touching this test. The expert has no floor and only has to load as perfect.
TEST(SkillModels, ShippedModelsKeepToTheHumanFloors) {
    lxtest::TestWorld tw;
    struct Floor {
        const char* name;
        float reading, perWord, reaction, heading, wrong;
    } floors[] = {{"novice", 1.0f, 0.3f, 0.5f, 15, 0.15f}, {"casual", 0.5f, 0.25f, 0.35f, 8, 0.05f}};
    for (auto& f : floors) {
        Code::SkillModel m = Code::SkillModels::load(f.name);
        EXPECT_GE(m.readingSeconds, f.reading) << f.name;
        EXPECT_GE(m.readingPerWord, f.perWord) << f.name;
        EXPECT_GE(m.reactionSeconds, f.reaction) << f.name;
        EXPECT_GE(m.headingErrorDegrees, f.heading) << f.name;
        EXPECT_GE(m.wrongTargetChance, f.wrong) << f.name;
        EXPECT_FALSE(m.perfect()) << f.name;
    }
    EXPECT_TRUE(Code::SkillModels::load("expert").perfect());
}

TEST(SkillModels, BrokenFilesAreRefusedNamingTheFileAndTheField) {
    // `load` is the model asked for, `models` the JSON array put into the file, and `says` a piece
    // the error text must contain. Every case breaks one thing: a reaction time of 0.2 under the
    // casual floor of 0.35, a chance of 1.5, an unknown key, a string for a number, a repeated
    // name. In the last, the novice sits exactly on its floors, so it passes them and the absent
    // expert is the error.
    struct Case {
        const char* load;
        const char* models;
        const char* says;
    } cases[] = {
        {"casual",
         R"([{"name": "casual", "readingSeconds": 0.5, "readingPerWord": 0.25, "reactionSeconds": 0.2,
             "headingErrorDegrees": 8, "wrongTargetChance": 0.05}])",
         "models[0].reactionSeconds: 0.200000 is below the casual floor"},
        {"novice", R"([{"name": "novice", "readingSeconds": 1, "readingPerWord": 0.3, "reactionSeconds": 0.5,
             "headingErrorDegrees": 15, "wrongTargetChance": 0.1}])",
         "models[0].wrongTargetChance"},
        {"expert", R"([{"name": "expert", "wrongTargetChance": 1.5}])",
         "models[0].wrongTargetChance: 1.500000 is outside"},
        {"expert", R"([{"name": "expert", "reactionSecs": 1}])", "reactionSecs"},
        {"expert", R"([{"name": "expert", "reactionSeconds": "slow"}])", "models[0].reactionSeconds"},
        {"expert", R"([{"name": "expert"}, {"name": "expert"}])", "models[1].name: \"expert\" given twice"},
        {"expert", R"([{"name": "novice", "readingSeconds": 1, "readingPerWord": 0.3, "reactionSeconds": 0.5,
             "headingErrorDegrees": 15, "wrongTargetChance": 0.15}])",
         "no skill model named \"expert\" (there are: novice)"},
    };
    for (auto& c : cases) {
        auto root = lxtest::makeTempDir("skills");
        fs::create_directories(root / "data");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the world below reads it.
        std::ofstream(root / "data/SkillModels.json")
            << R"({"type": "SkillModels", "models": )" << c.models << "}";
        {
            // The inner scope ends the world before its content root is swapped and deleted.
            lxtest::TestWorld tw(root);
            try {
                Code::SkillModels::load(c.load);
                ADD_FAILURE() << "accepted " << c.models;
            } catch (const lx::ContentError& e) {
                std::string what = e.what();
                // rfind with position 0 matches only at the start, so the message must begin with
                // the file's path.
                EXPECT_EQ(what.rfind("data/SkillModels.json", 0), 0u) << what;
                EXPECT_NE(what.find(c.says), std::string::npos) << what;
            }
        }
        // The content root is global; without this, later tests would look for their content in
        // the directory deleted next.
        lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
        fs::remove_all(root);
    }
}

namespace {

// The player is told from the rivals by its UserController. Returns null while the scene holds no
// such character, which callers must expect.
Code::Character* playerRunner(lx::Scene& scene) {
    for (auto* c : scene.findObjectsOfType<Code::Character>())
        if (c->getComponent<Code::UserController>()) return c;
    return nullptr;
}

// Plays the first level's opening with `skill`: the game seconds from the round's start until the
// player's runner first moves, and the number of words of the question.
struct Opening {
    // Stays -1 if the runner never moves, so check for that before comparing times.
    double firstMove = -1;
    int words = 0;
};
// Seeds both the global generator, before boot can draw from it, and the bot's own. All 1120
// frames are run, even after the first move has been recorded.
Opening playOpening(const Code::SkillModel& skill, uint64_t seed) {
    lxtest::TestWorld tw;
    lx::random::seed(seed);
    tw.boot();
    Code::Autoplay bot;
    bot.skill = skill;
    bot.seed = seed;
    Opening o;
    double start = -1;
    lx::Vec3 at(0);
    for (int frame = 0; frame < 140 * 8; ++frame) {
        tw.step();
        bot.step(tw.world());
        Code::Character* runner = playerRunner(tw.scene());
        if (!runner) continue;
        // Latched once, on the first frame seen in the Game state; the time and position taken
        // here are what the first move is measured from.
        if (start < 0 && Orvix::OrvixEvents::gameState == GameState::Game) {
            start = tw.world().time().time;
            at = runner->transform().position();
            for (char c : Code::Level::Instance()->question)
                o.words += c == ' ';
            // One more word than there are spaces: "a b c" has two spaces and gives 3. An empty
            // question would count as 1.
            ++o.words;
        }
        // The small threshold keeps rounding noise in the position from counting as a move.
        if (start >= 0 && o.firstMove < 0 && glm::distance(runner->transform().position(), at) > 1e-4f)
            o.firstMove = tw.world().time().time - start;
    }
    return o;
}

} // namespace

TEST(SkillModels, AHumanModelReadsTheQuestionBeforeItsRunnerMovesAndThePerfectBotDoesNot) {
    lxtest::TestWorld setup;
    Code::SkillModel casual = Code::SkillModels::load("casual"), expert = Code::SkillModels::load("expert");
    for (uint64_t seed : {3u, 40u}) {
        Opening h = playOpening(casual, seed), e = playOpening(expert, seed);
        ASSERT_GT(h.words, 1);
        // For example, 0.5 s plus 0.25 s a word makes 1.5 s for four words; with a reaction of
        // 0.35 s the first move may then come no earlier than 1.82 s, after the 0.03 s allowance.
        double reading = casual.readingSeconds + casual.readingPerWord * h.words;
        ASSERT_GE(h.firstMove, 0) << "the casual player never moved";
        // Reading, then reacting to the first target.
        EXPECT_GE(h.firstMove, reading + casual.reactionSeconds - 0.03) << "seed " << seed;
        EXPECT_LT(h.firstMove, reading + casual.reactionSeconds + 4 * casual.reactionSpread + 0.1);
        // Needed before the upper bound: a runner that never moved reports -1, which would pass as
        // less than 0.1.
        ASSERT_GE(e.firstMove, 0);
        EXPECT_LT(e.firstMove, 0.1) << "seed " << seed;
    }
}
