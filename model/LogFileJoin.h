#pragma once
// The file work of a log merge: the first log's file whole, a line break when it lacks
// a final one, then the second log's file without its header line, written to a new
// file beside the first log (so it can later be renamed over it in one step) and flushed
// to the disk. The two log files are only read.

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class LogFileJoin
{
public:
    // Blocks are moved in this size; the second file's header line is looked for within
    // the first block only.
    static constexpr int kBlockSize = 65536;

    // On success the joined file's path; on failure nothing is left behind.
    static XpError Join(const XpString& first, const XpString& second, XpString* joined);

private:
    static XpError CreateTemporaryBeside(const XpString& path, XpString* temporary);
    static XpError WriteJoined(const XpString& first, const XpString& second,
                               const XpString& target);
};
