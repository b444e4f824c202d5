/*
 * Turns the stored level number into a level in the scene when the boot event arrives, then raises
 * boot-completed. With autoLevelLoad on, the whole list is checked once, the number is mapped to
 * an index that wraps past the end, and the prefab is loaded and instantiated; with it off, only
 * the event follows. Checkers are installed from outside through static setters, so the checks can
 * run without a loader component. Failures travel as exceptions and keep boot-completed from being
 * raised.
 */
#include "flow/LevelLoader.h"

#include "flow/LevelsData.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <map>
#include <utility>

namespace Code::Base {

LX_REGISTER_COMPONENT(Code::Base::LevelLoader, "LevelLoader")

namespace {
// Built on the first call, so a checker installed during static initialization in another file
// finds it ready.
LevelLoader::LevelChecker& checker() {
    static LevelLoader::LevelChecker c;
    return c;
}
} // namespace

LevelLoader::LevelChecker LevelLoader::SetLevelChecker(LevelChecker c) {
    return std::exchange(checker(), std::move(c));
}

namespace {
// By part, so they run in one order everywhere.
std::map<std::string, LevelLoader::GameDataChecker>& dataCheckers() {
    static std::map<std::string, LevelLoader::GameDataChecker> c;
    return c;
}
} // namespace

LevelLoader::GameDataChecker LevelLoader::SetGameDataChecker(GameDataChecker c, const std::string& part) {
    // For a new part operator[] first creates an empty entry, so the caller gets an empty function
    // back. Installing an empty one leaves an entry that CheckGameData skips.
    return std::exchange(dataCheckers()[part], std::move(c));
}

std::vector<std::string> LevelLoader::CheckGameData() {
    std::vector<std::string> problems;
    for (auto& [part, checker] : dataCheckers())
        if (checker)
            for (auto& p : checker())
                problems.push_back(p);
    return problems;
}

std::vector<std::string> LevelLoader::CheckLevel(const std::string& name) {
    auto& content = lx::Content::get();
    const std::string path = "LevelPrefabs/" + name;
    // Checked, not played: a level read only for its check is let go again, so a long list never
    // stays parsed in memory (the one played is read again when it loads).
    const bool held = content.holdsPrefab(path);
    lx::PrefabRef prefab;
    try {
        prefab = content.loadPrefab(path);
    } catch (const lx::ContentError& e) {
        // Without a prefab there is nothing to check for play, so the load error is the one
        // problem returned.
        return {std::string("cannot be loaded: ") + e.what()};
    }
    std::vector<std::string> problems;
    // With no checker installed, a level passes as soon as it loads.
    if (checker())
        for (auto& p : checker()(*prefab, path + ".json"))
            problems.push_back("cannot be played: " + p);
    if (!held) content.forgetPrefab(path);
    return problems;
}

std::vector<std::string> LevelLoader::CheckLevelList(const Orvix::SOCodes::LevelsData& list) {
    std::vector<std::string> problems;
    const std::string file = "data/" + list.assetName() + ".json";
    // Signed, so a negative loopLevel compares as negative; against an unsigned size it would turn
    // into a huge number.
    const long long count = static_cast<long long>(list.levels.size());
    if (count == 0) problems.push_back(file + ": the level list is empty");
    for (auto& p : CheckGameData())
        problems.push_back(p);
    // One level is played again and again; with more, play repeats from loopLevel to the end.
    if (count >= 2 && (list.loopLevel < 0 || list.loopLevel > count - 2))
        problems.push_back(file + ": loopLevel: " + std::to_string(list.loopLevel) + " is outside 0.." +
                           std::to_string(count - 2));
    for (size_t i = 0; i < list.levels.size(); ++i)
        for (auto& p : CheckLevel(list.levels[i]))
            problems.push_back("level " + std::to_string(i) + " \"" + list.levels[i] + "\" " + p);
    return problems;
}

void LevelLoader::onEnable() {
    Orvix::OrvixEvents::OnBootGame.Subscribe(this, &LevelLoader::OnBootGame);
}

void LevelLoader::onDisable() {
    Orvix::OrvixEvents::OnBootGame.Unsubscribe(this, &LevelLoader::OnBootGame);
}

void LevelLoader::OnBootGame(Orvix::UserData) {
    LoadLevel(Data().currentUserData().levelNo);
}

std::int32_t LevelLoader::LevelIndex(std::int32_t levelNo, size_t count, std::int32_t loopLevel,
                                     std::string* warning) {
    if (warning) warning->clear();
    if (count == 0) throw lx::ContentError("the level list is empty");
    if (levelNo < 0) throw std::out_of_range("level number " + std::to_string(levelNo) + " is negative");
    const long long last = static_cast<long long>(count) - 1;
    if (levelNo <= last) return levelNo;
    // Must be settled before the wrap: with last at 0, clamp's upper bound would be -1, below its
    // lower bound, which is undefined.
    if (count == 1) {
        if (warning) *warning = "the level list holds one level; it is played again";
        return 0;
    }
    long long loop = loopLevel;
    if (loop < 0 || loop > last - 1) {
        // The upper bound last - 1 keeps the divisor of the wrap at 1 or more. With 5 levels,
        // loopLevel 9 becomes 3.
        loop = std::clamp(loop, 0LL, last - 1);
        if (warning)
            *warning = "loopLevel " + std::to_string(loopLevel) + " is outside 0.." +
                       std::to_string(last - 1) + "; repeating from level " + std::to_string(loop);
    }
    // With 5 levels and loopLevel 2, last is 4: number 5 gives 5 % 2 + 2 = 3, number 6 gives 2 and
    // number 7 gives 3 again.
    return static_cast<std::int32_t>(levelNo % (last - loop) + loop);
}

void LevelLoader::LoadLevel(std::int32_t levelNo) {
    loadProblem_.clear();
    try {
        Instantiate(levelNo);
    } catch (const std::exception& e) {
        // Kept as a value for the boot, which reports it without reading the log back.
        loadProblem_ = e.what();
        throw;
    }
    Orvix::OrvixEvents::BootGameCompleted(Orvix::DataContainer::Make());
}

void LevelLoader::Instantiate(std::int32_t levelNo) {
    auto& data = Data();
    if (data.autoLevelLoad) {
        if (!data.levelsData)
            throw lx::ContentError(data.assetName() + ": autoLevelLoad is on but levelsData is not set");
        const auto& list = *data.levelsData;
        // Every level is checked once per loaded list, before the first is played, so a broken
        // one is found at boot rather than when the player reaches it.
        static std::weak_ptr<const char> checkedList;
        // The list is known by a weakly held token, not by its address: once the token has expired
        // lock() gives null, so a list loaded later is checked even if it lands at the same
        // address.
        if (checkedList.lock() != list.lifeToken()) {
            auto problems = CheckLevelList(list);
            if (!problems.empty()) {
                // Starts at 1: the first problem travels in the exception, the others go to the
                // log.
                for (size_t i = 1; i < problems.size(); ++i)
                    lx::log::error(problems[i], &gameObject());
                throw lx::ContentError(problems[0] + (problems.size() > 1
                                                          ? " (and " + std::to_string(problems.size() - 1) +
                                                                " more; lexirun check lists them all)"
                                                          : ""));
            }
            // Marked only after a pass, so a list with problems is checked again on the next load.
            checkedList = list.lifeToken();
        }
        std::string warning;
        std::int32_t index;
        try {
            // The out_of_range for a negative number is not caught here and leaves without the
            // file name.
            index = LevelIndex(levelNo, list.levels.size(), list.loopLevel, &warning);
        } catch (const lx::ContentError& e) {
            throw lx::ContentError("data/" + list.assetName() + ".json: " + e.what());
        }
        if (!warning.empty())
            lx::log::warning("data/" + list.assetName() + ".json: " + warning, &gameObject());
        // The clean-up below compares names, not indexes, so a list that names this level twice
        // does not drop the one in play.
        const std::string& name = list.levels[static_cast<size_t>(index)];
        lx::PrefabRef prefab;
        try {
            prefab = lx::Content::get().loadPrefab("LevelPrefabs/" + name);
        } catch (const lx::ContentError& e) {
            throw lx::ContentError("level " + std::to_string(index) + " \"" + name +
                                   "\" cannot be loaded: " + e.what());
        }
        // Only the level in play stays parsed (a retry builds it again); the others are read
        // again when they come up.
        for (const std::string& other : list.levels)
            if (other != name) lx::Content::get().forgetPrefab("LevelPrefabs/" + other);
        data.LevelGo(gameObject().scene().instantiate(*prefab));
        // Set last, so a failed load or instantiate does not change the name.
        loadedLevel_ = name;
    }
}

} // namespace Code::Base
