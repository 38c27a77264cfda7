#pragma once
// The thumbnail child from start to end: reads the command line, prepares the process
// and the channel, finds the plug-in folder and serves the main program until it quits.
#include <vector>

#include "foundation/XpString.h"

class VignettoProgram
{
public:
    // Always 0, whatever happened: the main program learns about failures from the
    // replies, not from the exit code.
    static int Main(int argc, char** argv);

    // The folder to load plug-ins from: the given folder made absolute when it is an
    // existing folder, empty (no plug-ins) when it is not, the shared default without
    // one.
    static XpString PluginFolder(bool hasFolder, const XpString& folder);

private:
    static std::vector<XpString> WideArguments(int argc, char** argv);
    static void LowerPriority();
};
