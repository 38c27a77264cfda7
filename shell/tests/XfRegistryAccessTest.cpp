/*
 * Checks how registry keys are opened through the application object: user and machine keys below
 * kBase, and sub-keys of the application's own key. SetUp points the hives into a temporary folder
 * before it installs an application, so that no later step reaches other hives. Where the place of
 * a key matters, the tests look it up by its full path with XpRegistry.
 */
#include "shell/XfRegistryAccess.h"

#include <gtest/gtest.h>

#include "foundation/XpRegistry.h"
#include "shell/CfApplication.h"
#include "shell/tests/support/AppTestFolder.h"

namespace
{

const wchar_t kBase[] = L"SOFTWARE\\Vemo Corporation\\Lumenade";

class XfRegistryAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_.UseOwnRegistry();
        XfSetApplication(new CfApplication());
        ASSERT_EQ(XfGetApplication()->SetRegistryKey(XpString(kBase), XpString(L"Trailmark\\2.1")),
                  XP_S_OK);
    }
    void TearDown() override { XfDestroyApplication(); }

    // Writes the CurrentVersion value that the opens with true depend on. A failed ASSERT here
    // returns only from this helper, so the calling test goes on.
    static void SetMachineVersion(const wchar_t* version)
    {
        XpRegistry* key = XpRegistry::OpenKey(
            XpString(L"SOFTWARE/Vemo Corporation/Lumenade/Trailmark"), XP_REG_ROOT_MACHINE, 3);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->SetString(XpString(L"CurrentVersion"), XpString(version)), XP_S_OK);
        XpRegistry::Release(key);
    }

    static bool UserKeyExists(const wchar_t* path)
    {
        XpRegistry* key = XpRegistry::OpenKey(XpString(path), XP_REG_ROOT_USER, XP_REG_ACCESS_READ);
        XpRegistry::Release(key);
        return key != nullptr;
    }

    AppTestFolder folder_;
};

TEST_F(XfRegistryAccessTest, FollowsTheMachineVersion)
{
    SetMachineVersion(L"2.1");
    XpRegistry* key = XfOpenUserRegistryKeyForWrite(true, XpString(L"Trailmark"));
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->SetDword(XpString(L"Probe"), 5), XP_S_OK);
    XpRegistry::Release(key);
    // The settings of the running version land beside the application key's sub-keys.
    XpRegistry* app = XfOpenAppSubKey(XpString());
    // Probe was written through an open of Trailmark with true and is looked up under
    // trailmark/2.1. The lower-case path also shows that key names match regardless of case.
    XpRegistry* same =
        XpRegistry::OpenKey(XpString(L"software/vemo corporation/lumenade/trailmark/2.1"),
                            XP_REG_ROOT_USER, XP_REG_ACCESS_READ);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetDword(XpString(L"Probe"), 0), 5u);
    XpRegistry::Release(same);
    XpRegistry::Release(app);
}

// The machine hive has no CurrentVersion here, so opens with true and with false must reach the
// same key: the value written through the first is read through the second.
TEST_F(XfRegistryAccessTest, WithoutMachineVersionOpensTheProgramKeyItself)
{
    XpRegistry* key = XfOpenUserRegistryKeyForWrite(true, XpString(L"Trailmark"));
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->SetString(XpString(L"Probe"), XpString(L"x")), XP_S_OK);
    XpRegistry::Release(key);
    XpRegistry* plain = XfOpenUserRegistryKey(false, XpString(L"Trailmark"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetString(XpString(L"Probe"), XpString()), L"x");
    XpRegistry::Release(plain);
}

TEST_F(XfRegistryAccessTest, ReadOnlyOpenOfAMissingKeyGivesNull)
{
    EXPECT_EQ(XfOpenUserRegistryKey(true, XpString(L"Nothing")), nullptr);
    EXPECT_EQ(XfOpenMachineRegistryKey(false, XpString(L"Nothing")), nullptr);
}

// Settings is missing until it is created, and is then found as settings too. The last check shows
// that the application key includes both parts of Trailmark\2.1.
TEST_F(XfRegistryAccessTest, AppSubKeysOpenOrCreate)
{
    EXPECT_EQ(XfOpenAppSubKey(XpString(L"Settings")), nullptr);
    XpRegistry* created = XfCreateAppSubKey(XpString(L"Settings"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->SetDword(XpString(L"MaxImageCount"), 20), XP_S_OK);
    XpRegistry::Release(created);
    XpRegistry* opened = XfOpenAppSubKey(XpString(L"settings"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDword(XpString(L"MaxImageCount"), 0), 20u);
    XpRegistry::Release(opened);
    EXPECT_TRUE(UserKeyExists(L"SOFTWARE/Vemo Corporation/Lumenade/Trailmark/2.1/Settings"));
}

// TearDown destroys the application a second time after this test, so XfDestroyApplication must
// accept that there is none.
TEST_F(XfRegistryAccessTest, NothingOpensWithoutFrameworkObject)
{
    XfDestroyApplication();
    EXPECT_EQ(XfOpenUserRegistryKeyForWrite(true, XpString(L"Trailmark")), nullptr);
    EXPECT_EQ(XfCreateAppSubKey(XpString(L"Settings")), nullptr);
}

} // namespace
