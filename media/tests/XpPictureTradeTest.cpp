// The moment a picture and its new file trade names: whatever another program writes
// then, by the picture's name or through a file it opened before, is kept, also when the
// write is killed or the session ends right then, and only a file that is provably the
// old picture or the new file as written is ever removed.
//
// Most cases act as the other program on the writing thread itself; the system would
// make that thread wait on its own lease, so they run as where no lease can be had
// (writes seen only in the file's size and times). The lease itself is held to account
// with other processes at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XpCommitGate.h"
#include "foundation/XpSessionEnd.h"
#include "foundation/XpTemporaryFile.h"
#include "foundation/XpUnbrokenStep.h"
#include "foundation/tests/support/XpMainLoop.h"
#include "media/XpPictureReplace.h"
#include "support/JpegTestData.h"
#include "support/PictureReplaceKit.h"

namespace
{

class PictureTradeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTempFolder();
        path = folder + "/pic.jpg";
        WriteBytes(path, "original");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    XpError Replace(XpReplaceSeam seam, bool unheard = true)
    {
        seam.unheard = unheard;
        return XpPictureReplace(Wide(path), CopyWithMark, XpOpenCommitGate(), seam);
    }
    // The contents of the files beside the picture.
    std::vector<std::string> Others()
    {
        std::vector<std::string> contents;
        for (const std::string& name : FolderNames(folder))
        {
            if (name != "pic.jpg")
                contents.push_back(ReadBytes(folder + "/" + name));
        }
        return contents;
    }
    // Runs a replace in a child process and returns its wait status.
    int ReplaceInChild(const XpReplaceSeam& seam)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            (void)Replace(seam);
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return status;
    }

    std::string folder;
    std::string path;
};

// A program that opened the picture just before the names traded writes into the old
// file; by the picture's name it writes into the new one. Neither write is lost: the
// first trades the names back and is reported, the second stays in the saved picture.
TEST_F(PictureTradeTest, AWriteThatReachesEitherFileAfterTheTradeIsKept)
{
    struct Case
    {
        const char* how;
        bool openBefore; // opened by name before the trade, written after it
        XpError result;
        std::string picture;
    };
    const Case cases[] = {
        {"through a file opened before", true, XP_E_SOURCE_CHANGED, "original+late"},
        {"by the picture's name", false, XP_S_OK, "original+GPS+late"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        WriteBytes(path, "original");
        int fd = -1;
        XpReplaceSeam seam;
        seam.beforeExchange = [&]
        {
            if (c.openBefore)
                fd = open(path.c_str(), O_WRONLY | O_APPEND);
        };
        seam.afterExchange = [&]
        {
            if (!c.openBefore)
                fd = open(path.c_str(), O_WRONLY | O_APPEND);
            ASSERT_EQ(write(fd, "+late", 5), 5);
            close(fd);
        };
        EXPECT_EQ(Replace(seam), c.result);
        EXPECT_EQ(ReadBytes(path), c.picture);
        EXPECT_EQ(Others(), std::vector<std::string>{});
    }
}

// A first change before the trade sends the names back; a second one by the picture's
// name while they are still traded lands in the new file. That file is no longer only
// ours: it stays, under a name no sweep removes, and the change is reported.
TEST_F(PictureTradeTest, ASecondChangeBeforeTheNamesTradeBackIsKeptToo)
{
    XpReplaceSeam seam;
    seam.beforeExchange = [&] { AppendByName(path, "+first"); };
    seam.beforeSwapBack = [&] { AppendByName(path, "+second"); };
    EXPECT_EQ(Replace(seam), XP_E_SOURCE_CHANGED);
    EXPECT_EQ(ReadBytes(path), "original+first");
    EXPECT_EQ(Others(), std::vector<std::string>{"original+GPS+second"});

    XpRemoveStaleTemporaries(folder);
    EXPECT_EQ(Others(), std::vector<std::string>{"original+GPS+second"});
}

// A write killed while the names are traded leaves the old picture under its parked
// name; one killed just before the trade leaves its new file there. The next write in the
// folder sweeps the old picture only when it is still the picture that was read, and the
// new file only while the picture under its own name is still that picture; another
// program's version stays.
TEST_F(PictureTradeTest, AWriteKilledWhileTheNamesAreTradedLosesNothing)
{
    struct Case
    {
        const char* when;
        std::function<void(XpReplaceSeam&, std::function<void()>)> kill;
        std::string picture;     // after the kill
        std::string parked;      // after the kill
        std::string changeAfter; // appended to the picture before the next write
        std::vector<std::string> keptBySweep;
    };
    const Case cases[] = {
        {"after another program's change, before trading back",
         [&](XpReplaceSeam& seam, std::function<void()> die)
         {
             seam.beforeExchange = [&] { AppendByName(path, "+theirs"); };
             seam.beforeSwapBack = die;
         },
         "original+GPS",
         "original+theirs",
         "",
         {"original+theirs"}},
        {"just after the trade, nothing changed",
         [](XpReplaceSeam& seam, std::function<void()> die) { seam.afterExchange = die; },
         "original+GPS",
         "original",
         "",
         {}},
        {"just before the trade",
         [](XpReplaceSeam& seam, std::function<void()> die) { seam.beforeExchange = die; },
         "original",
         "original+GPS",
         "",
         {}},
        {"just before the trade, the picture changed since",
         [](XpReplaceSeam& seam, std::function<void()> die) { seam.beforeExchange = die; },
         "original",
         "original+GPS",
         "+theirs",
         {"original+GPS"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.when);
        WriteBytes(path, "original");
        XpReplaceSeam seam;
        c.kill(seam, [] { kill(getpid(), SIGKILL); });
        const int status = ReplaceInChild(seam);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(ReadBytes(path), c.picture);
        EXPECT_EQ(Others(), std::vector<std::string>{c.parked});
        if (!c.changeAfter.empty())
            AppendByName(path, c.changeAfter);

        // The next save in the folder sweeps first.
        EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), XP_S_OK);
        EXPECT_EQ(ReadBytes(path), c.picture + c.changeAfter + "+GPS");
        EXPECT_EQ(Others(), c.keptBySweep);
        for (const std::string& name : FolderNames(folder))
        {
            if (name != "pic.jpg")
                unlink((folder + "/" + name).c_str());
        }
    }
}

// The end of the session waits while the names are traded: a picture that another
// program changed gets its name back before the process ends.
TEST_F(PictureTradeTest, TheEndOfTheSessionWaitsForTheNamesToTradeBack)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        XpSessionEnd::Watch(nullptr);
        XpReplaceSeam seam;
        seam.beforeExchange = [&] { AppendByName(path, "+theirs"); };
        seam.beforeSwapBack = []
        {
            kill(getpid(), SIGTERM);
            // Goes on once the end has begun (no step may begin any more), under a limit
            // that only ends a hung test.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (XpUnbrokenStep().Began() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        std::thread writer([&] { (void)Replace(seam); });
        writer.detach();
        XpRunMainLoopForever();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(path), "original+theirs");
    EXPECT_EQ(Others(), std::vector<std::string>{});
}

// A lease needs the file's owner (or root) and a file system that keeps leases.
bool LeasesHere(const std::string& folder)
{
    const std::string probe = folder + "/lease-probe";
    WriteBytes(probe, "x");
    const int fd = open(probe.c_str(), O_RDONLY);
    const bool granted =
        fd >= 0 && fcntl(fd, F_SETSIG, SIGURG) == 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    if (fd >= 0)
        close(fd);
    unlink(probe.c_str());
    return granted;
}

// True while another process has the file open for writing (no lease is granted then).
bool OpenForWritingElsewhere(const std::string& file)
{
    const int fd = open(file.c_str(), O_RDONLY);
    // A lease broken while it is held signals with SIGIO unless told otherwise.
    const bool granted =
        fd >= 0 && fcntl(fd, F_SETSIG, SIGURG) == 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    const bool busy = !granted && errno == EAGAIN;
    if (fd >= 0)
        close(fd);
    return busy;
}

// Another program: a process that opens a file for writing (which may wait on a lease)
// and appends to it once told to.
class OtherProgram
{
public:
    explicit OtherProgram(const std::string& file)
    {
        EXPECT_EQ(pipe(go_), 0);
        pid_ = fork();
        if (pid_ == 0)
        {
            const int fd = open(file.c_str(), O_WRONLY | O_APPEND);
            char byte = 0;
            (void)!read(go_[0], &byte, 1);
            _exit(fd >= 0 && write(fd, "+late", 5) == 5 ? 0 : 1);
        }
    }
    // Lets it write and waits until it has; true when it wrote.
    bool Write()
    {
        (void)!write(go_[1], "g", 1);
        int status = 0;
        return waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~OtherProgram()
    {
        close(go_[0]);
        close(go_[1]);
    }

private:
    pid_t pid_ = -1;
    int go_[2] = {-1, -1};
};

// Waits (under a limit that only ends a hung test) until this process's lease on the file
// at `file` is being broken (or already is): another program is waiting in its open.
void WaitForBreak(const std::string& file)
{
    int leased = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        // The replace holds the old picture open once, and leases it there.
        if (std::filesystem::read_symlink(entry.path(), error) == file)
            leased = std::stoi(entry.path().filename().string());
    }
    ASSERT_GE(leased, 0) << "not open here: " << file;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fcntl(leased, F_GETLEASE) == F_RDLCK && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A program that has the picture open for writing when it is to be replaced writes to it
// later, however late: the picture is left to it and the save reports the change.
TEST_F(PictureTradeTest, AProgramHoldingThePictureOpenForWritingKeepsWhatItWritesLater)
{
    if (!LeasesHere(folder))
        GTEST_SKIP() << "no leases where the tests write: " << folder;
    OtherProgram holder(path);
    // It has opened the picture once the picture cannot be leased.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!OpenForWritingElsewhere(path) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Replace(XpReplaceSeam(), false), XP_E_SOURCE_CHANGED);
    ASSERT_TRUE(holder.Write());
    EXPECT_EQ(ReadBytes(path), "original+late");
    EXPECT_EQ(Others(), std::vector<std::string>{});
}

// The old picture, beside the new one under the picture's name.
std::string ParkedIn(const std::string& folder)
{
    std::string parked;
    for (const std::string& name : FolderNames(folder))
    {
        if (name != "pic.jpg")
            parked = folder + "/" + name;
    }
    return parked;
}

// A program whose open of the old picture is under way while the names are traded (it
// reached the old picture by the picture's name just before the trade), or that comes
// after the watch of the old picture has ended, just before it is removed, waits in its
// open; the names trade back and its write lands in the picture.
TEST_F(PictureTradeTest, AProgramOpeningTheOldPictureDuringTheTradeWritesIntoThePicture)
{
    if (!LeasesHere(folder))
        GTEST_SKIP() << "no leases where the tests write: " << folder;
    for (const bool afterWatch : {false, true})
    {
        SCOPED_TRACE(afterWatch ? "after the watch" : "while the names trade");
        WriteBytes(path, "original");
        std::unique_ptr<OtherProgram> opener;
        const auto open = [&]
        {
            const std::string parked = ParkedIn(folder);
            opener = std::make_unique<OtherProgram>(parked);
            WaitForBreak(parked);
        };
        XpReplaceSeam seam;
        (afterWatch ? seam.beforeRemove : seam.afterExchange) = open;
        EXPECT_EQ(Replace(seam, false), XP_E_SOURCE_CHANGED);
        ASSERT_TRUE(opener->Write());
        EXPECT_EQ(ReadBytes(path), "original+late");
        EXPECT_EQ(Others(), std::vector<std::string>{});
    }
}

// Where no lease is held, a write to the old picture after its watch ended, just before it
// is removed, is seen in its size and times: the names trade back.
TEST_F(PictureTradeTest, AWriteToTheOldPictureAfterItsWatchTradesTheNamesBack)
{
    XpReplaceSeam seam;
    seam.beforeRemove = [&] { AppendByName(ParkedIn(folder), "+late"); };
    EXPECT_EQ(Replace(seam), XP_E_SOURCE_CHANGED);
    EXPECT_EQ(ReadBytes(path), "original+late");
    EXPECT_EQ(Others(), std::vector<std::string>{});
}

} // namespace
