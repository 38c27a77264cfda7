/*
 * Process-wide setup for a child that talks to its parent over standard input and output, plus a
 * path helper. The settings act on the whole process.
 */
#include "foundation/XpHelperProgram.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"

void XpIgnoreBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

void XpLowerProgramPriority(int niceness)
{
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    // getpriority may rightly return -1, so only errno, cleared beforehand, tells a failure. A
    // higher number means lower priority: 0 moves to 10, 15 stays.
    if (errno == 0 && current < niceness)
        setpriority(PRIO_PROCESS, 0, niceness);
}

XpParentChannels XpTakeParentChannels()
{
    XpParentChannels channels;
    channels.request = STDIN_FILENO;
    fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC);
    // Starting at 3 keeps the copy off the standard descriptors. Standard output is redirected
    // only once this copy exists.
    channels.reply = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (channels.reply >= 0)
        dup2(STDERR_FILENO, STDOUT_FILENO);
    return channels;
}

XpString XpMakeAbsolutePath(const XpString& path)
{
    if (!path.IsEmpty() && path[0] == XP_PATH_SEPARATOR)
        return path;
    // With a null buffer getcwd allocates the result itself, hence the free below.
    char* current = ::getcwd(nullptr, 0);
    if (current == nullptr)
        return XpString();
    const XpString folder = XpFileSys::FromNative(current);
    std::free(current);
    return path.IsEmpty() ? folder : XpPathCombine(folder, path);
}
