// Game-flow costs: a full scene reload that boots a level, and a hub raise.
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/SaveStore.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of its statement, so the file is flushed before put
// returns and can be read at once.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// A content root with the flow objects and one level of 10 x 10 placeholder cells.
fs::path flowContent() {
    // Each call makes its own directory; the caller must remove it.
    fs::path root = lxtest::makeTempDir("bench-flow");
    put(root / "scenes/Main.json", R"({"objects": [{"template": "templates/scene/Flow"}]})");
    put(root / "templates/scene/Flow.json", R"({"name": "Flow", "children": [
        {"name": "GameController", "components": [{"type": "GameController"}]},
        {"name": "LevelLoader", "components": [{"type": "LevelLoader"}]},
        {"name": "GameBooter", "components": [{"type": "GameBooter"}]}]})");
    put(root / "data/GameData.json",
        R"({"type": "GameConfig", "levelsData": "LevelsData", "userInput": "UserInput", "autoLevelLoad": true})");
    // Both entries name the same prefab, so either one boots the same grid.
    put(root / "data/LevelsData.json",
        R"({"type": "LevelsData", "loopLevel": 0, "levels": ["Grid", "Grid"]})");
    put(root / "data/UserInput.json", R"({"type": "UserInput"})");
    nlohmann::json rows = nlohmann::json::array();
    // Row r holds ten cells at (c, 0, r), so the eighth cell of Row3 stands at (7, 0, 3). The
    // prefab comes to 111 objects: the root, 10 rows and 100 cells.
    for (int r = 0; r < 10; ++r) {
        nlohmann::json cells = nlohmann::json::array();
        for (int c = 0; c < 10; ++c)
            cells.push_back({{"name", "Cell"}, {"position", {c, 0, r}}});
        rows.push_back({{"name", "Row" + std::to_string(r)}, {"children", cells}});
    }
    put(root / "LevelPrefabs/Grid.json", nlohmann::json{{"name", "Grid"}, {"children", rows}}.dump());
    return root;
}

// Times one scene load plus the frame that boots its level. The level checker, analytics sink and
// content root outlive the benchmark, so they are set before the world exists and put back after
// it is gone.
void BM_SceneReloadWithALevel(benchmark::State& state) {
    lx::log::setEcho(false);
    // The placeholder level has no word or runners: time the reload, not the playability check.
    auto checker = Code::Base::LevelLoader::SetLevelChecker(nullptr);
    fs::path root = flowContent();
    lx::SaveStore::get().open(root / "save");
    lx::analytics::setSink(std::make_shared<lx::RecordingAnalytics>());
    lx::Content::get().setRoot(root);
    {
        // The inner scope destroys the world before the sink and content root it ran with are
        // replaced and the directory is deleted.
        lx::World world;
        lx::Content::get().attach(world);
        world.loadSceneNow(0);
        world.frame(1.0f / 140.0f); // warm the template cache and the save file
        for (auto _ : state) {
            world.loadSceneNow(0);
            world.frame(1.0f / 140.0f); // the boot instantiates the level
            benchmark::DoNotOptimize(world.scene().objectCount());
        }
        state.counters["objects"] = static_cast<double>(world.scene().objectCount());
    }
    lx::analytics::setSink(nullptr);
    // The root moves back before remove_all, so Content does not point at a deleted directory.
    lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
    Code::Base::LevelLoader::SetLevelChecker(checker);
    fs::remove_all(root);
}
BENCHMARK(BM_SceneReloadWithALevel)->Unit(benchmark::kMicrosecond);

struct Counter {
    int n = 0;
    void On(Orvix::DataContainerPtr) { ++n; }
};

// Each iteration makes a new container as well as raising it, so the figure includes that
// allocation along with ten member calls.
void BM_RaiseWithTenSubscribers(benchmark::State& state) {
    Orvix::EventList<Orvix::DataContainerPtr> list;
    Counter counters[10];
    for (auto& c : counters)
        list.Subscribe(&c, &Counter::On);
    for (auto _ : state) {
        list.Raise(Orvix::DataContainer::Make());
        // Reading the last counter keeps the compiler from dropping the increments.
        benchmark::DoNotOptimize(counters[9].n);
    }
}
BENCHMARK(BM_RaiseWithTenSubscribers);

// Ten subscribers stay in place while an eleventh comes and goes. The list returns to ten after
// every iteration, so each one times the same work.
void BM_SubscribeAndUnsubscribeAmongTen(benchmark::State& state) {
    Orvix::EventList<Orvix::DataContainerPtr> list;
    Counter counters[11];
    for (int i = 0; i < 10; ++i)
        list.Subscribe(&counters[i], &Counter::On);
    for (auto _ : state) {
        list.Subscribe(&counters[10], &Counter::On);
        list.Unsubscribe(&counters[10], &Counter::On);
    }
}
BENCHMARK(BM_SubscribeAndUnsubscribeAmongTen);

} // namespace
