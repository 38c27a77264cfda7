#pragma once
// The log pane of the main window (view 2): hosts the log-management panel over its whole
// client area, recognises the GPS logger among the mounted volumes by its USB vendor and
// product ids, imports the logger's logs through the model's importer and reports the
// outcome through the deferred message-box queue, and offers to delete the logs on the
// logger when little space is left there.
//
// Created by the main dialog as CLogFormView(dialog, 1141, services); the dialog then
// hands in the panel window it created as a child of the pane (SetPanel), the log manager
// (SetLogManager), its own ILogLoadFromGPS (SetMainLoadFromGPS), the dialogs of an import
// (SetImportUi) and registers the pane's IMapViewEvent with the map manager. Volume
// arrivals and removals reach the pane through its IXpVolumeWatchDogCallback from the
// pane's own volume watch dog (StartVolumeWatch; it stops with the pane); they are
// carried out on the UI thread.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

#include "app/KeptLogNotice.h"
#include "cartela/IMapViewEvent.h"
#include "foundation/IXpVolumeWatchDogCallback.h"
#include "foundation/XpString.h"
#include "model/IImportFileNotify.h"
#include "model/ILogLoadFromGPS.h"
#include "shell/CWindowRegistration.h"

class IMainDialogServices;
class ILogDataProvider;
class LogImporter;
class XpRegistry;
class XpVolumeWatchDog;

// The dialogs of an import from the logger, which live with the other dialogs; every call
// on the UI thread.
class ILogImportUi
{
public:
    virtual ~ILogImportUi() = default;
    // The import confirmation for the logger's folder, modal; true for OK with the user's
    // choices.
    virtual bool RunImportDialog(const XpString& loggerRoot, bool* deleteSources,
                                 int* biasMinutes) = 0;
    virtual bool IsImportDialogOpen() = 0;
    virtual void CloseImportDialog() = 0;
    // The "no logger found" question, modal; true when the user asks to look again.
    virtual bool RunNoLoggerDialog() = 0;
    // The panel's own add-logs file dialog.
    virtual void RunAddLogs() = 0;
    // The import progress: shown modally when the copy is slow, closed when it is over.
    virtual void RunProgressDialog() = 0;
    virtual void CloseProgressDialog() = 0;
    virtual void PostProgress(int percent) = 0;
    virtual void PostFileCount(int done, int total) = 0;
    // The panel's add-logs runs an importer of its own: a copy it made and the log list
    // refused goes out of the log folder again (LogImporter::DiscardRefusedCopy).
    virtual void DiscardRefusedCopy(const XpString&) {}
};

class CLogFormView : public wxPanel,
                     public Cartela::Map::MapView::IMapViewEvent,
                     public IImportFileNotify,
                     public ILogLoadFromGPS,
                     public IXpVolumeWatchDogCallback
{
public:
    static constexpr int kArrivalTimerId = 150;
    static constexpr int kArrivalTimerMs = 500;
    static constexpr int kImportPromptRequest = 1126;
    static constexpr int kDeferredImportKind = 5;
    static constexpr int kDeferredImportCode = -1;
    // Built-in ids of the supported logger, in force while the machine settings give none.
    static constexpr int kDefaultVendorId = 0x3544;
    static constexpr int kDefaultProductId1 = 0x0001;
    static constexpr int kDefaultProductId2 = 0x0002;

    // How the pane sees volumes; replaceable in tests.
    struct VolumeProbe
    {
        // The mount points of the volumes ready now, in text order.
        std::function<std::vector<XpString>()> readyRoots;
        // False when the ids cannot be read.
        std::function<bool(const XpString& root, int* vendorId, int* productId)> deviceIds;
        // Bytes available to the caller and total bytes; false when unknown.
        std::function<bool(const XpString& root, unsigned long long* available,
                           unsigned long long* total)>
            space;
    };
    static VolumeProbe SystemProbe();

    CLogFormView(wxWindow* parent, wxWindowID id, IMainDialogServices* services,
                 VolumeProbe probe = SystemProbe());
    ~CLogFormView() override;

    void SetPanel(wxWindow* panel);
    void SetLogManager(ILogDataProvider* provider) { logProvider_ = provider; }
    void SetMainLoadFromGPS(ILogLoadFromGPS* loader) { mainLoader_ = loader; }
    void SetImportUi(ILogImportUi* ui) { importUi_ = ui; }

    // WM_APP+30: 1126 when the import prompt asked for an import, 0 otherwise. The second
    // number is unused; it lets the message queue's deferred actions call this.
    void OnImportRequest(int request, int = 0);
    static constexpr int kPanelListId = 1012;
    static constexpr int kPanelAddLogsId = 1048;
    void FocusEntryControl(bool listFirst);
    // The arrival timer, also started by the main dialog when the program was started
    // with a logger on its command line.
    void StartArrivalTimer();
    bool IsArrivalTimerRunning() const { return arrivalTimer_.IsRunning(); }
    // The import asked for on the command line: the drive named there is taken as the
    // logger when it is one, else the pane's own scan decides; then the arrival timer.
    void StartAutoImport(const XpString& drive);

    // Watches the mounted volumes for the logger while the pane lives.
    void StartVolumeWatch();
    void StopVolumeWatch();
    bool IsVolumeWatchRunning() const;

    // The pane's rectangle in its parent, stored as "LogViewPlacement" beside the main
    // window's placement; false when none is stored (the rectangle is then untouched).
    static const wchar_t* const kPlacementValue;
    bool RestorePlacement(XpRegistry* key, wxRect* normalRect);
    void StorePlacement(XpRegistry* key);

    // Logger detection.
    void ReadLoggerIds();
    bool FindLoggerDrive();
    bool IsLoggerDrive(const XpString& root);
    bool HasLoggerLogs() const;
    bool CollectLoggerLogs(std::vector<XpString>* logs) const;
    const XpString& GetLoggerDrive() const { return loggerDrive_; }
    int GetVendorId() const { return vendorId_; }
    int GetProductId(int which) const { return which == 0 ? productId1_ : productId2_; }

    void StartImport(bool deleteSources, int biasMinutes);
    // releaseQueue: the message queue was held for a deferred request and is let go
    // before the import starts.
    void AskAndStartImport(bool releaseQueue);
    void CheckFreeSpace();
    // The deferred actions of the message-box queue.
    void ImportFromLogger(int, int);
    void DeleteLoggerLogs(int, int);
    // True once per logger at hand: the first asker makes the offer, any later one keeps
    // quiet (UI thread).
    bool TakeLoggerOffer();

    static int ErrorIdOfCode(int code);
    static int ErrorIdOfResult(int type);
    bool HasPendingMessage(int code) const;
    std::vector<std::pair<int, XpString>> GetPendingMessages() const;
    // The collected messages as they are shown: the logs refused as not readable are
    // named together in one message, the others come one per code.
    static std::vector<std::pair<int, XpString>>
    MessagesToShow(const std::vector<std::pair<int, XpString>>& pending);

    // IMapViewEvent
    void OnLoadComplete(const void* sender, int32_t result) override;
    void OnConnectResult(const void*, int32_t) override {}
    void OnNavigate(const void*, int32_t) override {}
    void OnZoomChanged(const void*, int32_t) override {}
    void OnScopeChanged(const void*, int32_t, const GeoPosition*, const GeoPosition*) override {}
    // IImportFileNotify (importer and command threads)
    void OnImportBegin() override;
    void OnFileImported(int filesDone, int fileCount) override;
    void OnImportEnd(const std::vector<XpString>& importedPaths, int biasMinutes) override;
    void OnImportProgress(double progress) override;
    void OnFileResult(const ImportFileResult* result) override;
    void OnImportError(const ImportError* error) override;
    void OnImportSlow() override;
    void Reserved7() override {}
    void OnLogsAdded(bool someFailed) override;
    // ILogLoadFromGPS
    bool LoadFromGPS() override;
    bool IsGPSConnected() override;
    // IXpVolumeWatchDogCallback (watch dog thread)
    void OnVolumeArrival(const XpString& root) override;
    void OnVolumeRemoval(const XpString& root) override;

    // The volume events as the UI thread carries them out.
    void HandleArrival(const XpString& root);
    void HandleRemoval(const XpString& root);
    // The end of an import: false when copying is over, true when the whole import is.
    void OnImportFinished(bool wholeImport);

private:
    XpString LoggerLogFolder() const;
    void AddPendingMessage(int code, const XpString& text);
    void ClearPendingMessages();
    void PostAddLogs(const std::vector<XpString>& files, int bias);
    void FinishCopy(const std::vector<XpString>* files, int bias);
    void WithdrawDeferredImport();
    void QueueError(int code, const XpString& text);
    void EnablePanel(bool enable);
    XpString CompletionWord() const;
    void OnUi(std::function<void()> work);
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);

    IMainDialogServices* services_;
    VolumeProbe probe_;
    wxWindow* panel_ = nullptr;
    ILogDataProvider* logProvider_ = nullptr;
    ILogLoadFromGPS* mainLoader_ = nullptr;
    ILogImportUi* importUi_ = nullptr;
    XpString loggerDrive_;
    int vendorId_ = kDefaultVendorId;
    int productId1_ = kDefaultProductId1;
    int productId2_ = kDefaultProductId2;
    std::unique_ptr<LogImporter> importer_;
    // Written by the importer's threads, read and cleared on the UI thread.
    mutable std::mutex pendingLock_;
    std::vector<std::pair<int, XpString>> pending_;
    // Logs the import kept beside a different log of their name; told after the rest.
    KeptLogNotice keptNotice_;
    bool freeSpaceCheck_ = false;
    // The logger files of the running import and whether they were to be deleted: the
    // confirmation says "moved" only when they are gone.
    std::vector<XpString> importSources_;
    bool deleteSources_ = false;
    bool loggerImportStarting_ = false;
    // How many logs the last import copied (UI thread): one is told in the singular.
    size_t copiedCount_ = 0;
    // The logger at hand was offered for import already: the arrival timer and the
    // start-up offer of an empty log database both ask, in either order, and the user is
    // asked once. A new arrival or the logger's removal clears it.
    bool loggerOffered_ = false;
    std::unique_ptr<XpVolumeWatchDog> watchDog_;
    wxTimer arrivalTimer_;
    CWindowRegistration registration_{this};
};
