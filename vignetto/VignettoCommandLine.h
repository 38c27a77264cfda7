#pragma once
// The child's command line, as the main program's movie reader writes it: "/extract",
// then "/lowpri" when it asks for a lowered priority, then the plug-in folder when it
// gives one. Switches are compared exactly, case included. Without "/extract" first the
// program does nothing; a folder is taken only in the second place, or in the third
// after "/lowpri", and the default folder is used otherwise.
#include <vector>

#include "foundation/XpString.h"

class VignettoCommandLine
{
public:
    // arguments[0] is the program's own name.
    explicit VignettoCommandLine(const std::vector<XpString>& arguments);

    bool ShouldRun() const { return run_; }
    bool LowPriority() const { return lowPriority_; }
    bool HasFolder() const { return hasFolder_; }
    const XpString& GetFolder() const { return folder_; }

private:
    bool run_ = false;
    bool lowPriority_ = false;
    bool hasFolder_ = false;
    XpString folder_;
};
