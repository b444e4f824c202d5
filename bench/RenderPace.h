#pragma once
// How long a rendering benchmark runs: two seconds of frames, or exactly LEXIRUN_BENCH_FRAMES
// frames, so that two runs under an instruction counter differ only by the frames they drew.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace lxbench {

inline void paced(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime();
    const char* frames = std::getenv("LEXIRUN_BENCH_FRAMES");
    long n = frames ? std::strtol(frames, nullptr, 10) : 0;
    if (n > 0)
        b->Iterations(n);
    else
        b->MinTime(2.0);
}

} // namespace lxbench
