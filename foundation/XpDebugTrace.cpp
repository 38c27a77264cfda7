#include "foundation/XpDebugTrace.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// The line buffer holds 16384 characters: the text, the line feed and the terminator.
constexpr int kMaxTextLength = 16382;
} // namespace

bool XpDebugTraceText(const XpString& text)
{
    if (text.IsEmpty() || text.GetLength() > kMaxTextLength)
        return false;
    if (std::getenv("TRAILMARK_DEBUG") == nullptr)
        return false;
    XpStringA line = text.ToNarrow();
    line += '\n';
    std::fwrite(line.GetString(), 1, static_cast<size_t>(line.GetLength()), stderr);
    return true;
}
