#include "media/XpPictureReplace.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

#include "foundation/XpCommitGate.h"
#include "foundation/XpFile.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpTemporaryFile.h"
#include "foundation/XpUnbrokenStep.h"
#include "foundation/XpWriteWatch.h"

namespace
{

// The new file as its writer sees it. Its write-back to the disk starts while the writer
// still checks what it wrote, so the flush after it finds most of its work done; and a
// flush with nothing written since the last one (the writer flushed before the save let
// it through) does not wait for the disk a second time.
class NewPictureFile : public XpFile
{
public:
    // `writeBackFd` is another descriptor of the file at `path` (-1: none).
    NewPictureFile(const XpString& path, int writeBackFd)
        : path_(XpFileSys::Native(path)), writeBackFd_(writeBackFd)
    {
    }

    XpError Write(const void* buffer, uint64_t count, uint64_t* countWritten = nullptr) override
    {
        unflushed_ = true;
        uint64_t done = 0;
        const XpError error = XpFile::Write(buffer, count, &done);
        if (countWritten != nullptr)
            *countWritten = done;
        notStarted_ += done;
        if (error == XP_S_OK && writeBackFd_ >= 0 && notStarted_ >= kWriteBackStep)
        {
            notStarted_ = 0;
            // Only a head start: a failure here is met again, and reported, by the flush.
            (void)XpFileSys::StartWriteBack(writeBackFd_, path_);
        }
        return error;
    }
    XpError SetSize(int64_t size) override
    {
        unflushed_ = true;
        return XpFile::SetSize(size);
    }
    XpError Flush() override
    {
        if (!unflushed_)
            return XP_S_OK;
        const XpError error = XpFile::Flush();
        if (error == XP_S_OK)
            unflushed_ = false;
        return error;
    }

private:
    static constexpr uint64_t kWriteBackStep = 1 << 20;

    std::string path_;
    int writeBackFd_;
    bool unflushed_ = false;
    uint64_t notStarted_ = 0;
};

// Writes, checks and flushes the target, then closes both files.
XpError WriteAndFlush(XpFile& source, const XpString& targetPath, const XpPictureWriter& writer,
                      int writeBackFd = -1)
{
    NewPictureFile target(targetPath, writeBackFd);
    XpError error = target.OpenPath(targetPath, XP_FILE_READ | XP_FILE_WRITE);
    if (error == XP_S_OK)
        error = writer(source, target);
    if (error == XP_S_OK)
        error = target.Flush();
    const XpError closed = target.IsOpen() ? target.Close() : XP_S_OK;
    return error != XP_S_OK ? error : closed;
}

// How long the old picture is watched after the names traded. A program that opened the
// picture by its name just before the trade writes into the old file moments later; a
// write seen within this time trades the names back instead of going with the old file.
constexpr std::chrono::milliseconds kSettle{5};
// The same where the system tells of every program that opens the old picture for
// writing (XpWriteWatch.h): only an open already under way when the names traded is
// left to wait for.
constexpr std::chrono::milliseconds kSettleHeard{2};
// How often it is looked at meanwhile: the sooner a change is seen, the fewer writes by
// the picture's name reach the new file before the names trade back.
constexpr std::chrono::microseconds kSettleStep{250};

// Added to the parked name of a new file that another program wrote to: a name no sweep
// removes.
constexpr char kKeptSuffix[] = "-kept";

// The same file with nothing written to it: identity, size and modification time. A
// rename changes the change time, so that is compared only where no rename came between
// (SameChangeTime).
bool SameFile(const struct stat& now, const struct stat& then)
{
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

// A change of content also changes the change time, even when the modification time was
// put back.
bool SameChangeTime(const struct stat& now, const struct stat& then)
{
    return now.st_ctim.tv_sec == then.st_ctim.tv_sec && now.st_ctim.tv_nsec == then.st_ctim.tv_nsec;
}

// True while the path still names the very file that was read, unchanged: renaming over
// another program's change would undo it.
bool SourceUnchanged(const std::string& nativePath, const struct stat& read)
{
    struct stat now = {};
    return XpFileSys::Stat(nativePath, &now) == 0 && SameFile(now, read) &&
           SameChangeTime(now, read);
}

// Marks the complete new file so that a later write to it shows: its modification time
// becomes the exact time now, which a write (stamped by the file system's coarser clock,
// or later) does not give again. What it is then is what `written` records.
int MarkWritten(XpTemporaryFile& temporary, struct stat* written)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    clock_gettime(CLOCK_REALTIME, &times[1]);
    // A file system that refuses the mark only leaves a write within one tick unseen.
    (void)XpFileSys::SetTimes(temporary.Path(), times);
    return XpFileSys::FStat(temporary.Fd(), temporary.Path(), written);
}

// One look at the old picture under its parked name: true while it is still the picture
// that was read, unchanged since the trade, and no other program has opened it for writing.
bool OldUnchanged(const std::string& parked, const struct stat& read, const struct stat& exchanged,
                  const XpWriteWatch* writers)
{
    struct stat old = {};
    return (writers == nullptr || !writers->WriterSeen()) &&
           XpFileSys::StatNoFollow(parked, &old) == 0 && SameFile(old, read) &&
           SameChangeTime(old, exchanged);
}

// What the watch of the old picture found.
enum class OldFate
{
    kStays,     // unchanged for the settle time, and the save has reached it: it goes
    kChanged,   // another program came: it takes the picture's name back
    kWithdrawn, // the save stopped before it: it takes the picture's name back
};

// Watches the old picture for the settle time, and on until the save reaches the write
// (IXpCommitGate::AwaitReached); a save of many pictures goes on with the next ones
// meanwhile (IXpCommitGate::NamesTraded).
OldFate WatchOld(const std::string& parked, const struct stat& read, const struct stat& exchanged,
                 const XpWriteWatch* writers, IXpCommitGate& gate)
{
    using Standing = IXpCommitGate::Standing;
    const auto end =
        std::chrono::steady_clock::now() + (writers != nullptr ? kSettleHeard : kSettle);
    for (;;)
    {
        if (!OldUnchanged(parked, read, exchanged, writers))
            return OldFate::kChanged;
        const bool settled = std::chrono::steady_clock::now() >= end;
        const Standing standing =
            gate.AwaitReached(settled ? kSettleStep : std::chrono::microseconds(0));
        if (standing == Standing::kWithdrawn)
            return OldFate::kWithdrawn;
        if (settled && standing == Standing::kFinal)
            return OldFate::kStays;
        if (!settled)
            std::this_thread::sleep_for(kSettleStep);
    }
}

// The old picture changed after the names traded (or another file took the picture's
// name before): it goes back to the picture's name. What comes back under the parked
// name is removed only while it is still exactly the new file as written; a write that
// reached it while it had the picture's name is another program's, and stays there.
XpError TradeBack(const std::string& parked, const std::string& nativePath,
                  const struct stat& written, const XpReplaceSeam& seam)
{
    if (seam.beforeSwapBack)
        seam.beforeSwapBack();
    if (XpFileSys::RenameExchange(parked, nativePath) != 0)
    {
        // The picture's name was removed meanwhile: the other program's file takes it
        // again, but never over whatever holds it by now.
        (void)XpFileSys::RenameNoReplace(parked, nativePath);
        return XP_E_SOURCE_CHANGED;
    }
    struct stat back = {};
    if (XpFileSys::StatNoFollow(parked, &back) == 0 && SameFile(back, written))
        (void)XpFileSys::Unlink(parked);
    else
        // Another program's write is in it: it leaves the parked name, which a sweep takes
        // for an unfinished new file while the picture is still the one that was read.
        (void)XpFileSys::RenameNoReplace(parked, parked + kKeptSuffix);
    return XP_E_SOURCE_CHANGED;
}

// Puts the new file in the picture's place. The two names trade files in one step, so
// there is no moment without a picture, and the old one is checked again after a short
// settle: a program that wrote to it meanwhile (by its name just before the trade, or
// through a file it had open) gets it back under its name. The new file moves to its
// parked name first, so that a write killed from here on leaves the old picture under a
// name the next sweep removes only while it is still exactly the picture that was read.
// Only a change in the moment between the last check and the trade that keeps size and
// modification time goes unseen: the trade sets the change time itself.
XpError TakePlace(XpTemporaryFile& temporary, XpFile& source, const std::string& nativePath,
                  const struct stat& read, IXpCommitGate& gate, const XpReplaceSeam& seam)
{
    struct stat written = {};
    if (const int failure = MarkWritten(temporary, &written))
        return XpFileSys::ErrorOf(failure, temporary.Path());
    // The end of the session waits for this step; once it has begun, none starts.
    XpUnbrokenStep step;
    if (!step.Began())
        return XP_E_CANCELLED;
    XpError error = temporary.MoveTo(XpParkedPath(temporary.Path(), read));
    if (error != XP_S_OK)
        return error;
    // Until the old picture is dropped, a program that opens it for writing is heard (and
    // waits); one that has it open for writing already stops the trade, since what it
    // writes later would go into a file about to go.
    std::optional<XpWriteWatch> watch;
    if (!seam.unheard)
        watch.emplace(source.Fd());
    const XpWriteWatch* writers = watch && watch->Hears() ? &*watch : nullptr;
    if ((writers != nullptr && writers->WriterSeen()) || !SourceUnchanged(nativePath, read))
        return XP_E_SOURCE_CHANGED;
    // The old picture will wait under the parked name: no sweep may take it meanwhile.
    const XpSweepShield shield(source.Fd());
    if (seam.beforeExchange)
        seam.beforeExchange();
    const std::string parked = temporary.Path();
    int failure = XpFileSys::RenameExchange(parked, nativePath);
    if (failure == EINVAL || failure == ENOSYS)
    {
        // A file system that cannot exchange: the check before is the last word.
        failure = XpFileSys::Rename(parked, nativePath);
        if (failure != 0)
            return XpFileSys::ErrorOf(failure, nativePath);
        temporary.Keep();
        return XP_S_OK;
    }
    struct stat gone = {};
    if (failure == ENOENT && XpFileSys::StatNoFollow(nativePath, &gone) == ENOENT)
        return XP_E_SOURCE_CHANGED; // deleted meanwhile
    if (failure != 0)
        return XpFileSys::ErrorOf(failure, nativePath);
    // Neither name is the temporary file's own any more: what goes is decided below.
    temporary.Keep();
    struct stat exchanged = {};
    if (XpFileSys::FStat(source.Fd(), nativePath, &exchanged) != 0)
        return TradeBack(parked, nativePath, written, seam);
    // The save may let its next picture take effect while this one's old file is watched.
    gate.NamesTraded();
    if (seam.afterExchange)
        seam.afterExchange();
    const OldFate fate = WatchOld(parked, read, exchanged, writers, gate);
    if (fate != OldFate::kStays)
    {
        const XpError back = TradeBack(parked, nativePath, written, seam);
        return fate == OldFate::kWithdrawn ? XP_E_CANCELLED : back;
    }
    if (seam.beforeRemove)
        seam.beforeRemove();
    // The last look comes right before the removal, with nothing in between: however long
    // this thread was held up after the watch, a program that came meanwhile (its open
    // waits on the lease) gets the old picture back under its name.
    if (!OldUnchanged(parked, read, exchanged, writers))
        return TradeBack(parked, nativePath, written, seam);
    (void)XpFileSys::Unlink(parked);
    // The system leaves one moment open: a program whose open reaches the old picture
    // between that look and the unlink (it looked the name up before) writes into the
    // removed file once the lease goes, and nothing can bring that file back. The lease
    // still tells of it, so the save does not report it as done; where no lease is held,
    // a program that opened the old picture before the look and writes only now goes
    // unseen. Both need the other program's open to fall into the few microseconds between
    // two system calls.
    if (writers != nullptr && writers->WriterSeen())
        return XP_E_SOURCE_CHANGED;
    // The picture that was read, unchanged: it went, as any replaced picture does. The
    // new file holds the picture's name unless another program replaced or removed it.
    struct stat named = {};
    const bool inPlace = XpFileSys::StatNoFollow(nativePath, &named) == 0 &&
                         named.st_dev == written.st_dev && named.st_ino == written.st_ino;
    return inPlace ? XP_S_OK : XP_E_SOURCE_CHANGED;
}

// Makes the rename itself durable, unless a save of many files does that once for the
// folder. A failure is the picture's: its new name may not survive a crash.
XpError FlushFolder(const std::string& folder, IXpCommitGate& gate)
{
    if (gate.DeferFolderFlush(folder))
        return XP_S_OK;
    const int failure = XpFileSys::SyncFolder(folder);
    return failure == 0 ? XP_S_OK : XpFileSys::ErrorOf(failure, folder);
}

} // namespace

XpError XpPictureReplace(const XpString& path, const XpPictureWriter& writer)
{
    return XpPictureReplace(path, writer, XpOpenCommitGate());
}

XpError XpPictureReplace(const XpString& path, const XpPictureWriter& writer, IXpCommitGate& gate)
{
    return XpPictureReplace(path, writer, gate, XpReplaceSeam());
}

XpError XpPictureReplace(const XpString& givenPath, const XpPictureWriter& writer,
                         IXpCommitGate& gate, const XpReplaceSeam& seam)
{
    // A link is followed to the picture itself: the new file must take the picture's
    // place, not the link's.
    std::string nativePath = XpFileSys::Native(givenPath);
    std::string real;
    if (XpFileSys::RealPath(nativePath, &real) == 0)
        nativePath = real;
    const XpString path = XpFileSys::FromNative(nativePath.c_str());
    struct stat info = {};
    if (const int failure = XpFileSys::Stat(nativePath, &info))
        return XpFileSys::ErrorOf(failure, nativePath);
    if (!S_ISREG(info.st_mode))
        return XP_E_FILE_NOT_FOUND;
    if ((info.st_mode & S_IWUSR) == 0)
        return XP_E_ACCESS_DENIED;

    auto source = std::make_unique<XpFile>();
    XpError error = source->OpenPath(path, XP_FILE_READ);
    if (error != XP_S_OK)
        return error;
    // What was read is what the open file was when it opened: the writer copies it up to
    // that size, and its identity, size and times are checked again just before the new
    // file takes its place. A look by name taken any later could already hold another
    // program's append, which the new file would then be without.
    struct stat read = {};
    if (!source->GetOpenedState(&read))
        return XP_E_FILE_NOT_OPEN;
    if ((read.st_mode & S_IWUSR) == 0)
        return XP_E_ACCESS_DENIED;
    // A short name of its own in the picture's folder, so a picture whose name is at the
    // length limit can be replaced too; leftovers of killed writes go first.
    const std::string folder = XpFolderOf(nativePath);
    if (gate.ClaimLeftoverSweep(folder))
        XpRemoveStaleTemporaries(folder);
    XpTemporaryFile temporary;
    // The picture's own permission bits from the start, so the copy is never readable by
    // more people than the picture.
    if ((error = temporary.Create(folder, read.st_mode & 07777)) != XP_S_OK)
        return error;
    const std::string& nativeTemporary = temporary.Path();
    if (const int failure = XpFileSys::Chmod(nativeTemporary, read.st_mode & 07777))
        error = XpFileSys::ErrorOf(failure, nativeTemporary);
    // The user's tags, comments and access list stay with the picture. Any change to
    // them meanwhile shows in the change time checked before the new file takes over.
    if (error == XP_S_OK)
    {
        if (const int failure =
                XpFileSys::CopyExtendedAttributes(nativePath, temporary.Fd(), nativeTemporary))
            error = XpFileSys::ErrorOf(failure, nativePath);
    }
    if (error == XP_S_OK)
        error = WriteAndFlush(*source, XpFileSys::FromNative(nativeTemporary.c_str()), writer,
                              temporary.Fd());
    if (error == XP_S_OK && !SourceUnchanged(nativePath, read))
        error = XP_E_SOURCE_CHANGED;
    if (error == XP_S_OK)
    {
        // Ownership follows where the caller may give it (root); elsewhere it is the
        // caller's own, as for any file the caller writes.
        (void)XpFileSys::Chown(nativeTemporary, read.st_uid, read.st_gid);
        error = TakePlace(temporary, *source, nativePath, read, gate, seam);
    }
    if (error != XP_S_OK)
        return error; // the temporary file goes with `temporary`
    // The source stayed open over the rename, so that the old picture's space is freed
    // when it closes rather than in the rename, which a save of many files waits for.
    gate.ReleaseReplaced(std::move(source));
    return FlushFolder(folder, gate);
}

XpError XpPictureWriteNew(const XpString& target, const XpString& sourcePath,
                          const XpPictureWriter& writer)
{
    return XpPictureWriteNew(target, sourcePath, writer, XpOpenCommitGate());
}

XpError XpPictureWriteNew(const XpString& target, const XpString& sourcePath,
                          const XpPictureWriter& writer, IXpCommitGate& gate)
{
    bool isFolder = false;
    if (XpFileOperation::FindFile(target, &isFolder))
        return XP_E_ALREADY_EXISTS;
    XpFile source;
    XpError error = source.OpenPath(sourcePath, XP_FILE_READ);
    if (error != XP_S_OK)
        return error;
    // The copy takes its name only once it is complete: a write killed halfway must not
    // leave a broken picture under that name, which the next save would pass by for a
    // free one. What it leaves is a temporary file, removed by the next write here.
    const std::string nativeTarget = XpFileSys::Native(target);
    const std::string folder = XpFolderOf(nativeTarget);
    if (gate.ClaimLeftoverSweep(folder))
        XpRemoveStaleTemporaries(folder);
    XpTemporaryFile temporary;
    if ((error = temporary.Create(folder, 0666)) != XP_S_OK)
        return error;
    error = WriteAndFlush(source, XpFileSys::FromNative(temporary.Path().c_str()), writer,
                          temporary.Fd());
    if (error != XP_S_OK)
        return error;
    // A file that took the name meanwhile is never written over.
    if (const int failure = XpFileSys::RenameNoReplace(temporary.Path(), nativeTarget))
        return failure == EEXIST ? XP_E_ALREADY_EXISTS : XpFileSys::ErrorOf(failure, nativeTarget);
    temporary.Keep();
    return FlushFolder(folder, gate);
}
