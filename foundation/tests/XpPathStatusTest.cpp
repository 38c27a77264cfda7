// What a path names, asked under its exact bytes, and when two paths name one file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/XpFileFault.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPathStatus.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace
{

using Kind = XpPathStatus::Kind;
using Failure = XpPathStatus::Failure;

// Carries native bytes into an XpString without assuming they are UTF-8, which the Latin-1 name
// with its lone E9 byte is not.
XpString Wide(const std::string& native)
{
    return XpFileSys::FromNative(native.c_str());
}

class XpPathStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_.Write("file.log", "12345");
        // The Latin-1 spelling, and beside it the UTF-8 spelling of the same text.
        folder_.Write("caf\xE9.log", std::string(300, 'x'));
        // The two spellings hold 300 bytes and 1 byte, so a lookup that confused them would show
        // in the reported size.
        folder_.Write("caf\xC3\xA9.log", "y");
        folder_.MakeFolder("sub");
        // Link targets are relative and resolve against the folder that holds the link, so no
        // absolute path is needed.
        ASSERT_EQ(::symlink("file.log", folder_.NativePath("link.log").c_str()), 0);
        ASSERT_EQ(::symlink("sub", folder_.NativePath("link-sub").c_str()), 0);
        ASSERT_EQ(::mkfifo(folder_.NativePath("pipe").c_str(), 0600), 0);
        // A hard link gives one file a second name, which the identity test relies on.
        ASSERT_EQ(
            ::link(folder_.NativePath("file.log").c_str(), folder_.NativePath("hard.log").c_str()),
            0);
    }

    XpTestFolder folder_;
};

TEST_F(XpPathStatusTest, KindSizeAndFailureOfEachSortOfEntry)
{
    // Size counts for files only; folders, pipes and unfollowed links report 0. The 300-character
    // name passes the usual 255-byte limit for one name, so it fails as too long and not as
    // missing. A path below a plain file is refused, because the system reports "not a directory"
    // there and not "no such file".
    const struct
    {
        const char* what;
        std::string path;
        bool followLinks;
        Kind kind;
        int64_t size;
        Failure failure;
    } cases[] = {
        {"file", folder_.NativePath("file.log"), true, Kind::File, 5, Failure::None},
        {"latin-1 name", folder_.NativePath("caf\xE9.log"), true, Kind::File, 300, Failure::None},
        {"utf-8 twin", folder_.NativePath("caf\xC3\xA9.log"), true, Kind::File, 1, Failure::None},
        {"folder", folder_.NativePath("sub"), true, Kind::Folder, 0, Failure::None},
        {"link followed", folder_.NativePath("link.log"), true, Kind::File, 5, Failure::None},
        {"link kept", folder_.NativePath("link.log"), false, Kind::Other, 0, Failure::None},
        {"link to folder kept", folder_.NativePath("link-sub"), false, Kind::Other, 0,
         Failure::None},
        {"pipe", folder_.NativePath("pipe"), true, Kind::Other, 0, Failure::None},
        {"pattern is no pattern", folder_.NativePath("*.log"), true, Kind::Missing, 0,
         Failure::NotFound},
        {"missing", folder_.NativePath("none"), true, Kind::Missing, 0, Failure::NotFound},
        {"empty path", "", true, Kind::Missing, 0, Failure::NotFound},
        {"name too long", folder_.NativePath(std::string(300, 'n')), true, Kind::Missing, 0,
         Failure::NameTooLong},
        {"below a file", folder_.NativePath("file.log/x"), true, Kind::Missing, 0,
         Failure::Refused},
    };
    for (const auto& c : cases)
    {
        const XpPathStatus status = XpGetPathStatus(Wide(c.path), c.followLinks);
        EXPECT_EQ(status.kind, c.kind) << c.what;
        EXPECT_EQ(status.size, c.size) << c.what;
        EXPECT_EQ(status.failure, c.failure) << c.what;
    }
}

TEST_F(XpPathStatusTest, AFailureInjectedAtTheSeamIsNoEntry)
{
    // The file does exist, so the failure can only come from this fault, which lasts until the
    // object goes out of scope.
    XpFileFault denied(XpFileCall::Stat, EACCES, L"file.log");
    const XpPathStatus status = XpGetPathStatus(folder_.Path("file.log"));
    EXPECT_FALSE(status.Exists());
    EXPECT_EQ(status.failure, Failure::Refused);
}

TEST_F(XpPathStatusTest, SameFileByIdentityNotByName)
{
    // Hard link, followed symbolic link and a detour through "sub/.." all reach the same file
    // although the texts of the paths differ.
    EXPECT_TRUE(XpIsSameFile(folder_.Path("file.log"), folder_.Path("hard.log")));
    EXPECT_TRUE(XpIsSameFile(folder_.Path("file.log"), folder_.Path("link.log")));
    EXPECT_TRUE(XpIsSameFile(folder_.Path("file.log"), folder_.Path("sub/../file.log")));
    EXPECT_FALSE(XpIsSameFile(Wide(folder_.NativePath("caf\xE9.log")),
                              Wide(folder_.NativePath("caf\xC3\xA9.log"))));
    // Equal texts are not enough: a path that names nothing has no identity to compare, so it is
    // not even the same file as itself.
    EXPECT_FALSE(XpIsSameFile(folder_.Path("none"), folder_.Path("none")));
}

} // namespace
