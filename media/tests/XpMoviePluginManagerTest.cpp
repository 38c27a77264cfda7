// The movie plug-in manager against test plug-ins: which files are loaded, merit order,
// the open rule of the thumbnail child, reader lifetime, and the default folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/XpRegistry.h"
#include "foundation/XpSystemInfo.h"
#include "foundation/tests/support/XpTestFolder.h"
#include "media/_XpMoviePluginManager_Win.h"

namespace fs = std::filesystem;

namespace
{

constexpr int32_t kAvc = 0x20031102;
constexpr int32_t kMjpegAvi = 0x20001203;

const fs::path kTestPlugins = fs::path(TRAILMARK_BIN_DIR) / ".." / "test-plugins";

class XpMoviePluginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test sees the
        // root_ and folder_ that are still empty at this point.
        if (!fs::exists(kTestPlugins / "MPfake.so"))
            GTEST_SKIP() << "test plug-ins not built";
        root_ = temp_.Native();
        folder_ = root_ / "Shared4";
        fs::create_directory(folder_);
    }

    // A copy of a test plug-in under `name` with its settings; every copy logs its calls
    // to one file.
    void AddPlugin(const std::string& name, const std::string& settings,
                   const char* library = "MPfake.so")
    {
        // copy_file throws when the target exists, so a test can use each `name` only once.
        fs::copy_file(kTestPlugins / library, folder_ / name);
        // The settings file is the plug-in's whole name plus ".cfg", as in "MPa.so.cfg".
        // `settings` may hold several lines joined by "\n"; the log line is added after them.
        std::ofstream(folder_ / (name + ".cfg"))
            << settings << "\nlog=" << (root_ / "calls.log").string() << "\n";
    }

    // A log that was never written gives an empty list, because getline fails at once on a stream
    // that did not open.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(root_ / "calls.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Matches the start of a log line only: "MPa.so Release" asks for one kind of call, while a
    // bare "XYZ.so" asks for any call of that plug-in.
    bool Called(const std::string& line) const
    {
        for (const std::string& call : Calls())
            if (call.rfind(line, 0) == 0)
                return true;
        return false;
    }

    XpString Folder() const { return XpString(folder_.wstring().c_str()); }

    XpTestFolder temp_;
    fs::path root_;
    fs::path folder_;
};

TEST_F(XpMoviePluginManagerTest, HigherMeritIsAskedFirstAndAFirstYesEndsTheQuestion)
{
    AddPlugin("MPa.so", "merit=10");
    AddPlugin("MPb.so", "merit=20");
    {
        _XpMoviePluginManager_Win manager(Folder());
        // No LoadPlugins call comes before this, so a yes means the manager brought the plug-ins
        // in by itself.
        EXPECT_TRUE(manager.IsSupportedType(kAvc));
        ASSERT_EQ(manager.GetEntries().size(), 2u);
        // MPa was added first and comes first by name, yet its merit of 10 must end up behind the
        // 20 of MPb.
        EXPECT_EQ(manager.GetEntries()[0].merit, 20);
        EXPECT_EQ(manager.GetEntries()[1].merit, 10);
    }
    EXPECT_TRUE(Called("MPb.so IsSupportedType"));
    EXPECT_FALSE(Called("MPa.so IsSupportedType"));
}

TEST_F(XpMoviePluginManagerTest, OnlyPluginFilesWithBothExportsAreKept)
{
    // Of the seven entries made here two are kept: this one and "mpcase.SO", which shows that
    // letter case does not matter in the prefix or the ending. The others fail by a missing
    // export, prefix, ending, by being a folder, or by not being a library.
    AddPlugin("MPgood.so", "merit=1");
    AddPlugin("mpcase.SO", "merit=2");
    AddPlugin("MPnomerit.so", "", "MPfakeNoMerit.so");
    AddPlugin("XYZ.so", "merit=3");
    AddPlugin("MPgood.so.old", "merit=4");
    fs::create_directory(folder_ / "MPdir.so");
    std::ofstream(folder_ / "MPbroken.so") << "not a library";

    _XpMoviePluginManager_Win manager(Folder());
    manager.LoadPlugins();
    EXPECT_EQ(manager.GetEntries().size(), 2u);
    // This plug-in gets as far as being loaded, and is dropped before it is asked about any type.
    EXPECT_TRUE(Called("MPnomerit.so Load"));
    EXPECT_FALSE(Called("MPnomerit.so IsSupportedType"));
    EXPECT_FALSE(Called("XYZ.so"));
    EXPECT_FALSE(Called("MPgood.so.old"));
}

TEST_F(XpMoviePluginManagerTest, EmptyOrMissingFolderHoldsNoPlugins)
{
    // An empty folder must not mean the working folder.
    AddPlugin("MPhere.so", "merit=1");
    // The working folder belongs to the whole process, so it must be put back. The check in
    // between is an EXPECT because a failing ASSERT would return before that.
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    _XpMoviePluginManager_Win empty{XpString()};
    EXPECT_FALSE(empty.IsSupportedType(kAvc));
    fs::current_path(before);
    EXPECT_TRUE(empty.GetEntries().empty());

    _XpMoviePluginManager_Win missing(XpString((root_ / "nowhere").wstring().c_str()));
    IMoviePropertyReader* reader = nullptr;
    EXPECT_EQ(missing.Open(XpString(L"/x.mp4"), kAvc, &reader), XP_MOVIE_OPEN_NOT_SUPPORTED);
    EXPECT_EQ(reader, nullptr);
}

TEST_F(XpMoviePluginManagerTest, OpenPicksTheFirstPluginThatOpensInMeritOrder)
{
    // `high` runs with merit 20 as entry 0, `low` with merit 10 as entry 1. A failed open moves on
    // to the next plug-in. When none opens, the result tells why: 4097 followed by 4098 still
    // gives "undecodable", so a later 4098 does not hide the earlier reason. A plug-in with open=0
    // but reader=0 is passed over as well.
    const struct
    {
        const char* high;
        const char* low;
        int32_t type;
        int32_t expected;
        int openedBy; // entry index whose reader is returned, -1 none
    } cases[] = {
        {"open=4097", "open=0", kAvc, 0, 1},
        {"open=4098", "open=4098", kAvc, XP_MOVIE_OPEN_NOT_SUPPORTED, -1},
        {"open=4097", "open=4098", kAvc, XP_MOVIE_OPEN_UNDECODABLE, -1},
        {"open=4098", "open=4096", kAvc, XP_MOVIE_OPEN_PROTECTED, -1},
        {"open=0\nreader=0", "open=0", kAvc, 0, 1},
        // No plug-in claims the type: the open is tried again with "any movie".
        {"open=0\nsupports=123", "open=4097\nsupports=456", kMjpegAvi, 0, 0},
    };
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(round);
        // Each case gets a folder of its own, so its manager sees just these two plug-ins. The
        // number is raised only after the trace took it, so trace and folder name agree.
        const fs::path caseFolder = folder_ / std::to_string(round++);
        fs::create_directory(caseFolder);
        fs::copy_file(kTestPlugins / "MPfake.so", caseFolder / "MPhigh.so");
        fs::copy_file(kTestPlugins / "MPfake.so", caseFolder / "MPlow.so");
        std::ofstream(caseFolder / "MPhigh.so.cfg") << "merit=20\n" << c.high << "\n";
        std::ofstream(caseFolder / "MPlow.so.cfg") << "merit=10\n" << c.low << "\n";

        _XpMoviePluginManager_Win manager(XpString(caseFolder.wstring().c_str()));
        // Starts as a non-null dummy that must not be followed: the failing cases then prove that
        // Open itself writes null.
        IMoviePropertyReader* reader = reinterpret_cast<IMoviePropertyReader*>(1);
        EXPECT_EQ(manager.Open(XpString(L"/movie.mp4"), c.type, &reader), c.expected);
        if (c.openedBy < 0)
            EXPECT_EQ(reader, nullptr);
        else
            EXPECT_EQ(reader, manager.GetEntries()[size_t(c.openedBy)].reader);
        // The reader is closed but not deleted, since it is the one held in the manager's entry
        // and is released with the manager.
        if (reader != nullptr)
            reader->Close();
    }
}

TEST_F(XpMoviePluginManagerTest, TypeClaimedByLowerPluginOnlyIsOpenedThereFirst)
{
    // With open=0 this plug-in would succeed if it were tried, and its merit puts it first; only
    // its not claiming the type keeps it from being opened.
    AddPlugin("MPhigh.so", "merit=20\nopen=0\nsupports=1");
    // to_string writes the type in decimal, so the setting reads "supports=537071874" for
    // 0x20031102.
    AddPlugin("MPlow.so", "merit=10\nopen=0\nsupports=" + std::to_string(kAvc));
    _XpMoviePluginManager_Win manager(Folder());
    IMoviePropertyReader* reader = nullptr;
    EXPECT_EQ(manager.Open(XpString(L"/movie.mp4"), kAvc, &reader), 0);
    EXPECT_EQ(reader, manager.GetEntries()[1].reader);
    EXPECT_FALSE(Called("MPhigh.so Open"));
}

TEST_F(XpMoviePluginManagerTest, ReadersAreMadeOnceAndReleasedWithTheManager)
{
    // Both plug-ins refuse to open, so each Open has to go through both of them. Two files would
    // make four readers if they were not kept from one call to the next.
    AddPlugin("MPa.so", "merit=10\nopen=4098");
    AddPlugin("MPb.so", "merit=20\nopen=4098");
    {
        _XpMoviePluginManager_Win manager(Folder());
        IMoviePropertyReader* reader = nullptr;
        manager.Open(XpString(L"/one.mp4"), kAvc, &reader);
        manager.Open(XpString(L"/two.mp4"), kAvc, &reader);
        // Checked inside the block, while the manager still lives; the releases are counted after
        // its end.
        EXPECT_FALSE(Called("MPa.so Release"));
    }
    int created = 0, released = 0;
    for (const std::string& call : Calls())
    {
        // The comparison adds 1 or 0, so a log line counts once at most.
        created += call.find("CreatePropertyReaderInstance") != std::string::npos;
        released += call.find("Release") != std::string::npos;
    }
    EXPECT_EQ(created, 2);
    EXPECT_EQ(released, 2);
}

TEST_F(XpMoviePluginManagerTest,
       SharedComponentFolderComesFromTheMachineValueOrBesideTheProgramFolder)
{
    const fs::path hive = root_ / "machine.reg";
    // Points the machine root at a file in the test's own folder that does not exist yet, so the
    // first lookup finds no value and falls back to the program's place.
    setenv("TRAILMARK_REG_MACHINE", hive.c_str(), 1);

    const XpString program = XpGetModulePath();
    // Two steps up from the program file: "/x/bin/app" gives "/x", and the expected folder is
    // "/x/Shared4".
    const fs::path grandparent =
        fs::path(program.ToNarrow().GetString()).parent_path().parent_path();
    EXPECT_EQ(GetSharedComponentFolder(), XpString((grandparent / "Shared4").wstring().c_str()));

    XpRegistry* key =
        XpRegistry::OpenKey(XpString(L"Software/Vemo Corporation/Lumenade"), XP_REG_ROOT_MACHINE,
                            XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE);
    ASSERT_NE(key, nullptr);
    // The value ends in a slash on purpose: the result must have a single one before "Shared4".
    ASSERT_EQ(key->SetString(XpString(L"InstalledLocation"), XpString(L"/opt/family/")), XP_S_OK);
    XpRegistry::Release(key);
    EXPECT_EQ(GetSharedComponentFolder(), L"/opt/family/Shared4");
    unsetenv("TRAILMARK_REG_MACHINE");
}

} // namespace
