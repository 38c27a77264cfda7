// The sweep of leftover temporary files: only names of the exact form the writers make,
// only regular files, and never one a writer still holds.
#include "foundation/XpTemporaryFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "foundation/tests/support/XpTestFolder.h"

namespace
{

TEST(XpTemporaryFileTest, TheSweepRemovesOnlyUnheldFilesNamedAsOurs)
{
    XpTestFolder folder;
    struct Case
    {
        const char* name;
        bool removed;
    };
    const Case files[] = {
        {".trailmark-k1lled0x", true},   // left by a killed write
        {".trailmark-notes.txt", false}, // the user's own
        {".trailmark-abc", false},       // too short
        {".trailmark-abcdefghi", false}, // too long
        {".trailmark-ABCDEFGH", false},  // letters the writers never use
        {".trailmark-abcd.fgh", false},  {"x.trailmark-abcdefgh", false}, {"notes.txt", false},
    };
    for (const Case& c : files)
        folder.Write(c.name, "bytes");
    folder.MakeFolder(".trailmark-folder01");
    // A writer at work holds its file locked.
    folder.Write(".trailmark-running1", "being written");
    const int held = ::open(folder.NativePath(".trailmark-running1").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    XpRemoveStaleTemporaries(folder.Native());
    for (const Case& c : files)
        EXPECT_EQ(folder.Exists(c.name), !c.removed) << c.name;
    EXPECT_TRUE(folder.Exists(".trailmark-folder01"));
    EXPECT_TRUE(folder.Exists(".trailmark-running1"));
    ::close(held);
}

TEST(XpTemporaryFileTest, NamesMadeByWritersAreRecognised)
{
    XpTestFolder folder;
    for (int i = 0; i < 20; ++i)
    {
        XpTemporaryFile temporary;
        ASSERT_EQ(temporary.Create(folder.Native(), 0600), XP_S_OK);
        const std::string name = temporary.Path().substr(folder.Native().size() + 1);
        EXPECT_TRUE(XpIsTemporaryName(name)) << name;
    }
}

// A parked name records the picture that was read; the file under it goes only while it
// is still that picture, unchanged and unheld. Anything else there may be what another
// program wrote (or a new file someone wrote into), and stays.
TEST(XpTemporaryFileTest, TheSweepKeepsAParkedFileUnlessItIsStillThePictureItRecords)
{
    XpTestFolder folder;
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> after; // done once it is parked
        bool removed;
    };
    const Case cases[] = {
        {"the picture as read", nullptr, true},
        {"written to since",
         [](const std::string& p)
         {
             std::FILE* f = std::fopen(p.c_str(), "a");
             std::fputs("+theirs", f);
             std::fclose(f);
         },
         false},
        {"another file under its name",
         [](const std::string& p)
         {
             ::unlink(p.c_str());
             std::FILE* f = std::fopen(p.c_str(), "w");
             std::fputs("original", f);
             std::fclose(f);
         },
         false},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string read = folder.NativePath("pic" + std::to_string(index) + ".jpg");
        folder.Write("pic" + std::to_string(index) + ".jpg", "original");
        struct stat info = {};
        ASSERT_EQ(::stat(read.c_str(), &info), 0);
        const std::string parked =
            XpParkedPath(folder.NativePath(".trailmark-parked0" + std::to_string(index)), info);
        ASSERT_EQ(std::rename(read.c_str(), parked.c_str()), 0);
        struct stat recorded = {};
        ASSERT_TRUE(XpIsParkedName(parked.substr(folder.Native().size() + 1), &recorded));
        EXPECT_EQ(recorded.st_ino, info.st_ino);
        if (c.after)
            c.after(parked);
        XpRemoveStaleTemporaries(folder.Native());
        EXPECT_EQ(::access(parked.c_str(), F_OK) != 0, c.removed) << c.what;
        ++index;
    }
    // The writer that parked it still holds it: it stays however it looks.
    folder.Write("held.jpg", "original");
    struct stat info = {};
    ASSERT_EQ(::stat(folder.NativePath("held.jpg").c_str(), &info), 0);
    const std::string held = XpParkedPath(folder.NativePath(".trailmark-heldpark"), info);
    ASSERT_EQ(std::rename(folder.NativePath("held.jpg").c_str(), held.c_str()), 0);
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    XpRemoveStaleTemporaries(folder.Native());
    EXPECT_EQ(::access(held.c_str(), F_OK), 0);
    ::close(fd);
    // Names of nearly that form are the user's own.
    struct stat ignored = {};
    for (const char* name : {".trailmark-abcdefgh-1-2-3", ".trailmark-abcdefgh-1-2-3-4-5",
                             ".trailmark-abcdefgh-01-2-3-4", ".trailmark-abcdefgh-A-2-3-4",
                             ".trailmark-abcdefgh-+1-2-3-4", ".trailmark-abcdefg-1-2-3-4"})
        EXPECT_FALSE(XpIsParkedName(name, &ignored)) << name;
}

} // namespace
