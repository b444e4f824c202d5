// Times a stretch of the round's frames from inside the game, so the window and the web page are
// measured the same way: wall time over whole frames, after a warm-up that leaves out the round's
// first shader compiles and the start's fly-in. Enabled by --time-frames N (the page's
// ?time-frames=N); prints "timed: N frames in S s" and, in the page, sets Module.lexirunTimed.
#include "app/Headless.h"

#include "flow/OrvixEvents.h"

#include <chrono>
#include <cstdio>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// Round frames left out before the clock starts.
constexpr int kWarmupFrames = 120;

struct Timer {
    int frames = 0;
    int seen = 0;
    bool done = false;
    std::chrono::steady_clock::time_point start;
};

// `roundFrames`: how long the round lasted, when it ended too soon.
void report(int frames, double seconds, int roundFrames = 0) {
    if (seconds > 0)
        std::printf("timed: %d frames in %.4f s, %.1f frames/s\n", frames, seconds, frames / seconds);
    else
        std::printf("timed: the round ended before %d frames were timed, after %d of its frames\n", frames,
                    roundFrames);
    std::fflush(stdout);
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            Module.lexirunTimed = {};
            Module.lexirunTimed.frames = $0;
            Module.lexirunTimed.seconds = $1;
        },
        frames, seconds);
#endif
}

const bool registered =
    app::registerHeadlessExtension([](lx::World&, const app::Options& o) -> app::FrameHook {
        if (o.timedFrames <= 0) return {};
        auto t = std::make_shared<Timer>();
        t->frames = o.timedFrames;
        return [t](lx::World&) {
            if (t->done) return false;
            if (Orvix::OrvixEvents::gameState.get() != GameState::Game) {
                // A round that ends inside the warm-up or the timed stretch gives no figure.
                if (t->seen > 0) {
                    t->done = true;
                    report(t->frames, 0, t->seen);
                    return false;
                }
                return true;
            }
            ++t->seen;
            auto now = std::chrono::steady_clock::now();
            if (t->seen == kWarmupFrames) t->start = now;
            if (t->seen == kWarmupFrames + t->frames) {
                t->done = true;
                report(t->frames, std::chrono::duration<double>(now - t->start).count());
                return false;
            }
            return true;
        };
    });

} // namespace
