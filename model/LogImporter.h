#pragma once
// Copies log files into the user log folder on worker threads and reports progress,
// results and errors to an IImportFileNotify sink. Two jobs: the import of files the
// user chose (checked first, then copied), and the start-up move of the logs left in the
// data folder's "Log" folder.
//
// A log may be the user's only record of a trip, so nothing is deleted before its copy
// is complete and on the disk: every copy goes to a temporary file beside the target,
// flushed and renamed over it, so a failed copy leaves an older log of the same name as
// it was; and a file that already is the target (the same file under any path) is taken
// as it is, never copied onto itself or deleted.
//
// A log of the same name in the log folder is replaced only by the same log (the same
// bytes, or the logger went on writing it). A different log of that name, such as one
// the user merged, stays: the new file is kept beside it under a free name, as copies
// are named, and the sink hears of it (ImportFileResult::kKeptBeside).
//
// Threads: the import or move thread, the watcher and the caller. Every sink call but
// OnImportBegin comes from the first two; sinks hand the work to their windows.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/IXpFileOpProgressObserver.h"
#include "foundation/XpError.h"
#include "foundation/XpString.h"
#include "model/IImportFileNotify.h"

class ILogDataProvider;

class LogImporter : public IXpFileOpProgressObserver
{
public:
    // How long a copy may take before the watcher calls it slow, and the fraction it
    // must have passed by then.
    static constexpr int kSlowAfterMs = 1000;
    static constexpr double kSlowProgress = 0.2;

    // For the start-up move.
    LogImporter();
    // For imports; the provider is kept for the caller, the importer does not use it.
    explicit LogImporter(ILogDataProvider* provider);
    ~LogImporter() override;
    LogImporter(const LogImporter&) = delete;
    LogImporter& operator=(const LogImporter&) = delete;

    // Both wait for a previous import to end first.
    void SetFiles(const std::vector<XpString>& files, int biasMinutes, bool deleteSources);
    void SetNotify(IImportFileNotify* sink, IImportFileNotify* secondSink);

    // OnImportBegin on this thread, then the import runs on its own thread.
    bool StartImport();
    // The move of the start-up logs; no OnImportBegin.
    bool StartStartupMove();
    bool IsCopyRunning() const;
    // Waits for the import and its watcher (not for the start-up move), then resets the
    // importer for the next use; the sinks stay while a start-up move still reports.
    void Wait();

    // Removes a copy that this import made and the log list then refused, so that nothing
    // refused stays in the user log folder. Only a new file whose source is still in
    // place is removed: a log moved off the logger, or one that took the place of an
    // older log of its name, is the only record left and stays. True when it was removed.
    bool DiscardRefusedCopy(const XpString& path);

    // The copy's progress callback; never asks to cancel.
    bool OnProgress(double percent) override;

    // The steps, on the calling thread (the threads above run them).
    void ImportFiles();
    bool CheckFiles(std::vector<XpString>* accepted);
    void CopyFiles(const std::vector<XpString>& accepted);
    void RemoveLeftoverCopies();
    void MoveStartupLogs();

private:
    // Bytes of the files in copy order, for the progress of the whole job.
    struct ByteAccounting
    {
        std::vector<uint64_t> sizes;
        uint64_t total = 0;
        uint64_t finished = 0;
        int index = 0;

        void Reset();
        void AddFile(const XpString& path);
        void Advance();
    };

    void StartWatcher();
    void WatchProgress();
    void JoinImport();
    void EndCopying(bool* flag);
    XpString TargetFor(const XpString& file) const;
    // Where the file goes: its own name in the log folder, or a free name beside a
    // different log of that name (keptBeside set); empty when no name is free.
    XpString PlaceFor(const XpString& file, bool* keptBeside) const;
    void ReportKeptBeside(const XpString& file, const XpString& keptAs);
    static std::vector<XpString> ListStartupLogs();
    // Copies one file unless it already is its target: XP_S_OK or the copy's result.
    XpError CopyToTarget(const XpString& file, const XpString& target, bool* alreadyThere);
    void ReportMoveError(const ImportError& error);

    bool deleteSources_ = true;
    int bias_ = 0;
    ILogDataProvider* provider_ = nullptr;
    std::vector<XpString> files_;
    std::thread importThread_;
    std::thread watcherThread_;
    std::thread moveThread_;
    double progress_ = 0.0;
    IImportFileNotify* secondSink_ = nullptr;
    IImportFileNotify* sink_ = nullptr;
    ByteAccounting bytes_;
    mutable std::mutex progressLock_;
    std::condition_variable copyingEnded_;
    // Copies of the last import that DiscardRefusedCopy may remove.
    std::vector<XpString> discardable_;
    bool importRunning_ = false;
    bool moveRunning_ = false;
};
