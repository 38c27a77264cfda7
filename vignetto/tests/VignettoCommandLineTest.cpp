// The child's command line: the exact "/extract" gate and where a folder is taken.
#include <gtest/gtest.h>

#include "vignetto/VignettoCommandLine.h"

namespace
{

// Each row is a whole argument list, program name included. A folder needs an exact count: three
// arguments, or four after "/lowpri". The last row has five, so it keeps the low priority but gets
// no folder.
TEST(VignettoCommandLineTest, SwitchesAndFolderPositions)
{
    const struct
    {
        std::vector<const wchar_t*> arguments;
        bool run;
        bool lowPriority;
        bool hasFolder;
        // Stays empty wherever hasFolder is false, so an ignored argument must not leak into the
        // folder.
        const wchar_t* folder;
    } cases[] = {
        {{L"vignetto"}, false, false, false, L""},
        {{L"vignetto", L"/EXTRACT"}, false, false, false, L""},
        {{L"vignetto", L"/lowpri", L"/extract"}, false, false, false, L""},
        {{L"vignetto", L"/extract"}, true, false, false, L""},
        {{L"vignetto", L"/extract", L"/lowpri"}, true, true, false, L""},
        {{L"vignetto", L"/extract", L"/plugins"}, true, false, true, L"/plugins"},
        {{L"vignetto", L"/extract", L"/lowpri", L"/plugins"}, true, true, true, L"/plugins"},
        // A folder before "/lowpri" is not where a folder is taken: default folder,
        // normal priority.
        {{L"vignetto", L"/extract", L"/plugins", L"/lowpri"}, true, false, false, L""},
        {{L"vignetto", L"/extract", L"/LOWPRI", L"/plugins"}, true, false, false, L""},
        {{L"vignetto", L"/extract", L"/lowpri", L"/a", L"/b"}, true, true, false, L""},
    };
    for (const auto& c : cases)
    {
        std::vector<XpString> arguments;
        std::wstring trace;
        for (const wchar_t* argument : c.arguments)
        {
            arguments.emplace_back(argument);
            trace += std::wstring(argument) + L" ";
        }
        // Narrowing unit by unit is enough here because all arguments in the table are plain
        // ASCII.
        SCOPED_TRACE(std::string(trace.begin(), trace.end()));
        const VignettoCommandLine commandLine(arguments);
        // All four values are checked even when the program is not to run, which shows that a
        // rejected command line leaves every default untouched.
        EXPECT_EQ(commandLine.ShouldRun(), c.run);
        EXPECT_EQ(commandLine.LowPriority(), c.lowPriority);
        EXPECT_EQ(commandLine.HasFolder(), c.hasFolder);
        EXPECT_EQ(commandLine.GetFolder(), c.folder);
    }
}

} // namespace
