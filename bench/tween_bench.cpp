// One frame's tween update with thousands of running tweens.
#include "platform/core/World.h"
#include "platform/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_TweenUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    lx::World world;
    lx::TweenSystem& tweens = world.system<lx::TweenSystem>();
    tweens.reserve(static_cast<size_t>(n));
    std::vector<lx::GameObject*> objects;
    for (int i = 0; i < n / 4; ++i)
        objects.push_back(world.scene().createObject("o"));
    // A mix like a busy round: moves, jumps, scale punches and float tweens, all far from done.
    std::vector<float> values(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        lx::Transform& t = objects[static_cast<size_t>(i / 4)]->transform();
        switch (i % 4) {
        case 0:
            lx::tween::moveLocal(t, lx::Vec3(5, 0, 0), 1e6f);
            break;
        case 1:
            lx::tween::jumpLocal(t, lx::Vec3(0, 0, 5), 1, 2, 1e6f);
            break;
        case 2:
            lx::tween::punchScale(t, lx::Vec3(0.2f), 1e6f, 0, 1);
            break;
        default: {
            float* v = &values[static_cast<size_t>(i)];
            lx::tween::to([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e6f)
                .setEase(lx::Ease::OutBack);
        }
        }
    }
    tweens.update(0, 0); // start them all
    for (auto _ : state) {
        tweens.update(1.0f / 140.0f, 1.0f / 140.0f);
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = static_cast<double>(tweens.count());
}
BENCHMARK(BM_TweenUpdate)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
