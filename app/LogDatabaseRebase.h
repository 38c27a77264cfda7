#pragma once
// After the start-up move the moved logs live in the user log folder: the log database's
// paths of those logs are pointed there. A line is changed only when its log is no longer
// at the stored path but is in the user log folder, so a log that failed to move (still
// at its old place) and every other log keep their lines byte for byte.
//
// A moved log that was kept beside a different log of its name has another name in the
// user log folder; its line follows it there, never to the other log.
#include <string>
#include <utility>
#include <vector>

#include "foundation/XpString.h"

class LogDatabaseRebase
{
public:
    // Former path and new path of each moved log that did not keep its name.
    using Renames = std::vector<std::pair<XpString, XpString>>;

    // Rewrites the database file in one step (a new file renamed over it). True when the
    // file was rewritten or holds nothing to change, also when there is no database yet;
    // false when it cannot be read or written.
    static bool Run(const XpString& databasePath, const XpString& userLogFolder,
                    const Renames& renamed = {});

    // One stored line (UTF-8, with or without its line end): the line with its path
    // field pointed into the folder, or the line unchanged.
    static std::string RebaseLine(const std::string& line, const XpString& userLogFolder,
                                  const Renames& renamed = {});
};
