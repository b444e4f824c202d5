// `lexirun check`: validates a content root the way the game's boot does, and a little more,
// printing every problem on a line of its own (designers run it before committing levels).
#include "app/Cli.h"
#include "app/Commands.h"

#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "flow/LevelsData.h"
#include "flow/OrvixConsts.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace app {

namespace {

namespace fs = std::filesystem;

int runCheck(std::vector<std::string> args) {
    CLI::App cli{"lexirun check: find every problem of a content root before the game meets it"};
    std::string content;
    cli.add_option("--content", content, "content root to check (default: the built-in one)")
        ->check(CLI::ExistingDirectory);
    if (auto status = app::parseCommandLine(cli, args, "lexirun check")) return *status;
    lx::log::setEcho(false);
    auto& c = lx::Content::get();
    if (!content.empty()) c.setRoot(content);

    std::vector<std::string> problems;
    std::shared_ptr<Orvix::SOCodes::GameConfig> config;
    try {
        config = c.load<Orvix::SOCodes::GameConfig>(Orvix::Editor::OrvixConsts::currentGameDataName);
    } catch (const std::exception& e) {
        problems.push_back(e.what());
    }
    // The main scene and every template it uses (the HUD, the screens, ...), as the boot loads
    // them; its layer names take effect for the levels after it, as in the game.
    try {
        c.loadScene(0);
    } catch (const std::exception& e) {
        problems.push_back(e.what());
    }
    std::set<std::string> listed;
    if (config) {
        const std::string gd = "data/" + config->assetName() + ".json";
        // The game data's own checks run with the level list's (the boot's order), and without a
        // list on their own: each problem is said once.
        if (!config->levelsData) {
            problems.push_back(gd + ": levelsData: no level list");
            for (auto& p : Code::Base::LevelLoader::CheckGameData())
                problems.push_back(p);
        } else {
            const auto& list = *config->levelsData;
            for (auto& p : Code::Base::LevelLoader::CheckLevelList(list))
                problems.push_back(p);
            listed.insert(list.levels.begin(), list.levels.end());
        }
    }
    // Level files not (yet) in the list are checked too: they are about to be added.
    std::error_code ec;
    std::vector<std::string> unlisted;
    for (fs::directory_iterator it(c.root() / "LevelPrefabs", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json" || p.stem().empty()) continue;
        std::string name = p.stem().string();
        if (!listed.count(name)) unlisted.push_back(name);
    }
    std::sort(unlisted.begin(), unlisted.end());
    for (auto& name : unlisted)
        for (auto& p : Code::Base::LevelLoader::CheckLevel(name))
            problems.push_back("unlisted level \"" + name + "\" " + p);

    for (auto& p : problems)
        std::printf("%s\n", p.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "lexirun check: %zu problem%s in %s\n", problems.size(),
                     problems.size() == 1 ? "" : "s", c.root().string().c_str());
        return 2;
    }
    std::printf("lexirun check: %s is fine (%zu levels)\n", c.root().string().c_str(), listed.size());
    return 0;
}

const bool registered = registerCommand("check", runCheck);

} // namespace
} // namespace app
