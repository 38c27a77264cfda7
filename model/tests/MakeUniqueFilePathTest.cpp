/*
 * Checks which path MakeUniqueFilePath returns when the wanted name is taken. The parameterized
 * cases create real files in a temporary folder and expect the first free numbered name. The limit
 * tests pass a status function instead, so that no name is ever free and the search has to end
 * with an empty path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/XpFileSys.h"
#include "foundation/tests/support/XpTestFolder.h"
#include "model/MakeUniqueFilePath.h"

namespace
{

XpString Wide(const std::string& text)
{
    return XpFileSys::FromNative(text.c_str());
}

struct FreeNameCase
{
    const char* name;
    std::vector<std::string> present;
    std::string asked;
    std::string expected;
};

class MakeUniqueFilePathTest : public ::testing::TestWithParam<FreeNameCase>
{
};

TEST_P(MakeUniqueFilePathTest, PicksTheFirstFreeName)
{
    const FreeNameCase& c = GetParam();
    XpTestFolder folder;
    // A present name may contain a folder, so its parents are created first. This is also how
    // "IMG.JPG/x" makes IMG.JPG itself a folder, which then blocks the name just as a file would.
    for (const std::string& name : c.present)
    {
        std::filesystem::create_directories(
            std::filesystem::path(folder.NativePath(name)).parent_path());
        folder.Write(name, "x");
    }
    const std::string base = folder.Native() + "/";
    EXPECT_EQ(MakeUniqueFilePath(Wide(base + c.asked)), Wide(base + c.expected));
}

// Numbering starts at 1 and takes the first gap, even when IMG(2).JPG already exists. The number
// goes before the last dot of the file name, so x.tar.gz becomes x.tar(1).gz, and a dot in a
// folder name is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeUniqueFilePathTest,
    ::testing::Values(FreeNameCase{"Missing", {}, "IMG.JPG", "IMG.JPG"},
                      FreeNameCase{"Taken", {"IMG.JPG"}, "IMG.JPG", "IMG(1).JPG"},
                      FreeNameCase{"TwoTaken", {"IMG.JPG", "IMG(1).JPG"}, "IMG.JPG", "IMG(2).JPG"},
                      FreeNameCase{"GapIsUsed", {"IMG.JPG", "IMG(2).JPG"}, "IMG.JPG", "IMG(1).JPG"},
                      FreeNameCase{"FolderCounts", {"IMG.JPG/x"}, "IMG.JPG", "IMG(1).JPG"},
                      FreeNameCase{"NoExtension", {"README"}, "README", "README(1)"},
                      FreeNameCase{
                          "DotInFolderNotExtension", {"a.b/file"}, "a.b/file", "a.b/file(1)"},
                      FreeNameCase{"LastDotIsExtension", {"x.tar.gz"}, "x.tar.gz", "x.tar(1).gz"}),
    [](const ::testing::TestParamInfo<FreeNameCase>& info)
    { return std::string(info.param.name); });

// The status function has no state of its own, so the number of calls and the last path are left
// here; the test resets the count before it starts.
int g_queries = 0;
XpString g_lastQueried;
XpPathStatus EveryNameTaken(const XpString& path)
{
    ++g_queries;
    g_lastQueried = path;
    XpPathStatus taken;
    taken.kind = XpPathStatus::Kind::File;
    taken.failure = XpPathStatus::Failure::None;
    return taken;
}
XpPathStatus StatusRefused(const XpString&)
{
    XpPathStatus refused;
    refused.failure = XpPathStatus::Failure::Refused;
    return refused;
}

TEST(MakeUniqueFilePathLimits, GivesUpEmptyAfterTheLastNumberedName)
{
    g_queries = 0;
    EXPECT_TRUE(MakeUniqueFilePath(L"/t/IMG.JPG", &EveryNameTaken).IsEmpty());
    // The path itself, then (1) to (32766); the name with 32767 is never tried.
    EXPECT_EQ(g_queries, 32767);
    EXPECT_EQ(g_lastQueried, XpString(L"/t/IMG(32766).JPG"));
}

// If a refused status were read as a free name, the first path would come back instead of an empty
// one.
TEST(MakeUniqueFilePathLimits, ANameThatCannotBeSeenCountsAsTaken)
{
    EXPECT_TRUE(MakeUniqueFilePath(L"/t/IMG.JPG", &StatusRefused).IsEmpty());
}

} // namespace
