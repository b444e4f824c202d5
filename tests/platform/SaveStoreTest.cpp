/*
 * Plants a good save.json beside a half-written temporary file, opens a store on the directory,
 * and expects the leftover gone and level 4 still read from save.json.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace lx;

TEST(SaveStore, OpeningDropsTheTemporaryFileOfAWriteCutShortAndKeepsTheStore) {
    auto dir = lxtest::makeTempDir("save-tmp");
    std::ofstream(dir / "save.json") << R"({"UserData": {"levelNo": 4}})";
    std::ofstream(dir / "save.json.tmp-99999999") << R"({"UserData": {"lev)";
    SaveStore store;
    store.open(dir);
    EXPECT_FALSE(std::filesystem::exists(dir / "save.json.tmp-99999999"));
    EXPECT_EQ(store.load("UserData").at("levelNo"), 4);
    std::filesystem::remove_all(dir);
}
