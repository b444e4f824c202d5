/*
 * Pins down the order and the failure behaviour of the object pool, using pointers to three
 * integers as the pooled objects. Sorted takes remove from the top like a stack, while random
 * takes only look. Taking from an empty pool gives null and logs an error, whereas wrong arguments
 * throw.
 */
#include "tests/support/TestWorld.h"

#include "utils/PoolSystem.h"

#include <gtest/gtest.h>

using Orvix::Utils::PoolSystem;

namespace {

struct PoolTest : ::testing::Test {
    lxtest::TestWorld tw;
    int a = 1, b = 2, c = 3;
};

TEST_F(PoolTest, SortedTakesComeOutLastInFirstOutThenLogTheEmptyPool) {
    PoolSystem<int*> pool({&a, &b, &c});
    EXPECT_EQ(pool.GetObjectSorted(), &c);
    EXPECT_EQ(pool.GetObjectSorted(), &b);
    EXPECT_EQ(pool.GetObjectSorted(), &a);
    EXPECT_TRUE(lx::log::lines().empty());
    EXPECT_EQ(pool.GetObjectSorted(), nullptr);
    ASSERT_EQ(lx::log::lines().size(), 1u);
    EXPECT_EQ(lx::log::lines()[0].text, "No objects left in the pool!");
    EXPECT_EQ(lx::log::lines()[0].level, lx::LogLevel::Error);
}

TEST_F(PoolTest, RandomTakesLeaveThePoolAsItWas) {
    PoolSystem<int*> one({&a});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(one.GetRandomObject(), &a);
    EXPECT_EQ(one.Count(), 1u);
    // If the draws are even, the chance that 60 of them miss one of three objects is below one in
    // a billion.
    PoolSystem<int*> three({&a, &b, &c});
    std::set<int*> seen;
    for (int i = 0; i < 60; ++i)
        seen.insert(three.GetRandomObject());
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(three.GetObjectSorted(), &c);
}

TEST_F(PoolTest, AddedObjectsGoOnTopAndDuplicatesComeOutTwice) {
    PoolSystem<int*> pool(10);
    EXPECT_EQ(pool.GetObjectSorted(), nullptr); // room for ten, but empty
    EXPECT_EQ(pool.GetRandomObject(), nullptr);
    EXPECT_EQ(lx::log::lines().size(), 2u);
    pool.AddToPool(&a);
    pool.AddToPool(&a);
    int destroyed = 0;
    // Runs the action once and puts b on top of the two entries for a, so the takes below give b,
    // a, a.
    pool.DestroyObject(&b, [&] { ++destroyed; });
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(pool.GetObjectSorted(), &b);
    EXPECT_EQ(pool.GetObjectSorted(), &a);
    EXPECT_EQ(pool.GetObjectSorted(), &a);
}

TEST_F(PoolTest, CallerErrorsAreReported) {
    EXPECT_THROW(PoolSystem<int*>(-1), std::invalid_argument);
    PoolSystem<int*> pool(1);
    EXPECT_THROW(pool.DestroyObject(&a, nullptr), std::invalid_argument);
    EXPECT_EQ(pool.Count(), 1u); // pushed before the missing action was noticed
}

} // namespace
