/*
 * Tests the parsing of a Linux mountinfo table and the lookups built on it. The fixture parses one
 * fixed text before each test, and the lookups then find the mount holding a path, the mount
 * exactly at a point, or the volumes worth listing. The XpPathGetRoot tests go through a table
 * that XpFakeVolumes supplies, so they do not depend on the mounts of the machine.
 */
#include "foundation/XpMountTable.h"

#include <gtest/gtest.h>

#include "foundation/XpPathRoot.h"
#include "support/XpFakeVolumes.h"

namespace
{

XpString Wide(const char* text)
{
    return XpStringA(text).ToWide();
}

// Seven of the twelve lines are valid. The others lack fields, have a relative mount point, a
// device number that is not numeric, no dash, or too little after the dash. The kernel writes a
// space in a path as octal \040.
const char* kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:5 / /dev rw - devtmpfs udev rw\n"
    "40 22 8:17 / /media/u/MY\\040CARD rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw,fmask=0022\n"
    "41 22 8:33 / /media/u/CARD2 ro,nosuid - exfat /dev/sdc1 ro\n"
    "42 22 8:49 / /media/u/CARD2 rw - vfat /dev/sdd1 rw\n"
    "garbage line without fields\n"
    "43 22 8:50 / relative/point rw - vfat /dev/sdd2 rw\n"
    "44 22 x:1 / /bad rw - vfat /dev/sdd3 rw\n"
    "45 22 8:51 / /nodash rw vfat /dev/sdd4 rw\n"
    "46 22 8:52 / /short rw -\n"
    "47 22 0:60 / /run/user/1000 rw - tmpfs tmpfs rw\n";

class XpMountTableTest : public testing::Test
{
protected:
    void SetUp() override { table_.Parse(kTable); }
    XpMountTable table_;
};

TEST_F(XpMountTableTest, ParsesFieldsAndSkipsBrokenLines)
{
    ASSERT_EQ(table_.Entries().size(), 7u);
    const XpMountEntry& card = table_.Entries()[3];
    EXPECT_EQ(card.mountPoint, "/media/u/MY CARD");
    EXPECT_EQ(card.fsType, "vfat");
    EXPECT_EQ(card.source, "/dev/sdb1");
    EXPECT_EQ(card.major, 8u);
    EXPECT_EQ(card.minor, 17u);
    EXPECT_FALSE(card.readOnly);
    EXPECT_TRUE(table_.Entries()[4].readOnly);
}

TEST_F(XpMountTableTest, FindsTheMountThatHoldsAPath)
{
    struct Case
    {
        const char* path;
        const char* mountPoint; // null: no mount
    } cases[] = {
        {"/media/u/MY CARD/DCIM/x.jpg", "/media/u/MY CARD"},
        {"/media/u/MY CARD/", "/media/u/MY CARD"},
        {"/media/u/MY CARDS/x", "/"}, // a longer name is another folder
        {"/media/u/MY CARD/../CARD2/x", "/media/u/CARD2"},
        {"/etc/passwd", "/"},
        {"relative/point/x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        // The path is normalised before the search, so "MY CARD/../CARD2/x" belongs to CARD2. A
        // relative path finds nothing, not even the root mount.
        const XpMountEntry* entry = table_.FindEnclosing(Wide(c.path));
        if (c.mountPoint == nullptr)
        {
            EXPECT_EQ(entry, nullptr) << c.path;
        }
        else
        {
            ASSERT_NE(entry, nullptr) << c.path;
            EXPECT_EQ(entry->mountPoint, c.mountPoint) << c.path;
        }
    }
}

// The last mount on a point hides the ones below it.
TEST_F(XpMountTableTest, LaterMountOnTheSamePointWins)
{
    const XpMountEntry* entry = table_.FindMountPoint(L"/media/u/CARD2/");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->source, "/dev/sdd1");
    // Only an exact mount point counts here; FindEnclosing would give "/" for such a folder.
    EXPECT_EQ(table_.FindMountPoint(L"/media/u"), nullptr);
}

TEST_F(XpMountTableTest, VolumesLeaveOutKernelAndMemoryFileSystems)
{
    const std::vector<XpString> roots = table_.VolumeRoots();
    // Dropping proc, devtmpfs and tmpfs leaves four of the seven entries, and the two mounts on
    // CARD2 count as one root. CARD2 comes before MY CARD, although the table lists it later.
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0], XpString(L"/"));
    EXPECT_EQ(roots[1], XpString(L"/media/u/CARD2"));
    EXPECT_EQ(roots[2], XpString(L"/media/u/MY CARD"));
}

TEST(XpPathRootTest, RootIsTheMountPointAboveThePath)
{
    XpFakeVolumes machine;
    const std::string card = machine.Add(XpFakeVolumeSpec{});
    EXPECT_EQ(XpPathGetRoot(Wide((card + "/DCIM/100/x.jpg").c_str())), Wide(card.c_str()));
    EXPECT_EQ(XpPathGetRoot(Wide(card.c_str())), Wide(card.c_str()));
    EXPECT_EQ(XpPathGetRoot(L"relative/x.jpg"), XpString());
    EXPECT_EQ(XpPathGetRoot(L"/nowhere/x.jpg"), XpString()); // the fake table has no "/"
}

TEST(XpPathRootTest, MissingTableGivesNoRoot)
{
    XpFakeVolumes machine;
    ::setenv("TRAILMARK_MOUNTINFO", machine.Folder().NativePath("no-such-table").c_str(), 1);
    // Without a readable table even an absolute path gets an empty root.
    EXPECT_EQ(XpPathGetRoot(L"/media/x"), XpString());
}

} // namespace
