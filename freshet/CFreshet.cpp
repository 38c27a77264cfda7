#include "freshet/CFreshet.h"

#include <atomic>
#include <new>

#include "foundation/XpAtomicWrite.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpReportSwallowed.h"
#include "foundation/XpSingleLock.h"
#include "freshet/CCommonUtil.h"
#include "freshet/CRunDeadline.h"
#include "freshet/CSettingParser.h"
#include "freshet/CTemplateSet.h"
#include "freshet/CVersionParser.h"
#include "freshet/UpdateCodes.h"
#include "wirelane/IConnector.h"
#include "wirelane/IDownloader.h"
#include "wirelane/WirelaneCodes.h"

namespace
{

// Outcomes of AnalysisUpdatelist.
constexpr int kNewer = 0;
constexpr int kNotNewer = 2;
constexpr int kNoLocalVersion = 3;

} // namespace

CFreshet::CFreshet() : resultCode_(UPDATE_RESULT_UPDATED)
{
    busy_.SetState(true);
}

CFreshet::~CFreshet()
{
    downloaderGlue_.SetEventSink(nullptr);
    EndOfRun();
}

bool CFreshet::IsCancelled() const
{
    // Listeners hold the flag's address and may set it from their own threads.
    return std::atomic_ref<bool>(const_cast<bool&>(cancelled_)).load();
}

void CFreshet::Cancel()
{
    XpSingleLock hold(&runLock_);
    if (downloader_ == nullptr)
        return;
    std::atomic_ref<bool>(cancelled_).store(true);
    downloaderGlue_.Cancel();
}

void CFreshet::Wait()
{
    busy_.Lock();
}

void CFreshet::SetTimeLimit(int32_t seconds)
{
    timeLimit_ = seconds > 0 ? std::chrono::seconds(seconds) : kDefaultTimeLimit;
}

void CFreshet::ExpireRun()
{
    XpSingleLock hold(&runLock_);
    if (downloader_ == nullptr)
        return;
    // Unlike a cancel, which the user asked for, this ends the run as a failed download;
    // the engine stays usable for the next run.
    timedOut_.store(true);
    downloader_->Cancel();
}

int32_t CFreshet::StartUpdate(const std::wstring& serverUrl, IConnector* connector)
{
    if (connector == nullptr)
        return 0;
    busy_.SetState(false);
    int32_t returned = 1;
    try
    {
        serverUrl_ = XpString(serverUrl.c_str(), static_cast<int>(serverUrl.size()));
        connector_ = connector;
        resultCode_ = UPDATE_RESULT_UPDATED;
        endReported_ = false;
        returned = RunWithConnector(connector);
    }
    catch (...)
    {
        XpReportSwallowed("template update");
        // Nothing leaves the library as an exception, and the run still ends once for
        // the listeners, never as a success.
        if (!endReported_)
        {
            if (resultCode_ == UPDATE_RESULT_UPDATED || resultCode_ == UPDATE_RESULT_UP_TO_DATE)
                resultCode_ = UPDATE_RESULT_DOWNLOAD_FAILED;
            ReportEnd();
        }
        try
        {
            EndOfRun();
        }
        catch (...)
        {
            XpReportSwallowed("template update: end of run");
        }
    }
    busy_.SetState(true);
    return returned;
}

int32_t CFreshet::RunWithConnector(IConnector* connector)
{
    {
        XpSingleLock hold(&runLock_);
        downloader_ = connector->CreateDownloader();
        downloaderGlue_.SetDownloader(downloader_);
    }
    timedOut_.store(false);
    const CRunDeadline deadline(timeLimit_, [this] { ExpireRun(); });
    events_.FireUpdateStart(&cancelled_);

    ConnectSettings settings;
    DownloadItem listItem;
    if (CSettingParser::AnalysisURL(serverUrl_, &settings, &listItem) != 0)
    {
        resultCode_ = UPDATE_RESULT_BAD_SERVER_URL;
        events_.FireError(resultCode_);
        ReportEnd();
        EndOfRun();
        return 1;
    }
    if (!connector->Connect(settings))
    {
        connector->Disconnect();
        resultCode_ = UPDATE_RESULT_CONNECT_FAILED;
        events_.FireError(resultCode_);
        ReportEnd();
        EndOfRun();
        return 1;
    }
    listFileName_ = XpPathGetFileName(XpString(listItem.remotePath.c_str()));
    UpdateExecute(listItem);
    ReportEnd();
    EndOfRun();
    return 0;
}

void CFreshet::EndOfRun()
{
    {
        XpSingleLock hold(&runLock_);
        if (downloader_ != nullptr && connector_ != nullptr)
        {
            downloaderGlue_.SetDownloader(nullptr);
            connector_->Disconnect();
            connector_->ReleaseDownloader();
        }
        downloader_ = nullptr;
    }
    DeleteTemplateXml();
}

void CFreshet::ReportEnd()
{
    endReported_ = true;
    try
    {
        events_.FireUpdateEnd(resultCode_);
    }
    catch (...)
    {
        XpReportSwallowed("template update: end listener");
    }
}

void CFreshet::ReportPhase(int32_t phase)
{
    events_.FireProgress(phase, 0, &cancelled_);
}

void CFreshet::StopWithFailure()
{
    if (resultCode_ != UPDATE_RESULT_UPDATED && resultCode_ != UPDATE_RESULT_UP_TO_DATE &&
        resultCode_ != UPDATE_RESULT_DOWNLOAD_FAILED)
        events_.FireError(resultCode_);
    DeleteTemplateXml();
}

void CFreshet::UpdateExecute(DownloadItem& listItem)
{
    items_.clear();
    backupMade_ = false;
    try
    {
        if (!Run(listItem))
            StopWithFailure();
    }
    catch (const std::bad_alloc&)
    {
        if (resultCode_ == UPDATE_RESULT_UPDATED || resultCode_ == UPDATE_RESULT_UP_TO_DATE)
            resultCode_ = UPDATE_RESULT_DOWNLOAD_FAILED;
        StopWithFailure();
    }
}

// The run's steps; false stops it with failure (resultCode_ says why).
bool CFreshet::Run(DownloadItem& listItem)
{
    RecoverInterruptedRun();
    if (!ClearUpdateFolder())
    {
        resultCode_ = UPDATE_RESULT_BAD_SERVER_URL; // the work folder is unavailable
        return false;
    }

    ReportPhase(UPDATE_PHASE_DOWNLOAD_LIST);
    if (!DownloadVersionFile(listItem))
        return false;

    ReportPhase(UPDATE_PHASE_ANALYSE_LIST);
    const int analysis = AnalysisUpdatelist(listItem);
    if (analysis == kNotNewer)
    {
        DeleteTemplateXml();
        resultCode_ = UPDATE_RESULT_UP_TO_DATE;
        return true;
    }
    if (analysis != kNewer && analysis != kNoLocalVersion)
    {
        resultCode_ = UPDATE_RESULT_LIST_UNREADABLE;
        return false;
    }

    ReportPhase(UPDATE_PHASE_DOWNLOAD_FILES);
    if (!DownloadUpdatelist())
        return false;
    XpString update;
    if (!IsCancelled() &&
        (!CCommonUtil::CreateUpdateDirectory(&update) || !CTemplateSet::HoldsMapPage(update)))
    {
        resultCode_ = UPDATE_RESULT_LIST_UNREADABLE;
        return false;
    }

    ReportPhase(UPDATE_PHASE_REPLACE_FILES);
    // A cancel that came during the downloads ends the run before the installed
    // templates are touched.
    if (IsCancelled())
        return true;
    const bool backupFailed = BackupLocalFile() != 0;
    if (backupFailed)
    {
        resultCode_ = UPDATE_RESULT_BACKUP_FAILED;
        events_.FireError(resultCode_);
    }
    if (IsCancelled())
    {
        // The old templates go back to where the map page looks for them.
        RecoveryTemplate();
        return true;
    }
    if (ReplaceLocalFile() != 0)
    {
        resultCode_ = UPDATE_RESULT_REPLACE_FAILED;
        if (RecoveryTemplate() != 0)
            resultCode_ = backupFailed ? UPDATE_RESULT_RESTORE_FAILED_NO_BACKUP
                                       : UPDATE_RESULT_RESTORE_FAILED;
        return false;
    }
    // Once the new set is in place a cancel has nothing left to protect: the version
    // must match the files.
    UpdateLocalVersion();
    DeleteTemplateXml();
    return true;
}

bool CFreshet::DownloadVersionFile(DownloadItem& listItem)
{
    std::vector<DownloadItem> items{listItem};
    return DownloadFile(items);
}

int CFreshet::AnalysisUpdatelist(const DownloadItem& listItem)
{
    if (CVersionParser::ReadUpdateList(XpString(listItem.localPath.c_str()), serverUrl_, &items_,
                                       &remoteVersion_) != 0)
        return 1;
    XpString localVersion;
    const int local = CVersionParser::GetLocalVersionNo(&localVersion);
    if (local != 0)
        return local;
    return CCommonUtil::ParseVersionNumber(remoteVersion_) >
                   CCommonUtil::ParseVersionNumber(localVersion)
               ? kNewer
               : kNotNewer;
}

bool CFreshet::DownloadUpdatelist()
{
    const bool done = DownloadFile(items_);
    downloaderGlue_.SetEventSink(nullptr);
    return done;
}

bool CFreshet::DownloadFile(std::vector<DownloadItem>& items)
{
    downloaderGlue_.SetItems(&items);
    downloaderGlue_.SetEventSink(&events_);
    const bool fetched = downloaderGlue_.StartDownload();
    downloaderGlue_.SetItems(nullptr);
    if ((fetched && downloaderGlue_.GetStatus() == WIRELANE_STATUS_FINISHED) || IsCancelled())
        return true;
    // The network library reports its own failures, but not a transfer ended for it.
    if (timedOut_.load())
        events_.FireError(WIRELANE_E_TIMEOUT);
    resultCode_ = UPDATE_RESULT_DOWNLOAD_FAILED;
    return false;
}

bool CFreshet::ClearUpdateFolder()
{
    XpString update;
    return CCommonUtil::CreateUpdateDirectory(&update) && CCommonUtil::RemoveDirectoryTree(update);
}

int CFreshet::BackupLocalFile()
{
    XpString templates;
    XpString backup;
    if (!CCommonUtil::GetTemplateDirPath(&templates) || !CCommonUtil::GetBackupDirPath(&backup))
        return 1;
    CCommonUtil::RemoveDirectoryTree(backup);
    if (!CCommonUtil::MoveFolder(templates, backup))
        return 1;
    backupMade_ = true;
    return 0;
}

int CFreshet::ReplaceLocalFile()
{
    XpString templates;
    XpString update;
    if (!CCommonUtil::GetTemplateDirPath(&templates) ||
        !CCommonUtil::CreateUpdateDirectory(&update))
        return 1;
    if (!backupMade_)
    {
        // Without a backup the installed set is never deleted before the new one is
        // in place: the two folders trade places, and the old set leaves with "Update".
        return CCommonUtil::ExchangeFolders(update, templates) ? 0 : 1;
    }
    CCommonUtil::RemoveDirectoryTree(templates);
    return CCommonUtil::MoveFolder(update, templates) ? 0 : 1;
}

int CFreshet::RecoveryTemplate()
{
    // Without a backup of this run "Template" was never given up: nothing to restore.
    if (!backupMade_)
        return 0;
    XpString templates;
    XpString backup;
    if (!CCommonUtil::GetTemplateDirPath(&templates))
        return 1;
    CCommonUtil::RemoveDirectoryTree(templates);
    if (!CCommonUtil::GetBackupDirPath(&backup) || !CCommonUtil::MoveFolder(backup, templates))
        return 1;
    backupMade_ = false;
    return 0;
}

int CFreshet::UpdateLocalVersion()
{
    XpString templates;
    if (!CCommonUtil::GetTemplateDirPath(&templates))
        return 1;
    const XpString versionFile = XpPathCombine(templates, XpString(L"Version.txt"));
    const XpStringA text(remoteVersion_);
    // Written whole or not at all; a failure only makes the next start download again.
    XpWriteFileAtomically(XpFileSys::Native(versionFile),
                          std::string_view(text.GetString(), text.GetLength()), 0644);
    return 0;
}

int CFreshet::DeleteTemplateXml()
{
    RecoverInterruptedRun();
    XpString templates;
    if (!CCommonUtil::GetTemplateDirPath(&templates))
        return 1;
    if (!listFileName_.IsEmpty())
    {
        const XpString listFile = XpPathCombine(templates, listFileName_);
        if (CCommonUtil::PathExists(listFile))
            XpFileSys::Unlink(XpFileSys::Native(listFile));
    }
    XpString backup;
    XpString update;
    // After a failed restore the backup is the only copy of the templates: it stays for
    // the next run to put back.
    if (CCommonUtil::GetBackupDirPath(&backup) && !BackupHoldsOnlyCopy())
        CCommonUtil::RemoveDirectoryTree(backup);
    if (CCommonUtil::CreateUpdateDirectory(&update))
        CCommonUtil::RemoveDirectoryTree(update);
    return 0;
}

bool CFreshet::BackupHoldsOnlyCopy()
{
    XpString base;
    if (!CCommonUtil::GetBaseDirPath(&base))
        return false;
    const XpString templates = XpPathCombine(base, XpString(L"Template"));
    const XpString backup = XpPathCombine(base, XpString(L"Backup"));
    return CCommonUtil::IsMissingOrEmptyFolder(templates) &&
           !CCommonUtil::IsMissingOrEmptyFolder(backup);
}

void CFreshet::RecoverInterruptedRun()
{
    if (!BackupHoldsOnlyCopy())
        return;
    XpString base;
    if (!CCommonUtil::GetBaseDirPath(&base))
        return;
    const XpString templates = XpPathCombine(base, XpString(L"Template"));
    CCommonUtil::RemoveDirectoryTree(templates);
    CCommonUtil::MoveFolder(XpPathCombine(base, XpString(L"Backup")), templates);
}
