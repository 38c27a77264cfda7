// A signal that ends the session saves what the program keeps in memory, on the main
// loop's thread, and ends the process cleanly.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <glib.h>

#include "foundation/XpSessionEnd.h"
#include "foundation/XpUnbrokenStep.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace
{

// Runs a child that watches the session end and writes `saved` from its save handler,
// sends it `signal` once it is watching (and `beside`, when given, has begun on a thread
// of its own and said so through its argument), and returns its wait status.
int EndChildWith(int signal, const std::filesystem::path& saved,
                 const std::function<void(const std::function<void()>& ready)>& beside = nullptr)
{
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        close(ready[0]);
        XpSessionEnd::Watch([&saved] { std::ofstream(saved) << "saved"; });
        const auto tellReady = [&ready] { (void)!write(ready[1], "r", 1); };
        if (beside)
            std::thread([&beside, tellReady] { beside(tellReady); }).detach();
        else
            tellReady();
        // The program's main loop; only the signal ends it.
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(loop);
        _exit(3);
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(XpSessionEndTest, EachEndingSignalSavesAndEndsTheProcessCleanly)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
    {
        XpTestFolder folder;
        const std::filesystem::path saved = std::filesystem::path(folder.Native()) / "saved";
        const int status = EndChildWith(signal, saved);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "signal " << signal;
        std::ifstream in(saved);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved")
            << "signal " << signal;
    }
}

// A step under way when the session ends (a picture trading names with its new file) is
// let finish before the process ends; none begins after the end has begun.
TEST(XpSessionEndTest, TheEndWaitsForAStepUnderWay)
{
    XpTestFolder folder;
    const std::filesystem::path saved = std::filesystem::path(folder.Native()) / "saved";
    const std::filesystem::path finished = std::filesystem::path(folder.Native()) / "finished";
    const int status = EndChildWith(
        SIGTERM, saved,
        [&finished](const std::function<void()>& ready)
        {
            XpUnbrokenStep step;
            ready();
            // The end has begun once no other step may; a limit only ends a hung test.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (XpUnbrokenStep().Began() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::ofstream(finished) << (step.Began() ? "finished" : "never began");
        });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(finished);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "finished");
    EXPECT_TRUE(std::filesystem::exists(saved));
}

} // namespace
