#pragma once

// Debug lines for developers: formatted like XpString::Format and written to stderr,
// only when the environment variable TRAILMARK_DEBUG is set. An empty line, or one of
// more than 16382 characters, is dropped whole rather than cut.

#include "foundation/XpString.h"

// Writes one formatted line (a line feed is added). Returns whether it was written.
bool XpDebugTraceText(const XpString& text);

template <typename... Args> bool XpDebugTrace(const wchar_t* format, const Args&... args)
{
    XpString text;
    text.Format(format, args...);
    return XpDebugTraceText(text);
}
