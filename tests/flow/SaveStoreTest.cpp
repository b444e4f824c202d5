/*
 * Checks how saved progress survives damaged files: the store is opened on a directory prepared
 * with a broken or leftover file, then the game boots and the saved level is read. Opening the
 * store again on the same directory shows what really reached the disk.
 */
#include "tests/flow/FlowFixture.h"

#include <gtest/gtest.h>

using namespace flowtest;
namespace fs = std::filesystem;

namespace {

// Matches by the beginning of the name, because the rest of a moved file's name is not fixed.
int filesStartingWith(const fs::path& dir, const std::string& prefix) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

} // namespace

TEST(Progress, AnUnreadableSaveFileIsMovedAsideAndTheGameStartsFresh) {
    // Garbage, and a write cut off half way.
    for (std::string text :
         {std::string("\x01\x02not json at all"), std::string(R"({"UserData": {"levelN)")}) {
        // A new world for each text, so the single corrupt file counted below belongs to this
        // case.
        FlowWorld fw;
        writeFile(fw.tw.dataDir() / "save.json", text);
        lx::SaveStore::get().open(fw.tw.dataDir());
        fw.boot();
        EXPECT_EQ(fw.storedLevel(), 0);
        EXPECT_NE(fw.data().LevelGo(), nullptr);
        EXPECT_EQ(filesStartingWith(fw.tw.dataDir(), "save.json.corrupt-"), 1);
        EXPECT_EQ(FlowWorld::errorLines(), 0u);
        // The fresh record reached the disk.
        lx::SaveStore::get().open(fw.tw.dataDir());
        EXPECT_EQ(fw.storedLevel(), 0);
    }
}

TEST(Progress, ALeftoverTemporaryFileFromAnInterruptedWriteIsDroppedAndTheStoreKept) {
    FlowWorld fw;
    // As at a launch after a kill: nobody holds the directory when the store opens it.
    const fs::path elsewhere = lxtest::makeTempDir("save-elsewhere");
    lx::SaveStore::get().open(elsewhere);
    writeFile(fw.tw.dataDir() / "save.json", R"({"UserData": {"levelNo": 4}})");
    writeFile(fw.tw.dataDir() / "save.json.tmp-99999999", R"({"UserData": {"lev)");
    lx::SaveStore::get().open(fw.tw.dataDir());
    // Removed only now, after the store has moved on to the other directory.
    fs::remove_all(elsewhere);
    EXPECT_FALSE(fs::exists(fw.tw.dataDir() / "save.json.tmp-99999999"));
    EXPECT_EQ(lx::SaveStore::get().load("UserData").at("levelNo"), 4);
    fw.boot();
    EXPECT_EQ(fw.data().currentUserData().levelNo, 4);
    EXPECT_EQ(fw.data().LevelGo()->name(), "L0"); // 4 wraps to 0 in a list of three
    EXPECT_EQ(filesStartingWith(fw.tw.dataDir(), "save.json.corrupt-"), 0);
    // Setting the number writes it out at once: no separate save comes before the store is opened
    // again, and 5 is found.
    fw.data().levelsData->LevelNo(5);
    lx::SaveStore::get().open(fw.tw.dataDir());
    EXPECT_EQ(fw.storedLevel(), 5);
}
