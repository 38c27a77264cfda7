#pragma once
// The moment a complete new picture file takes the picture's place (or appears as its
// copy) can be held back by whoever runs the write. A save that writes several pictures
// at once lets each new file be made, checked and flushed in parallel, but lets it take
// effect only in the order of the list, and not at all once the save has stopped: so the
// pictures changed are exactly those a save of one file after the other would change.
//
// The gate belongs to the writing thread: a worker installs one around a write, and the
// picture writers ask it after the new file is complete and before it replaces anything.
// Without a gate nothing waits and nothing is flushed early.
//
// The gate also takes over what a save of many files does once rather than per file:
// removing a folder's leftovers, flushing a folder after the renames into it, and closing
// the replaced pictures (which frees their space) off the path the save waits on.

#include <memory>
#include <string>

#include "foundation/XpError.h"

class XpAbstractFile;

class IXpCommitGate
{
public:
    virtual ~IXpCommitGate() = default;
    // Blocks until the new file may take effect (true) or must be dropped (false).
    virtual bool WaitForCommit() = 0;
    // True when the leftovers of killed writes in `folder` are still to be removed; a
    // save of many files in one folder removes them once, not before every file.
    virtual bool ClaimLeftoverSweep(const std::string& folder) = 0;
    // A new file was renamed into `folder`: true when the save flushes the folder itself,
    // once for all its files, before it reports its end (and reports a failure then);
    // false when the writer must flush it now.
    virtual bool DeferFolderFlush(const std::string& folder) = 0;
    // The picture a new file has just replaced, still open: closing it frees the old
    // content on the disk, which takes a while, so the gate closes it once the save has
    // moved on.
    virtual void ReleaseReplaced(std::unique_ptr<XpAbstractFile> replaced) = 0;
};

// Installs a gate for the calling thread for the object's lifetime.
class XpScopedCommitGate
{
public:
    explicit XpScopedCommitGate(IXpCommitGate* gate);
    ~XpScopedCommitGate();
    XpScopedCommitGate(const XpScopedCommitGate&) = delete;
    XpScopedCommitGate& operator=(const XpScopedCommitGate&) = delete;

private:
    IXpCommitGate* previous_;
};

// Asked by a writer whose new file is complete in `target`: with a gate on this thread,
// the file is flushed first (so the disk wait overlaps other writes) and then the gate
// decides; XP_E_CANCELLED when the file must be dropped. Without a gate: XP_S_OK at once.
XpError XpAwaitCommit(XpAbstractFile& target);
// Asked by a writer before it sweeps `folder` for leftovers: without a gate, always.
bool XpClaimLeftoverSweep(const std::string& folder);
// Asked by a writer that renamed a new file into `folder`: true when the gate's save
// flushes the folder later; without a gate, false.
bool XpDeferFolderFlush(const std::string& folder);
// Hands the replaced picture to the gate; without a gate it is closed here.
void XpReleaseReplaced(std::unique_ptr<XpAbstractFile> replaced);
