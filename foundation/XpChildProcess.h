#pragma once
// A helper program run as a child of this process, spoken to over two pipes: its standard
// input is fed by WriteSome, its standard output read by ReadSome, and its standard error
// is this process's own. The pipe ends kept here are close-on-exec, so a child started on
// one thread never holds another child's pipes open; SIGPIPE is ignored from the first
// start on, so writing to a child that is gone fails with an error instead of ending this
// process. A child is always reaped: by IsRunning once it has ended, by WaitOrKill, or by
// the destructor, which kills one that still runs. After it was reaped it is never
// signalled again (its process id may belong to another program by then).
//
// One object is used by one thread at a time.

#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class XpChildProcess
{
public:
    XpChildProcess() = default;
    // Closes both pipes, then kills and reaps a child that has not ended.
    ~XpChildProcess();
    XpChildProcess(const XpChildProcess&) = delete;
    XpChildProcess& operator=(const XpChildProcess&) = delete;

    // Starts the program at an absolute path; `arguments` follow the program's own path in
    // its argument vector, each as it is (no shell). XP_E_INVALID_STATE when this object
    // already started one, XP_E_INVALID_ARG for a relative path, XP_E_GENERIC when the
    // program cannot be started (missing, not executable, no pipes).
    XpError Start(const XpString& program, const std::vector<XpString>& arguments);

    bool IsStarted() const { return pid_ > 0; }
    pid_t GetProcessId() const { return pid_; }
    // False once the child has ended (and has been reaped here); never waits.
    bool IsRunning();
    // The exit code once the child has ended, or 128 + the signal that ended it; -1 before.
    int GetExitCode() const { return exitCode_; }

    // One write of at most `count` bytes: 0 with *written > 0, XP_E_CANNOT_WRITE when the
    // child no longer reads (it closed its input or is gone) or the write failed.
    XpError WriteSome(const void* data, size_t count, size_t* written);
    // One read of at most `count` bytes, waiting at most timeoutMs (-1: no limit) for the
    // first byte: 0 with *got > 0; XP_E_END_OF_DATA when the child closed its output (a read
    // of no bytes: it is gone, waiting again would never end); XP_E_TIMEOUT when nothing
    // came in time; XP_E_CANNOT_READ for any other failure.
    XpError ReadSome(void* buffer, size_t count, size_t* got, int timeoutMs);
    // Closes the child's input, which a well-behaved child reads as the end of its work.
    void CloseInput();

    // Waits up to timeoutMs for the child to end and kills it when it has not; the child
    // is reaped in both cases. True when it ended by itself.
    bool WaitOrKill(int timeoutMs);
    // Kills the child at once (when it still runs) and reaps it.
    void Kill();

private:
    void Reap(int status);
    void ClosePipes();

    pid_t pid_ = -1;
    bool reaped_ = false;
    int exitCode_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};
