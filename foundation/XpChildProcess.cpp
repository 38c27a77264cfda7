/*
 * Spawns a program with one pipe to its standard input and one from its standard output, then
 * tracks it until it is reaped. Start builds both pipes, spawns, and keeps only the parent's ends.
 * WriteSome and ReadSome each transfer one piece, so callers loop for longer messages. IsRunning,
 * WaitOrKill and Kill share the process id and the reaped flag: once the flag is set, none of them
 * waits for or signals that id again. The id itself stays set, so one object serves one successful
 * start.
 */
#include "foundation/XpChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/XpFileFault.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpSpawnSetup.h"

// The child receives this process's own environment unchanged.
extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

// How often WaitOrKill looks whether the child has ended.
constexpr auto kWaitStep = std::chrono::milliseconds(5);

void IgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct sigaction current
                       {
                       };
                       // Only the default action is replaced, so a SIGPIPE handler the program
                       // installed itself stays in force.
                       if (::sigaction(SIGPIPE, nullptr, &current) == 0 &&
                           current.sa_handler == SIG_DFL)
                           ::signal(SIGPIPE, SIG_IGN);
                   });
}

void CloseQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Resetting to -1 makes a second call harmless. Otherwise it could close an unrelated file
    // that has since been given the same number.
    fd = -1;
}

// A pipe whose both ends are close-on-exec and above the three standard descriptors, so
// that dup2 onto 0 or 1 in the child always makes a fresh, inheritable copy.
bool MakePipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    for (int i = 0; i < 2; ++i)
    {
        if (ends[i] > STDERR_FILENO)
            continue;
        // If standard input was closed, pipe2 may return 0 and 3; the 0 is then moved to the first
        // free number from 3 up. Left at 0, dup2 onto itself would do nothing and the end would
        // stay close-on-exec. A failed move stores -1, which the check after the loop catches.
        const int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(ends[i]);
        ends[i] = moved;
    }
    if (ends[0] >= 0 && ends[1] >= 0)
        return true;
    CloseQuietly(ends[0]);
    CloseQuietly(ends[1]);
    return false;
}

// The child starts with default signals, its input and output on the given pipe ends.
void PrepareSpawn(XpSpawnSetup& setup, int input, int output)
{
    setup.ResetSignals();
    posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, output, STDOUT_FILENO);
}

int RemainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A passed deadline gives 0, because poll takes a negative timeout as no limit.
    return left < 0 ? 0 : int(left);
}

} // namespace

XpChildProcess::~XpChildProcess()
{
    // The pipes close before the kill, though the child gets no grace period in between. Kill does
    // nothing when the child was already reaped or never started.
    ClosePipes();
    Kill();
}

XpError XpChildProcess::Start(const XpString& program, const std::vector<XpString>& arguments)
{
    // The id is set only after a successful spawn, so a failed start may be tried again on the
    // same object.
    if (pid_ > 0)
        return XP_E_INVALID_STATE;
    if (program.IsEmpty() || program.GetString()[0] != L'/')
        return XP_E_INVALID_ARG;
    const std::string path = XpFileSys::Native(program);
    if (XpFileFaultCheck(XpFileCall::Spawn, path.c_str()) != 0)
        return XP_E_GENERIC;
    IgnoreBrokenPipes();

    int requests[2] = {-1, -1};
    int replies[2] = {-1, -1};
    if (!MakePipe(requests))
        return XP_E_GENERIC;
    if (!MakePipe(replies))
    {
        CloseQuietly(requests[0]);
        CloseQuietly(requests[1]);
        return XP_E_GENERIC;
    }

    std::vector<std::string> texts{path};
    for (const XpString& argument : arguments)
        texts.push_back(XpFileSys::Native(argument));
    std::vector<char*> argv;
    // Pointers are taken only once the vector is complete, since a later push_back could move the
    // strings and leave argv dangling.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    XpSpawnSetup setup;
    PrepareSpawn(setup, requests[0], replies[1]);
    pid_t child = -1;
    const int failure = ::posix_spawn(&child, path.c_str(), &setup.actions, &setup.attributes,
                                      argv.data(), environ);
    // The child's ends belong to the child alone from here on.
    CloseQuietly(requests[0]);
    // If this process kept the write end of the replies open, ReadSome would never see the end of
    // the output. Likewise, keeping the read end of the requests would hide from WriteSome that
    // the child is gone.
    CloseQuietly(replies[1]);
    // posix_spawn returns its error number directly. No child exists in this case, so the parent's
    // ends are closed as well.
    if (failure != 0)
    {
        CloseQuietly(requests[1]);
        CloseQuietly(replies[0]);
        return XP_E_GENERIC;
    }
    pid_ = child;
    reaped_ = false;
    exitCode_ = -1;
    toChild_ = requests[1];
    fromChild_ = replies[0];
    return XP_S_OK;
}

bool XpChildProcess::IsRunning()
{
    if (pid_ <= 0 || reaped_)
        return false;
    int status = 0;
    pid_t result;
    do
    {
        result = ::waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    // With WNOHANG, zero means that the child exists and has not changed state.
    if (result == 0)
        return true;
    if (result == pid_)
    {
        Reap(status);
        return false;
    }
    // Someone else reaped it (no such child any more): it has ended for us too.
    reaped_ = true;
    return false;
}

XpError XpChildProcess::WriteSome(const void* data, size_t count, size_t* written)
{
    *written = 0;
    if (toChild_ < 0)
        return XP_E_CANNOT_WRITE;
    if (count == 0)
        return XP_S_OK;
    ssize_t put;
    do
    {
        // The pipe is in blocking mode, so this call can wait while the pipe is full and the child
        // is not reading.
        put = ::write(toChild_, data, count);
    } while (put < 0 && errno == EINTR);
    // Zero bytes also count as a failure, so success with a nonzero count means progress and a
    // caller's loop cannot stall.
    if (put <= 0)
        return XP_E_CANNOT_WRITE;
    *written = size_t(put);
    return XP_S_OK;
}

XpError XpChildProcess::ReadSome(void* buffer, size_t count, size_t* got, int timeoutMs)
{
    *got = 0;
    if (fromChild_ < 0)
        return XP_E_CANNOT_READ;
    if (count == 0)
        return XP_S_OK;
    // The deadline is fixed once, so retries do not extend the wait: with a limit of 200 ms and an
    // interruption after 150, the next poll gets about 50.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;)
    {
        struct pollfd wanted
        {
            fromChild_, POLLIN, 0
        };
        const int ready = ::poll(&wanted, 1, timeoutMs < 0 ? -1 : RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return XP_E_CANNOT_READ;
        if (ready == 0)
            return XP_E_TIMEOUT;
        // The kind of event is not examined. After a hang-up, read still delivers what is left in
        // the pipe and only then returns 0, so no last output is lost.
        const ssize_t bytes = ::read(fromChild_, buffer, count);
        if (bytes < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (bytes < 0)
            return XP_E_CANNOT_READ;
        if (bytes == 0)
            return XP_E_END_OF_DATA;
        *got = size_t(bytes);
        return XP_S_OK;
    }
}

void XpChildProcess::CloseInput()
{
    CloseQuietly(toChild_);
}

bool XpChildProcess::WaitOrKill(int timeoutMs)
{
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;)
    {
        // The child is checked before the deadline, so a timeout of 0 still notices one that has
        // already ended. An object that never started a child returns false.
        if (!IsRunning())
            return pid_ > 0;
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kWaitStep);
    }
    Kill();
    return false;
}

void XpChildProcess::Kill()
{
    // This guard also keeps an id of -1 away from kill, which would take it as every process this
    // one may signal.
    if (pid_ <= 0 || reaped_)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    pid_t result;
    do
    {
        // This wait has no time limit; it follows SIGKILL, which a process cannot catch or ignore.
        result = ::waitpid(pid_, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result == pid_)
        Reap(status);
    else
        reaped_ = true;
}

void XpChildProcess::Reap(int status)
{
    reaped_ = true;
    // A child that exits with 3 gives 3, and one ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    exitCode_ = WIFEXITED(status)     ? WEXITSTATUS(status)
                : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                      : -1;
}

void XpChildProcess::ClosePipes()
{
    CloseQuietly(toChild_);
    CloseQuietly(fromChild_);
}
