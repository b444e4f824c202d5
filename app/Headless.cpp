#include "app/Headless.h"

#include "flow/GameConfig.h"
#include "flow/GameController.h"
#include "flow/LevelLoader.h"
#include "flow/UserData.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/services/SaveStore.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace app {

namespace {
// Size of a headless screenshot: the game's portrait frame.
constexpr int kShotWidth = 720, kShotHeight = 1280;
} // namespace

std::vector<HeadlessExtension>& headlessExtensions() {
    static std::vector<HeadlessExtension> e;
    return e;
}

int runHeadless(const Options& o, FrameHook perFrame) {
    BootNeeds needs;
    needs.font = !o.screenshot.empty();
    if (auto p = bootServices(o, needs)) return printBootProblem(*p, "lexirun", true);
    lx::World world;
    // A picture of the last frame is drawn offscreen, with no window even where there is a display.
    std::unique_ptr<lx::render::OffscreenTarget> shot;
    const int shotW = o.shotWidth > 0 ? o.shotWidth : kShotWidth;
    const int shotH = o.shotHeight > 0 ? o.shotHeight : kShotHeight;
    if (!o.screenshot.empty()) {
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
    Booted booted = bootWorld(world, needs);
    if (!booted.ok()) return printBootProblem(*booted.problem, "lexirun", true);
    auto& config = booted.config;
    auto* loader = booted.loader;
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
