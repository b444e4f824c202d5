// The "window" command: the game in an SDL window (or offscreen when there is no display).
#include "app/Cli.h"
#include "app/Commands.h"
#include "app/Headless.h"
#include "app/SdlInput.h"
#include "app/Seed.h"
#include "characters/Autoplay.h"

#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/core/Log.h"
#include "platform/core/Pause.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Touch.h"
#include "platform/render/Fonts.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlAudio.h"
#include "platform/render/Window.h"
#include "platform/services/Audio.h"
#include "platform/services/FileWrite.h"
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
    // Only the game that owns the data directory writes there.
    if (!lx::SaveStore::get().owner()) return;
    std::error_code ec;
    std::filesystem::create_directories(sizeFile().parent_path(), ec);
    std::string why;
    if (!lx::disk::replaceFile(sizeFile(), nlohmann::json{{"width", w}, {"height", h}}.dump() + "\n",
                               lx::limits::kSettingsFileBytes, why))
        lx::log::warning("cannot keep the window size in " + sizeFile().string() + ": " + why);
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
        GameState state = Orvix::OrvixEvents::gameState;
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

// With no display the window goes offscreen: a screenshot is still taken; with nothing asked for,
// the job that plays one round and takes its pictures.
std::unique_ptr<NoDisplayJob> planWithoutDisplay(app::Options& o, bool shooting) {
    std::unique_ptr<NoDisplayJob> job;
    if (lx::render::displayAvailable()) return job;
    if (shooting) {
        std::printf("lexirun: no display found; rendering offscreen\n");
    } else {
        std::printf("lexirun: no display found; playing one round with autoplay and saving screenshots\n");
        job = std::make_unique<NoDisplayJob>();
        o.autoplay = false; // the job runs its own bot
        o.frames = 0;
    }
    std::fflush(stdout);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return job;
}

// The window at the size asked for, else at the remembered one when `remembered`; null, after
// saying why, when it cannot open.
std::unique_ptr<lx::render::Window> openWindow(const WindowArgs& a, bool remembered, bool vsync) {
    lx::render::WindowOptions wo;
    if (remembered) loadSize(wo.width, wo.height);
    // The first size and a remembered one fit the display this run has; a size asked for is kept.
    // (An offscreen run has no desktop to fit.)
    wo.fitToDisplay = remembered && !a.width && !a.height && lx::render::Window::videoDriver() != "offscreen";
    if (a.width) wo.width = a.width;
    if (a.height) wo.height = a.height;
    wo.fullscreen = a.fullscreen;
    wo.vsync = vsync;
    // The renderer draws the frame with its own depth and copies it here: a depth buffer of the
    // window's would take a frame's worth of memory for nothing.
    wo.depthBuffer = false;
    try {
        return std::make_unique<lx::render::Window>(wo);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lexirun: %s\n", e.what());
        return nullptr;
    }
}

// What the sound file holds, and the state this run last saw (they differ in a --mute run).
struct SoundChoice {
    bool savedMuted = false;
    float savedVolume = 1;
    bool runMuted = false;
};

// Sound settings outlive the run; --volume is kept for later launches, --mute silences this run only.
SoundChoice loadSoundSettings(const WindowArgs& a) {
    if (!lx::audio::loadSettings(soundFile()))
        lx::log::warning("damaged " + soundFile().string() + "; default sound settings");
    if (a.volume >= 0) {
        lx::audio::setVolume(float(a.volume) / 100.0f);
        if (lx::SaveStore::get().owner() &&
            !lx::audio::saveSettings(soundFile(), lx::audio::volume(), lx::audio::muted()))
            lx::log::warning("cannot write " + soundFile().string());
    }
    SoundChoice c;
    c.savedMuted = lx::audio::muted();
    c.savedVolume = lx::audio::volume();
    if (a.mute) lx::audio::setMuted(true);
    c.runMuted = lx::audio::muted();
    return c;
}

// A toggle or a volume change, also during a --mute run, is the player's choice and is kept.
void keepSoundChoice(SoundChoice& c) {
    if (lx::audio::muted() == c.runMuted && lx::audio::volume() == c.savedVolume) return;
    if (lx::audio::muted() != c.runMuted) c.savedMuted = c.runMuted = lx::audio::muted();
    c.savedVolume = lx::audio::volume();
    if (lx::SaveStore::get().owner() && !lx::audio::saveSettings(soundFile(), c.savedVolume, c.savedMuted))
        lx::log::warning("cannot write " + soundFile().string());
}

// The game in an open window: boot, then frames until the window closes or the run is done.
class WindowGame {
  public:
    WindowGame(lx::World& world, lx::render::Window& window, WindowArgs& a, NoDisplayJob* job,
               SoundChoice& sound, bool offscreen)
        : world_(world), window_(window), a_(a), o_(a.o), job_(job), sound_(sound),
          shooting_(!a.o.screenshot.empty()), offscreen_(offscreen), renderer_(nullptr) {}

    int run() {
        renderer_ = &world_.system<lx::render::Renderer>();
        renderer_->drawEveryFrame = !job_;
        renderer_->targetHasDepth = false;
        syncSize();
        boot();
        unsaved_ = !lx::SaveStore::get().owner();
        for (auto& ext : app::headlessExtensions())
            if (status_ == 0)
                if (auto h = ext(world_, o_)) hooks_.push_back(std::move(h));
        addOverlays();
        last_ = Clock::now();
        for (long long frame = 1; status_ == 0; ++frame)
            if (!runFrame(frame)) break;
        renderer_->overlays.clear();
        if (!blocked_.empty()) status_ = blockedStatus_;
        return status_;
    }

  private:
    void syncSize() {
        lx::render::setScreenSize(world_, window_.drawableWidth(), window_.drawableHeight());
        world_.system<lx::Screen>().pixelRatio =
            window_.width() > 0 ? float(window_.drawableWidth()) / float(window_.width()) : 1.0f;
        lx::input::setScreenSize(float(window_.drawableWidth()), float(window_.drawableHeight()));
    }

    // A level list the game cannot play is shown in the window rather than a boot with no level.
    void boot() {
        app::Booted booted = app::bootWorld(world_, app::BootNeeds{});
        if (booted.ok()) return;
        const app::BootProblem& p = *booted.problem;
        const bool levels =
            p.what == app::BootFailure::NoLevelLoader || p.what == app::BootFailure::LevelNotLoaded;
        if (levels && !job_ && !shooting_) {
            blocked_ = wrapped("This game's levels cannot be played. " + p.message, 36);
            blockedStatus_ = p.exitStatus;
        } else {
            status_ = app::printBootProblem(p, "lexirun", false);
        }
    }

    void addOverlays() {
        renderer_->overlays.push_back([this](lx::render::Renderer& r, int w, int h) {
            float u = float(h) / 1280.0f;
            if (volumeShownUntil_ > world_.time().unscaledTime) {
                char text[32];
                std::snprintf(text, sizeof text, "VOLUME %d%%", int(std::lround(lx::audio::volume() * 100)));
                r.screenText(text, lx::Vec2(float(w) * 0.5f, float(h) * 0.7f), 56 * u, lx::Color::white());
            }
        });
        renderer_->overlays.push_back([this](lx::render::Renderer& r, int w, int h) {
            float u = float(h) / 1280.0f;
            if (!blocked_.empty()) {
                r.screenQuad(lx::Vec2(0), lx::Vec2(float(w), float(h)), lx::Color(0.08f, 0.06f, 0.08f, 1));
                float y = float(h) * 0.62f;
                for (auto& line : blocked_) {
                    r.screenText(line, lx::Vec2(float(w) * 0.5f, y), 26 * u, lx::Color::white());
                    y -= 36 * u;
                }
                r.screenText("Close the window to quit", lx::Vec2(float(w) * 0.5f, y - 40 * u), 30 * u,
                             lx::Color(1, 1, 1, 0.7f));
            } else if (unsaved_ && world_.time().unscaledTime < 8) {
                // Along the bottom edge, clear of the menu and the HUD.
                r.screenQuad(lx::Vec2(0), lx::Vec2(float(w), 110 * u), lx::Color(0.1f, 0.08f, 0.05f, 0.85f));
                r.screenText(lx::SaveStore::get().otherInstance() ? "Another game uses this data folder:"
                                                                  : "This data folder cannot be locked:",
                             lx::Vec2(float(w) * 0.5f, 72 * u), 30 * u, lx::Color::white());
                r.screenText("this one is not saved", lx::Vec2(float(w) * 0.5f, 34 * u), 30 * u,
                             lx::Color::white());
            }
        });
    }

    // One frame: input, the world, the job's pictures, the screenshot, the swap and the pacing.
    // False when the run ends.
    bool runFrame(long long frame) {
        // A paused game draws a few frames a second, and at once on any input.
        if (paused() && !job_ && !shooting_) SDL_WaitEventTimeout(nullptr, 250);
        if (!handleEvents()) return false;
        keepSoundChoice(sound_);

        auto now = Clock::now();
        world_.frame(frameSeconds(now));
        bool go = true;
        for (auto& h : hooks_)
            go = h(world_) && go;
        if (job_ && !stepJob()) return false;

        // A hook that ends the run early still gets its last frame written.
        if (shooting_ && (frame >= o_.frames || !go)) {
            auto img = window_.readPixels();
            if (!lx::render::savePng(img, o_.screenshot)) {
                status_ = 1;
            } else {
                std::printf("screenshot: %s\n", o_.screenshot.c_str());
            }
            return false;
        }
        window_.swap();
        if (!go || (o_.frames > 0 && frame >= o_.frames)) return false;
        pace(now);
        return true;
    }

    // Real elapsed time drives the game (or --frame-dt); screenshots step a fixed 1/60 s so they
    // repeat.
    float frameSeconds(Clock::time_point now) {
        float dt = a_.frameDt > 0 ? a_.frameDt
                   : job_         ? 1.0f / 60.0f
                   : shooting_    ? 1.0f / 60.0f
                                  : std::chrono::duration<float>(now - last_).count();
        last_ = now;
        return std::min(dt, 0.25f);
    }

    // Pace to the game's frame rate; the fixed physics steps catch up on slow frames. The menu and
    // the end screen move little, so they are drawn at a calmer rate.
    void pace(Clock::time_point now) {
        int target = world_.time().targetFrameRate;
        GameState state = Orvix::OrvixEvents::gameState;
        int calm = state == GameState::Boot               ? kMenuFrameRate
                   : state != GameState::Game || paused() ? kCalmFrameRate
                                                          : 0;
        if (calm) target = target > 0 ? std::min(target, calm) : calm;
        if (target > 0 && !offscreen_ && !job_) {
            auto next = now + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(1.0 / target));
            auto left = next - Clock::now();
            if (left > Clock::duration::zero()) std::this_thread::sleep_for(left);
        }
    }

    // False when the window is closed.
    bool handleEvents() {
        SDL_Event e;
        bool quit = false;
        while (SDL_PollEvent(&e)) {
            if (!blocked_.empty() && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT) continue;
            switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    syncSize();
                    if (!window_.fullscreen()) saveSize(window_.width(), window_.height());
                }
                // The player went to another window: the round waits (the computer plays on).
                if ((e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                     e.window.event == SDL_WINDOWEVENT_MINIMIZED) &&
                    !o_.autoplay)
                    lx::input::windowLeft();
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) keyDown(e.key.keysym.sym);
                break;
            case SDL_KEYUP:
                if (auto k = app::keyOf(e.key.keysym.sym)) lx::input::keyUp(*k);
                break;
            default:
                pointer(e);
                break;
            }
        }
        return !quit;
    }

    // Mouse and touch events to the game's input.
    void pointer(const SDL_Event& e) {
        app::forwardPointer(e, world_.system<lx::Screen>().pixelRatio, window_.drawableWidth(),
                            window_.drawableHeight());
    }

    // Whether anything holds the game still (the pause screen, the tuning panel).
    bool paused() {
        auto* p = world_.findSystem<lx::Pause>();
        return p && p->any();
    }

    // Full screen, mute and volume; the rest (steering, pause, the screens' keys) goes to the game.
    void keyDown(SDL_Keycode key) {
        if (key == SDLK_F11) {
            window_.setFullscreen(!window_.fullscreen());
        } else if (key == SDLK_m) {
            lx::audio::setMuted(!lx::audio::muted());
        } else if (key == SDLK_MINUS || key == SDLK_KP_MINUS || key == SDLK_EQUALS || key == SDLK_PLUS ||
                   key == SDLK_KP_PLUS) {
            bool up = key != SDLK_MINUS && key != SDLK_KP_MINUS;
            float v = std::round(lx::audio::volume() * 10 + (up ? 1 : -1)) / 10;
            lx::audio::setVolume(v);
            volumeShownUntil_ = world_.time().unscaledTime + 1.5;
        } else if (auto k = app::keyOf(key)) {
            lx::input::keyDown(*k);
        }
    }

    // The no-display job's pictures and its result; false when it is done (or a picture failed).
    bool stepJob() {
        std::string name = job_->step(world_);
        if (!name.empty()) {
            // Only the pictures are drawn: the round itself plays at headless speed.
            const lx::Screen& screen = world_.system<lx::Screen>();
            renderer_->draw(world_, screen.width, screen.height);
            auto file = lx::SaveStore::get().dataDir() / (name + ".png");
            if (!lx::render::savePng(window_.readPixels(), file.string())) {
                std::fprintf(stderr, "lexirun: cannot write %s\n", file.string().c_str());
                status_ = 1;
                return false;
            }
            std::printf("screenshot: %s\n", file.string().c_str());
            std::fflush(stdout);
        }
        if (!job_->done()) return true;
        if (job_->failed()) {
            std::printf("result: unfinished (the round did not end in time)\n");
            status_ = 1;
        } else {
            const auto& r = job_->result();
            std::printf("result: %s on %s, player %d, rivals %d, %.1f s\n", r.win ? "win" : "fail",
                        r.level.empty() ? "-" : r.level.c_str(), r.playerScore, r.rivalScore, r.gameSeconds);
        }
        return false;
    }

    lx::World& world_;
    lx::render::Window& window_;
    WindowArgs& a_;
    app::Options& o_;
    NoDisplayJob* job_;
    SoundChoice& sound_;
    const bool shooting_, offscreen_;
    lx::render::Renderer* renderer_;
    std::vector<app::FrameHook> hooks_;
    std::vector<std::string> blocked_;
    int blockedStatus_ = 2;
    bool unsaved_ = false;
    // The volume shown for a moment after a change.
    double volumeShownUntil_ = -1;
    Clock::time_point last_;
    int status_ = 0;
};

int runWindow(std::vector<std::string> args) {
    WindowArgs a;
    app::Options& o = a.o;
    o.args = args;
    CLI::App cli{"Lexirun in a window"};
    cli.add_option("--frames", o.frames, "frames to run, then exit (0: until the window closes)")
        ->check(app::wholeNumber(0, app::kMaxCount));
    std::uint64_t seed = 0;
    auto* seedOpt =
        cli.add_option("--seed", seed, "seed of the game's random numbers")->check(app::seedCheck());
    cli.add_option("--data-dir", o.dataDir, "where progress and analytics are kept");
    cli.add_option("--content", o.content, "another content root")->check(CLI::ExistingDirectory);
    cli.add_option("--rounds", o.rounds, "rounds to play")->check(app::wholeNumber(0, app::kMaxCount));
    app::addLevelOption(cli, o.level);
    cli.add_flag("--autoplay", o.autoplay, "let the computer steer the player");
    cli.add_option("--skill", o.skill, "how the autoplay bot plays: novice, casual or expert")
        ->check(CLI::IsMember({"novice", "casual", "expert"}));
    cli.add_option("--screenshot", o.screenshot,
                   "write the frame after --frames frames to FILE (PNG) and exit");
    const CLI::Validator side = app::wholeNumber(app::kMinWindowSide, app::kMaxWindowSide);
    cli.add_option("--width", a.width, "window width in points")->check(side);
    cli.add_option("--height", a.height, "window height in points")->check(side);
    cli.add_flag("--fullscreen", a.fullscreen, "start in full screen (F11 toggles)");
    cli.add_flag("--mute", a.mute, "start without sound (M or the speaker button toggles)");
    cli.add_option("--volume", a.volume, "sound volume in percent, kept for later launches")
        ->check(app::wholeNumber(0, 100));
    cli.add_option("--frame-dt", a.frameDt, "seconds of game time per frame instead of the real time");
    cli.add_option("--time-frames", o.timedFrames,
                   "time N frames of the round after a warm-up, print the figure and exit")
        ->check(app::wholeNumber(0, app::kMaxCount));
    if (auto status = app::parseCommandLine(cli, args, "lexirun")) return *status;
    if (a.frameDt != 0 && !app::frameDtAllowed(a.frameDt)) {
        std::fprintf(stderr, "lexirun: --frame-dt must be between %g and %g seconds (got %g)\n",
                     static_cast<double>(app::kMinFrameDt), static_cast<double>(app::kMaxFrameDt),
                     static_cast<double>(a.frameDt));
        return 2;
    }
    if (*seedOpt) o.seed = seed;
    bool shooting = !o.screenshot.empty();
    if (shooting && o.frames <= 0) o.frames = 3;

    std::unique_ptr<NoDisplayJob> job = planWithoutDisplay(o, shooting);
    bool offscreen = lx::render::displayAvailable() && std::getenv("SDL_VIDEODRIVER") &&
                     std::string(std::getenv("SDL_VIDEODRIVER")) == "offscreen";

    // Every screen has text: without a font there is no game to show, so say so before a window
    // opens. Without the data directory's lock the window plays on, unsaved, and says so.
    app::BootNeeds needs;
    needs.font = true;
    needs.ownDataDir = false;
    if (auto p = app::bootServices(o, needs)) return app::printBootProblem(*p, "lexirun", false);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "lexirun: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    // The display's refresh paces the frames where it can; the frame cap stays as a ceiling.
    std::unique_ptr<lx::render::Window> window =
        openWindow(a, !shooting && !job, !offscreen && !shooting && !job);
    if (!window) {
        SDL_Quit();
        return 1;
    }
    SoundChoice sound = loadSoundSettings(a);
    std::shared_ptr<lx::render::SdlAudio> speaker;
    if (!offscreen && !shooting && !job) {
        speaker = std::make_shared<lx::render::SdlAudio>();
        lx::audio::setBackend(speaker);
    }

    int status = 0;
    {
        lx::World world;
        WindowGame game(world, *window, a, job.get(), sound, offscreen);
        status = game.run();
    }
    lx::audio::music("");
    lx::audio::setBackend(nullptr);
    speaker.reset();
    lx::render::releaseSharedResources();
    window.reset();
    SDL_Quit();
    return status;
}

} // namespace

static const bool kWindowRegistered = app::registerCommand("window", runWindow);
