#include "vignetto/VignettoProgram.h"

#include <string>

#include "foundation/XpFileOperation.h"
#include "foundation/XpHelperProgram.h"
#include "foundation/XpUtf8.h"
#include "media/_XpMoviePluginManager_Win.h"
#include "vignetto/ThumbnailServer.h"
#include "vignetto/VignettoCommandLine.h"

namespace
{

// "Below normal": clearly behind the user's own work, yet not idle.
constexpr int kLowNice = 10;

} // namespace

std::vector<XpString> VignettoProgram::WideArguments(int argc, char** argv)
{
    std::vector<XpString> arguments;
    for (int i = 0; i < argc; ++i)
    {
        const std::wstring wide = XpUtf8::Decode(argv[i]);
        arguments.emplace_back(wide.c_str(), int(wide.size()));
    }
    return arguments;
}

void VignettoProgram::LowerPriority()
{
    // Set before any thread exists, so the decoders' threads inherit it. A process that
    // already runs lower stays where it is.
    XpLowerProgramPriority(kLowNice);
}

XpString VignettoProgram::PluginFolder(bool hasFolder, const XpString& folder)
{
    if (!hasFolder)
        return GetSharedComponentFolder();
    if (!XpFileOperation::IsDirectory(folder))
        return XpString();
    return XpMakeAbsolutePath(folder);
}

int VignettoProgram::Main(int argc, char** argv)
{
    const VignettoCommandLine commandLine(WideArguments(argc, argv));
    if (!commandLine.ShouldRun())
        return 0;
    // A main program that is gone makes a reply fail with EPIPE instead of ending us.
    XpIgnoreBrokenPipes();
    if (commandLine.LowPriority())
        LowerPriority();
    const XpParentChannels channels = XpTakeParentChannels();
    ThumbnailServer server(PluginFolder(commandLine.HasFolder(), commandLine.GetFolder()),
                           channels.request, channels.reply);
    server.Run();
    return 0;
}
