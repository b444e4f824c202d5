/*
 * Checks the file reader that takes a size limit and the function that finds a picture's size in
 * its PNG header. Temporary files of different kinds and lengths go through readFileLimited and
 * readFileStart, which answer with a status and data instead of throwing. PNG headers are built in
 * memory, so no picture files are needed.
 */
#include "platform/content/FileRead.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace lx;

namespace {

struct FileReadTest : ::testing::Test {
    fs::path dir = lxtest::makeTempDir("file-read");
    ~FileReadTest() override { fs::remove_all(dir); }
    fs::path text(const char* name, const std::string& body) {
        std::ofstream(dir / name, std::ios::binary) << body;
        return dir / name;
    }
};

} // namespace

TEST_F(FileReadTest, OnlyRegularFilesWithinTheLimitAreRead) {
    // Opening a fifo for reading normally waits for a writer, so it has to be recognised without
    // such an open.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // /dev/zero never ends. The link shows that the kind is judged on what a link leads to, not on
    // the link itself.
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "fifo", dir / "to-fifo");
    fs::create_directory(dir / "folder");
    // A sparse file far past the limit: refused from its size, never read.
    { std::ofstream(dir / "sparse").flush(); }
    ASSERT_EQ(::truncate((dir / "sparse").c_str(), 1L << 32), 0);
    struct Case {
        fs::path file;
        ReadStatus status;
        const char* data;
    } cases[] = {
        {text("ten", "0123456789"), ReadStatus::Ok, "0123456789"},
        {text("empty", ""), ReadStatus::Ok, ""},
        {text("eleven", "0123456789A"), ReadStatus::TooLarge, ""},
        {dir / "sparse", ReadStatus::TooLarge, ""},
        {dir / "missing", ReadStatus::Missing, ""},
        {dir / "fifo", ReadStatus::NotRegular, ""},
        {dir / "to-fifo", ReadStatus::NotRegular, ""},
        {dir / "zero", ReadStatus::NotRegular, ""},
        {dir / "folder", ReadStatus::NotRegular, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        // The limit is inclusive: ten bytes pass and eleven are too large. A refused file gives no
        // data, not its first ten bytes.
        FileRead r = readFileLimited(c.file, 10);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.ok(), r.problem(10).empty());
    }
    EXPECT_EQ(readFileLimited(dir / "eleven", 10).problem(10), "file is larger than the limit of 10 bytes");
}

TEST_F(FileReadTest, TheStartOfAFileIsReadWithTheSameChecks) {
    // 1004 bytes in all. The limit applies to the whole file, not to the part asked for: 24 bytes
    // are given under 2048 but refused under 100.
    std::string body(1000, 'x');
    body += "tail";
    fs::path f = text("long", body);
    FileRead head = readFileStart(f, 24, 2048);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head.data, std::string(24, 'x'));
    EXPECT_EQ(readFileStart(f, 24, 100).status, ReadStatus::TooLarge);
    EXPECT_EQ(readFileStart(text("short", "ab"), 24, 100).data, "ab");
}

TEST(PngHeader, SizeComesFromTheHeaderChunkOnly) {
    // Builds the first 24 bytes of a PNG: 8 of signature, then 4 each for chunk length, chunk
    // name, width and height.
    auto png = [](unsigned w, unsigned h, const char* chunk = "IHDR", unsigned len = 13) {
        std::string s = "\x89PNG\r\n\x1a\n";
        // Highest byte first, as PNG stores numbers: 60000 is 0xEA60 and becomes 00 00 EA 60.
        auto be = [&](unsigned v) {
            for (int k = 3; k >= 0; --k)
                s += static_cast<char>((v >> (8 * k)) & 0xff);
        };
        be(len);
        s += chunk;
        be(w);
        be(h);
        return s;
    };
    long w = 0, h = 0;
    ASSERT_TRUE(pngSize(png(60000, 70000), w, h));
    EXPECT_EQ(w, 60000);
    EXPECT_EQ(h, 70000);
    // The largest 32-bit value must come back as 4294967295; read through a signed int it would
    // turn into -1.
    ASSERT_TRUE(pngSize(png(0xffffffffu, 1), w, h));
    EXPECT_EQ(w, 0xffffffffL);
    EXPECT_FALSE(pngSize(png(1, 1, "IDAT"), w, h));
    EXPECT_FALSE(pngSize(png(1, 1, "IHDR", 12), w, h));
    // One byte short of the height's end.
    EXPECT_FALSE(pngSize(png(1, 1).substr(0, 23), w, h));
    // Swaps six bytes for six, so the rest stays in place and only the signature is wrong.
    EXPECT_FALSE(pngSize("GIF89a" + png(1, 1).substr(6), w, h));
}
