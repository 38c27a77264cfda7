// The single-instance lock and the activation request from a later instance.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/XpInstanceGuard.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace
{

// A socket listening at `path`, as an unknown program squatting the name would have.
int ListenAt(const std::filesystem::path& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0)
    {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

class XpInstanceGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runtime_ = std::filesystem::path(folder_.Native()) / "run";
        std::filesystem::create_directory(runtime_);
        chmod(runtime_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        const char* temp = getenv("TMPDIR");
        oldTemp_ = temp != nullptr ? temp : "";
        setenv("TMPDIR", folder_.Native().c_str(), 1);
    }
    void TearDown() override
    {
        // The next test's temporary folder is made under TMPDIR.
        if (oldTemp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTemp_.c_str(), 1);
    }

    // Waits for the activation count to reach n (the listener runs on its own thread).
    bool WaitForActivations(int n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return woken_.wait_for(lock, std::chrono::seconds(30), [&] { return activations_ >= n; });
    }

    // Counts the requests; the holder's window comes to the front for each.
    XpInstanceGuard::ActivationHandler Counter()
    {
        return [this](const XpInstanceGuard::Reply& reply)
        {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++activations_;
                woken_.notify_all();
            }
            reply(true);
        };
    }

    XpTestFolder folder_;
    std::filesystem::path runtime_;
    std::string oldTemp_;
    std::mutex mutex_;
    std::condition_variable woken_;
    int activations_ = 0;
};

TEST_F(XpInstanceGuardTest, SecondInstanceIsRefusedAndActivatesTheFirst)
{
    XpInstanceGuard first("TrailmarkMutex");
    ASSERT_TRUE(first.Acquire(Counter()));
    EXPECT_EQ(first.LockPath(), (runtime_ / "TrailmarkMutex.lock").string());

    XpInstanceGuard second("TrailmarkMutex");
    EXPECT_FALSE(second.Acquire(nullptr));
    EXPECT_TRUE(second.IsHeldElsewhere());
    EXPECT_TRUE(second.RequestActivation());
    EXPECT_TRUE(WaitForActivations(1));

    // Once the first has ended, the next start holds the lock itself.
    first.Release();
    EXPECT_FALSE(second.RequestActivation());
    XpInstanceGuard third("TrailmarkMutex");
    EXPECT_TRUE(third.Acquire(nullptr));
}

TEST_F(XpInstanceGuardTest, AnotherProcessIsRefusedAndItsRequestArrives)
{
    XpInstanceGuard first("TrailmarkMutex");
    ASSERT_TRUE(first.Acquire(Counter()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        XpInstanceGuard later("TrailmarkMutex");
        const bool refused = !later.Acquire(nullptr) && later.IsHeldElsewhere();
        _exit(refused && later.RequestActivation() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(WaitForActivations(1));
}

TEST_F(XpInstanceGuardTest, StaleSocketOfAnEndedInstanceDoesNotBlockTheStart)
{
    std::ofstream(runtime_ / "TrailmarkMutex.socket") << "left over";
    XpInstanceGuard guard("TrailmarkMutex");
    ASSERT_TRUE(guard.Acquire(Counter()));
    XpInstanceGuard later("TrailmarkMutex");
    EXPECT_TRUE(later.RequestActivation());
    EXPECT_TRUE(WaitForActivations(1));
}

TEST_F(XpInstanceGuardTest, RuntimeFolderOthersCanWriteIsNotUsed)
{
    chmod(runtime_.c_str(), 0777);
    const std::string folder = XpInstanceGuard::RuntimeFolder();
    EXPECT_EQ(folder, folder_.NativePath("trailmark-" + std::to_string(getuid())));
    struct stat info = {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A later start learns whether the holder's window came to the front: a holder without
// a window to show, or one that never answers (it hangs, or drops the request), makes
// the request fail, so that the later start can say so instead of ending silently.
TEST_F(XpInstanceGuardTest, TheRequestSucceedsOnlyWhenTheHolderShowsItsWindow)
{
    const struct
    {
        const char* holder;
        std::function<void(const XpInstanceGuard::Reply&)> answer;
        bool shown;
    } cases[] = {
        {"shows its window", [](const XpInstanceGuard::Reply& reply) { reply(true); }, true},
        {"has no window to show", [](const XpInstanceGuard::Reply& reply) { reply(false); }, false},
        {"drops the request unanswered", [](const XpInstanceGuard::Reply&) {}, false},
        {"answers from another thread",
         [](const XpInstanceGuard::Reply& reply) { std::thread([reply] { reply(true); }).join(); },
         true},
    };
    for (const auto& test : cases)
    {
        XpInstanceGuard holder("TrailmarkMutex");
        ASSERT_TRUE(holder.Acquire(test.answer)) << test.holder;
        XpInstanceGuard later("TrailmarkMutex");
        EXPECT_FALSE(later.Acquire(nullptr)) << test.holder;
        EXPECT_EQ(later.RequestActivation(), test.shown) << test.holder;
    }
}

// Where the guard cannot be made at all (no private folder, a name taken by something
// that is not this user's lock file), nothing holds it for an instance of ours: Acquire
// says why, reports no holder, and talks to nothing found under the name.
TEST_F(XpInstanceGuardTest, AGuardThatCannotBeMadeSaysWhyAndAsksNobody)
{
    const std::filesystem::path squatted =
        folder_.NativePath("trailmark-" + std::to_string(getuid()));
    struct Case
    {
        const char* why;
        bool runtimeMissing;
        std::function<void()> squat;
        const char* said;
    };
    const Case cases[] = {
        {"the temporary folder's name is a file", true,
         [&] { std::ofstream(squatted) << "someone else's"; }, "is not a folder"},
        {"the temporary folder's name is a folder others can change", true,
         [&]
         {
             std::filesystem::create_directory(squatted);
             chmod(squatted.c_str(), 0777);
         },
         "is not a folder"},
        {"the temporary folder's name is a link", true,
         [&] { std::filesystem::create_directory_symlink(runtime_, squatted); }, "is not a folder"},
        {"the lock file is a link", false,
         [&] {
             std::filesystem::create_symlink(runtime_ / "elsewhere",
                                             runtime_ / "TrailmarkMutex.lock");
         },
         "cannot open"},
        {"the lock file is a folder", false,
         [&] { std::filesystem::create_directory(runtime_ / "TrailmarkMutex.lock"); },
         "cannot open"},
        {"the lock file is a pipe", false,
         [&] { mkfifo((runtime_ / "TrailmarkMutex.lock").c_str(), 0600); }, "is not a file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        std::filesystem::remove_all(squatted);
        std::filesystem::remove_all(runtime_);
        std::filesystem::create_directory(runtime_);
        chmod(runtime_.c_str(), 0700);
        const std::filesystem::path runtime = c.runtimeMissing ? runtime_ / "missing" : runtime_;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        c.squat();
        // A listener under the socket's name, which a request would reach.
        const std::filesystem::path socketFolder = c.runtimeMissing ? squatted : runtime_;
        int listening = -1;
        if (std::filesystem::is_directory(socketFolder))
            listening = ListenAt(socketFolder / "TrailmarkMutex.socket");

        XpInstanceGuard guard("TrailmarkMutex");
        EXPECT_FALSE(guard.Acquire(Counter()));
        EXPECT_FALSE(guard.IsHeldElsewhere());
        EXPECT_NE(guard.Problem().find(c.said), std::string::npos) << guard.Problem();
        if (listening >= 0)
        {
            pollfd asked = {listening, POLLIN, 0};
            EXPECT_EQ(poll(&asked, 1, 0), 0) << "something talked to the squatter";
            close(listening);
        }
    }
}

} // namespace
