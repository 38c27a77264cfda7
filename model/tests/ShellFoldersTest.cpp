/*
 * Checks that the log and database folders are derived from the environment variables, and that a
 * documents folder set by the shell takes precedence.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "model/ShellFolders.h"
#include "model/tests/support/NmeaLogWriter.h"

using logtest::TempFolder;
using logtest::Wide;

namespace
{

TEST(ShellFoldersTest, FoldersFollowTheEnvironmentUntilTheShellSetsThem)
{
    TempFolder folder;
    ::setenv("HOME", folder.Path("h").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.Path("c").c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder.Path("d").c_str(), 1);
    EXPECT_EQ(Wide(folder.Path("h/Documents/Trailmark/Log")), GetUserLogFolder());
    EXPECT_EQ(Wide(folder.Path("d/Vemo Corporation/Lumenade/Trailkit/DB/logdb")),
              GetLogDatabasePath());
    SetDocumentsFolder(Wide(folder.Path("docs")));
    EXPECT_EQ(Wide(folder.Path("docs/Trailmark/Log")), GetUserLogFolder());
    // An empty path withdraws the shell's folder, so the documents folder comes from HOME again.
    SetDocumentsFolder(XpString());
    EXPECT_EQ(Wide(folder.Path("h/Documents/")), GetDocumentsFolder());
}

} // namespace
