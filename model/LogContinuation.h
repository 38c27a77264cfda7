#pragma once
// Whether a log in the log folder may give way to a file of the same name: only when the
// file holds the same log, that is the log's bytes from its start on (the same file again,
// or the logger went on writing it). Any other file of that name is a different log, such
// as one the user merged, and replacing it would lose the user's work.

#include "foundation/XpString.h"

// True when `candidate` begins with every byte of `existing`. A file that cannot be read
// whole counts as different, so that nothing is replaced on a doubt.
bool IsSameLogOrContinued(const XpString& existing, const XpString& candidate);
