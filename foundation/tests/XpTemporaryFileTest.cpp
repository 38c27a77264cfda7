// The sweep of leftover temporary files: only names of the exact form the writers make,
// only regular files, and never one a writer still holds.
#include "foundation/XpTemporaryFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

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

} // namespace
