// The runners' colours as colour-blind players see them: every two of them, and each against the
// cubes' yellow and the grass, at least 10 apart (CIEDE2000) in normal sight and under simulated
// protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009, severity 1, applied
// to linear RGB); and each 3:1 against the strip the progress rows are drawn on.
#include "platform/core/Math.h"
#include "puzzle/LevelAuthoring.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Vec = std::array<double, 3>;
using Matrix = std::array<Vec, 3>;

// Undoes the sRGB curve for one channel in 0 to 1: a straight line near black, a power above it.
// For example, 0.5 becomes about 0.214.
double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// When `simulated` is false the matrix is all zeros and must not be applied, since it would turn
// every colour black; `lab` skips it.
struct Vision {
    const char* name;
    bool simulated;
    Matrix m;
};
// The order matters: the printed table's columns follow it, and the last test picks normal sight
// and deuteranopia by index.
const Vision kVisions[] = {
    {"normal", false, {}},
    {"protanopia",
     true,
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     true,
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     true,
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// sRGB colour to CIELAB (D65) as seen with `v`.
Vec lab(Vec srgb, const Vision& v) {
    Vec l{toLinear(srgb[0]), toLinear(srgb[1]), toLinear(srgb[2])};
    if (v.simulated) {
        // Collected in a second vector because each row needs all three original channels. The
        // clamp is needed as some entries are negative: pure red under protanopia gives a blue of
        // -0.0039, which becomes 0.
        Vec s{};
        for (int i = 0; i < 3; ++i)
            s[i] = std::clamp(v.m[i][0] * l[0] + v.m[i][1] * l[1] + v.m[i][2] * l[2], 0.0, 1.0);
        l = s;
    }
    // Each row sums to the white point divided out below (0.95047, 1, 1.08883), so white comes out
    // as L 100 with a and b at about 0.
    double x = 0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2];
    double y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
    double z = 0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2];
    // Cube root, with a straight line for very dark values. The two meet at 216/24389, where both
    // give 6/29, so there is no jump.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double degrees(double r) {
    return r * 180 / M_PI;
}
double radians(double d) {
    return d * M_PI / 180;
}

// Takes two CIELAB colours, not sRGB ones. Differences in lightness, chroma and hue are each
// divided by a weight that depends on the pair's means, then combined with a term that couples
// chroma and hue.
double ciede2000(Vec a, Vec b) {
    const double c1 = std::hypot(a[1], a[2]), c2 = std::hypot(b[1], b[2]), cm = (c1 + c2) / 2;
    // Close to 0.5 for near-greys and close to 0 for strong colours, so the a axis is stretched by
    // up to half where chroma is low.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * a[1], a2 = (1 + g) * b[1];
    const double cp1 = std::hypot(a1, a[2]), cp2 = std::hypot(a2, b[2]);
    // Hue angle from 0 up to 360, so -90 becomes 270. A pure grey has no hue and gets 0, which the
    // grey cases below rely on.
    auto hue = [](double bb, double aa) {
        if (bb == 0 && aa == 0) return 0.0;
        double h = degrees(std::atan2(bb, aa));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(a[2], a1), h2 = hue(b[2], a2);
    const double dl = b[0] - a[0], dc = cp2 - cp1;
    // Takes the shorter way round the circle: from 350 to 10 the raw -340 becomes 20. It stays 0
    // if either colour is grey.
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dhh = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));
    const double lm = (a[0] + b[0]) / 2, cpm = (cp1 + cp2) / 2;
    // With a grey in the pair the plain sum is kept, which is the other colour's hue since the
    // grey's is 0. Otherwise this is the mean on the shorter arc: 350 and 10 give 0, where a
    // simple average would give 180, the opposite hue.
    double hm = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::abs(h1 - h2) <= 180)
            hm = (h1 + h2) / 2;
        else
            hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(hm - 30)) + 0.24 * std::cos(radians(2 * hm)) +
                     0.32 * std::cos(radians(3 * hm + 6)) - 0.20 * std::cos(radians(4 * hm - 63));
    // A bell curve around hue 275, so the coupling term `rt` matters for blues and fades to almost
    // nothing elsewhere.
    const double dtheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cpm, 7) / (std::pow(cpm, 7) + std::pow(25.0, 7)));
    // The weight is 1 at mean lightness 50 and grows towards black and white, where the same
    // lightness step counts for less.
    const double sl = 1 + 0.015 * std::pow(lm - 50, 2) / std::sqrt(20 + std::pow(lm - 50, 2));
    const double sc = 1 + 0.045 * cpm, sh = 1 + 0.015 * cpm * t;
    const double rt = -std::sin(radians(2 * dtheta)) * rc;
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dhh / sh, 2) +
                     rt * (dc / sc) * (dhh / sh));
}

double luminance(Vec c) {
    return 0.2126 * toLinear(c[0]) + 0.7152 * toLinear(c[1]) + 0.0722 * toLinear(c[2]);
}

// A file that can't be opened makes the parser throw, so the test fails instead of going on
// without a colour.
nlohmann::json asset(const std::string& path) {
    std::ifstream in(std::string(LEXIRUN_SOURCE_DIR) + "/assets/" + path);
    return nlohmann::json::parse(in);
}

// The colour of the first component of `type` named `name` (anywhere in the document).
Vec colourIn(const nlohmann::json& j, const std::string& object, const std::string& type) {
    // Depth first: a match on this object wins over its descendants, and an object with the right
    // name but no such coloured component is still searched further down.
    if (j.is_object()) {
        if (j.value("name", "") == object && j.contains("components"))
            for (auto& c : j["components"])
                if (c.value("type", "") == type && c.contains("color"))
                    return {c["color"][0].get<double>(), c["color"][1].get<double>(),
                            c["color"][2].get<double>()};
        for (auto& [k, v] : j.items())
            if (v.is_structured())
                if (Vec c = colourIn(v, object, type); c[0] >= 0) return c;
    } else if (j.is_array()) {
        for (auto& v : j)
            if (Vec c = colourIn(v, object, type); c[0] >= 0) return c;
    }
    // No real colour has a negative channel, so callers test the first one to tell "not found"
    // from black.
    return {-1, -1, -1};
}

struct Named {
    std::string name;
    Vec srgb;
};

double distance(const Named& a, const Named& b, const Vision& v) {
    return ciede2000(lab(a.srgb, v), lab(b.srgb, v));
}

} // namespace

TEST(Palette, TheColourDifferenceMatchesPublishedPairs) {
    // Sharma, Wu and Dalal's test data for CIEDE2000.
    struct Pair {
        Vec a, b;
        double expected;
    } pairs[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                 {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0},
                 {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                 {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                 {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082}};
    for (auto& p : pairs)
        EXPECT_NEAR(ciede2000(p.a, p.b), p.expected, 1e-4);
    // Grey stays grey under every simulation (the matrices keep white white).
    for (const Vision& v : kVisions) {
        // Each matrix row sums to about 1, so equal channels stay equal; the tolerance takes up
        // the rounding.
        Vec g = lab({0.5, 0.5, 0.5}, v);
        EXPECT_NEAR(std::hypot(g[1], g[2]), 0, 0.05) << v.name;
    }
}

TEST(Palette, RunnersCubesAndGrassStayApartForEveryVision) {
    auto toVec = [](lx::Color c) { return Vec{c.r, c.g, c.b}; };
    std::vector<Named> runners;
    const char* names[] = {"player", "rival 1", "rival 2", "rival 3", "rival 4", "rival 5"};
    for (size_t i = 0; i < std::size(names); ++i)
        runners.push_back({names[i], toVec(Code::Authoring::runnerColor(i))});
    // The surroundings' colours are read from the game's own assets, so a change there is checked
    // here too.
    const Named cube{"cube yellow",
                     colourIn(asset("templates/LetterBlock.json"), "LetterBlock", "MaterialColor")};
    const Named grass{"level ground", colourIn(asset("LevelPrefabs/Level1.json"), "Ground", "MeshRenderer")};
    const Named plane{"base ground", colourIn(asset("templates/scene/World.json"), "Ground", "MeshRenderer")};
    const Vec strip = colourIn(asset("templates/scene/HUD.json"), "Band", "Image");
    // A failed lookup gives -1 channels, which must stop the test here before they are measured as
    // a colour.
    for (const Named* n : {&cube, &grass, &plane})
        ASSERT_GE(n->srgb[0], 0) << n->name << " not found";
    ASSERT_GE(strip[0], 0);

    // Holds pointers into `runners`, which must not grow from here on. Six runners make 15 pairs
    // among themselves and 18 with the three surroundings, 33 in all; the surroundings are not
    // compared with one another.
    std::vector<std::pair<const Named*, const Named*>> pairs;
    for (size_t i = 0; i < runners.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            pairs.emplace_back(&runners[j], &runners[i]);
        for (const Named* n : {&cube, &grass, &plane})
            pairs.emplace_back(&runners[i], n);
    }
    std::printf("%-26s %8s %8s %8s %8s\n", "pair", "normal", "protan", "deutan", "tritan");
    for (auto [a, b] : pairs) {
        std::string label = a->name + " / " + b->name;
        std::printf("%-26s", label.c_str());
        for (const Vision& v : kVisions) {
            double d = distance(*a, *b, v);
            std::printf(" %8.1f", d);
            EXPECT_GE(d, 10.0) << label << " under " << v.name;
        }
        std::printf("\n");
    }
    for (const Named& r : runners) {
        // Contrast ratio in normal sight only: the lighter luminance over the darker, each raised
        // by 0.05. Against pure black, a runner would need a luminance of at least 0.1 to reach 3.
        double la = luminance(r.srgb), lb = luminance(strip);
        EXPECT_GE((std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05), 3.0)
            << r.name << " on the progress strip";
    }
}

TEST(Palette, TheOldBlueAndPurpleWereTooCloseUnderDeuteranopia) {
    // What the test is for: the colours the runners had before fall below 10 where players said so.
    const Named blue{"blue", {0.2, 0.45, 0.95}}, purple{"purple", {0.62, 0.3, 0.88}};
    // The same pair must fail under deuteranopia and pass in normal sight, which shows that the
    // simulation is what brings the two colours together.
    EXPECT_LT(distance(blue, purple, kVisions[2]), 10.0);
    EXPECT_GE(distance(blue, purple, kVisions[0]), 10.0);
}
