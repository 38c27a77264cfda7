// The log database after the start-up move: only lines whose log now lives in the user log
// folder (and no longer at the stored path) are pointed there; every other line keeps
// every byte.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/LogDatabaseRebase.h"
#include "app/tests/support/JourneyFiles.h"
#include "model/DBManager.h"
#include "model/LogHeader.h"
#include "shell/tests/support/AppTestFolder.h"

namespace fs = std::filesystem;

namespace
{

// The narrow path goes through XpStringA first, and XpString is then built from that.
XpString Wide(const fs::path& path)
{
    return XpString(XpStringA(path.c_str()));
}

// Input and expected lines both come from here with the same flags, name, times and bias, so a
// moved line differs from its original in the path alone and any other changed byte fails the
// comparison. The comma in the name puts a separator-like character inside a field of each line.
// Failures are reported with EXPECT because the ASSERT macros need a void function.
std::string Line(const fs::path& path)
{
    LogHeader record;
    record.flags = 2;
    EXPECT_TRUE(record.SetPath(Wide(path)));
    EXPECT_TRUE(record.SetName(L"Trip, day 1"));
    record.startTime = 45418.375;
    record.endTime = 45418.5;
    record.bias = -540;
    std::string line;
    EXPECT_TRUE(DBManager::FormatRecord(record, &line));
    return line;
}

class LogDatabaseRebaseTest : public ::testing::Test
{
protected:
    // Lays out the four situations the tests use: a.log and "c,d.log" exist in the new folder
    // only, stayed.log in both, and lost.log in neither.
    void SetUp() override
    {
        fs::create_directories(oldFolder_);
        fs::create_directories(newFolder_);
        for (const char* moved : {"a.log", "c,d.log"})
            folder_.Write("new/" + std::string(moved), "log");
        folder_.Write("old/stayed.log", "log");
        // The same name in the new folder as well: a check that looked only there would wrongly
        // repoint stayed.log.
        folder_.Write("new/stayed.log", "an older copy");
    }

    // Must be declared before the two paths, whose initialisers call folder_.Path().
    AppTestFolder folder_;
    const fs::path oldFolder_ = folder_.Path() / "old";
    const fs::path newFolder_ = folder_.Path() / "new";
};

TEST_F(LogDatabaseRebaseTest, OnlyLogsFoundInTheNewFolderAreRepointed)
{
    const struct
    {
        const char* what;
        std::string line;
        std::string expected;
    } cases[] = {
        {"moved", Line(oldFolder_ / "a.log"), Line(newFolder_ / "a.log")},
        {"moved, comma in the name", Line(oldFolder_ / "c,d.log"), Line(newFolder_ / "c,d.log")},
        {"failed to move: still at its place", Line(oldFolder_ / "stayed.log"),
         Line(oldFolder_ / "stayed.log")},
        {"gone everywhere", Line(oldFolder_ / "lost.log"), Line(oldFolder_ / "lost.log")},
        {"not a record", "garbage without fields\n", "garbage without fields\n"},
    };
    for (const auto& test : cases)
    {
        std::string line = test.line;
        line.pop_back(); // the reader hands lines without their end
        std::string expected = test.expected;
        expected.pop_back();
        EXPECT_EQ(LogDatabaseRebase::RebaseLine(line, Wide(newFolder_)), expected) << test.what;
    }
}

// A moved log kept beside a different log of its name follows to its new name; the line
// of the log that held the name already is left alone.
TEST_F(LogDatabaseRebaseTest, ALogKeptUnderANewNameIsFollowedThere)
{
    folder_.Write("new/trip.log", "the user's merged log");
    folder_.Write("new/trip(1).log", "the moved log");
    // Maps the full old path to the full new one. Without this entry, old/trip.log would be
    // matched by its name to new/trip.log, which is a different log.
    const LogDatabaseRebase::Renames renamed{
        {Wide(oldFolder_ / "trip.log"), Wide(newFolder_ / "trip(1).log")}};
    // The three lines take different routes: the first already points into the new folder, the
    // second follows the rename, and a.log has no rename entry, so it is found by its unchanged
    // name.
    const fs::path database =
        folder_.Write("logdb", Line(newFolder_ / "trip.log") + Line(oldFolder_ / "trip.log") +
                                   Line(oldFolder_ / "a.log"));
    ASSERT_TRUE(LogDatabaseRebase::Run(Wide(database), Wide(newFolder_), renamed));
    EXPECT_EQ(journey::ReadFile(database.string()), Line(newFolder_ / "trip.log") +
                                                        Line(newFolder_ / "trip(1).log") +
                                                        Line(newFolder_ / "a.log"));
}

TEST_F(LogDatabaseRebaseTest, DatabaseIsRewrittenInPlaceAndAMissingOneIsNoFailure)
{
    const fs::path database =
        folder_.Write("logdb", Line(oldFolder_ / "a.log") + Line(oldFolder_ / "stayed.log"));
    ASSERT_TRUE(LogDatabaseRebase::Run(Wide(database), Wide(newFolder_)));
    EXPECT_EQ(journey::ReadFile(database.string()),
              Line(newFolder_ / "a.log") + Line(oldFolder_ / "stayed.log"));
    // A missing database counts as success, and the run must not leave an empty file in its place.
    EXPECT_TRUE(LogDatabaseRebase::Run(Wide(folder_.Path() / "no-logdb"), Wide(newFolder_)));
    EXPECT_FALSE(fs::exists(folder_.Path() / "no-logdb"));
}

} // namespace
