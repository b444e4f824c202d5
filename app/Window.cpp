// The "window" command: the game in an SDL window (or offscreen when there is no display).
#include "app/Commands.h"
#include "app/Headless.h"
#include "app/Seed.h"
#include "characters/Autoplay.h"

#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixConsts.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Frames per second of the menu (a hand and a pulsing line are all that move), and of the end
// screen and a paused game (which also waits for input between frames).
constexpr int kMenuFrameRate = 20;
constexpr int kCalmFrameRate = 30;

struct WindowArgs {
    app::Options o;
    int width = 0, height = 0;
    bool fullscreen = false;
    bool mute = false;
    int volume = -1;
    float frameDt = 0;
};

// The window's size is kept beside the save store, so the next launch opens at the same size.
std::filesystem::path sizeFile() {
    return lx::SaveStore::get().dataDir() / "window.json";
}

// Volume and mute, kept beside the save store.
std::filesystem::path soundFile() {
    return lx::SaveStore::get().dataDir() / "sound.json";
}

void loadSize(int& w, int& h) {
    // Only a small regular file: a FIFO or a device in its place must not hold up the start.
    lx::FileRead in = lx::readFileLimited(sizeFile(), lx::limits::kSettingsFileBytes);
    if (!in.ok()) return;
    try {
        auto j = nlohmann::json::parse(in.data);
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
    // Our own temporary name: whatever is there (a FIFO would hold up the open) goes first.
    std::filesystem::remove(tmp, ec);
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

// Lines of at most about `width` characters, broken at spaces.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line, word;
    std::istringstream in(text);
    while (in >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

int runWindow(std::vector<std::string> args) {
    WindowArgs a;
    app::Options& o = a.o;
    o.args = args;
    CLI::App cli{"Lexirun in a window"};
    cli.add_option("--frames", o.frames, "frames to run, then exit (0: until the window closes)")
        ->check(CLI::NonNegativeNumber);
    std::uint64_t seed = 0;
    auto* seedOpt =
        cli.add_option("--seed", seed, "seed of the game's random numbers")->check(app::seedCheck());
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
    cli.add_flag("--mute", a.mute, "start without sound (M or the speaker button toggles)");
    cli.add_option("--volume", a.volume, "sound volume in percent, kept for later launches")
        ->check(CLI::Range(0, 100));
    cli.add_option("--frame-dt", a.frameDt, "seconds of game time per frame instead of the real time")
        ->check(CLI::PositiveNumber);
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
    // The display's refresh paces the frames where it can; the frame cap below stays as a ceiling.
    wo.vsync = !offscreen && !shooting && !job;
    std::unique_ptr<lx::render::Window> window;
    try {
        window = std::make_unique<lx::render::Window>(wo);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lexirun: %s\n", e.what());
        SDL_Quit();
        return 1;
    }

    // Sound settings outlive the run; --mute silences this run only.
    if (!lx::audio::loadSettings(soundFile()))
        lx::log::warning("damaged " + soundFile().string() + "; default sound settings");
    if (a.volume >= 0) {
        lx::audio::setVolume(float(a.volume) / 100.0f);
        lx::audio::saveSettings(soundFile(), lx::audio::volume(), lx::audio::muted());
    }
    // What the file holds, and the state this run last saw (they differ in a --mute run).
    bool savedMuted = lx::audio::muted();
    float savedVolume = lx::audio::volume();
    if (a.mute) lx::audio::setMuted(true);
    bool runMuted = lx::audio::muted();
    std::shared_ptr<lx::render::SdlAudio> sound;
    if (!offscreen && !shooting && !job) {
        sound = std::make_shared<lx::render::SdlAudio>();
        lx::audio::setBackend(sound);
    }
    // The volume shown for a moment after a change.
    double volumeShownUntil = -1;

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
        // A level list the game cannot play is shown in the window rather than a boot with no level.
        std::vector<std::string> blocked;
        try {
            auto config =
                content.load<Orvix::SOCodes::GameConfig>(Orvix::Editor::OrvixConsts::currentGameDataName);
            world.loadSceneNow(0);
            world.scene().runStarts();
            auto* loader = world.scene().findObjectOfType<Code::Base::LevelLoader>();
            if (config->autoLevelLoad && (!loader || loader->loadedLevelName().empty())) {
                std::string why = "the scene has no LevelLoader";
                for (auto it = lx::log::lines().rbegin(); it != lx::log::lines().rend(); ++it)
                    if (it->level == lx::LogLevel::Error) {
                        why = it->text;
                        break;
                    }
                if (job || shooting) {
                    std::fprintf(stderr, "lexirun: %s\n", why.c_str());
                    status = 2;
                } else {
                    blocked = wrapped("This game's levels cannot be played. " + why, 36);
                }
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lexirun: %s\n", e.what());
            status = 2;
        }
        const bool unsaved = lx::SaveStore::get().otherInstance();

        std::vector<app::FrameHook> hooks;
        for (auto& ext : app::headlessExtensions())
            if (status == 0)
                if (auto h = ext(world, o)) hooks.push_back(std::move(h));

        bool paused = false;
        float pausedScale = 1;
        renderer.overlays.push_back([&](lx::render::Renderer& r, int w, int h) {
            float u = float(h) / 1280.0f;
            if (volumeShownUntil > world.time().unscaledTime) {
                char text[32];
                std::snprintf(text, sizeof text, "VOLUME %d%%", int(std::lround(lx::audio::volume() * 100)));
                r.screenText(text, lx::Vec2(float(w) * 0.5f, float(h) * 0.7f), 56 * u, lx::Color::white());
            }
            if (!paused) return;
            r.screenQuad(lx::Vec2(0), lx::Vec2(float(w), float(h)), lx::Color(0.05f, 0.06f, 0.1f, 0.6f));
            r.screenText("PAUSED", lx::Vec2(float(w) * 0.5f, float(h) * 0.55f), 110 * u, lx::Color::white());
            r.screenText("Esc to play on", lx::Vec2(float(w) * 0.5f, float(h) * 0.47f), 44 * u,
                         lx::Color(1, 1, 1, 0.8f));
        });
        renderer.overlays.push_back([&](lx::render::Renderer& r, int w, int h) {
            float u = float(h) / 1280.0f;
            if (!blocked.empty()) {
                r.screenQuad(lx::Vec2(0), lx::Vec2(float(w), float(h)), lx::Color(0.08f, 0.06f, 0.08f, 1));
                float y = float(h) * 0.62f;
                for (auto& line : blocked) {
                    r.screenText(line, lx::Vec2(float(w) * 0.5f, y), 26 * u, lx::Color::white());
                    y -= 36 * u;
                }
                r.screenText("Close the window to quit", lx::Vec2(float(w) * 0.5f, y - 40 * u), 30 * u,
                             lx::Color(1, 1, 1, 0.7f));
            } else if (unsaved && world.time().unscaledTime < 8) {
                // Along the bottom edge, clear of the menu and the HUD.
                r.screenQuad(lx::Vec2(0), lx::Vec2(float(w), 110 * u), lx::Color(0.1f, 0.08f, 0.05f, 0.85f));
                r.screenText("Another game uses this data folder:", lx::Vec2(float(w) * 0.5f, 72 * u), 30 * u,
                             lx::Color::white());
                r.screenText("this one is not saved", lx::Vec2(float(w) * 0.5f, 34 * u), 30 * u,
                             lx::Color::white());
            }
        });
        auto pixel = [&](float x, float y) {
            float ratio = world.system<lx::Screen>().pixelRatio;
            return lx::Vec2(x * ratio, y * ratio);
        };

        auto last = Clock::now();
        for (long long frame = 1; status == 0; ++frame) {
            // A paused game draws a few frames a second, and at once on any input.
            if (paused && !job && !shooting) SDL_WaitEventTimeout(nullptr, 250);
            SDL_Event e;
            bool quit = false;
            while (SDL_PollEvent(&e)) {
                if (!blocked.empty() && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT) continue;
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
                        // Nothing runs on the end screen, so pausing is not offered there.
                        if (!paused && Orvix::OrvixEvents::endGame) break;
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
                        lx::audio::setMuted(!lx::audio::muted());
                    } else if (e.key.keysym.sym == SDLK_MINUS || e.key.keysym.sym == SDLK_KP_MINUS ||
                               e.key.keysym.sym == SDLK_EQUALS || e.key.keysym.sym == SDLK_PLUS ||
                               e.key.keysym.sym == SDLK_KP_PLUS) {
                        bool up = e.key.keysym.sym != SDLK_MINUS && e.key.keysym.sym != SDLK_KP_MINUS;
                        float v = std::round(lx::audio::volume() * 10 + (up ? 1 : -1)) / 10;
                        lx::audio::setVolume(v);
                        volumeShownUntil = world.time().unscaledTime + 1.5;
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
            if (lx::audio::muted() != runMuted || lx::audio::volume() != savedVolume) {
                // A toggle, also during a --mute run, is the player's choice and is kept.
                if (lx::audio::muted() != runMuted) savedMuted = runMuted = lx::audio::muted();
                savedVolume = lx::audio::volume();
                if (!lx::audio::saveSettings(soundFile(), savedVolume, savedMuted))
                    lx::log::warning("cannot write " + soundFile().string());
            }

            // Real elapsed time drives the game (or --frame-dt); screenshots step a fixed 1/60 s so
            // they repeat.
            auto now = Clock::now();
            float dt = a.frameDt > 0 ? a.frameDt
                       : job         ? 1.0f / 60.0f
                       : shooting    ? 1.0f / 60.0f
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
                        std::printf("result: %s on %s, player %d, rivals %d, %.1f s\n",
                                    r.win ? "win" : "fail", r.level.empty() ? "-" : r.level.c_str(),
                                    r.playerScore, r.rivalScore, r.gameSeconds);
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

            // Pace to the game's frame rate; the fixed physics steps catch up on slow frames. The
            // menu and the end screen move little, so they are drawn at a calmer rate.
            int target = world.time().targetFrameRate;
            auto state = Orvix::OrvixEvents::gameState;
            int calm = state == GameState::Boot             ? kMenuFrameRate
                       : state != GameState::Game || paused ? kCalmFrameRate
                                                            : 0;
            if (calm) target = target > 0 ? std::min(target, calm) : calm;
            if (target > 0 && !offscreen && !job) {
                auto next = now + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(1.0 / target));
                auto left = next - Clock::now();
                if (left > Clock::duration::zero()) std::this_thread::sleep_for(left);
            }
        }
        renderer.overlays.clear();
        if (!blocked.empty()) status = 2;
    }
    lx::audio::music("");
    lx::audio::setBackend(nullptr);
    sound.reset();
    lx::render::releaseSharedResources();
    window.reset();
    SDL_Quit();
    return status;
}

} // namespace

static const bool kWindowRegistered = app::registerCommand("window", runWindow);
