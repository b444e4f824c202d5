/*
 * Pins down the results of the small math, random, component and search helpers, mostly at their
 * edges: empty ranges, negative numbers, zero-length vectors and null arguments. The pure
 * functions are called directly with worked values. Tests that draw random numbers or touch a
 * scene first create a TestWorld, which seeds the generator and clears the log they depend on.
 */
#include "tests/support/TestWorld.h"

#include "platform/core/Random.h"
#include "utils/Extensions.h"
#include "utils/VectorExtensionMethods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <stdexcept>

using namespace lx;
using Orvix::Utils::Extensions;
using V = Orvix::Utils::VectorExtensionMethods;

namespace {
// An empty component type of this test's own, so whatever the lookup finds was added here.
class Marker : public Component {};

// Compares component by component, so q and -q count as different here although they are the same
// rotation.
void expectQuatNear(Quat a, Quat b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}
} // namespace

TEST(Extensions, ToOrdinalGivesTheEnglishSuffixOnly) {
    // 11 to 13 and 111 to 113 take "th" despite their last digit, and so does any negative number
    // in the table. The smallest int is included because it has no positive counterpart, so taking
    // its absolute value would overflow.
    struct Case {
        int value;
        const char* suffix;
    } cases[] = {{1, "st"},
                 {21, "st"},
                 {101, "st"},
                 {2, "nd"},
                 {22, "nd"},
                 {102, "nd"},
                 {3, "rd"},
                 {23, "rd"},
                 {103, "rd"},
                 {0, "th"},
                 {4, "th"},
                 {10, "th"},
                 {11, "th"},
                 {12, "th"},
                 {13, "th"},
                 {111, "th"},
                 {112, "th"},
                 {113, "th"},
                 {-1, "th"},
                 {-2, "th"},
                 {-3, "th"},
                 {-21, "th"},
                 {std::numeric_limits<int>::min(), "th"}};
    for (auto& c : cases)
        EXPECT_EQ(Extensions::ToOrdinal(c.value), c.suffix) << c.value;
}

TEST(Extensions, RemapsExtrapolateAndMirrorWithoutClamping) {
    // The result is toMin + (from - fromMin) / (fromMax - fromMin) * (toMax - toMin). The last
    // case has a reversed source range: (0.25 - 1) / (0 - 1) = 0.75, which gives 75.
    struct Case {
        float from, fromMin, fromMax, toMin, toMax, expected;
    } cases[] = {
        {0.5f, 0, 1, 10, 20, 15}, {2, 0, 1, 10, 20, 30}, {-1, 0, 1, 10, 20, 0}, {0.25f, 1, 0, 0, 100, 75}};
    for (auto& c : cases) {
        EXPECT_FLOAT_EQ(Extensions::Remap(c.from, c.fromMin, c.fromMax, c.toMin, c.toMax), c.expected);
        EXPECT_FLOAT_EQ(Extensions::LinearRemap(c.from, c.fromMin, c.fromMax, c.toMin, c.toMax), c.expected);
    }
    // A source range of zero width does not throw for floats: 1/0 gives infinity and 0/0 gives
    // NaN. The integer version below throws instead.
    EXPECT_TRUE(std::isinf(Extensions::Remap(1.0f, 0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(Extensions::LinearRemap(0.0f, 0.0f, 0.0f, 0.0f, 1.0f)));
}

TEST(Extensions, IntegerRemapMultipliesBeforeTruncatingAndRefusesBadRanges) {
    // 5 * 100 / 10 = 50, whereas dividing first would truncate 5 / 10 to 0.
    EXPECT_EQ(Extensions::Remap(5, 0, 10, 0, 100), 50);
    // 700 / 3 truncates to 233; dividing first would give 2 * 100 = 200.
    EXPECT_EQ(Extensions::Remap(7, 0, 3, 0, 100), 233);
    EXPECT_EQ(Extensions::Remap(-7, 0, 3, 0, 100), -233); // toward zero
    EXPECT_THROW(Extensions::Remap(1, 4, 4, 0, 10), std::domain_error);
    // 100000 * 100000 is ten billion, beyond a 32-bit int, and must be reported rather than
    // wrapped.
    EXPECT_THROW(Extensions::Remap(100000, 0, 1, 0, 100000), std::overflow_error);
}

TEST(Extensions, ApproximatelyTreatsANegatedQuaternionAsEqualAndComparesStrictly) {
    Quat q = glm::normalize(Quat(0.7f, 0.1f, -0.5f, 0.3f));
    EXPECT_TRUE(Extensions::Approximately(q, -q, 0.001f));
    // The comparison is strictly less than the tolerance, so with a tolerance of 0 even identical
    // rotations are not approximately equal.
    EXPECT_FALSE(Extensions::Approximately(Quat(1, 0, 0, 0), Quat(1, 0, 0, 0), 0));
    EXPECT_FALSE(Extensions::Approximately(Quat(1, 0, 0, 0), fromEuler(Vec3(0, 90, 0)), 0.1f));
}

TEST(Extensions, RandomPicksAndSignsComeFromTheGameGenerator) {
    lxtest::TestWorld tw;
    std::vector<std::string> letters{"A", "B", "C"};
    std::array<int, 2> pair{7, 8};
    int seen[3] = {0, 0, 0};
    int negatives = 0;
    for (int i = 0; i < 2000; ++i) {
        seen[Extensions::RandomElement(letters)[0] - 'A']++;
        int p = Extensions::RandomElement(pair);
        EXPECT_TRUE(p == 7 || p == 8);
        // The second argument is the chance of a minus sign: 0 never flips, and a value above 1
        // flips every time.
        EXPECT_EQ(Extensions::WithRandomSign(60, 0), 60);
        EXPECT_EQ(Extensions::WithRandomSign(60, 1.5f), -60);
        if (Extensions::WithRandomSign(60, 0.5f) < 0) ++negatives;
    }
    // About 667 picks per letter are expected from 2000 draws. The limits here and below are wide,
    // and the fixed seed makes the counts the same on each run.
    for (int n : seen)
        EXPECT_GT(n, 500);
    EXPECT_NEAR(negatives, 1000, 150);
    EXPECT_EQ(letters, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_THROW(Extensions::RandomElement(std::vector<int>{}), std::out_of_range);
    // The same seed of the game's generator repeats the picks and the signs; another changes them.
    auto draws = [&](std::uint64_t seed) {
        // Reseeding inside the helper makes each string depend on the seed alone, not on the draws
        // made before it.
        lx::random::seed(seed);
        std::string s;
        for (int i = 0; i < 64; ++i)
            s += Extensions::RandomElement(letters) + (Extensions::WithRandomSign(1, 0.5f) < 0 ? "-" : "+");
        return s;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

TEST(Extensions, GetOrAddComponentAddsOnlyWhenMissingAndSaysSo) {
    lxtest::TestWorld tw;
    GameObject* go = tw.scene().createObject("Box");
    // Adding the missing component is logged at Error level although the call succeeds, with the
    // object's name as context.
    Marker* added = Extensions::GetOrAddComponent<Marker>(*go);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(log::lines().size(), 1u);
    EXPECT_EQ(log::lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log::lines()[0].text, "ORVIX -- Component Added!");
    EXPECT_EQ(log::lines()[0].context, "Box");
    // The second call must find the same component and stay silent, so the log still holds one
    // line.
    EXPECT_EQ(Extensions::GetOrAddComponent<Marker>(*go), added);
    EXPECT_EQ(log::lines().size(), 1u);
    EXPECT_EQ(go->getComponents<Marker>().size(), 1u);
}

TEST(VectorExtensionMethods, ReplacesComponentsAndProjectsOntoLines) {
    EXPECT_EQ(V::xy(Vec3(1, 2, 3)), Vec2(1, 2));
    EXPECT_EQ(V::WithX(Vec3(1, 2, 3), 9), Vec3(9, 2, 3));
    EXPECT_EQ(V::WithY(Vec3(1, 2, 3), 9), Vec3(1, 9, 3));
    EXPECT_EQ(V::WithZ(Vec3(1, 2, 3), 9), Vec3(1, 2, 9));
    EXPECT_EQ(V::WithX(Vec2(1, 2), 9), Vec2(9, 2));
    EXPECT_EQ(V::WithY(Vec2(1, 2), 9), Vec2(1, 9));
    EXPECT_EQ(V::WithZ(Vec2(1, 2), 9), Vec3(1, 2, 9));
    // The axis has length 2. Normalised, it gives a dot product of 5 and the point (0, 0, 5). With
    // true the caller claims it is already of unit length, so the dot product 10 scales the raw
    // axis to (0, 0, 20).
    EXPECT_EQ(V::NearestPointOnAxis(Vec3(0, 0, 2), Vec3(3, 4, 5), false), Vec3(0, 0, 5));
    EXPECT_EQ(V::NearestPointOnAxis(Vec3(0, 0, 2), Vec3(3, 4, 5), true),
              Vec3(0, 0, 20)); // the promise is trusted
    // The offset from the line's point is (5, 2, 0); only its x part lies along the line, giving
    // (5, 1, 1).
    EXPECT_EQ(V::NearestPointOnLine(Vec3(2, 0, 0), Vec3(5, 3, 1), Vec3(0, 1, 1)), Vec3(5, 1, 1));
    // Equal points have no direction; the result is zero, not the NaN that normalising a zero
    // vector would give.
    EXPECT_EQ(V::GetDirection(Vec3(1, 1, 1), Vec3(1, 1, 1)), Vec3(0));
    EXPECT_EQ(V::GetDirection(Vec2(2, 2), Vec2(2, 2)), Vec2(0));
    // (0, 5, 0) - (0, 1, 0) = (0, 4, 0), so the direction runs from the second argument to the
    // first.
    EXPECT_EQ(V::GetDirection(Vec3(0, 5, 0), Vec3(0, 1, 0)), Vec3(0, 1, 0));
}

TEST(VectorExtensionMethods, QuaternionPowerScalesTheRotationAngle) {
    Quat q = glm::angleAxis(glm::radians(80.0f), glm::normalize(Vec3(1, 2, -1)));
    expectQuatNear(V::Pow(q, 1), q);
    // The constructor takes w first, so Quat(1, 0, 0, 0) is the identity, the rotation by no
    // angle.
    expectQuatNear(V::Pow(q, 0), Quat(1, 0, 0, 0));
    expectQuatNear(V::Pow(q, 0.5f), glm::angleAxis(glm::radians(40.0f), glm::normalize(Vec3(1, 2, -1))));
    // The identity has no rotation axis, so this covers the case where dividing by the length of
    // the vector part would fail.
    expectQuatNear(V::Pow(Quat(1, 0, 0, 0), 3.7f), Quat(1, 0, 0, 0));
    Quat zero = V::Pow(Quat(0, 0, 0, 0), 2);
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z) && std::isnan(zero.w));
    // sqrt(1 + 4 + 4 + 16) = 5.
    EXPECT_FLOAT_EQ(V::Magnitude(Quat(1, 2, 2, 4)), 5);
    expectQuatNear(V::ScalarMultiply(Quat(1, 2, 3, 4), 2), Quat(2, 4, 6, 8));
    expectQuatNear(V::Exp(Quat(0, 0, 0, 0)), Quat(1, 0, 0, 0));
}

TEST(VectorExtensionMethods, FindIndexReturnsTheFirstMatchAndChecksItsArguments) {
    auto isA = [](const std::string& s) { return s == "a"; };
    EXPECT_EQ(V::FindIndex(std::vector<std::string>{}, isA), -1);
    EXPECT_EQ(V::FindIndex(std::vector<std::string>{"a", "b", "a"}, isA), 0);
    // A list has no random access, so the search must get by with plain iteration.
    EXPECT_EQ(V::FindIndex(std::list<std::string>{"b", "c", "a"}, isA), 2);
    EXPECT_EQ(V::FindIndex(std::vector<std::string>{"b"}, isA), -1);

    // The pointer overload can be handed null. The exception text is the name of the bad argument,
    // which tells this case from the empty predicate below.
    const std::vector<std::string>* missing = nullptr;
    try {
        V::FindIndex(missing, isA);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "items");
    }
    std::vector<std::string> items{"x"};
    std::function<bool(const std::string&)> none;
    try {
        V::FindIndex(&items, none);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "predicate");
    }
    // An error of the predicate reaches the caller unchanged.
    EXPECT_THROW(V::FindIndex(items, [](const std::string&) -> bool { throw std::runtime_error("boom"); }),
                 std::runtime_error);
}
