#include "app/StartupLogMove.h"

#include <chrono>

#include "foundation/XpError.h"
#include "model/LogImporter.h"
#include "model/ShellFolders.h"
#include "shell/CMessageQueue.h"
#include "shell/XfStrings.h"
#include "ui/DlgProgressImportLog.h"

namespace
{

constexpr int kErrorDiskFull = 24;
constexpr int kErrorSaveFailed = 25;
constexpr int kErrorFolderAccess = 28;
constexpr int kMessageComplete = 8;
// How often the wait looks whether the move ended without a word (nothing to move).
constexpr auto kQuietCheck = std::chrono::milliseconds(50);

} // namespace

StartupLogMove::StartupLogMove() : dialog_(std::make_unique<DlgProgressImportLog>(nullptr)) {}

StartupLogMove::~StartupLogMove()
{
    // The importer's threads report here and to the dialog: they end first.
    importer_.reset();
    if (dialog_)
        dialog_.release()->Destroy();
}

void StartupLogMove::OnFileImported(int filesDone, int fileCount)
{
    dialog_->PostFileCount(filesDone, fileCount);
}

void StartupLogMove::OnImportProgress(double progress)
{
    dialog_->PostProgress(static_cast<int>(progress) * 2);
}

void StartupLogMove::OnImportEnd(const std::vector<XpString>& importedPaths, int biasMinutes)
{
    dialog_->OnImportEnd(importedPaths, biasMinutes);
    Signal(Wake::End);
}

void StartupLogMove::OnFileResult(const ImportFileResult* result)
{
    if (result != nullptr)
        kept_.Add(*result);
}

void StartupLogMove::OnImportError(const ImportError* error)
{
    if (error == nullptr)
        return;
    if (error->code == XP_E_ACCESS_DENIED || error->code == XP_E_DISK_FULL)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            errorCode_ = error->code;
        }
        dialog_->OnImportError(error);
        Signal(Wake::Error);
        return;
    }
    // The move goes on; the first log that stayed behind is named at the end.
    std::lock_guard<std::mutex> guard(lock_);
    if (errorText_.IsEmpty())
        errorText_ = error->fileName;
}

void StartupLogMove::OnImportSlow()
{
    Signal(Wake::Slow);
}

void StartupLogMove::Signal(Wake wake)
{
    std::lock_guard<std::mutex> guard(lock_);
    slow_ = slow_ || wake == Wake::Slow;
    ended_ = ended_ || wake == Wake::End;
    failed_ = failed_ || wake == Wake::Error;
    changed_.notify_all();
}

// The first of slow, end and error, in that order of precedence as the events are
// looked at. A move that finds nothing to move says nothing: its thread's end counts
// as the end.
StartupLogMove::Wake StartupLogMove::WaitForMove()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;)
    {
        if (slow_)
            return Wake::Slow;
        if (ended_)
            return Wake::End;
        if (failed_)
            return Wake::Error;
        guard.unlock();
        const bool quiet = !importer_->IsCopyRunning();
        guard.lock();
        if (quiet && !slow_ && !ended_ && !failed_)
            return Wake::End;
        changed_.wait_for(guard, kQuietCheck);
    }
}

bool StartupLogMove::Run()
{
    importer_ = std::make_unique<LogImporter>();
    importer_->SetNotify(this, this);
    importer_->StartStartupMove();
    const Wake wake = WaitForMove();
    if (wake == Wake::Slow)
        return RunProgressDialog();
    if (wake == Wake::Error)
    {
        importer_.reset();
        return ReportStop();
    }
    importer_.reset();
    if (!errorText_.IsEmpty())
        CMessageQueue::ShowError(kErrorSaveFailed, errorText_, nullptr);
    if (!kept_.IsEmpty())
        CMessageQueue::ShowMessage(KeptLogNotice::kMessageCode, kept_.Text(), nullptr, nullptr);
    return true;
}

bool StartupLogMove::RunProgressDialog()
{
    CMessageQueue::SetBusy(true);
    const int result = dialog_->ShowModal();
    importer_.reset();
    if (result == DlgProgressImportLog::kErrorAccessDenied ||
        result == DlgProgressImportLog::kErrorDiskFull)
    {
        CMessageQueue::SetBusy(false);
        return ReportStop();
    }
    // Only a dialog that the move's end (or the user) closed has a move to report on; any
    // other end (the dialog could not be shown) says nothing about it.
    if (result == wxID_OK || result == wxID_CANCEL)
    {
        CMessageQueue queue;
        if (!errorText_.IsEmpty())
            queue.Post(nullptr, 0, kErrorSaveFailed, false, errorText_);
        else
            queue.Post(nullptr, 1, kMessageComplete, false,
                       XfGetString(L"Strings/LogImport/Moved"));
        if (!kept_.IsEmpty())
            queue.Post(nullptr, 1, KeptLogNotice::kMessageCode, false, kept_.Text());
        queue.Show();
    }
    CMessageQueue::SetBusy(false);
    ShowQueuedMessages();
    return true;
}

// A stopping error: the logs cannot go to the user log folder at all.
bool StartupLogMove::ReportStop()
{
    if (errorCode_ == XP_E_DISK_FULL)
        CMessageQueue::ShowError(kErrorDiskFull, XpString(), nullptr);
    else
        CMessageQueue::ShowError(kErrorFolderAccess, GetUserLogFolder(), nullptr);
    return false;
}
