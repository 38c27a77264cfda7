// Start-up steps of the application object that need no window: folders, the
// first-start mark and the check for logs left to move.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/CMurexWinApp.h"
#include "model/ShellFolders.h"
#include "shell/CfApplication.h"
#include "shell/tests/support/AppTestFolder.h"

namespace
{

// Gives each test a home, data and config folder of its own below folder_, so folders left by one
// test cannot decide the result of the next.
class CMurexWinAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_.UseOwnRegistry();
        // The last argument 1 overwrites a value inherited from the shell. All three variables are
        // set before a test calls PrepareFolders().
        setenv("HOME", folder_.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_.Path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_.Path() / "config").c_str(), 1);
        XfSetApplication(new CfApplication());
        XfGetApplication()->SetRegistryKey(L"SOFTWARE/Vemo Corporation/Lumenade", L"Trailmark/2.1");
    }
    void TearDown() override
    {
        // The two folders are set through free functions, so they outlive the fixture object and
        // have to be emptied by hand.
        SetUserDataFolder(XpString());
        SetDocumentsFolder(XpString());
        XfDestroyApplication();
    }

    std::filesystem::path DataFolder() const
    {
        return folder_.Path() / "data" / "Vemo Corporation" / "Lumenade" / "Trailkit";
    }

    AppTestFolder folder_;
};

TEST_F(CMurexWinAppTest, PrepareFoldersMakesTheDataFolderWithLogAndDatabase)
{
    ASSERT_TRUE(CMurexWinApp::PrepareFolders());
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "Log"));
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "DB"));
    // Dividing by an empty string adds a trailing separator. Paths compare element by element, so
    // "a/b" and "a/b/" differ and the returned folder must end in a slash.
    EXPECT_EQ(std::filesystem::path(XpStringA(GetUserDataFolder()).GetString()), DataFolder() / "");
    // Without the XDG user folders the documents folder is the one in the home folder.
    EXPECT_EQ(std::filesystem::path(XpStringA(GetUserLogFolder()).GetString()),
              folder_.Path() / "Documents" / "Trailmark" / "Log");
}

TEST_F(CMurexWinAppTest, FirstStartupStaysUntilTheUserAccepted)
{
    EXPECT_TRUE(CMurexWinApp::IsFirstStartup());
    // Asked twice on purpose: the question itself must not clear the mark, only SetFirstStartup()
    // does.
    EXPECT_TRUE(CMurexWinApp::IsFirstStartup());
    CMurexWinApp::SetFirstStartup();
    EXPECT_FALSE(CMurexWinApp::IsFirstStartup());
}

TEST_F(CMurexWinAppTest, OnlyLogFilesInTheOldLogFolderCallForTheMove)
{
    // Needed first, because create_directory() below makes just the last level and fails when
    // "Log" is absent.
    ASSERT_TRUE(CMurexWinApp::PrepareFolders());
    EXPECT_FALSE(CMurexWinApp::HasLogFiles());
    // A directory named like a log and a file with another extension are both passed over. The
    // real log further down has an upper-case extension, so case must not matter.
    std::filesystem::create_directory(DataFolder() / "Log" / "folder.log");
    std::ofstream(DataFolder() / "Log" / "notes.txt") << "x";
    EXPECT_FALSE(CMurexWinApp::HasLogFiles());
    std::ofstream(DataFolder() / "Log" / "TRACK0001.LOG") << "x";
    EXPECT_TRUE(CMurexWinApp::HasLogFiles());
}

} // namespace
