// A child on two pipes: the conversation, its end seen as the end of the data, children
// that are gone or do not end, failures to start, and the descriptors a child inherits.
#include "foundation/XpChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/XpFileFault.h"

namespace
{

const XpString kShell = L"/bin/sh";

XpChildProcess* StartShell(XpChildProcess& child, const wchar_t* script)
{
    EXPECT_EQ(child.Start(kShell, {L"-c", script}), XP_S_OK);
    return &child;
}

bool WriteAll(XpChildProcess& child, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        size_t written = 0;
        if (child.WriteSome(text.data() + done, text.size() - done, &written) != XP_S_OK)
            return false;
        done += written;
    }
    return true;
}

// Everything the child writes until it closes its output.
std::string ReadToEnd(XpChildProcess& child)
{
    std::string all;
    char buffer[256];
    size_t got = 0;
    XpError result;
    while ((result = child.ReadSome(buffer, sizeof buffer, &got, 10000)) == XP_S_OK)
        all.append(buffer, got);
    EXPECT_EQ(result, XP_E_END_OF_DATA);
    return all;
}

bool IsGone(pid_t pid)
{
    // Reaped children are no children of ours any more.
    return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

TEST(XpChildProcess, TalksOverBothPipesAndSeesTheEnd)
{
    XpChildProcess child;
    StartShell(child, L"cat; echo bye");
    EXPECT_TRUE(child.IsRunning());
    ASSERT_TRUE(WriteAll(child, "hello "));
    child.CloseInput();
    EXPECT_EQ(ReadToEnd(child), "hello bye\n");
    // A read after the end stays a failure: the child is gone, nothing will come.
    char byte = 0;
    size_t got = 1;
    EXPECT_EQ(child.ReadSome(&byte, 1, &got, 100), XP_E_END_OF_DATA);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(child.WaitOrKill(10000));
    EXPECT_EQ(child.GetExitCode(), 0);
    EXPECT_TRUE(IsGone(child.GetProcessId()));
}

TEST(XpChildProcess, ArgumentsArriveAsTheyAre)
{
    XpChildProcess child;
    ASSERT_EQ(child.Start(kShell, {L"-c", L"printf '%s|' \"$@\"", L"sh", L"two words", L"*",
                                   L"$HOME", L""}),
              XP_S_OK);
    EXPECT_EQ(ReadToEnd(child), "two words|*|$HOME||");
}

TEST(XpChildProcess, StartFailures)
{
    XpChildProcess missing;
    EXPECT_EQ(missing.Start(L"/nonexistent/folder/program", {}), XP_E_GENERIC);
    EXPECT_FALSE(missing.IsStarted());
    EXPECT_FALSE(missing.IsRunning());

    XpChildProcess relative;
    EXPECT_EQ(relative.Start(L"sh", {L"-c", L"true"}), XP_E_INVALID_ARG);

    XpChildProcess twice;
    StartShell(twice, L"true");
    EXPECT_EQ(twice.Start(kShell, {L"-c", L"true"}), XP_E_INVALID_STATE);

    XpFileFault refused(XpFileCall::Spawn, EACCES);
    XpChildProcess injected;
    EXPECT_EQ(injected.Start(kShell, {L"-c", L"true"}), XP_E_GENERIC);
    EXPECT_EQ(refused.Hits(), 1);
}

TEST(XpChildProcess, WritingToAChildThatIsGoneFails)
{
    XpChildProcess child;
    StartShell(child, L"exec 0<&-; exit 3");
    EXPECT_TRUE(child.WaitOrKill(10000));
    EXPECT_EQ(child.GetExitCode(), 3);
    // Without SIGPIPE ignored this write would end the test program.
    const std::string big(1 << 20, 'x');
    EXPECT_FALSE(WriteAll(child, big));
}

TEST(XpChildProcess, ASilentChildTimesOutAndOneThatStaysIsKilled)
{
    XpChildProcess child;
    StartShell(child, L"trap '' TERM INT HUP; exec sleep 600");
    char byte = 0;
    size_t got = 0;
    EXPECT_EQ(child.ReadSome(&byte, 1, &got, 50), XP_E_TIMEOUT);
    child.CloseInput();
    EXPECT_FALSE(child.WaitOrKill(50));
    EXPECT_EQ(child.GetExitCode(), 128 + SIGKILL);
    EXPECT_TRUE(IsGone(child.GetProcessId()));
    EXPECT_FALSE(child.IsRunning());
}

TEST(XpChildProcess, DestroyingKillsAndReapsARunningChild)
{
    pid_t pid = -1;
    {
        XpChildProcess child;
        StartShell(child, L"exec sleep 600");
        pid = child.GetProcessId();
        ASSERT_GT(pid, 0);
    }
    EXPECT_TRUE(IsGone(pid));
}

TEST(XpChildProcess, AChildHoldsNoOtherChildsPipes)
{
    XpChildProcess first;
    StartShell(first, L"exec cat");
    const std::string pipes = "/proc/" + std::to_string(first.GetProcessId()) + "/fd/";
    std::vector<std::string> firstPipes;
    for (const char* fd : {"0", "1"})
    {
        char target[128] = {};
        ASSERT_GT(::readlink((pipes + fd).c_str(), target, sizeof target - 1), 0);
        firstPipes.push_back(target);
    }
    XpChildProcess second;
    StartShell(second, L"for f in /proc/$$/fd/*; do readlink $f; done");
    const std::string seen = ReadToEnd(second);
    for (const std::string& pipe : firstPipes)
        EXPECT_EQ(seen.find(pipe), std::string::npos) << pipe << " in " << seen;
    // The first child still works: the second did not keep its input open.
    first.CloseInput();
    EXPECT_EQ(ReadToEnd(first), "");
}

} // namespace
