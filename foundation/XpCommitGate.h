#pragma once
// The moment a complete new picture file takes the picture's place (or appears as its
// copy) can be held back by whoever runs the write. A save that writes several pictures
// at once lets each new file be made, checked and flushed in parallel, but lets it take
// effect only in the order of the list, and not at all once the save has stopped: so the
// pictures changed are exactly those a save of one file after the other would change.
//
// The gate is the write's context, handed down the write path by whoever runs the write;
// the picture writers ask it after the new file is complete and before it replaces
// anything. A write on its own passes XpOpenCommitGate(): nothing waits and nothing is
// flushed early.
//
// The gate also takes over what a save of many files does once rather than per file:
// removing a folder's leftovers, flushing a folder after the renames into it, and closing
// the replaced pictures (which frees their space) off the path the save waits on.

#include <chrono>
#include <memory>
#include <string>

#include "foundation/XpError.h"

class XpAbstractFile;

class IXpCommitGate
{
public:
    virtual ~IXpCommitGate() = default;
    // Asked by a writer whose new file is complete in `target`: XP_S_OK when it may take
    // effect, XP_E_CANCELLED when it must be dropped, or the error of flushing it (a gate
    // that holds the file back flushes it first, so the disk wait overlaps other writes).
    virtual XpError AwaitCommit(XpAbstractFile& target) = 0;
    // True when the leftovers of killed writes in `folder` are still to be removed; a
    // save of many files in one folder removes them once, not before every file.
    virtual bool ClaimLeftoverSweep(const std::string& folder) = 0;
    // A new file was renamed into `folder`: true when the save flushes the folder itself,
    // once for all its files, before it reports its end (and reports a failure then);
    // false when the writer must flush it now.
    virtual bool DeferFolderFlush(const std::string& folder) = 0;
    // The picture a new file has just replaced, still open: closing it frees the old
    // content on the disk, which takes a while, so a save's gate closes it once the save
    // has moved on.
    virtual void ReleaseReplaced(std::unique_ptr<XpAbstractFile> replaced) = 0;
    // The new file that AwaitCommit let through holds the picture's name now; the old
    // picture is watched a short while longer, and can still take its name back. A save
    // of many files lets the next write take its place from here on and gives this one's
    // place among the writers to the next, so the watches of several pictures overlap
    // each other and the writing of the next ones instead of adding up.
    virtual void NamesTraded() = 0;
    // Asked while the old picture is watched after NamesTraded: without a wait while the
    // watch runs, with one (up to `upTo`, for the save to reach this write) once it is
    // over. kFinal: the save reached it, the old picture may go once its watch is over;
    // kWithdrawn: the save stopped before it, the names trade back and the picture stays
    // as it was; kOpen: neither yet.
    enum class Standing
    {
        kOpen,
        kFinal,
        kWithdrawn
    };
    virtual Standing AwaitReached(std::chrono::microseconds upTo) = 0;
};

// The gate of a write on its own: the new file takes effect at once, every write sweeps
// its folder and flushes it itself, and the replaced picture is closed here. It keeps no
// state, so any thread may use it.
IXpCommitGate& XpOpenCommitGate();
