// The shipped levels' layout: boards side by side along the far edge, each straight ahead of its
// runner's start, so that no runner's way home crosses another runner's board area.
#include "tests/support/TestWorld.h"

#include "characters/Character.h"
#include "platform/content/Content.h"
#include "platform/services/SaveStore.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

int levelCount() {
    std::ifstream f(lx::Content::get().root() / "data/LevelsData.json");
    return static_cast<int>(nlohmann::json::parse(f).at("levels").size());
}

} // namespace

TEST(ShippedLayout, NoRunnersWayHomeFromTheFieldCrossesAnotherRunnersBoardArea) {
    // Half the width of a runner's trigger box: its edge, not only its centre, stays out.
    const float runnerHalf = 0.7f;
    for (int level = 0; level < levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        lxtest::TestWorld tw;
        std::ofstream(tw.dataDir() / "save.json")
            << nlohmann::json{{"UserData", {{"levelNo", level}}}}.dump();
        lx::SaveStore::get().open(tw.dataDir());
        tw.boot();
        tw.step(1);
        auto* field = Code::AlphabetController::Instance();
        ASSERT_NE(field, nullptr);
        std::vector<lx::Vec3> from;
        for (auto& cube : field->blocks())
            if (cube) from.push_back(cube->transform().position());
        for (auto* runner : tw.scene().findObjectsOfType<Code::Character>()) {
            Code::WordArea* own = field->GetWordAreaByName(runner->playerName);
            ASSERT_NE(own, nullptr);
            // It starts straight in front of its own board.
            lx::Vec3 start = runner->transform().position();
            EXPECT_TRUE(own->InArea({start.x, 0, own->HomePoint(start).z})) << runner->playerName;
            std::vector<lx::Vec3> points = from;
            points.push_back(start);
            for (lx::Vec3 p : points) {
                // The way home, leg by leg, sampled every 0.1 units.
                lx::Vec3 at = p;
                for (int leg = 0; leg < 3 && !own->InArea(at); ++leg) {
                    lx::Vec3 to = own->HomePoint(at);
                    to.y = at.y;
                    const int samples = std::max(1, static_cast<int>(glm::distance(at, to) / 0.1f));
                    for (int k = 0; k <= samples; ++k) {
                        lx::Vec3 q = at + (to - at) * (static_cast<float>(k) / static_cast<float>(samples));
                        for (auto& other : field->boards()) {
                            if (!other || other.get() == own) continue;
                            ASSERT_FALSE(other->InArea(q, runnerHalf))
                                << runner->playerName << " from (" << p.x << ", " << p.z << ") crosses "
                                << other->playerName << "'s area at (" << q.x << ", " << q.z << ")";
                        }
                    }
                    at = to;
                }
                EXPECT_TRUE(own->InArea(at)) << runner->playerName << " from (" << p.x << ", " << p.z << ")";
            }
        }
    }
}
