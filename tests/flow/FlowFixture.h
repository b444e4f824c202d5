#pragma once
// Small content roots for the game-flow tests: the flow objects, a level list and level templates.
#include "flow/DataBehaviour.h"
#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "tests/support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace flowtest {

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

/// Level names "L0".."L<n-1>".
inline std::vector<std::string> levelNames(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back("L" + std::to_string(i));
    return v;
}

struct ContentPlan {
    std::vector<std::string> levels = levelNames(3);
    int loopLevel = 0;
    bool autoLevelLoad = true;
    /// Extra objects of the base scene (JSON nodes).
    nlohmann::json sceneObjects = nlohmann::json::array();
    /// Components on every level's root object.
    nlohmann::json levelComponents = nlohmann::json::array();
};

/// Writes a content root; level templates exist for the names "L<digits>" only.
inline std::filesystem::path writeContent(const ContentPlan& s) {
    auto root = lxtest::makeTempDir("flow-content");
    nlohmann::json objects = nlohmann::json::array({{{"template", "templates/scene/Flow"}}});
    for (auto& o : s.sceneObjects)
        objects.push_back(o);
    writeFile(root / "scenes/Main.json", nlohmann::json{{"objects", objects}}.dump(2));
    writeFile(root / "templates/scene/Flow.json", R"({"name": "Flow", "children": [
        {"name": "GameController", "components": [{"type": "GameController"}]},
        {"name": "LevelLoader", "components": [{"type": "LevelLoader"}]},
        {"name": "GameBooter", "components": [{"type": "GameBooter"}]}]})");
    writeFile(root / "data/GameData.json", nlohmann::json{{"type", "GameConfig"},
                                                          {"levelsData", "LevelsData"},
                                                          {"userInput", "UserInput"},
                                                          {"autoLevelLoad", s.autoLevelLoad},
                                                          {"config", {{"speed", 5}}}}
                                               .dump(2));
    writeFile(
        root / "data/LevelsData.json",
        nlohmann::json{{"type", "LevelsData"}, {"loopLevel", s.loopLevel}, {"levels", s.levels}}.dump(2));
    writeFile(root / "data/UserInput.json", R"({"type": "UserInput"})");
    for (auto& name : s.levels)
        if (name.size() > 1 && name[0] == 'L' && name.find_first_not_of("0123456789", 1) == std::string::npos)
            writeFile(root / "LevelPrefabs" / (name + ".json"),
                      nlohmann::json{{"name", name}, {"components", s.levelComponents}}.dump(2));
    return root;
}

/// A test world on a fixture content root, with the hub put back to process-start state. Its
/// levels are stubs with no word or runners (and no cube template), so the playability checks are
/// off while it lives.
struct FlowWorld {
    std::filesystem::path root;
    lxtest::TestWorld tw;
    Code::Base::LevelLoader::LevelChecker savedChecker;
    Code::Base::LevelLoader::GameDataChecker savedDataChecker;
    explicit FlowWorld(const ContentPlan& s = {}) : root(writeContent(s)), tw(root) {
        Orvix::OrvixEvents::gameState = GameState::Boot;
        Orvix::OrvixEvents::endGame = false;
        savedChecker = Code::Base::LevelLoader::SetLevelChecker(nullptr);
        savedDataChecker = Code::Base::LevelLoader::SetGameDataChecker(nullptr);
    }
    ~FlowWorld() {
        Code::Base::LevelLoader::SetLevelChecker(savedChecker);
        Code::Base::LevelLoader::SetGameDataChecker(savedDataChecker);
        lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    /// Stores a progress record before boot.
    void storeLevel(const nlohmann::json& levelNo) {
        lx::SaveStore::get().save("UserData", {{"levelNo", levelNo}});
    }
    /// Builds scene 0 and runs the first frame (the boot runs before it).
    void boot() {
        tw.boot();
        tw.step();
    }
    Orvix::SOCodes::GameConfig& data() {
        return *lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData");
    }
    int storedLevel() { return lx::SaveStore::get().load("UserData").at("levelNo").get<int>(); }
    static size_t errorLines() {
        size_t n = 0;
        for (auto& l : lx::log::lines())
            if (l.level == lx::LogLevel::Error) ++n;
        return n;
    }
};

} // namespace flowtest
