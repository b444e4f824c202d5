// The "window" command: the game in an SDL window (or offscreen when there is no display).
#include "app/Commands.h"
#include "app/Headless.h"
#include "characters/Autoplay.h"

#include "flow/GameConfig.h"
#include "flow/OrvixConsts.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Touch.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlAudio.h"
#include "platform/render/Window.h"
#include "platform/services/Audio.h"
#include "platform/services/SaveStore.h"
#include "platform/ui/Ui.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct WindowArgs {
    app::Options o;
    int width = 0, height = 0;
    bool fullscreen = false;
    bool mute = false;
};

// The window's size is kept beside the save store, so the next launch opens at the same size.
std::filesystem::path sizeFile() {
    return lx::SaveStore::get().dataDir() / "window.json";
}

void loadSize(int& w, int& h) {
    std::ifstream in(sizeFile());
    if (!in) return;
    try {
        auto j = nlohmann::json::parse(in);
        int sw = j.value("width", 0), sh = j.value("height", 0);
        if (sw >= 200 && sh >= 200 && sw <= 8192 && sh <= 8192) w = sw, h = sh;
    } catch (const std::exception&) {
        // A damaged size file only costs the remembered size.
    }
}

void saveSize(int w, int h) {
    std::error_code ec;
    std::filesystem::create_directories(sizeFile().parent_path(), ec);
    auto tmp = sizeFile();
    tmp += ".tmp";
    {
        std::ofstream out(tmp);
        if (!out) return;
        out << nlohmann::json{{"width", w}, {"height", h}}.dump() << "\n";
        if (!out) return;
    }
    std::filesystem::rename(tmp, sizeFile(), ec);
}

std::optional<lx::Key> keyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_LEFT:
        return lx::Key::Left;
    case SDLK_RIGHT:
        return lx::Key::Right;
    case SDLK_UP:
        return lx::Key::Up;
    case SDLK_DOWN:
        return lx::Key::Down;
    case SDLK_a:
        return lx::Key::A;
    case SDLK_d:
        return lx::Key::D;
    case SDLK_w:
        return lx::Key::W;
    case SDLK_s:
        return lx::Key::S;
    default:
        return std::nullopt;
    }
}

// With no display and nothing asked for, the game shows what it does: one round played by the bot,
// with a picture of the menu, the round and the end screen left in the data directory.
class NoDisplayJob {
  public:
    NoDisplayJob() {
        bot_.rounds = 1;
        bot_.roundLimit = 50;
        bot_.onRound = [this](const Code::RoundResult& r) { result_ = r, ended_ = true; };
    }

    /// Steps the bot; returns the picture to take after this frame ("" for none).
    std::string step(lx::World& world) {
        double now = world.time().time;
        auto state = Orvix::OrvixEvents::gameState;
        // The bot taps to play at once, so the menu is taken first.
        if (shots_ == 0) return now >= kMenuAt ? next("menu") : "";
        if (botRunning_) botRunning_ = bot_.step(world);
        if (bot_.timedOut() || now > kGiveUpAt) failed_ = true;
        if (shots_ == 1) {
            if (state == GameState::Game && roundStart_ < 0) roundStart_ = now;
            // A quick round is taken as it ends.
            if (roundStart_ >= 0 && (now - roundStart_ >= kRoundAt || state != GameState::Game))
                return next("round");
        }
        if (ended_ && endAt_ < 0) endAt_ = now;
        // The end screen opens 2 s after the end, then animates in.
        if (shots_ == 2 && endAt_ >= 0 && now - endAt_ >= kEndAt) return next("end");
        return "";
    }
    bool done() const { return shots_ >= 3 || failed_; }
    bool failed() const { return failed_; }
    const Code::RoundResult& result() const { return result_; }
    bool ended() const { return ended_; }

  private:
    static constexpr double kMenuAt = 1.5, kRoundAt = 1.5, kEndAt = 3.5, kGiveUpAt = 60;
    std::string next(const char* name) {
        ++shots_;
        return name;
    }
    Code::Autoplay bot_;
    Code::RoundResult result_;
    bool botRunning_ = true, ended_ = false, failed_ = false;
    int shots_ = 0;
    double roundStart_ = -1, endAt_ = -1;
};

int runWindow(std::vector<std::string> args) {
    WindowArgs a;
    app::Options& o = a.o;
    o.args = args;
    CLI::App cli{"Lexirun in a window"};
    cli.allow_extras();
    cli.add_option("--frames", o.frames, "frames to run, then exit (0: until the window closes)")
        ->check(CLI::NonNegativeNumber);
    std::uint64_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the game's random numbers");
    cli.add_option("--data-dir", o.dataDir, "where progress and analytics are kept");
    cli.add_option("--content", o.content, "another content root")->check(CLI::ExistingDirectory);
    cli.add_option("--rounds", o.rounds, "rounds to play");
    cli.add_flag("--autoplay", o.autoplay, "let the computer steer the player");
    cli.add_option("--skill", o.skill, "how the autoplay bot plays: novice, casual or expert")
        ->check(CLI::IsMember({"novice", "casual", "expert"}));
    cli.add_option("--screenshot", o.screenshot,
                   "write the frame after --frames frames to FILE (PNG) and exit");
    cli.add_option("--width", a.width, "window width in points")->check(CLI::Range(100, 8192));
    cli.add_option("--height", a.height, "window height in points")->check(CLI::Range(100, 8192));
    cli.add_flag("--fullscreen", a.fullscreen, "start in full screen (F11 toggles)");
    cli.add_flag("--mute", a.mute, "start without sound (M toggles)");
    try {
        std::vector<std::string> rev(args.rbegin(), args.rend());
        cli.parse(rev);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (*seedOpt) o.seed = seed;
    bool shooting = !o.screenshot.empty();
    if (shooting && o.frames <= 0) o.frames = 3;

    std::unique_ptr<NoDisplayJob> job;
    if (!lx::render::displayAvailable()) {
        if (shooting) {
            std::printf("lexirun: no display found; rendering offscreen\n");
        } else {
            std::printf(
                "lexirun: no display found; playing one round with autoplay and saving screenshots\n");
            job = std::make_unique<NoDisplayJob>();
            o.autoplay = false; // the job runs its own bot
            o.frames = 0;
        }
        std::fflush(stdout);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    bool offscreen = lx::render::displayAvailable() && std::getenv("SDL_VIDEODRIVER") &&
                     std::string(std::getenv("SDL_VIDEODRIVER")) == "offscreen";

    app::setUpServices(o);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "lexirun: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    lx::render::WindowOptions wo;
    if (!shooting && !job) loadSize(wo.width, wo.height);
    if (a.width) wo.width = a.width;
    if (a.height) wo.height = a.height;
    wo.fullscreen = a.fullscreen;
    std::unique_ptr<lx::render::Window> window;
    try {
        window = std::make_unique<lx::render::Window>(wo);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lexirun: %s\n", e.what());
        SDL_Quit();
        return 1;
    }

    std::shared_ptr<lx::render::SdlAudio> sound;
    if (!offscreen && !shooting && !job) {
        sound = std::make_shared<lx::render::SdlAudio>();
        sound->setMuted(a.mute);
        lx::audio::setBackend(sound);
    }

    int status = 0;
    {
        lx::World world;
        auto& content = lx::Content::get();
        content.attach(world);
        auto& renderer = world.system<lx::render::Renderer>();
        renderer.drawEveryFrame = !job;
        auto syncSize = [&] {
            lx::render::setScreenSize(world, window->drawableWidth(), window->drawableHeight());
            world.system<lx::Screen>().pixelRatio =
                window->width() > 0 ? float(window->drawableWidth()) / float(window->width()) : 1.0f;
            lx::input::setScreenSize(float(window->drawableWidth()), float(window->drawableHeight()));
        };
        syncSize();
        try {
            content.load<Orvix::SOCodes::GameConfig>(Orvix::Editor::OrvixConsts::currentGameDataName);
            world.loadSceneNow(0);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lexirun: %s\n", e.what());
            status = 2;
        }

        std::vector<app::FrameHook> hooks;
        for (auto& ext : app::headlessExtensions())
            if (status == 0)
                if (auto h = ext(world, o)) hooks.push_back(std::move(h));

        bool paused = false;
        float pausedScale = 1;
        renderer.overlays.push_back([&](lx::render::Renderer& r, int w, int h) {
            if (!paused) return;
            r.screenQuad(lx::Vec2(0), lx::Vec2(float(w), float(h)), lx::Color(0.05f, 0.06f, 0.1f, 0.6f));
            float u = float(h) / 1280.0f;
            r.screenText("PAUSED", lx::Vec2(float(w) * 0.5f, float(h) * 0.55f), 110 * u, lx::Color::white());
            r.screenText("Esc to play on", lx::Vec2(float(w) * 0.5f, float(h) * 0.47f), 44 * u,
                         lx::Color(1, 1, 1, 0.8f));
        });
        auto pixel = [&](float x, float y) {
            float ratio = world.system<lx::Screen>().pixelRatio;
            return lx::Vec2(x * ratio, y * ratio);
        };

        auto last = Clock::now();
        for (long long frame = 1; status == 0; ++frame) {
            SDL_Event e;
            bool quit = false;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                case SDL_QUIT:
                    quit = true;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        syncSize();
                        if (!window->fullscreen()) saveSize(window->width(), window->height());
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        auto p = pixel(float(e.button.x), float(e.button.y));
                        lx::input::mouseDown(p.x, p.y);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK)) {
                        auto p = pixel(float(e.motion.x), float(e.motion.y));
                        lx::input::mouseMove(p.x, p.y);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        auto p = pixel(float(e.button.x), float(e.button.y));
                        lx::input::mouseUp(p.x, p.y);
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // Touch positions come normalised to the window.
                    float x = e.tfinger.x * float(window->drawableWidth());
                    float y = e.tfinger.y * float(window->drawableHeight());
                    auto id = static_cast<long long>(e.tfinger.fingerId);
                    if (e.type == SDL_FINGERDOWN)
                        lx::input::touchDown(id, x, y);
                    else if (e.type == SDL_FINGERMOTION)
                        lx::input::touchMove(id, x, y);
                    else
                        lx::input::touchUp(id, x, y);
                    break;
                }
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_ESCAPE) {
                        paused = !paused;
                        auto& t = world.time();
                        if (paused) {
                            pausedScale = t.timeScale;
                            t.timeScale = 0;
                        } else {
                            t.timeScale = pausedScale;
                        }
                    } else if (e.key.keysym.sym == SDLK_F11) {
                        window->setFullscreen(!window->fullscreen());
                    } else if (e.key.keysym.sym == SDLK_m) {
                        if (sound) sound->setMuted(!sound->muted());
                    } else if (auto k = keyOf(e.key.keysym.sym)) {
                        lx::input::keyDown(*k);
                    }
                    break;
                case SDL_KEYUP:
                    if (auto k = keyOf(e.key.keysym.sym)) lx::input::keyUp(*k);
                    break;
                default:
                    break;
                }
            }
            if (quit) break;

            // Real elapsed time drives the game; screenshots step a fixed 1/60 s so they repeat.
            auto now = Clock::now();
            float dt = job        ? 1.0f / 60.0f
                       : shooting ? 1.0f / 60.0f
                                  : std::chrono::duration<float>(now - last).count();
            last = now;
            dt = std::min(dt, 0.25f);
            world.frame(dt);
            bool go = true;
            for (auto& h : hooks)
                go = h(world) && go;

            if (job) {
                std::string name = job->step(world);
                if (!name.empty()) {
                    // Only the pictures are drawn: the round itself plays at headless speed.
                    const lx::Screen& screen = world.system<lx::Screen>();
                    renderer.draw(world, screen.width, screen.height);
                    auto file = lx::SaveStore::get().dataDir() / (name + ".png");
                    if (!lx::render::savePng(window->readPixels(), file.string())) {
                        std::fprintf(stderr, "lexirun: cannot write %s\n", file.string().c_str());
                        status = 1;
                        break;
                    }
                    std::printf("screenshot: %s\n", file.string().c_str());
                    std::fflush(stdout);
                }
                if (job->done()) {
                    if (job->failed()) {
                        std::printf("result: unfinished (the round did not end in time)\n");
                        status = 1;
                    } else {
                        const auto& r = job->result();
                        std::printf("result: %s on %s, player %d, rivals %d, %.1f s\n", r.win ? "win" : "fail",
                                    r.level.empty() ? "-" : r.level.c_str(), r.playerScore, r.rivalScore,
                                    r.gameSeconds);
                    }
                    break;
                }
            }

            // A hook that ends the run early still gets its last frame written.
            if (shooting && (frame >= o.frames || !go)) {
                auto img = window->readPixels();
                if (!lx::render::savePng(img, o.screenshot)) {
                    status = 1;
                } else {
                    std::printf("screenshot: %s\n", o.screenshot.c_str());
                }
                break;
            }
            window->swap();
            if (!go || (o.frames > 0 && frame >= o.frames)) break;

            // Pace to the game's frame rate; the fixed physics steps catch up on slow frames.
            int target = world.time().targetFrameRate;
            if (target > 0 && !offscreen && !job) {
                auto next = now + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(1.0 / target));
                auto left = next - Clock::now();
                if (left > std::chrono::milliseconds(2))
                    std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
                while (Clock::now() < next)
                    std::this_thread::yield();
            }
        }
        renderer.overlays.clear();
    }
    lx::audio::setBackend(nullptr);
    sound.reset();
    lx::render::releaseSharedResources();
    window.reset();
    SDL_Quit();
    return status;
}

} // namespace

static const bool kWindowRegistered = app::registerCommand("window", runWindow);
