// Saving a file the system owns through a temporary file and a rename: a path that is a
// symbolic link is written through to the file it leads to, and the link stays.
#include "foundation/XpAtomicWrite.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/XpTemporaryFile.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace
{

bool IsLink(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Looks at one folder only, not at its sub-folders. A folder that cannot be opened counts as 0,
// the same as one without temporaries.
int TemporariesIn(const XpTestFolder& folder, const std::string& relative)
{
    int count = 0;
    if (DIR* dir = ::opendir(folder.NativePath(relative).c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
            count += std::string(entry->d_name).starts_with(kXpTemporaryPrefix);
        ::closedir(dir);
    }
    return count;
}

// The write is always aimed at user.reg, the first link of each case. The bytes must land in the
// target, and every link on the way must still be a link afterwards.
TEST(XpAtomicWriteTest, WritesThroughLinksAndKeepsThem)
{
    struct Case
    {
        const char* name;
        // A relative name in a link is resolved from the folder that holds the link, so these
        // names work wherever the test folder lies.
        std::vector<std::pair<const char*, const char*>> links; // link, what it names
        const char* target;                                     // the file that gets the bytes
        bool targetExists;
    };
    const Case cases[] = {
        {"a link beside its file", {{"user.reg", "real.reg"}}, "real.reg", true},
        {"a link into another folder",
         {{"user.reg", "dotfiles/user.reg"}},
         "dotfiles/user.reg",
         true},
        {"a chain of two links",
         {{"user.reg", "middle.reg"}, {"middle.reg", "dotfiles/user.reg"}},
         "dotfiles/user.reg",
         true},
        {"a link whose file is not there yet",
         {{"user.reg", "dotfiles/new.reg"}},
         "dotfiles/new.reg",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XpTestFolder folder;
        folder.MakeFolder("dotfiles");
        // 0640 differs from the 0600 passed to the write below, so the mode check can tell a kept
        // mode from a newly given one.
        if (c.targetExists)
        {
            folder.Write(c.target, "old");
            ASSERT_EQ(::chmod(folder.NativePath(c.target).c_str(), 0640), 0);
        }
        for (const auto& [link, named] : c.links)
            ASSERT_EQ(::symlink(named, folder.NativePath(link).c_str()), 0);

        ASSERT_EQ(XpWriteFileAtomically(folder.NativePath("user.reg"), "new", 0600), XP_S_OK);
        for (const auto& [link, named] : c.links)
            EXPECT_TRUE(IsLink(folder.NativePath(link))) << link;
        EXPECT_EQ(folder.Read(c.target), "new");
        struct stat info
        {
        };
        ASSERT_EQ(::stat(folder.NativePath(c.target).c_str(), &info), 0);
        // The mask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // An existing target keeps its 0640. A new one gets 0600 less the bits of the mask: with a
        // mask of 0277 that would be 0400.
        EXPECT_EQ(info.st_mode & 07777, c.targetExists ? 0640u : 0600u & ~mask);
        // Both folders are searched, since a temporary could be left beside the link or beside the
        // file it leads to.
        EXPECT_EQ(TemporariesIn(folder, "."), 0);
        EXPECT_EQ(TemporariesIn(folder, "dotfiles"), 0);
    }
}

// The two links name each other, so following them never reaches a file. The write has to fail,
// and neither link may be replaced by a plain file.
TEST(XpAtomicWriteTest, ALinkLoopIsReportedAndChangesNothing)
{
    XpTestFolder folder;
    ASSERT_EQ(::symlink("b.reg", folder.NativePath("a.reg").c_str()), 0);
    ASSERT_EQ(::symlink("a.reg", folder.NativePath("b.reg").c_str()), 0);
    EXPECT_NE(XpWriteFileAtomically(folder.NativePath("a.reg"), "new"), XP_S_OK);
    EXPECT_TRUE(IsLink(folder.NativePath("a.reg")));
    EXPECT_TRUE(IsLink(folder.NativePath("b.reg")));
}

} // namespace
