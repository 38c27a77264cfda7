#pragma once
// Saving a file that the system owns (registry hives, property lists, databases): the
// new bytes go to a temporary file beside the target, are flushed to the disk, and only
// then renamed over the target. A failure at any step leaves the old file as it was and
// removes the temporary file; the caller hears the failure, never a success.
//
// A path that is a symbolic link (a settings file kept in a dotfiles folder) is written
// through: the file the link leads to is replaced, beside itself, and the link stays.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "foundation/XpError.h"

// Replaces (or creates) the file at `nativePath` with `bytes`. An existing file keeps its
// permission bits; a new one gets `newFileMode` (less the umask).
XpError XpWriteFileAtomically(const std::string& nativePath, std::string_view bytes,
                              mode_t newFileMode = 0644);

// The file a chain of links at `path` leads to, which need not exist yet (a dangling
// link is written through as well); `path` itself when it is no link. 0 or the errno
// that stopped the walk.
int XpFollowLinks(const std::string& path, std::string* target);

// Keeps `bytes` beside the file at `nativePath` under the first free name of
// "<path>.bad", "<path>.bad-2", ..., so that text a rewrite is about to drop (lines that
// did not read) is still there for a person to look at.
XpError XpKeepAside(const std::string& nativePath, std::string_view bytes);
