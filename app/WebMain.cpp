// The game in a browser page: the same world, content and save rules as the window, driven by the
// browser's per-frame callback. Progress lives in the browser's persistent storage under /save.
#ifdef __EMSCRIPTEN__
#include "app/Commands.h"
#include "app/Headless.h"
#include "app/SdlInput.h"

#include "characters/Character.h"
#include "characters/UserController.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/core/Log.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Touch.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlAudio.h"
#include "platform/render/Window.h"
#include "platform/services/Audio.h"
#include "platform/services/SaveStore.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kDataDir = "/save";

struct Game {
    app::Options options;
    std::unique_ptr<lx::render::Window> window;
    std::unique_ptr<lx::World> world;
    std::shared_ptr<lx::render::SdlAudio> sound;
    std::vector<app::FrameHook> hooks;
    bool booted = false, failed = false, touched = false;
    double lastMs = 0, lastSyncMs = 0;
    // Seconds of game time per frame instead of the real time (0: the real time).
    float fixedDt = 0;
    float runMuted = false, savedVolume = 1;
    long long frames = 0;
    int cssWidth = 0, cssHeight = 0;
    // The level's name as the page last heard it.
    std::string publishedLevel;
    bool levelPublished = false;
};

Game* game = nullptr;

std::filesystem::path soundFile() {
    return lx::SaveStore::get().dataDir() / "sound.json";
}

// Tells the page what went wrong, in words on the page rather than a black canvas.
void showProblem(const std::string& text) {
    std::fprintf(stderr, "lexirun: %s\n", text.c_str());
    EM_ASM(
        {
            if (Module.lexirunProblem) Module.lexirunProblem(UTF8ToString($0));
        },
        text.c_str());
}

void syncSize(Game& g) {
    lx::World& world = *g.world;
    int dw = g.window->drawableWidth(), dh = g.window->drawableHeight();
    lx::render::setScreenSize(world, dw, dh);
    world.system<lx::Screen>().pixelRatio =
        g.window->width() > 0 ? float(dw) / float(g.window->width()) : 1.0f;
    lx::input::setScreenSize(float(dw), float(dh));
}

// The page lays the canvas out (filling a phone in portrait, letterboxed on a desktop); the game
// follows the size it was given.
void followCanvas(Game& g) {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    int iw = std::max(1, int(std::lround(w))), ih = std::max(1, int(std::lround(h)));
    if (iw == g.cssWidth && ih == g.cssHeight) return;
    g.cssWidth = iw, g.cssHeight = ih;
    SDL_SetWindowSize(g.window->sdl(), iw, ih);
    syncSize(g);
}

// The page plays without the data directory's lock (the page's own lock keeps one tab writing).
app::BootNeeds webNeeds() {
    app::BootNeeds needs;
    needs.ownDataDir = false;
    return needs;
}

bool boot(Game& g) {
    if (auto p = app::bootServices(g.options, webNeeds())) {
        showProblem(p->message);
        return false;
    }
    lx::render::WindowOptions wo;
    wo.width = 720;
    wo.height = 1280;
    wo.resizable = false;
    // The renderer draws with its own depth and copies the frame to the canvas, as in the window:
    // the canvas needs no depth buffer of its own.
    wo.depthBuffer = false;
    try {
        g.window = std::make_unique<lx::render::Window>(wo);
    } catch (const std::exception& e) {
        showProblem(std::string("This browser cannot draw the game (it needs WebGL 2). ") + e.what());
        return false;
    }
    if (!lx::audio::loadSettings(soundFile()))
        lx::log::warning("damaged " + soundFile().string() + "; default sound settings");
    g.runMuted = lx::audio::muted();
    g.savedVolume = lx::audio::volume();

    g.world = std::make_unique<lx::World>();
    lx::World& world = *g.world;
    world.system<lx::render::Renderer>().drawEveryFrame = true;
    world.system<lx::render::Renderer>().targetHasDepth = false;
    world.system<lx::render::Renderer>().copyByDraw = true;
    followCanvas(g);
    app::Booted booted = app::bootWorld(world, webNeeds());
    if (!booted.ok()) {
        const app::BootProblem& p = *booted.problem;
        const bool levels =
            p.what == app::BootFailure::NoLevelLoader || p.what == app::BootFailure::LevelNotLoaded;
        showProblem(levels ? "This game's levels cannot be played. " + p.message : p.message);
        return false;
    }
    for (auto& ext : app::headlessExtensions())
        if (auto h = ext(world, g.options)) g.hooks.push_back(std::move(h));
    return true;
}

// Browsers let sound start only after the player has touched the page.
void firstTouch(Game& g) {
    if (g.touched) return;
    g.touched = true;
    g.sound = std::make_shared<lx::render::SdlAudio>();
    lx::audio::setBackend(g.sound);
}

void handleEvents(Game& g) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_WINDOWEVENT:
            // The page went out of sight (another tab, another app): the round waits.
            if (e.window.event == SDL_WINDOWEVENT_HIDDEN && !g.options.autoplay) lx::input::windowLeft();
            break;
        case SDL_KEYDOWN:
            firstTouch(g);
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_m)
                lx::audio::setMuted(!lx::audio::muted());
            else if (auto k = app::keyOf(e.key.keysym.sym))
                lx::input::keyDown(*k);
            break;
        case SDL_KEYUP:
            if (auto k = app::keyOf(e.key.keysym.sym)) lx::input::keyUp(*k);
            break;
        default:
            // Audio may start only on a user gesture: the first press or touch.
            if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION ||
                e.type == SDL_FINGERUP)
                firstTouch(g);
            // Touch positions come normalised to the canvas.
            app::forwardPointer(e, g.world->system<lx::Screen>().pixelRatio, g.window->drawableWidth(),
                                g.window->drawableHeight());
            break;
        }
    }
}

// What the page (and its test) can read of the game: state, the player's runner and the level.
// Runs every frame, so it makes nothing on the heap: the level's name crosses only when it changes.
void publishState(Game& g) {
    lx::Scene& scene = g.world->scene();
    float x = 0, z = 0;
    bool runner = false;
    scene.visitObjectsOfType<Code::Character>([&](Code::Character* c) {
        if (!c->getComponent<Code::UserController>()) return true;
        lx::Vec3 p = c->transform().position();
        x = p.x, z = p.z, runner = true;
        return false;
    });
    static const std::string kNoLevel, kUserData = "UserData";
    auto* loader = scene.findObjectOfType<Code::Base::LevelLoader>();
    const std::string& level = loader ? loader->loadedLevelName() : kNoLevel;
    const bool newLevel = !g.levelPublished || level != g.publishedLevel;
    if (newLevel) {
        g.publishedLevel = level;
        g.levelPublished = true;
    }
    int levelNo = -1;
    auto& store = lx::SaveStore::get();
    if (store.hasKey(kUserData)) levelNo = store.load(kUserData).value("levelNo", -1);
    EM_ASM(
        {
            var s = Module.lexirunState || (Module.lexirunState = {});
            s.frames = $0;
            s.state = $1;
            s.runner = $2 ? {x : $3} : null;
            if (s.runner) s.runner.z = $4;
            if ($5) s.level = UTF8ToString($6);
            s.levelNo = $7;
        },
        double(g.frames), int(Orvix::OrvixEvents::gameState.get()), runner, x, z, newLevel, level.c_str(),
        levelNo);
}

// Writes what changed under /save to the browser's storage once a second, through the page's one
// save (lexirunSave), so it never overlaps the save the page makes when it is put away.
void persist(Game& g, double nowMs) {
    if (nowMs - g.lastSyncMs < 1000) return;
    g.lastSyncMs = nowMs;
    EM_ASM({ Module.lexirunSave(); });
}

// The page's one save: a write asked for while another is in flight runs once that one ends. Only
// the tab that holds the page's lock writes (Module.lexirunWriter): another tab plays without
// keeping anything, so it never puts back an older level.
void defineSave() {
    EM_ASM({
        Module.lexirunSave = function() {
            if (Module.lexirunWriter != true) return;
            if (Module.lexirunSyncing) {
                Module.lexirunSyncAgain = true;
                return;
            }
            Module.lexirunSyncing = true;
            Module.lexirunSyncs = (Module.lexirunSyncs | 0) + 1;
            FS.syncfs(
                false, function(err) {
                    Module.lexirunSyncing = false;
                    if (err)
                        console.warn('lexirun: cannot keep progress: ' + err);
                    else
                        Module.lexirunSynced = (Module.lexirunSynced | 0) + 1;
                    if (Module.lexirunSyncAgain) {
                        Module.lexirunSyncAgain = false;
                        Module.lexirunSave();
                    }
                });
        };
    });
}

void frame(void*) {
    Game& g = *game;
    if (g.failed) return;
    if (!g.booted) {
        // The stored progress is read back from the browser before the game boots.
        if (!EM_ASM_INT({ return Module.lexirunStorageReady ? 1 : 0; })) return;
        g.booted = true;
        if (!boot(g)) {
            g.failed = true;
            emscripten_cancel_main_loop();
            return;
        }
        g.lastMs = emscripten_get_now();
    }
    handleEvents(g);
    followCanvas(g);
    if (lx::audio::muted() != g.runMuted || lx::audio::volume() != g.savedVolume) {
        g.runMuted = lx::audio::muted();
        g.savedVolume = lx::audio::volume();
        if (!lx::audio::saveSettings(soundFile(), g.savedVolume, g.runMuted))
            lx::log::warning("cannot write " + soundFile().string());
    }
    double now = emscripten_get_now();
    float dt = g.fixedDt > 0 ? g.fixedDt : std::min(float((now - g.lastMs) / 1000.0), 0.25f);
    g.lastMs = now;
    g.world->frame(dt);
    for (auto& h : g.hooks)
        h(*g.world);
    g.window->swap();
    ++g.frames;
    publishState(g);
    persist(g, now);
}

} // namespace

int main() {
    game = new Game;
    game->options.dataDir = kDataDir;
    // ?autoplay lets the computer steer the player and ?rounds=N sets how many rounds it plays, as
    // the window's --autoplay and --rounds do (the page reads its address).
    game->options.autoplay = EM_ASM_INT({ return Module.lexirunAutoplay ? 1 : 0; }) != 0;
    game->options.rounds = EM_ASM_INT({ return Module.lexirunRounds | 0; });
    // For measurements, as the window's --seed, --frame-dt and --time-frames.
    double seed = EM_ASM_DOUBLE({ return Module.lexirunSeed || 0; });
    if (seed >= 1 && seed <= 9007199254740992.0) game->options.seed = std::uint64_t(seed);
    float dt = float(EM_ASM_DOUBLE({ return Module.lexirunFrameDt || 0; }));
    if (app::frameDtAllowed(dt)) game->fixedDt = dt;
    game->options.timedFrames = std::max(0, EM_ASM_INT({ return Module.lexirunTimeFrames | 0; }));
    defineSave();
    EM_ASM(
        {
            FS.mkdir(UTF8ToString($0));
            FS.mount(IDBFS, {}, UTF8ToString($0));
            FS.syncfs(
                true, function(err) {
                    if (err) console.warn('lexirun: cannot read stored progress: ' + err);
                    Module.lexirunStorageReady = true;
                });
        },
        kDataDir);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        showProblem(std::string("cannot start: ") + SDL_GetError());
        return 0;
    }
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
#endif
