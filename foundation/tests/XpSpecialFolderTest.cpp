/*
 * Checks which path XpGetSpecialFolder gives for each kind of folder. The fixture clears the
 * variables involved, points HOME at a temporary folder and restores the old values afterwards, so
 * a test sets only what it wants to take effect. User folders fall back to fixed names below HOME,
 * while user-dirs.dirs and the XDG variables take precedence. The last test looks at the running
 * program's own location and at files beside it.
 */
#include "foundation/XpSpecialFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

#include "foundation/XpFileOperation.h"
#include "support/XpTestFolder.h"

namespace
{

std::string Narrow(const XpString& text)
{
    return text.ToNarrow().GetString();
}

// Points HOME and the XDG variables at a temporary folder for one test and puts the
// previous values back afterwards.
class XpSpecialFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "TRAILMARK_COMMON_DATA"})
        {
            const char* value = std::getenv(name);
            // The value is copied because the pointer from getenv may not survive the unsetenv
            // below. nullopt marks a variable that was not set at all, which TearDown must unset
            // again rather than set to an empty string.
            saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(name);
        }
        ::setenv("HOME", home_.Native().c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_)
        {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    std::string Home(const std::string& relative) const { return home_.NativePath(relative); }

    XpTestFolder home_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(XpSpecialFolderTest, UserFoldersFallBackBelowHome)
{
    const struct
    {
        int kind;
        const char* below;
    } cases[] = {{XP_FOLDER_PICTURES, "Pictures"}, {XP_FOLDER_VIDEOS, "Videos"},
                 {XP_FOLDER_MUSIC, "Music"},       {XP_FOLDER_DOCUMENTS, "Documents"},
                 {XP_FOLDER_DESKTOP, "Desktop"},   {XP_FOLDER_APPDATA, ".local/share"}};
    // With false as the second argument the path is only named; the check on Documents below shows
    // that no folder was made.
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(XpGetSpecialFolder(c.kind, false)), Home(c.below)) << c.kind;
    EXPECT_EQ(Narrow(XpGetSpecialFolder(XP_FOLDER_PROFILE, false)), home_.Native());
    EXPECT_FALSE(home_.Exists("Documents"));

    // This call takes the creation flag first and makes the folder. Asking again once it exists
    // gives the same path.
    EXPECT_EQ(Narrow(XpGetSpecialFolderPath(true, XP_FOLDER_DOCUMENTS)), Home("Documents"));
    EXPECT_TRUE(XpFileOperation::IsDirectory(home_.Path("Documents")));
    EXPECT_EQ(Narrow(XpGetSpecialFolder(XP_FOLDER_DOCUMENTS, true)), Home("Documents"));
}

TEST_F(XpSpecialFolderTest, UserDirsFileAndXdgVariablesWin)
{
    home_.MakeFolder("config");
    // The three entries differ in form: $HOME is expanded, the slash at the end of the pictures
    // path is dropped, and the relative music path is ignored, so music still falls back to the
    // folder below HOME.
    home_.Write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                         "XDG_DOCUMENTS_DIR=\"$HOME/My Docs\"\n"
                                         "XDG_PICTURES_DIR=\"" +
                                             Home("pics/") +
                                             "\"\n"
                                             "XDG_MUSIC_DIR=\"relative\"\n");
    ::setenv("XDG_CONFIG_HOME", Home("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", Home("data").c_str(), 1);
    ::setenv("TMPDIR", Home("tmp").c_str(), 1);
    ::setenv("TRAILMARK_COMMON_DATA", Home("common").c_str(), 1);
    EXPECT_EQ(Narrow(XpGetSpecialFolder(XP_FOLDER_DOCUMENTS, false)), Home("My Docs"));
    EXPECT_EQ(Narrow(XpGetSpecialFolder(XP_FOLDER_PICTURES, false)), Home("pics"));
    EXPECT_EQ(Narrow(XpGetSpecialFolder(XP_FOLDER_MUSIC, false)), Home("Music"));
    EXPECT_EQ(Narrow(XpGetSpecialFolder(XP_FOLDER_APPDATA, false)), Home("data"));
    // Unlike the other answers in this test, the temporary folder ends in a slash, though TMPDIR
    // was set without one.
    EXPECT_EQ(Narrow(XpGetSpecialFolder(XP_FOLDER_TEMP, false)), Home("tmp/"));
    EXPECT_EQ(Narrow(XpGetSpecialFolder(XP_FOLDER_COMMON_APPDATA, false)), Home("common"));
}

TEST_F(XpSpecialFolderTest, UnknownKindsAndFailedCreationGiveNothing)
{
    for (int kind : {-1, 6, 7, 8, 9, 15})
        EXPECT_TRUE(XpGetSpecialFolder(kind, false).IsEmpty()) << kind;
    // HOME now names a plain file, so Documents cannot be created below it, and the answer is
    // empty rather than a path that does not exist.
    home_.Write("file", "x");
    ::setenv("HOME", Home("file").c_str(), 1);
    EXPECT_TRUE(XpGetSpecialFolder(XP_FOLDER_DOCUMENTS, true).IsEmpty());
}

TEST_F(XpSpecialFolderTest, ProgramFolderAndFilesBesideIt)
{
    const XpString folder = XpGetSpecialFolder(XP_FOLDER_PROGRAM_FOLDER, true);
    const XpString program = XpGetSpecialFolder(XP_FOLDER_PROGRAM_PATH, false);
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.GetLength() - 1], L'/');
    EXPECT_EQ(program.Find(folder.GetString()), 0);
    EXPECT_TRUE(XpFileOperation::FileExists(program));

    // The folder includes its final slash, so cutting off that many characters leaves the bare
    // file name.
    const XpString name = program.Mid(folder.GetLength());
    EXPECT_EQ(XpFindFileBesideModule(name), program);
    // The dot names the folder itself, which exists but is not a file, so it counts as not found.
    EXPECT_TRUE(XpFindFileBesideModule(L".").IsEmpty());
    EXPECT_TRUE(XpFindFileBesideModule(L"no-such-file").IsEmpty());
}

} // namespace
