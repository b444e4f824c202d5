#include "platform/core/Random.h"

#include "platform/core/World.h"

namespace lx::random {

namespace {
// xoshiro256** with splitmix64 seeding: the same numbers on every standard library.
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
// The seed a world's generator starts from: the last one given.
uint64_t gSeed = 0x1e41b0;
struct Generator {
    uint64_t s[4];
    Generator() { reseed(gSeed); }
    void reseed(uint64_t v) {
        for (auto& w : s)
            w = splitmix(v);
    }
};
// The current world's generator, so two worlds in one process draw independently.
Generator& generator() {
    static Generator outside; // no world running
    return World::hasCurrent() ? World::current().state<Generator>() : outside;
}
} // namespace

void seed(uint64_t v) {
    gSeed = v;
    generator().reseed(v);
}

uint64_t next() {
    uint64_t* s = generator().s;
    uint64_t result = rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

int range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(next() % span));
}

float value() {
    return static_cast<float>((next() >> 40) / double((1ULL << 24) - 1));
}

float range(float a, float b) {
    return a + (b - a) * value();
}

} // namespace lx::random
