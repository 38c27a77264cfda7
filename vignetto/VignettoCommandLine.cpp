/*
 * Reads the arguments strictly by position and leaves the defaults standing for whatever does not
 * fit.
 */
#include "vignetto/VignettoCommandLine.h"

VignettoCommandLine::VignettoCommandLine(const std::vector<XpString>& arguments)
{
    const size_t count = arguments.size();
    if (count < 2 || arguments[1] != L"/extract")
        return;
    run_ = true;
    size_t expected = 3;
    if (count >= 3 && arguments[2] == L"/lowpri")
    {
        lowPriority_ = true;
        expected = 4;
    }
    // One argument too many drops only the folder.
    if (count == expected)
    {
        hasFolder_ = true;
        folder_ = arguments[count - 1];
    }
}
