#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/XpFileFault.h"
#include "model/LogImporter.h"
#include "model/tests/support/NmeaLogWriter.h"
#include "model/tests/support/RecordingImportSink.h"

using logtest::TempFolder;
using logtest::Wide;

namespace
{

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ino_t InodeOf(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class LogImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("HOME", folder.Path("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", folder.Path("data").c_str(), 1);
        std::filesystem::create_directories(folder.Path("source"));
        logText = std::string(logtest::kHeaderTq3) + "\n" + logtest::FixGroup(logtest::Fix());
    }

    std::string LogFolder() const { return folder.Path("home/Documents/Trailmark/Log"); }

    XpString Source(const std::string& name, const std::string& content)
    {
        return folder.Write("source/" + name, content);
    }

    // What the sink heard, without the watcher's report: whether a copy counts as slow
    // depends on how busy the machine is.
    std::vector<std::string> Heard(RecordingImportSink& heard)
    {
        std::vector<std::string> calls = heard.Calls();
        calls.erase(std::remove(calls.begin(), calls.end(), "Slow"), calls.end());
        return calls;
    }

    void Import(const std::vector<XpString>& files, int bias = -540)
    {
        LogImporter importer(nullptr);
        importer.SetFiles(files, bias, true);
        importer.SetNotify(&sink, nullptr);
        ASSERT_TRUE(importer.StartImport());
        importer.Wait();
        EXPECT_FALSE(importer.IsCopyRunning());
    }

    TempFolder folder;
    std::string logText;
    RecordingImportSink sink;
};

TEST_F(LogImporterTest, CopiesTheLogsAndReportsTheFileThatIsNotALog)
{
    const XpString first = Source("one.log", logText);
    const XpString notes = Source("notes.log", "shopping list\n");
    const XpString second = Source("two.log", logText);
    Import({first, notes, second});

    EXPECT_EQ((std::vector<std::string>{"Begin", "Result 3 notes.log 0", "Imported 1/2",
                                        "Imported 2/2", "End -540 one.log two.log"}),
              Heard(sink));
    EXPECT_EQ(logText, ReadBytes(LogFolder() + "/one.log"));
    EXPECT_EQ(logText, ReadBytes(LogFolder() + "/two.log"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("source/one.log")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("source/notes.log")));
    EXPECT_GT(sink.progressCalls, 0);
}

TEST_F(LogImporterTest, AFileAlreadyInTheLogFolderIsTakenAsItIs)
{
    std::filesystem::create_directories(LogFolder());
    const XpString inPlace = folder.Write("home/Documents/Trailmark/Log/kept.log", logText);
    const ino_t inode = InodeOf(LogFolder() + "/kept.log");
    // The same file reached through another path is the same file.
    std::filesystem::create_directory_symlink(LogFolder(), folder.Path("alias"));
    Import({inPlace, Wide(folder.Path("alias/kept.log"))});

    EXPECT_EQ((std::vector<std::string>{"Begin", "Imported 1/2", "Imported 2/2",
                                        "End -540 kept.log kept.log"}),
              Heard(sink));
    EXPECT_EQ(inode, InodeOf(LogFolder() + "/kept.log"));
    EXPECT_EQ(logText, ReadBytes(LogFolder() + "/kept.log"));
}

TEST_F(LogImporterTest, AnOlderLogOfTheSameNameGoesOnlyWhenTheCopyIsComplete)
{
    std::filesystem::create_directories(LogFolder());
    // The same log as the logger held it earlier: the logger has gone on logging since.
    const std::string older = logText.substr(0, logText.size() / 2);
    folder.Write("home/Documents/Trailmark/Log/trip.log", older);
    const XpString source = Source("trip.log", logText);
    {
        XpFileFault diskFull(XpFileCall::Write, ENOSPC, L"Trailmark/Log");
        Import({source});
    }
    EXPECT_EQ((std::vector<std::string>{"Begin", "Error 8109 trip.log done 0 missing 0"}),
              Heard(sink));
    EXPECT_EQ(older, ReadBytes(LogFolder() + "/trip.log"));
    EXPECT_EQ(logText, ReadBytes(folder.Path("source/trip.log")));

    RecordingImportSink again;
    LogImporter importer(nullptr);
    importer.SetFiles({source}, 0, true);
    importer.SetNotify(&again, nullptr);
    importer.StartImport();
    importer.Wait();
    EXPECT_EQ(logText, ReadBytes(LogFolder() + "/trip.log"));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(LogFolder()), {}));
}

// A log of the same name in the log folder gives way only to the same log: the same
// bytes, or the logger went on logging. Any other (such as a log the user merged) stays
// as it was, and the new one is kept beside it under a free name.
TEST_F(LogImporterTest, ALogOfTheSameNameGivesWayOnlyToTheSameLog)
{
    logtest::Fix later;
    later.minute = 16;
    const std::string twoFixes = logText + logtest::FixGroup(later);
    logtest::Fix other;
    other.hour = 12;
    const std::string otherLog = std::string(logtest::kHeaderTq3) + "\n" + logtest::FixGroup(other);
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> inFolder;
        std::string imported;
        std::string keptAs; // empty: trip.log was replaced
    } cases[] = {
        {"the same bytes", {{"trip.log", logText}}, logText, ""},
        {"the logger went on logging", {{"trip.log", logText}}, twoFixes, ""},
        {"the merged log is longer", {{"trip.log", twoFixes}}, logText, "trip(1).log"},
        {"another log of that name", {{"trip.log", otherLog}}, logText, "trip(1).log"},
        {"an empty log", {{"trip.log", ""}}, logText, ""},
        {"the first free name",
         {{"trip.log", otherLog}, {"trip(1).log", twoFixes}},
         logText,
         "trip(2).log"},
        // Kept beside at an earlier import: the same log again takes that place.
        {"kept beside before",
         {{"trip.log", otherLog}, {"trip(1).log", logText}},
         twoFixes,
         "trip(1).log"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(LogFolder());
        std::filesystem::create_directories(LogFolder());
        for (const auto& [name, text] : c.inFolder)
        {
            folder.Write("home/Documents/Trailmark/Log/" + name, text);
        }
        RecordingImportSink heard;
        const XpString source = Source("trip.log", c.imported);
        LogImporter importer(nullptr);
        importer.SetFiles({source}, 0, true);
        importer.SetNotify(&heard, nullptr);
        importer.StartImport();
        importer.Wait();

        const std::string target = c.keptAs.empty() ? "trip.log" : c.keptAs;
        std::vector<std::string> expected{"Begin"};
        if (!c.keptAs.empty())
        {
            expected.push_back("Result 6 trip.log 0 kept as " + c.keptAs);
        }
        expected.insert(expected.end(), {"Imported 1/1", "End 0 " + target});
        EXPECT_EQ(expected, Heard(heard));
        EXPECT_EQ(c.imported, ReadBytes(LogFolder() + "/" + target));
        for (const auto& [name, text] : c.inFolder)
        {
            if (name != target)
            {
                EXPECT_EQ(text, ReadBytes(LogFolder() + "/" + name)) << name;
            }
        }
        EXPECT_FALSE(std::filesystem::exists(folder.Path("source/trip.log")));
    }
}

// The logger's file goes only once the log folder holds its content, under whichever name.
TEST_F(LogImporterTest, ALogKeptBesideAnotherStaysOnTheLoggerWhenItsCopyFails)
{
    std::filesystem::create_directories(LogFolder());
    folder.Write("home/Documents/Trailmark/Log/trip.log", "merged log");
    const XpString source = Source("trip.log", logText);
    {
        XpFileFault diskFull(XpFileCall::Write, ENOSPC, L"Trailmark/Log");
        Import({source});
    }
    EXPECT_EQ((std::vector<std::string>{"Begin", "Error 8109 trip.log done 0 missing 0"}),
              Heard(sink));
    EXPECT_EQ(logText, ReadBytes(folder.Path("source/trip.log")));
    EXPECT_EQ("merged log", ReadBytes(LogFolder() + "/trip.log"));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(LogFolder()), {}));
}

TEST_F(LogImporterTest, ChecksThatFindNothingToCopy)
{
    struct Case
    {
        std::vector<XpString> files;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {{}, {"Begin", "Result 1  0", "End 7"}},
        {{Wide(folder.Path("gone/a.log")), Wide(folder.Path("gone/b.log"))},
         {"Begin", "Result 2 a.log 1", "End 7"}},
        {{Wide(folder.Path("source/missing.log"))}, {"Begin", "Result 2 missing.log 0", "End 7"}},
        {{Source("locked.log", logText)}, {"Begin", "Result 4 locked.log 0", "End 7"}},
    };
    XpFileFault denied(XpFileCall::Open, EACCES, L"locked.log");
    for (const Case& c : cases)
    {
        RecordingImportSink heard;
        LogImporter importer(nullptr);
        importer.SetFiles(c.files, 7, true);
        importer.SetNotify(&heard, nullptr);
        importer.StartImport();
        importer.Wait();
        EXPECT_EQ(c.heard, Heard(heard));
    }
}

// Every log an import turns away is named on the diagnostic output with what to look for
// in it, as the log reader names the line where reading stopped.
TEST_F(LogImporterTest, RefusedLogsAreNamedOnTheDiagnosticOutputWithTheirReason)
{
    const struct
    {
        const char* name;
        const char* text; // null: no such file
        const char* reason;
    } cases[] = {
        {"notes.log", "shopping list\n", "line 1 is not a log header"},
        {"empty.log", logtest::kHeaderTq3, "it holds no RMC sentence to take its times from"},
        {"missing.log", nullptr, "the file cannot be found"},
        {"locked.log", "", "the file cannot be opened"},
    };
    XpFileFault denied(XpFileCall::Open, EACCES, L"locked.log");
    for (const auto& c : cases)
    {
        const XpString path = c.text != nullptr
                                  ? Source(c.name, c.text)
                                  : Wide(folder.Path(std::string("source/") + c.name));
        testing::internal::CaptureStderr();
        Import({path});
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string expected = "trailmark: the log " + folder.Path("source/") + c.name +
                                     " was not imported: " + c.reason + "\n";
        EXPECT_NE(said.find(expected), std::string::npos) << said;
    }
}

TEST_F(LogImporterTest, TheStartupMoveTakesEveryLogOfTheDataFolder)
{
    const std::string startup = folder.Path("data/Vemo Corporation/Lumenade/Trailkit/Log");
    std::filesystem::create_directories(startup);
    RecordingImportSink second;
    {
        LogImporter importer;
        importer.SetNotify(&sink, &second);
        importer.StartStartupMove();
    }
    EXPECT_TRUE(Heard(sink).empty());
    EXPECT_TRUE(Heard(second).empty());

    folder.Write("data/Vemo Corporation/Lumenade/Trailkit/Log/a.log", logText);
    folder.Write("data/Vemo Corporation/Lumenade/Trailkit/Log/B.LOG", logText);
    folder.Write("data/Vemo Corporation/Lumenade/Trailkit/Log/readme.txt", "x");
    {
        LogImporter importer;
        importer.SetNotify(&sink, &second);
        importer.StartStartupMove();
    }
    EXPECT_EQ((std::vector<std::string>{"Imported 1/2", "Imported 2/2", "End 0 B.LOG a.log"}),
              Heard(sink));
    EXPECT_EQ(std::vector<std::string>{"End 0 B.LOG a.log"}, Heard(second));
    EXPECT_EQ(logText, ReadBytes(LogFolder() + "/a.log"));
    EXPECT_FALSE(std::filesystem::exists(startup + "/a.log"));
    EXPECT_TRUE(std::filesystem::exists(startup + "/readme.txt"));
}

TEST_F(LogImporterTest, TheStartupMoveKeepsALogBesideADifferentOneOfItsName)
{
    const std::string startup = folder.Path("data/Vemo Corporation/Lumenade/Trailkit/Log");
    std::filesystem::create_directories(startup);
    std::filesystem::create_directories(LogFolder());
    folder.Write("home/Documents/Trailmark/Log/a.log", "merged log");
    folder.Write("data/Vemo Corporation/Lumenade/Trailkit/Log/a.log", logText);
    RecordingImportSink second;
    {
        LogImporter importer;
        importer.SetNotify(&sink, &second);
        importer.StartStartupMove();
    }
    EXPECT_EQ((std::vector<std::string>{"Result 6 a.log 0 kept as a(1).log", "Imported 1/1",
                                        "End 0 a(1).log"}),
              Heard(sink));
    EXPECT_EQ("merged log", ReadBytes(LogFolder() + "/a.log"));
    EXPECT_EQ(logText, ReadBytes(LogFolder() + "/a(1).log"));
    EXPECT_FALSE(std::filesystem::exists(startup + "/a.log"));
}

} // namespace

namespace
{

// A copy the log list refused goes again only where nothing is lost by it: the source is
// still in place and no older log of that name was replaced.
TEST_F(LogImporterTest, OnlyACopyWhoseSourceStaysIsTakenBackOut)
{
    const struct
    {
        const char* what;
        bool deleteSources;
        bool olderLogThere;
        bool removed;
    } cases[] = {
        {"copied, source kept", false, false, true},
        {"moved off the source", true, false, false},
        {"took the place of an older log", false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(LogFolder());
        const XpString source = Source("trip.log", logText);
        const std::string target = LogFolder() + "/trip.log";
        if (c.olderLogThere)
        {
            std::filesystem::create_directories(LogFolder());
            std::ofstream(target) << logText;
        }
        LogImporter importer(nullptr);
        importer.SetFiles({source}, 0, c.deleteSources);
        importer.SetNotify(&sink, nullptr);
        ASSERT_TRUE(importer.StartImport());
        importer.Wait();
        ASSERT_TRUE(std::filesystem::exists(target));
        EXPECT_EQ(importer.DiscardRefusedCopy(Wide(target)), c.removed);
        EXPECT_EQ(std::filesystem::exists(target), !c.removed);
        // Nothing but its own copies: the source is never taken.
        EXPECT_FALSE(importer.DiscardRefusedCopy(source));
        EXPECT_EQ(std::filesystem::exists(XpStringA(source).GetString()), !c.deleteSources);
    }
}

// Kills the process as the copy into the log folder is renamed into place.
class KillAtRename : public IXpFileFaultHook
{
public:
    KillAtRename() { XpInstallFileFaultHook(this); }
    ~KillAtRename() override { XpRemoveFileFaultHook(this); }
    int ErrnoFor(XpFileCall call, const char* path) override
    {
        if (call == XpFileCall::Rename &&
            std::string(path).find("Trailmark/Log/.") != std::string::npos)
            ::kill(::getpid(), SIGKILL);
        return 0;
    }
};

// The names in the log folder, in order.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An import killed in its rename leaves the complete copy under a hidden name. Once the
// log of that name holds its bytes (here: the next import of the same log), it goes; a
// hidden file whose bytes are kept nowhere else in the folder stays, and so does a name
// the copies never take.
TEST_F(LogImporterTest, TheCopyOfAnImportKilledInItsRenameGoesOnceTheLogHoldsIt)
{
    const XpString source = Source("trip.log", logText);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        KillAtRename killer;
        LogImporter importer(nullptr);
        importer.SetFiles({source}, 0, false);
        importer.StartImport();
        importer.Wait();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> left = NamesIn(LogFolder());
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0].rfind(".trip.log.", 0), 0u) << left[0];
    // Not the program's leftovers: another log's hidden copy with bytes of its own, and a
    // name of another form.
    folder.Write("home/Documents/Trailmark/Log/other.log", logText);
    folder.Write("home/Documents/Trailmark/Log/.other.log.Ab12Cd", logText + "merged by hand\n");
    folder.Write("home/Documents/Trailmark/Log/.trip.log.backup1", "a note\n");

    Import({source});
    EXPECT_EQ(NamesIn(LogFolder()),
              (std::vector<std::string>{".other.log.Ab12Cd", ".trip.log.backup1", "other.log",
                                        "trip.log"}));
    EXPECT_EQ(logText, ReadBytes(LogFolder() + "/trip.log"));
}

} // namespace
