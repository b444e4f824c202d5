#include "app/Headless.h"

#include "flow/GameConfig.h"
#include "flow/GameController.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixConsts.h"
#include "flow/UserData.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Fonts.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/services/Analytics.h"
#include "platform/services/SaveStore.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace app {

namespace {
// Size of a headless screenshot: the game's portrait frame.
constexpr int kShotWidth = 720, kShotHeight = 1280;
} // namespace

std::vector<HeadlessExtension>& headlessExtensions() {
    static std::vector<HeadlessExtension> e;
    return e;
}

void setUpServices(const Options& o) {
    if (o.seed)
        lx::random::seed(*o.seed);
    else
        lx::random::seed((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
    std::filesystem::path dir =
        o.dataDir.empty() ? lx::SaveStore::defaultDataDir() : std::filesystem::path(o.dataDir);
    lx::SaveStore::get().open(dir);
    // The game that owns the directory keeps its analytics file; a second one records nothing.
    if (!lx::SaveStore::get().owner())
        lx::analytics::setSink(nullptr);
    else
        lx::analytics::setSink(std::make_shared<lx::JsonLinesAnalytics>(dir));
    if (!o.content.empty()) lx::Content::get().setRoot(o.content);
    // --level sets the progress itself, so the next level after it follows on as usual.
    if (o.level > 0 && !lx::SaveStore::get().otherInstance()) {
        Orvix::UserData progress;
        progress.levelNo = o.level - 1;
        lx::SaveStore::get().save(Orvix::UserData::kKey, progress.ToJson());
    }
}

int runHeadless(const Options& o, FrameHook perFrame) {
    setUpServices(o);
    if (!lx::SaveStore::get().owner()) {
        std::fprintf(stderr, "lexirun: %s\n", lx::SaveStore::get().lockProblem().c_str());
        return 2;
    }
    lx::World world;
    auto& content = lx::Content::get();
    content.attach(world);
    // A picture of the last frame is drawn offscreen, with no window even where there is a display.
    std::unique_ptr<lx::render::OffscreenTarget> shot;
    const int shotW = o.shotWidth > 0 ? o.shotWidth : kShotWidth;
    const int shotH = o.shotHeight > 0 ? o.shotHeight : kShotHeight;
    if (!o.screenshot.empty()) {
        if (std::string why = lx::render::textFontProblem(); !why.empty()) {
            std::fprintf(stderr, "lexirun: %s\n", why.c_str());
            return 2;
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        try {
            shot = std::make_unique<lx::render::OffscreenTarget>(shotW, shotH);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lexirun: --screenshot cannot render offscreen here: %s\n", e.what());
            return 2;
        }
        lx::render::setScreenSize(world, shotW, shotH);
        // Only the last frame is drawn: the run itself goes at headless speed.
        world.system<lx::render::Renderer>().drawEveryFrame = false;
    }
    std::shared_ptr<Orvix::SOCodes::GameConfig> config;
    try {
        // Checked up front so a broken configuration is one clear line, not a cascade.
        config = content.load<Orvix::SOCodes::GameConfig>(Orvix::Editor::OrvixConsts::currentGameDataName);
        world.loadSceneNow(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lexirun: %s\n", e.what());
        return 2;
    }
    // Boot before the first frame so the level is known up front.
    world.scene().runStarts();
    auto* loader = world.scene().findObjectOfType<Code::Base::LevelLoader>();
    if (config->autoLevelLoad && (!loader || loader->loadedLevelName().empty())) {
        // The loader's error line is already on standard error.
        if (!loader) std::fprintf(stderr, "lexirun: the scene has no LevelLoader\n");
        return 2;
    }
    std::string label = "-";
    if (config->levelsData && lx::SaveStore::get().hasKey(Orvix::UserData::kKey))
        label = Orvix::GameController::LevelLabel(config->levelsData->LevelNo());
    std::printf("level: %s\nlabel: %s\n",
                loader && !loader->loadedLevelName().empty() ? loader->loadedLevelName().c_str() : "-",
                label.c_str());
    std::fflush(stdout);

    std::vector<FrameHook> hooks;
    if (perFrame) hooks.push_back(std::move(perFrame));
    for (auto& ext : headlessExtensions())
        if (auto h = ext(world, o)) hooks.push_back(std::move(h));
    // With no frame count, a run that has hooks lasts until one of them ends it.
    const bool untilHooksEnd = o.frames == 0 && !hooks.empty();
    for (int i = 0; untilHooksEnd || i < o.frames; ++i) {
        world.frame(o.frameDt);
        bool go = true;
        for (auto& h : hooks)
            go = h(world) && go;
        if (!go) break;
    }
    if (shot) {
        shot->draw(world);
        if (!lx::render::savePng(shot->read(), o.screenshot)) {
            std::fprintf(stderr, "lexirun: cannot write the screenshot %s\n", o.screenshot.c_str());
            return 1;
        }
        std::printf("screenshot: %s\n", o.screenshot.c_str());
    }
    return 0;
}

} // namespace app
