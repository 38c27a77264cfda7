// The single-instance lock and the activation request from a later instance.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/XpInstanceGuard.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace
{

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

} // namespace
