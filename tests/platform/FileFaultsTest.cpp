// Lost writes: a full disk or a file-size limit must never let a cut file
// pass for a complete one.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/FileIO.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Limits the free space of the file layer for the lifetime of the object.
class FullDisk {
public:
    explicit FullDisk(std::uint64_t freeBytes) { SimulateFreeDiskSpace(freeBytes); }
    ~FullDisk() { SimulateFreeDiskSpace(std::nullopt); }
};

std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(LostWrite, IsReportedByTheWriteTheCloseAndAfterTheClose) {
    zt::TempDir dir;
    const std::string path = (dir / "a.bin").string();
    const std::string data(20, 'x');
    {
        FullDisk disk(12);
        const int h = FileCreate(path);
        ASSERT_GE(h, 0);
        EXPECT_EQ(FileWrite(h, data.data(), 8), 8);
        EXPECT_FALSE(FileWriteFailed(h));
        // Four bytes still fit: the write is cut, not refused whole.
        EXPECT_EQ(FileWrite(h, data.data(), 8), 4);
        EXPECT_TRUE(FileWriteFailed(h));
        EXPECT_EQ(FileWrite(h, data.data(), 8), -1);
        EXPECT_TRUE(FileWriteLost(path)) << "an open handle's loss counts already";
        EXPECT_FALSE(FileClose(h));
    }
    EXPECT_EQ(fs::file_size(path), 12u);
    EXPECT_TRUE(FileWriteLost(path));
    EXPECT_EQ(FileWriteLostCause(path), "No space left on device");

    // A new file of the same name starts sound; deleting it forgets the loss too.
    const int h = FileCreate(path);
    EXPECT_FALSE(FileWriteLost(path));
    EXPECT_EQ(FileWrite(h, data.data(), data.size()), 20);
    EXPECT_TRUE(FileClose(h));
    {
        FullDisk disk(0);
        const int g = FileOpen(path, fmOpenWrite);
        EXPECT_EQ(FileWrite(g, data.data(), 1), -1);
        EXPECT_FALSE(FileClose(g));
    }
    EXPECT_TRUE(FileWriteLost(path));
    EXPECT_TRUE(DeleteFileW(path));
    EXPECT_FALSE(FileWriteLost(path));
}

TEST(LostWrite, ReadingNeverCountsAsALoss) {
    zt::TempDir dir;
    const std::string path = (dir / "a.bin").string();
    zt::WriteFile(path, "abc");
    FullDisk disk(0);
    const int h = FileOpen(path, fmOpenRead);
    char got[3];
    EXPECT_EQ(FileRead(h, got, 3), 3);
    EXPECT_TRUE(FileClose(h));
    EXPECT_FALSE(FileWriteLost(path));
}

// A copy beside its target: complete, or gone without trace; the target is
// never touched until it is renamed over.
TEST(CopyBeside, CompleteOrNothing) {
    const std::string content(3 * 1024 * 1024 + 17, 'n');  // more than one copy buffer
    struct Case {
        const char* name;
        std::uint64_t freeBytes;
        bool complete;
    };
    const Case cases[] = {
        {"room to spare", 10 * content.size(), true},
        {"exactly enough", content.size(), true},
        {"one byte short", content.size() - 1, false},
        {"cut in the first block", 1000, false},
        {"no room", 0, false},
    };
    for (const Case& c : cases) {
        zt::TempDir dir;
        zt::WriteFile(dir / "current.tmp", content);
        zt::WriteFile(dir / "ant.cur", "old result");
        std::string temp = "stale";
        bool ok;
        {
            FullDisk disk(c.freeBytes);
            ok = CopyFileBeside((dir / "current.tmp").string(), (dir / "ant.cur").string(), temp);
        }
        EXPECT_EQ(ok, c.complete) << c.name;
        EXPECT_EQ(zt::ReadFile(dir / "ant.cur"), "old result") << c.name;
        if (c.complete) {
            EXPECT_EQ(fs::path(temp).parent_path(), dir.path()) << c.name;
            EXPECT_EQ(zt::ReadFile(temp), content) << c.name;
            EXPECT_TRUE(FileRename(temp, (dir / "ant.cur").string()));
            EXPECT_EQ(zt::ReadFile(dir / "ant.cur"), content) << c.name;
        } else {
            EXPECT_TRUE(temp.empty()) << c.name;
            EXPECT_EQ(FileErrorText(), "No space left on device") << c.name;
        }
        EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"current.tmp", "ant.cur"})) << c.name;
    }
}

TEST(CopyBeside, MissingSourceOrFolderIsReported) {
    zt::TempDir dir;
    zt::WriteFile(dir / "src", "x");
    std::string temp;
    EXPECT_FALSE(CopyFileBeside((dir / "missing").string(), (dir / "t").string(), temp));
    EXPECT_FALSE(CopyFileBeside((dir / "src").string(), (dir / "no" / "t").string(), temp));
    EXPECT_EQ(FileErrorText(), "No such file or directory");
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"src"});
}

}  // namespace
