/*
 * Brings log files into the user log folder through one shared path: PlaceFor picks the target
 * name, CopyToTarget copies, and the copy calls OnProgress back on the same worker thread. The
 * import runs CheckFiles before CopyFiles, while the start-up move lists its own sources and
 * copies them unchecked. Both jobs share the byte counts, the progress value and the running flags
 * under progressLock_, and the watcher sleeps on copyingEnded_ until both flags are down or its
 * time is up. Settings and sinks are read without that lock, so SetFiles and SetNotify join the
 * import first.
 */
#include "model/LogImporter.h"

#include <algorithm>
#include <chrono>

#include "foundation/XpError.h"
#include "foundation/XpFile.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "model/LogContinuation.h"
#include "model/LogFileCheck.h"
#include "model/LogHeader.h"
#include "model/LogRefusalReport.h"
#include "model/MakeUniqueFilePath.h"
#include "model/ShellFolders.h"

namespace
{

// Something must stand before the extension: "a.LOG" has 5 characters and passes, ".log" has 4 and
// fails.
bool EndsWithLogExtension(const XpString& name)
{
    return name.GetLength() > 4 && name.Right(4).CompareNoCase(L".log") == 0;
}

} // namespace

// ---- byte accounting -----------------------------------------------------------------

void LogImporter::ByteAccounting::Reset()
{
    sizes.clear();
    total = 0;
    finished = 0;
    index = 0;
}

// The callers hold progressLock_ for this and the other two methods. A size of zero or below
// counts as 0 bytes but still takes a slot, so that index keeps matching the file's place in the
// copy order.
void LogImporter::ByteAccounting::AddFile(const XpString& path)
{
    const int64_t size = XpGetFileSize(path);
    const uint64_t bytes = size > 0 ? static_cast<uint64_t>(size) : 0;
    sizes.push_back(bytes);
    total += bytes;
}

// The index stops at the last file, so it stays valid for OnProgress after the final copy. With
// sizes 100 and 300, the first call gives index 1 and finished 100; a second call changes nothing.
void LogImporter::ByteAccounting::Advance()
{
    if (index + 1 < static_cast<int>(sizes.size()))
    {
        ++index;
    }
    finished = 0;
    for (int i = 0; i < index; ++i)
    {
        finished += sizes[static_cast<std::size_t>(i)];
    }
}

// ---- life ----------------------------------------------------------------------------

LogImporter::LogImporter() = default;

LogImporter::LogImporter(ILogDataProvider* provider) : provider_(provider) {}

LogImporter::~LogImporter()
{
    // The move thread works on this object and its sinks; it ends before either goes.
    if (moveThread_.joinable())
    {
        moveThread_.join();
    }
    // The move has ended by now, so Wait does not return early and clears the sinks too.
    Wait();
}

// The import goes first because its end can wake the watcher; while a start-up move still runs,
// the watcher sleeps out its full time instead. A sink must not get here from a callback on either
// thread, as a thread cannot join itself.
void LogImporter::JoinImport()
{
    if (importThread_.joinable())
    {
        importThread_.join();
    }
    if (watcherThread_.joinable())
    {
        watcherThread_.join();
    }
}

void LogImporter::SetFiles(const std::vector<XpString>& files, int biasMinutes, bool deleteSources)
{
    JoinImport();
    files_ = files;
    bias_ = biasMinutes;
    deleteSources_ = deleteSources;
}

void LogImporter::SetNotify(IImportFileNotify* sink, IImportFileNotify* secondSink)
{
    JoinImport();
    sink_ = sink;
    secondSink_ = secondSink;
}

bool LogImporter::StartImport()
{
    JoinImport();
    // Called before the import thread exists, so no other report of this import can come ahead of
    // it.
    if (sink_ != nullptr)
    {
        sink_->OnImportBegin();
    }
    {
        // The flag goes up before the threads start. If the import thread set it, the watcher
        // could run first, find both flags down and leave without watching.
        std::lock_guard<std::mutex> lock(progressLock_);
        importRunning_ = true;
    }
    importThread_ = std::thread(
        [this]
        {
            ImportFiles();
            EndCopying(&importRunning_);
        });
    StartWatcher();
    return true;
}

bool LogImporter::StartStartupMove()
{
    if (moveThread_.joinable())
    {
        moveThread_.join();
    }
    // Assigning to a std::thread that is still joinable ends the program, so the previous watcher
    // is joined before StartWatcher replaces it.
    if (watcherThread_.joinable())
    {
        watcherThread_.join();
    }
    {
        std::lock_guard<std::mutex> lock(progressLock_);
        moveRunning_ = true;
    }
    moveThread_ = std::thread(
        [this]
        {
            MoveStartupLogs();
            EndCopying(&moveRunning_);
        });
    StartWatcher();
    return true;
}

// The flag is lowered under the lock that the watcher's wait uses, so the wake-up cannot slip in
// between its test of the flags and its sleep.
void LogImporter::EndCopying(bool* flag)
{
    std::lock_guard<std::mutex> lock(progressLock_);
    *flag = false;
    copyingEnded_.notify_all();
}

bool LogImporter::IsCopyRunning() const
{
    std::lock_guard<std::mutex> lock(progressLock_);
    return importRunning_ || moveRunning_;
}

void LogImporter::Wait()
{
    JoinImport();
    files_.clear();
    // These are the values the members start with, so an importer used again without SetFiles does
    // not inherit the last import's choices.
    deleteSources_ = true;
    bias_ = 0;
    provider_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(progressLock_);
        progress_ = 0.0;
        if (moveRunning_)
        {
            return;
        }
    }
    sink_ = nullptr;
    secondSink_ = nullptr;
}

// ---- progress ------------------------------------------------------------------------

void LogImporter::StartWatcher()
{
    watcherThread_ = std::thread([this] { WatchProgress(); });
}

// A copy that is still running after a second with little done is reported slow once.
// The wait ends early when the copying ends, which makes the report moot.
void LogImporter::WatchProgress()
{
    double progress = 0.0;
    {
        std::unique_lock<std::mutex> lock(progressLock_);
        // The predicate is tested before sleeping and after each wake-up, so a job that ended
        // before the watcher got here is noticed, and a chance wake-up is not taken for the end.
        const bool ended =
            copyingEnded_.wait_for(lock, std::chrono::milliseconds(kSlowAfterMs),
                                   [this] { return !importRunning_ && !moveRunning_; });
        if (ended)
        {
            return;
        }
        progress = progress_;
    }
    // The sink is called with the lock released; a sink that asks IsCopyRunning would otherwise
    // block on a mutex this thread holds.
    if (progress <= kSlowProgress && sink_ != nullptr)
    {
        sink_->OnImportSlow();
    }
}

// Turns the percentage of the current file into a fraction of the whole job, weighted by bytes.
// With sizes 100 and 300 and the second file half done, (300 * 50 / 100 + 100) / 400 = 0.625, and
// the sink gets 0.625 * 50 = 31.25. The sink's scale for the copying therefore ends at 50, not
// 100.
bool LogImporter::OnProgress(double percent)
{
    double progress = 0.0;
    {
        std::lock_guard<std::mutex> lock(progressLock_);
        const uint64_t current =
            bytes_.sizes.empty() ? 0 : bytes_.sizes[static_cast<std::size_t>(bytes_.index)];
        // Sizes are 0 for files that could not be measured; then there is no fraction.
        if (bytes_.total != 0)
        {
            progress_ = (static_cast<double>(current) * percent / 100.0 +
                         static_cast<double>(bytes_.finished)) /
                        static_cast<double>(bytes_.total);
        }
        progress = progress_;
    }
    if (sink_ != nullptr)
    {
        sink_->OnImportProgress(progress * 50.0);
    }
    return false;
}

// ---- the import ----------------------------------------------------------------------

void LogImporter::ImportFiles()
{
    std::vector<XpString> accepted;
    if (!CheckFiles(&accepted))
    {
        // CheckFiles returns false only with an empty list, so the sink hears of an end with
        // nothing imported.
        if (sink_ != nullptr)
        {
            sink_->OnImportEnd(accepted, bias_);
        }
        return;
    }
    {
        // All sizes are taken before the first copy, since the fraction needs the total from the
        // first callback on.
        std::lock_guard<std::mutex> lock(progressLock_);
        bytes_.Reset();
        for (const XpString& file : accepted)
        {
            bytes_.AddFile(file);
        }
    }
    CopyFiles(accepted);
    std::lock_guard<std::mutex> lock(progressLock_);
    bytes_.Reset();
    progress_ = 0.0;
}

bool LogImporter::CheckFiles(std::vector<XpString>* accepted)
{
    accepted->clear();
    if (files_.empty())
    {
        const ImportFileResult result{ImportFileResult::kListEmpty, XpString(), 0};
        if (sink_ != nullptr)
        {
            sink_->OnFileResult(&result);
        }
        return false;
    }
    // A refused file is reported and skipped, and the others go on. Only a missing folder ends the
    // check: it drops the files accepted so far and names the first file of the list, not the one
    // that failed.
    for (const XpString& file : files_)
    {
        ImportFileResult result{0, file, 0};
        if (!XpFileOperation::FileExists(file))
        {
            if (!XpFileOperation::IsDirectory(XpPathGetFolder(file)))
            {
                // The drive is gone: nothing else from it can be read either.
                accepted->clear();
                result = ImportFileResult{ImportFileResult::kMissing, files_.front(), 1};
                if (sink_ != nullptr)
                {
                    sink_->OnFileResult(&result);
                }
                return false;
            }
            result.code = ImportFileResult::kMissing;
        }
        else
        {
            LogHeader header;
            const HRESULT checked = CheckLogFile(file, &header);
            if (Succeeded(checked))
            {
                accepted->push_back(file);
                continue;
            }
            result.code = checked == E_ACCESSDENIED ? ImportFileResult::kAccessDenied
                                                    : ImportFileResult::kNotALog;
        }
        ReportRefusedLog(file);
        if (sink_ != nullptr)
        {
            sink_->OnFileResult(&result);
        }
    }
    return !accepted->empty();
}

XpString LogImporter::TargetFor(const XpString& file) const
{
    // Only the file name survives, so trips from two folders can meet at one target. The second
    // then finds the first one's copy there, and PlaceFor keeps it beside if the logs differ.
    return XpPathCombine(GetUserLogFolder(), XpPathGetFileName(file));
}

XpString LogImporter::PlaceFor(const XpString& file, bool* keptBeside) const
{
    // A name holds another log unless it holds the file itself or the same log, maybe
    // shorter (the logger went on writing it since).
    const auto holdsOtherLog = [&file](const XpString& path)
    {
        return XpFileOperation::FileExists(path) && !XpIsSameFile(file, path) &&
               !IsSameLogOrContinued(path, file);
    };
    const XpString target = TargetFor(file);
    *keptBeside = holdsOtherLog(target);
    if (!*keptBeside)
    {
        return target;
    }
    // A copy kept beside at an earlier import of the same log is taken again, so a logger
    // imported from twice does not bring the log twice.
    return MakeUniqueFilePath(target,
                              [&holdsOtherLog](const XpString& candidate)
                              {
                                  // An empty status makes MakeUniqueFilePath see the name as free.
                                  // Only a file holding this same log gets it; a folder or a
                                  // different log shows its real status and stays taken.
                                  const XpPathStatus status = XpGetPathStatus(candidate);
                                  return status.IsFile() && !holdsOtherLog(candidate)
                                             ? XpPathStatus()
                                             : status;
                              });
}

void LogImporter::ReportKeptBeside(const XpString& file, const XpString& keptAs)
{
    if (sink_ != nullptr)
    {
        const ImportFileResult result{ImportFileResult::kKeptBeside, file, 0, keptAs};
        sink_->OnFileResult(&result);
    }
}

// Passing this object as the observer is what brings the copy's progress to OnProgress. The caller
// needs alreadyThere because success alone does not tell a fresh copy from the source itself,
// which must not be deleted.
XpError LogImporter::CopyToTarget(const XpString& file, const XpString& target, bool* alreadyThere)
{
    *alreadyThere = XpIsSameFile(file, target);
    if (*alreadyThere)
    {
        return XP_S_OK;
    }
    // An older log of that name is replaced only by the complete copy.
    return XpCopyPath(file, target, false, this);
}

void LogImporter::CopyFiles(const std::vector<XpString>& accepted)
{
    std::vector<XpString> imported;
    {
        std::lock_guard<std::mutex> lock(progressLock_);
        // Paths from an earlier import must not stay removable once a new one begins.
        discardable_.clear();
    }
    XpMakeDirectoryTree(GetUserLogFolder());
    const int count = static_cast<int>(accepted.size());
    for (int i = 0; i < count; ++i)
    {
        const XpString& file = accepted[static_cast<std::size_t>(i)];
        bool keptBeside = false;
        const XpString target = PlaceFor(file, &keptBeside);
        // Asked before the copy, because afterwards the target exists either way.
        const bool targetExisted = XpFileOperation::FileExists(target);
        bool alreadyThere = false;
        // An empty target means no name was free; it takes the error path without trying a copy.
        const XpError result =
            target.IsEmpty() ? XP_E_ALREADY_EXISTS : CopyToTarget(file, target, &alreadyThere);
        if (result == XP_S_OK)
        {
            imported.push_back(target);
            if (keptBeside)
            {
                ReportKeptBeside(file, target);
            }
            // Three conditions make a copy removable: it is not the source itself, it replaced
            // nothing, and its source stays in place. It is listed before OnImportEnd, so a sink
            // refusing it there can already discard it.
            if (!alreadyThere && !targetExisted && !deleteSources_)
            {
                std::lock_guard<std::mutex> lock(progressLock_);
                discardable_.push_back(target);
            }
            if (deleteSources_ && !alreadyThere)
            {
                XpFileOperation::DeleteFile(file);
            }
        }
        else
        {
            // The error points at the local list of copies made so far, which is gone once this
            // method returns; a sink that needs it later has to copy it.
            ImportError error{result == XP_E_ACCESS_DENIED ? XP_E_COPY_FAILED : result, file,
                              &imported, bias_, 0};
            const bool diskFull = result == XP_E_DISK_FULL;
            error.folderMissing =
                !diskFull && !XpFileOperation::IsDirectory(XpPathGetFolder(file)) ? 1 : 0;
            if (sink_ != nullptr)
            {
                sink_->OnImportError(&error);
            }
            // Neither a full disk nor a vanished source folder is expected to get better with the
            // next file, so the job stops without OnImportEnd; the list in the error tells what
            // did arrive.
            if (diskFull || error.folderMissing != 0)
            {
                return;
            }
        }
        // The count is of files dealt with, so one that failed without stopping the job is
        // included.
        if (sink_ != nullptr)
        {
            sink_->OnFileImported(i + 1, count);
        }
        std::lock_guard<std::mutex> lock(progressLock_);
        bytes_.Advance();
    }
    RemoveLeftoverCopies();
    if (sink_ != nullptr)
    {
        sink_->OnImportEnd(imported, bias_);
    }
}

// A copy killed in its rename left its complete file under a hidden name; once the log
// of that name holds its bytes, it goes.
void LogImporter::RemoveLeftoverCopies()
{
    XpRemoveLeftoverCopies(GetUserLogFolder(), ".log");
}

bool LogImporter::DiscardRefusedCopy(const XpString& path)
{
    {
        std::lock_guard<std::mutex> lock(progressLock_);
        const auto found = std::find(discardable_.begin(), discardable_.end(), path);
        if (found == discardable_.end())
        {
            return false;
        }
        // The entry goes before the file does, so each copy gets one attempt: a second call for
        // the path returns false even if the deletion failed.
        discardable_.erase(found);
    }
    return XpFileOperation::DeleteFile(path) == XP_S_OK;
}

// ---- the start-up move ---------------------------------------------------------------

std::vector<XpString> LogImporter::ListStartupLogs()
{
    const XpString folder = GetStartupLogFolder();
    std::vector<std::string> names;
    std::vector<XpString> logs;
    // A missing folder or a failed listing gives an empty list, which the move treats as nothing
    // to do.
    if (folder.IsEmpty() || XpFileSys::ListNames(XpFileSys::Native(folder), &names) != 0)
    {
        return logs;
    }
    // Sorting makes the order, and with it which of several logs gets a contested name first,
    // independent of how the folder is listed.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const XpString path = XpPathCombine(folder, XpFileSys::FromNative(name.c_str()));
        if (EndsWithLogExtension(path) && XpFileOperation::FileExists(path))
        {
            logs.push_back(path);
        }
    }
    return logs;
}

// Move errors go to the second sink alone, while progress and file counts go to the first; the end
// is told to both.
void LogImporter::ReportMoveError(const ImportError& error)
{
    if (secondSink_ != nullptr)
    {
        secondSink_->OnImportError(&error);
    }
}

void LogImporter::MoveStartupLogs()
{
    const std::vector<XpString> sources = ListStartupLogs();
    // With nothing to move, neither sink hears from this job.
    if (sources.empty())
    {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(progressLock_);
        bytes_.Reset();
        for (const XpString& source : sources)
        {
            bytes_.AddFile(source);
        }
    }
    XpMakeDirectoryTree(GetUserLogFolder());
    std::vector<XpString> imported;
    const int count = static_cast<int>(sources.size());
    for (int i = 0; i < count; ++i)
    {
        const XpString& source = sources[static_cast<std::size_t>(i)];
        bool keptBeside = false;
        const XpString target = PlaceFor(source, &keptBeside);
        bool alreadyThere = false;
        const XpError result =
            target.IsEmpty() ? XP_E_ALREADY_EXISTS : CopyToTarget(source, target, &alreadyThere);
        if (result == XP_S_OK)
        {
            // The source goes whatever deleteSources_ says. If the deletion fails, the next move
            // finds the same log at the target and uses that name again, so no second copy appears
            // beside it.
            if (!alreadyThere)
            {
                XpFileOperation::DeleteFile(source);
            }
            imported.push_back(target);
            if (keptBeside)
            {
                ReportKeptBeside(source, target);
            }
        }
        else
        {
            ImportError error{result, source, &imported, 0, 0};
            bool stop = result == XP_E_DISK_FULL;
            // The same code can come from either side, so opening the source for reading tells
            // which one refused. A denied source costs only this file and is reported as
            // XP_E_COPY_FAILED; otherwise the target is blamed, the code stays and the move stops.
            if (result == XP_E_ACCESS_DENIED)
            {
                XpFile file(source);
                const bool sourceDenied = file.Open(XP_FILE_READ) == XP_E_ACCESS_DENIED;
                // A target that refuses the copy refuses every other one too.
                stop = !sourceDenied;
                error.code = sourceDenied ? XP_E_COPY_FAILED : result;
            }
            ReportMoveError(error);
            if (stop)
            {
                return;
            }
        }
        {
            std::lock_guard<std::mutex> lock(progressLock_);
            bytes_.Advance();
        }
        if (sink_ != nullptr)
        {
            sink_->OnFileImported(i + 1, count);
        }
    }
    RemoveLeftoverCopies();
    if (sink_ != nullptr)
    {
        // The move passes 0 because bias_ belongs to the import.
        sink_->OnImportEnd(imported, 0);
    }
    if (secondSink_ != nullptr)
    {
        secondSink_->OnImportEnd(imported, 0);
    }
}
