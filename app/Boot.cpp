#include "app/Boot.h"

#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixConsts.h"
#include "flow/UserData.h"
#include "platform/content/Content.h"
#include "platform/core/Random.h"
#include "platform/render/Fonts.h"
#include "platform/services/Analytics.h"
#include "platform/services/SaveStore.h"

#include <cstdio>
#include <random>

namespace app {

namespace {

BootProblem problem(BootFailure what, const std::string& message, bool logged = false) {
    BootProblem p;
    p.what = what;
    p.message = message;
    std::tie(p.file, p.field) = whereInContent(message);
    p.logged = logged;
    return p;
}

void seedGenerator(const Options& o) {
    if (o.seed)
        lx::random::seed(*o.seed);
    else
        lx::random::seed((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
}

// The save store and analytics in the data directory. The game that owns the directory keeps its
// analytics file; a second one records nothing.
void openDataDir(const Options& o, const BootNeeds& needs) {
    std::filesystem::path dir =
        o.dataDir.empty() ? lx::SaveStore::defaultDataDir() : std::filesystem::path(o.dataDir);
    lx::SaveStore::get().open(dir);
    if (!needs.analytics) return;
    if (!lx::SaveStore::get().owner())
        lx::analytics::setSink(nullptr);
    else
        lx::analytics::setSink(std::make_shared<lx::JsonLinesAnalytics>(dir));
}

// --level sets the progress itself, so the next level after it follows on as usual.
void startAtLevel(const Options& o) {
    if (o.level <= 0 || lx::SaveStore::get().otherInstance()) return;
    Orvix::UserData progress;
    progress.levelNo = o.level - 1;
    lx::SaveStore::get().save(Orvix::UserData::kKey, progress.ToJson());
}

// After the starts: the level the saved progress chose must be in the scene.
std::optional<BootProblem> levelProblem(const Booted& b) {
    if (!b.config->autoLevelLoad) return std::nullopt;
    if (!b.loader) return problem(BootFailure::NoLevelLoader, "the scene has no LevelLoader");
    if (!b.loader->loadedLevelName().empty()) return std::nullopt;
    if (!b.loader->loadProblem().empty())
        return problem(BootFailure::LevelNotLoaded, b.loader->loadProblem(), true);
    return problem(BootFailure::LevelNotLoaded, "the boot did not reach the level loader");
}

} // namespace

std::pair<std::string, std::string> whereInContent(const std::string& message) {
    // The file is the first ": "-ended piece whose last word is a content file; the field is the
    // piece after it when that is one word (a path such as children[2].components[0](Text).text).
    static const char* const kFileEnds[] = {".json", ".png"};
    size_t start = 0;
    for (size_t colon = message.find(": "); colon != std::string::npos;
         start = colon + 2, colon = message.find(": ", start)) {
        std::string piece = message.substr(start, colon - start);
        size_t space = piece.rfind(' ');
        std::string word = space == std::string::npos ? piece : piece.substr(space + 1);
        bool isFile = false;
        for (const char* end : kFileEnds)
            isFile = isFile || (word.size() > std::string(end).size() && word.ends_with(end));
        if (!isFile) continue;
        std::string field;
        size_t next = message.find(": ", colon + 2);
        if (next != std::string::npos) {
            std::string after = message.substr(colon + 2, next - colon - 2);
            if (!after.empty() && after.find(' ') == std::string::npos) field = after;
        }
        return {word, field};
    }
    return {};
}

std::optional<BootProblem> bootServices(const Options& o, const BootNeeds& needs) {
    if (needs.font)
        if (std::string why = lx::render::textFontProblem(); !why.empty())
            return problem(BootFailure::NoFont, why);
    seedGenerator(o);
    openDataDir(o, needs);
    if (!o.content.empty()) lx::Content::get().setRoot(o.content);
    if (needs.ownDataDir && !lx::SaveStore::get().owner())
        return problem(BootFailure::DataDirLocked, lx::SaveStore::get().lockProblem());
    startAtLevel(o);
    return std::nullopt;
}

Booted bootWorld(lx::World& world, const BootNeeds& needs) {
    Booted b;
    auto& content = lx::Content::get();
    content.attach(world);
    try {
        // Checked up front so a broken configuration is one clear line, not a cascade.
        b.config = content.load<Orvix::SOCodes::GameConfig>(Orvix::Editor::OrvixConsts::currentGameDataName);
        world.loadSceneNow(0);
    } catch (const std::exception& e) {
        b.problem = problem(BootFailure::BrokenContent, e.what());
        return b;
    }
    if (needs.built) needs.built(world);
    // The level loads before the first frame, so a front end knows it (or why not) up front.
    world.scene().runStarts();
    b.loader = world.scene().findObjectOfType<Code::Base::LevelLoader>();
    b.problem = levelProblem(b);
    return b;
}

Booted boot(lx::World& world, const Options& o, const BootNeeds& needs) {
    if (auto p = bootServices(o, needs)) {
        Booted b;
        b.problem = std::move(p);
        return b;
    }
    return bootWorld(world, needs);
}

int printBootProblem(const BootProblem& p, const char* command, bool logEchoed) {
    if (!(p.logged && logEchoed)) std::fprintf(stderr, "%s: %s\n", command, p.message.c_str());
    return p.exitStatus;
}

} // namespace app
