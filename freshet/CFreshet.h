#pragma once
// The update engine: one synchronous template update per StartUpdate. The run fetches
// the server's file list, compares versions, downloads the listed files into "Update",
// swaps them in for "Template" with the old set kept in "Backup", and records the new
// version. Whatever happens, the previous templates stay in place unless the new set
// is complete; only a failed restore (44, 45) can leave "Template" incomplete.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XpCriticalSection.h"
#include "foundation/XpManualEvent.h"
#include "foundation/XpString.h"
#include "freshet/CDownloader.h"
#include "freshet/CEventRegister.h"
#include "freshet/IFreshet.h"
#include "wirelane/DownloadItem.h"

class IConnector;
class IDownloader;

class CFreshet : public IFreshet
{
public:
    CFreshet();
    ~CFreshet() override;

    int32_t StartUpdate(const std::wstring& serverUrl, IConnector* connector) override;
    void AddListener(IUpdateEvent* listener) override { events_.AddListener(listener); }
    void RemoveListener(IUpdateEvent* listener) override { events_.RemoveListener(listener); }
    void Cancel() override;
    void Release() override { delete this; }
    void Wait() override;
    void SetTimeLimit(int32_t seconds) override;
    // Caps of one run's downloads (see CDownloader); tests lower them.
    void SetRunLimits(size_t maxFiles, int64_t maxTotalBytes)
    {
        downloaderGlue_.SetLimits(maxFiles, maxTotalBytes);
    }

private:
    int32_t RunWithConnector(IConnector* connector);
    void UpdateExecute(DownloadItem& listItem);
    bool Run(DownloadItem& listItem);
    void StopWithFailure();
    void ReportPhase(int32_t phase);
    void ReportEnd();
    bool IsCancelled() const;
    // The run's time limit has passed: its transfer ends, and so does every later one.
    void ExpireRun();
    // A killed run may have left downloads, whole or partial, in "Update".
    bool ClearUpdateFolder();

    bool DownloadVersionFile(DownloadItem& listItem);
    int AnalysisUpdatelist(const DownloadItem& listItem);
    bool DownloadUpdatelist();
    bool DownloadFile(std::vector<DownloadItem>& items);
    int BackupLocalFile();
    int ReplaceLocalFile();
    int RecoveryTemplate();
    int UpdateLocalVersion();
    int DeleteTemplateXml();
    // A run that ended abruptly (a crash between backup and replacement) or a restore
    // that failed left the old templates in "Backup" only; they go back to "Template"
    // before the work folders are cleared.
    void RecoverInterruptedRun();
    bool BackupHoldsOnlyCopy();
    void EndOfRun();

    CEventRegister events_;
    IConnector* connector_ = nullptr;
    CDownloader downloaderGlue_;
    std::vector<DownloadItem> items_;
    XpString remoteVersion_;
    XpString listFileName_;
    bool cancelled_ = false;
    int32_t resultCode_;
    XpString serverUrl_;
    IDownloader* downloader_ = nullptr;
    // Enough for the whole set over a slow line; a run past it is held by its server.
    static constexpr std::chrono::seconds kDefaultTimeLimit{300};
    std::chrono::seconds timeLimit_ = kDefaultTimeLimit;
    std::atomic<bool> timedOut_{false};
    bool backupMade_ = false;
    bool endReported_ = false;
    XpManualEvent busy_;
    // Guards the downloader against Cancel from another thread while the run ends.
    XpCriticalSection runLock_;
};
