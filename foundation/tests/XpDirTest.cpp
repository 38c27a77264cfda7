/*
 * Checks a folder object against real files in a temporary folder: counting, sizes, filtered
 * listing, times and disk space. A listing is opened with BeginEnum, read with NextEntry until it
 * gives a null entry, and closed with EndEnum. Entries are shared pointers that stay usable after
 * the folder object is gone. Failures show up as error codes from the calls that return one and as
 * -1 from those that return a size.
 */
#include "foundation/XpDir.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/XpFile.h"
#include "support/XpTestFolder.h"

namespace
{

std::string Narrow(const XpString& text)
{
    return text.ToNarrow().GetString();
}

// A new fixture is built for each test, so every test starts with its own folder and sees no files
// of another.
class XpDirTest : public testing::Test
{
protected:
    // Names of the entries the filter passes, folders marked with a trailing '/'.
    std::vector<std::string> List(XpDir& dir, int filter, const wchar_t* pattern)
    {
        std::vector<std::string> names;
        EXPECT_EQ(dir.BeginEnum(filter, pattern), XP_S_OK);
        // A null entry marks the end of the listing.
        for (auto entry = dir.NextEntry(); entry; entry = dir.NextEntry())
            names.push_back(Narrow(XpPathName(entry->GetPath())) +
                            (entry->IsDirectory() ? "/" : ""));
        EXPECT_EQ(dir.EndEnum(), XP_S_OK);
        return names;
    }

    static XpString XpPathName(const XpString& path)
    {
        return path.Mid(path.ReverseFind(L'/') + 1);
    }

    XpTestFolder folder_;
};

TEST_F(XpDirTest, CountsAndSizesReachIntoSubFolders)
{
    folder_.Write("f1", "abc");
    folder_.Write("f2", "abcde");
    folder_.MakeFolder("sub");
    folder_.Write("sub/f3", "abcdefg");
    XpDir dir(folder_.Path());
    // f1, f2 and sub make 3; sub/f3 is the fourth when sub-folders are included. The size reaches
    // into sub-folders: 3 + 5 + 7 = 15.
    EXPECT_EQ(dir.CountEntries(false), 3u);
    EXPECT_EQ(dir.CountEntries(true), 4u);
    EXPECT_EQ(dir.GetSize(), 15);
    EXPECT_FALSE(dir.IsEmpty());
}

// A link back up the tree is an entry, not a road to endless recursion.
TEST_F(XpDirTest, LinkedFoldersAreNotDescendedInto)
{
    folder_.MakeFolder("sub");
    folder_.Write("sub/f", "1234");
    ASSERT_EQ(::symlink("..", folder_.NativePath("sub/up").c_str()), 0);
    XpDir dir(folder_.Path());
    // The three are sub, sub/f and the link sub/up. The link adds nothing to the size, which stays
    // at the 4 bytes of sub/f.
    EXPECT_EQ(dir.CountEntries(true), 3u);
    EXPECT_EQ(dir.GetSize(), 4);
}

TEST_F(XpDirTest, FiltersMatchNamesExactlyInAFixedOrder)
{
    // Files and folders share endings and beginnings on purpose: d.JPG is a folder and DCIMfile a
    // file, so a filter that ignored the kind of entry would list them too. The names are created
    // out of order to show that the listing sorts them.
    for (const char* name : {"c.JPG", "b.jpg", "a.JPG", "DCIMfile"})
        folder_.Write(name, "x");
    for (const char* name : {"d.JPG", "DCIM100", "DCIM", "dcim"})
        folder_.MakeFolder(name);
    XpDir dir(folder_.Path());
    EXPECT_EQ(List(dir, XP_DIR_FILES | XP_DIR_NAME_ENDS, L".JPG"),
              (std::vector<std::string>{"a.JPG", "c.JPG"}));
    EXPECT_EQ(List(dir, XP_DIR_FOLDERS | XP_DIR_NAME_BEGINS, L"DCIM"),
              (std::vector<std::string>{"DCIM/", "DCIM100/"}));
    // Case matters: the folder DCIM is not a match for dcim.
    EXPECT_EQ(List(dir, XP_DIR_FOLDERS | XP_DIR_FILES | XP_DIR_NAME_EQUALS, L"dcim"),
              (std::vector<std::string>{"dcim/"}));
    // An empty pattern without a name rule passes everything: 4 files and 4 folders.
    EXPECT_EQ(List(dir, XP_DIR_FOLDERS | XP_DIR_FILES, L"").size(), 8u);
}

TEST_F(XpDirTest, EntriesOutliveTheEnumeration)
{
    folder_.Write("photo.jpg", "12345");
    // Declared outside the block, so the folder object is destroyed, with its enumeration still
    // open, before the entry is used.
    XpSharedPtr<XpAbstractFSObj> entry;
    {
        XpDir dir(folder_.Path());
        ASSERT_EQ(dir.BeginEnum(XP_DIR_FILES, L""), XP_S_OK);
        entry = dir.NextEntry();
        EXPECT_TRUE(dir.NextEntry().IsNull());
    }
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->IsFile());
    EXPECT_EQ(entry->GetSize(), 5);
    EXPECT_EQ(Narrow(entry->GetPath()), folder_.NativePath("photo.jpg"));
}

// Names that are not UTF-8 come back as entries that reopen the very same file.
TEST_F(XpDirTest, EntriesWithForeignBytesReopen)
{
    // The byte 0xff never occurs in UTF-8. The space after it also ends the hex escape, which
    // would otherwise take in any hex digits that follow.
    folder_.Write("bad\xff name.jpg", "123");
    XpDir dir(folder_.Path());
    ASSERT_EQ(dir.BeginEnum(XP_DIR_FILES, L""), XP_S_OK);
    XpSharedPtr<XpAbstractFSObj> entry = dir.NextEntry();
    ASSERT_TRUE(entry);
    // The size comes from the file itself, so a wrong value would mean the path no longer leads to
    // it.
    EXPECT_EQ(entry->GetSize(), 3);
    EXPECT_EQ(Narrow(entry->GetPath()), folder_.NativePath("bad\xff name.jpg"));
}

struct MissingCase
{
    const char* path;
    XpError expected;
};

TEST_F(XpDirTest, FoldersThatCannotBeListedFail)
{
    folder_.Write("file", "x");
    // Only a missing last part counts as a file not found. A missing parent, or a plain file where
    // a folder is needed, is a path not found.
    const MissingCase cases[] = {
        {"missing", XP_E_FILE_NOT_FOUND},
        {"missing/deeper", XP_E_PATH_NOT_FOUND},
        {"file", XP_E_PATH_NOT_FOUND},
    };
    for (const MissingCase& c : cases)
    {
        XpDir dir(folder_.Path(c.path));
        EXPECT_EQ(dir.BeginEnum(XP_DIR_FILES, L""), c.expected) << c.path;
        // A folder that cannot be read is not reported as empty, so false does not prove that it
        // has entries.
        EXPECT_FALSE(dir.IsEmpty()) << c.path;
        EXPECT_EQ(dir.GetSize(), -1) << c.path;
        // A failed BeginEnum leaves no enumeration open, so there is nothing to end.
        EXPECT_EQ(dir.EndEnum(), XP_E_INVALID_STATE) << c.path;
    }
    folder_.MakeFolder("empty");
    EXPECT_TRUE(XpDir(folder_.Path("empty")).IsEmpty());
}

TEST_F(XpDirTest, NameTimesAndSpace)
{
    folder_.MakeFolder("2008.05");
    XpDir dir(folder_.Path("2008.05"));
    // The name stops at the dot, for folders too: 2008.05 gives 2008.
    EXPECT_EQ(Narrow(dir.GetName()), "2008");
    XpDateTime modified;
    // Null is accepted for the times that are not wanted.
    EXPECT_EQ(dir.GetTimes(nullptr, &modified, nullptr), XP_S_OK);
    EXPECT_TRUE(modified.IsValid());
    EXPECT_EQ(XpDir(folder_.Path("none")).GetTimes(nullptr, &modified, nullptr),
              XP_E_FILE_NOT_FOUND);

    const int64_t total = dir.GetTotalSpace();
    EXPECT_GT(total, 0);
    // A full disk has 0 bytes free, so 0 is allowed here; only a negative value means failure.
    EXPECT_GE(dir.GetFreeSpace(), 0);
    EXPECT_LE(dir.GetUsedSpace(), total);
    EXPECT_EQ(XpDir(folder_.Path("none")).GetTotalSpace(), -1);

    const uint64_t cluster = dir.GetClusterSize();
    ASSERT_GT(cluster, 0u);
    // Rounds up to whole clusters. With a cluster of 4096, 0 stays 0, 1 gives 4096, 4096 stays as
    // it is and 4097 gives 8192.
    EXPECT_EQ(dir.RoundUpToCluster(0), 0u);
    EXPECT_EQ(dir.RoundUpToCluster(1), cluster);
    EXPECT_EQ(dir.RoundUpToCluster(cluster), cluster);
    EXPECT_EQ(dir.RoundUpToCluster(cluster + 1), 2 * cluster);
}

} // namespace
