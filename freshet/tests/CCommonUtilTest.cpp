/*
 * Checks the shared helpers on their own: parsing versions into comparable numbers, making the
 * store folders, deleting a tree and swapping two folders. The version cases are pure calls, while
 * the rest work on real files below the fixture's root_ folder and judge the result by what is on
 * disk afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "freshet/CCommonUtil.h"
#include "support/UpdateFixture.h"

namespace
{

XpString Wide(const fs::path& path)
{
    return XpString(path.wstring().c_str());
}

TEST(CCommonUtilVersionTest, ReadsUpToFourNumbers)
{
    struct Case
    {
        const wchar_t* text;
        int64_t number;
    };
    const Case cases[] = {
        {L"1.0.1.0", 1000100},
        {L"1.0.0.10", 1000010},
        {L"1.2", 1020000},
        {L"1.2.0.0", 1020000},
        {L"", 0},
        {L"x", 0},
        {L"3.4.5.6.7", 3040506},
        {L"1.2a.3", 1020000},
        {L" 2.1", 2010000},
        // Large numbers must not overflow: the newer version stays newer.
        {L"99999.0.0.0", 99999000000},
        {L"99999999999", int64_t(2147483647) * 1000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.number, CCommonUtil::ParseVersionNumber(XpString(c.text))) << XpString(c.text);
}

class CCommonUtilTest : public TemplateStoreTest
{
};

TEST_F(CCommonUtilTest, StoreFoldersAreMadeOnceAndWritableByTheOwnerOnly)
{
    XpString path;
    ASSERT_TRUE(CCommonUtil::GetTemplateDirPath(&path));
    EXPECT_EQ(Wide(Templates()), path);
    WriteFile(Templates() / "kept.html", "kept");
    ASSERT_TRUE(CCommonUtil::GetTemplateDirPath(&path));
    EXPECT_EQ("kept", ReadFile(Templates() / "kept.html"));
    for (const fs::path& folder : {Base(), Templates()})
    {
        struct stat info;
        ASSERT_EQ(0, stat(folder.c_str(), &info));
        // 0022 masks the write bits of group and others.
        EXPECT_EQ(0u, info.st_mode & 0022u) << folder;
    }
    EXPECT_FALSE(CCommonUtil::GetVersionFilePath(&path));
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(CCommonUtilTest, TreeRemovalNeverFollowsLinks)
{
    const fs::path outside = root_ / "outside";
    WriteFile(outside / "precious.txt", "precious");
    const fs::path tree = root_ / "tree";
    WriteFile(tree / "sub" / "file.txt", "x");
    // Both kinds of link are planted, one to a folder and one to a file; only the links may go.
    fs::create_directory_symlink(outside, tree / "sub" / "link");
    fs::create_symlink(outside / "precious.txt", tree / "filelink");
    EXPECT_TRUE(CCommonUtil::RemoveDirectoryTree(Wide(tree)));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ("precious", ReadFile(outside / "precious.txt"));
    // A folder that does not exist counts as removed.
    EXPECT_TRUE(CCommonUtil::RemoveDirectoryTree(Wide(root_ / "missing")));
}

TEST_F(CCommonUtilTest, ExchangeSwapsTwoFolders)
{
    WriteFile(root_ / "a" / "f", "a");
    WriteFile(root_ / "b" / "f", "b");
    ASSERT_TRUE(CCommonUtil::ExchangeFolders(Wide(root_ / "a"), Wide(root_ / "b")));
    EXPECT_EQ("b", ReadFile(root_ / "a" / "f"));
    EXPECT_EQ("a", ReadFile(root_ / "b" / "f"));
    EXPECT_FALSE(CCommonUtil::ExchangeFolders(Wide(root_ / "a"), Wide(root_ / "missing")));
}

} // namespace
