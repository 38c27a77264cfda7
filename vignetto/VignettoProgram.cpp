#include "vignetto/VignettoProgram.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpUtf8.h"
#include "media/_XpMoviePluginManager_Win.h"
#include "vignetto/ThumbnailServer.h"
#include "vignetto/VignettoCommandLine.h"

namespace {

// "Below normal": clearly behind the user's own work, yet not idle.
constexpr int kLowNice = 10;

} // namespace

std::vector<XpString> VignettoProgram::WideArguments(int argc, char** argv)
{
    std::vector<XpString> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::wstring wide = XpUtf8::Decode(argv[i]);
        arguments.emplace_back(wide.c_str(), int(wide.size()));
    }
    return arguments;
}

void VignettoProgram::LowerPriority()
{
    // Set before any thread exists, so the decoders' threads inherit it. A process that
    // already runs lower stays where it is.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current < kLowNice)
        setpriority(PRIO_PROCESS, 0, kLowNice);
}

int VignettoProgram::TakeReplyChannel()
{
    const int reply = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (reply >= 0)
        dup2(STDERR_FILENO, STDOUT_FILENO);
    return reply;
}

XpString VignettoProgram::PluginFolder(bool hasFolder, const XpString& folder)
{
    if (!hasFolder)
        return GetSharedComponentFolder();
    if (!XpFileOperation::IsDirectory(folder))
        return XpString();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(XpFileSys::Native(folder), error);
    if (error)
        return XpString();
    return XpFileSys::FromNative(absolute.c_str());
}

int VignettoProgram::Main(int argc, char** argv)
{
    const VignettoCommandLine commandLine(WideArguments(argc, argv));
    if (!commandLine.ShouldRun())
        return 0;
    // A main program that is gone makes a reply fail with EPIPE instead of ending us.
    std::signal(SIGPIPE, SIG_IGN);
    if (commandLine.LowPriority())
        LowerPriority();
    fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC);
    const int reply = TakeReplyChannel();
    ThumbnailServer server(PluginFolder(commandLine.HasFolder(), commandLine.GetFolder()), STDIN_FILENO, reply);
    server.Run();
    return 0;
}
