// The folder calls of the file layer: exchange, removal and flush, each with the seam.

#include <gtest/gtest.h>

#include <cerrno>

#include "foundation/XpFileFault.h"
#include "foundation/XpFileSys.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace
{

// Each test starts with two folders whose version files differ, so the content tells which folder
// a name currently leads to.
class XpFileSysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_.MakeFolder("old");
        folder_.MakeFolder("new");
        folder_.Write("old/version.txt", "1");
        folder_.Write("new/version.txt", "2");
    }

    XpTestFolder folder_;
};

TEST_F(XpFileSysTest, ExchangeSwapsBothNamesOrNeither)
{
    const std::string a = folder_.NativePath("old");
    const std::string b = folder_.NativePath("new");
    ASSERT_EQ(XpFileSys::RenameExchange(a, b), 0);
    EXPECT_EQ(folder_.Read("old/version.txt"), "2");
    EXPECT_EQ(folder_.Read("new/version.txt"), "1");

    // With one side missing nothing may move, so old still holds version 2 at the end of the test.
    EXPECT_EQ(XpFileSys::RenameExchange(a, folder_.NativePath("none")), ENOENT);
    {
        XpFileFault denied(XpFileCall::Rename, EACCES, L"/new");
        EXPECT_EQ(XpFileSys::RenameExchange(a, b), EACCES);
    }
    EXPECT_EQ(folder_.Read("old/version.txt"), "2");
}

TEST_F(XpFileSysTest, RemoveDirTakesOnlyAnEmptyFolder)
{
    // The version file from SetUp is still inside, and removal never empties a folder by itself.
    EXPECT_EQ(XpFileSys::RemoveDir(folder_.NativePath("old")), ENOTEMPTY);
    folder_.MakeFolder("empty");
    {
        // Folder removal is hooked under the same call kind as file removal.
        XpFileFault busy(XpFileCall::Unlink, EBUSY, L"/empty");
        EXPECT_EQ(XpFileSys::RemoveDir(folder_.NativePath("empty")), EBUSY);
    }
    EXPECT_EQ(XpFileSys::RemoveDir(folder_.NativePath("empty")), 0);
    EXPECT_FALSE(folder_.Exists("empty"));
}

TEST_F(XpFileSysTest, SyncFolderReportsWhatStoppedIt)
{
    EXPECT_EQ(XpFileSys::SyncFolder(folder_.NativePath("old")), 0);
    EXPECT_EQ(XpFileSys::SyncFolder(folder_.NativePath("none")), ENOENT);
    // A plain file is refused with ENOTDIR instead of being flushed as if it were a folder.
    EXPECT_EQ(XpFileSys::SyncFolder(folder_.NativePath("old/version.txt")), ENOTDIR);
    // The fault names only /new, and its errno comes back unchanged.
    XpFileFault failing(XpFileCall::Sync, EIO, L"/new");
    EXPECT_EQ(XpFileSys::SyncFolder(folder_.NativePath("new")), EIO);
}

} // namespace
