#pragma once
// Replacing a picture without ever risking it: the complete new file is written beside
// the source under a locked temporary name (XpTemporaryFile.h), checked, flushed to the
// disk, given the source's permission bits and exchanged with the source in one step (so
// there is no moment without a picture). The source is never written; on any failure
// the temporary file is removed and the source stays byte for byte as it was.
//
// Another program may write the picture at any moment, by its name or through a file it
// opened earlier. One that holds it open for writing stops the replace; one that opens it
// for writing while the names trade is heard (XpWriteWatch.h) and waits. "What was read" is
// the picture as the open file was when it opened (XpFile::GetOpenedState), so an append
// right after the open is a change. The old picture is removed only once it is shown to be
// still exactly that, after the names traded and a short settle (a save of many pictures
// goes on with the next ones meanwhile: IXpCommitGate::NamesTraded), and in a last look
// right before its removal; a change seen then trades the names back. After that the new
// file is removed only when it is shown to be still exactly what was written; anything else
// stays beside the picture under a name no sweep removes, and the save reports the change.
#include <functional>

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class IXpCommitGate;
class XpAbstractFile;

// Writes the new picture into `target` (open for reading and writing, empty) from
// `source` (open read-only), and checks what it wrote.
using XpPictureWriter = std::function<XpError(XpAbstractFile& source, XpAbstractFile& target)>;

// XP_E_ACCESS_DENIED for a picture whose owner write bit is clear (a read-only picture is
// never replaced); XP_E_SOURCE_CHANGED when another program changed, replaced or removed
// the picture while the new file was written (the new file is dropped, the other
// program's change stays). A folder that
// cannot be flushed after the rename gives its error although the picture was replaced:
// the new name may not survive a crash. A save that writes many pictures passes its gate
// (XpCommitGate.h), which may flush each folder once at its end instead. The picture's
// extended attributes (the user's tags and comments, its access list) go over to the new
// file. Without a gate the write is on its own (XpOpenCommitGate).
XpError XpPictureReplace(const XpString& path, const XpPictureWriter& writer);
XpError XpPictureReplace(const XpString& path, const XpPictureWriter& writer, IXpCommitGate& gate);

// Moments inside the trade of names where a test acts as another program would; each is
// called on the writing thread, none by default.
struct XpReplaceSeam
{
    // After the last check of the picture, just before the names trade.
    std::function<void()> beforeExchange;
    // The names have traded; the old picture is not yet checked again.
    std::function<void()> afterExchange;
    // The old picture was watched and found unchanged; its last look and its removal
    // come next.
    std::function<void()> beforeRemove;
    // The old picture was changed: just before the names trade back.
    std::function<void()> beforeSwapBack;
    // As where the system does not tell of programs that open the picture for writing
    // (a file system without leases, another owner's picture): their writes are seen
    // only in its size and times. Lets a test act as another program on this thread.
    bool unheard = false;
};
XpError XpPictureReplace(const XpString& path, const XpPictureWriter& writer, IXpCommitGate& gate,
                         const XpReplaceSeam& seam);
// Writes a new file that must not exist yet (XP_E_ALREADY_EXISTS, nothing created, also
// when one appears there while the copy is written). The copy is written under a
// temporary name beside it and renamed once complete and flushed, so its name never
// holds a partial picture.
XpError XpPictureWriteNew(const XpString& target, const XpString& source,
                          const XpPictureWriter& writer);
XpError XpPictureWriteNew(const XpString& target, const XpString& source,
                          const XpPictureWriter& writer, IXpCommitGate& gate);
