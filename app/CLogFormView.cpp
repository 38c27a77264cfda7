/*
 * Recognises a connected logger by its USB ids, offers to import its logs and follows the import
 * to its closing messages. An arriving volume starts a timer, whose tick queues ImportFromLogger;
 * after the import dialog, StartImport hands the files to the importer. The importer's callbacks
 * may come from worker threads, so work on windows goes through OnUi and the collected messages
 * are guarded by pendingLock_. The end has two stages: FinishCopy closes the copying and passes
 * the files on to the log list, and OnImportFinished(true) shows the messages and enables the
 * window again.
 */
#include "app/CLogFormView.h"

#include <algorithm>
#include <cwctype>
#include <utility>

#include <wx/dialog.h>
#include <wx/weakref.h>

#include "app/WindowPlacement.h"
#include "foundation/XpDir.h"
#include "foundation/XpError.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSpecialFolder.h"
#include "foundation/XpStorageDevice.h"
#include "foundation/XpVolumeWatchDog.h"
#include "model/CApplicationModel.h"
#include "model/CCommand_AddLog.h"
#include "model/IEventHandler.h"
#include "model/ILogDataProvider.h"
#include "model/LogImporter.h"
#include "shell/CMessageQueue.h"
#include "shell/CWindowRegistry.h"
#include "shell/IMainDialogServices.h"
#include "shell/ShowDlg.h"
#include "shell/XfRegistryAccess.h"
#include "shell/XfStrings.h"

namespace
{
// The error codes go to the message queue with 0 as second argument and the message codes with 1,
// so keep that pairing when adding one.
constexpr int kErrorInvalidLog = 7;
constexpr int kErrorNoLog = 17;
constexpr int kErrorDiskFull = 24;
constexpr int kErrorSaveFailed = 25;
constexpr int kErrorLogMissing = 26;
constexpr int kErrorFolderAccess = 28;
constexpr int kErrorPathTooLong = 30;
constexpr int kErrorInvalidLogs = 31;
constexpr int kMessageComplete = 8;
constexpr int kMessageCompleteOne = 14;
constexpr int kMessageDeleteForSpace = 13;
// The free share of the logger below which CheckFreeSpace offers to delete its logs. The text
// "10%" given to that message has to follow this value.
constexpr double kFreeSpaceThreshold = 0.1;
constexpr int kAddLogFlags = 10;

// The logger's "GPS" folder under the root; FAT keeps names without regard to case, so
// any spelling counts.
XpString FindGpsFolder(const XpString& root)
{
    // The first match wins, and a plain file named GPS is passed over. Without a match the result
    // is empty.
    for (const XpString& entry : XpListFolderPaths(root))
    {
        if (XpPathGetFileName(entry).CompareNoCase(L"GPS") == 0 &&
            XpGetPathStatus(entry).IsFolder())
            return entry;
    }
    return XpString();
}

// Regular log files of the folder, in name order; folders named like logs are left out.
std::vector<XpString> LogFilesIn(const XpString& folder)
{
    std::vector<XpString> files;
    for (const XpString& entry : XpListFolderPaths(folder))
    {
        if (XpPathGetExtension(entry).CompareNoCase(L".log") == 0 &&
            XpGetPathStatus(entry).IsFile())
            files.push_back(entry);
    }
    return files;
}

// A modal window other than the pane's own window (the main window runs modally for the
// whole program).
bool AnyModalDialogBut(const wxWindow* own)
{
    // Looks at the program's whole list of top-level windows. Frames fail the cast and dialogs
    // shown without being modal fail IsModal, so neither holds back the offer.
    for (wxWindow* top : wxTopLevelWindows)
    {
        const auto* dialog = dynamic_cast<const wxDialog*>(top);
        if (dialog != nullptr && dialog != own && dialog->IsModal())
            return true;
    }
    return false;
}

// Lets a unique_ptr own a registry key, so each way out of a function gives it back through
// XpRegistry::Release and not through delete.
struct RegistryCloser
{
    void operator()(XpRegistry* key) const { XpRegistry::Release(key); }
};
} // namespace

// Gathers the three questions put to the system, so that a caller can pass other answers to the
// constructor. The methods that use an entry first check that it is set.
CLogFormView::VolumeProbe CLogFormView::SystemProbe()
{
    VolumeProbe probe;
    probe.readyRoots = [] { return XpVolumeWatchDog().GetReadyDrives(); };
    probe.deviceIds = [](const XpString& root, int* vendorId, int* productId)
    {
        int bus = 0;
        return XpSucceeded(
            XpGetVenIdAndProdId(root, true, &bus, vendorId, productId, nullptr, nullptr));
    };
    probe.space = [](const XpString& root, unsigned long long* available, unsigned long long* total)
    {
        int64_t free = 0;
        int64_t size = 0;
        // The outputs are written only on success, so after false the caller's values are
        // unchanged.
        if (!XpDir(root).GetDiskSpace(&size, nullptr, &free))
            return false;
        *available = static_cast<unsigned long long>(free);
        *total = static_cast<unsigned long long>(size);
        return true;
    };
    return probe;
}

CLogFormView::CLogFormView(wxWindow* parent, wxWindowID id, IMainDialogServices* services,
                           VolumeProbe probe)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), services_(services),
      probe_(std::move(probe)), arrivalTimer_(this, kArrivalTimerId)
{
    // The ids have to be read before the search for a logger below, which compares each drive with
    // them.
    ReadLoggerIds();
    Bind(wxEVT_SIZE, &CLogFormView::OnSize, this);
    Bind(wxEVT_TIMER, &CLogFormView::OnTimer, this, kArrivalTimerId);
    // The logger present at start is remembered; no import is offered for it.
    FindLoggerDrive();
}

const wchar_t* const CLogFormView::kPlacementValue = L"LogViewPlacement";

CLogFormView::~CLogFormView()
{
    // No volume event may reach the pane once its destruction has begun.
    StopVolumeWatch();
    arrivalTimer_.Stop();
    // The provider and the importer both hold this pane as their receiver, so the link to the
    // provider is cut before the importer is taken down.
    if (logProvider_ != nullptr)
        logProvider_->ClearImportFileNotify();
    // The importer's destructor waits for its threads, which may still report here.
    importer_.reset();
    mainLoader_ = nullptr;
}

void CLogFormView::SetPanel(wxWindow* panel)
{
    panel_ = panel;
    if (panel_ != nullptr)
        panel_->SetSize(GetClientSize());
}

void CLogFormView::ReadLoggerIds()
{
    vendorId_ = kDefaultVendorId;
    productId1_ = kDefaultProductId1;
    productId2_ = kDefaultProductId2;
    // Without the key the built-in ids stay, and a value missing from the key falls back to its
    // own default.
    std::unique_ptr<XpRegistry, RegistryCloser> key(XfOpenMachineRegistryKey(true, L"Trailmark"));
    if (!key)
        return;
    vendorId_ = static_cast<int>(key->GetDword(L"VID", static_cast<uint32_t>(kDefaultVendorId)));
    // One configured product id replaces both built-in ones.
    productId1_ =
        static_cast<int>(key->GetDword(L"PID", static_cast<uint32_t>(kDefaultProductId1)));
    productId2_ =
        static_cast<int>(key->GetDword(L"PID", static_cast<uint32_t>(kDefaultProductId2)));
}

// Stops at the first matching drive, which IsLoggerDrive stores in loggerDrive_. When none
// matches, loggerDrive_ keeps its earlier value, so callers must go by the result.
bool CLogFormView::FindLoggerDrive()
{
    if (!probe_.readyRoots)
        return false;
    for (const XpString& root : probe_.readyRoots())
    {
        if (IsLoggerDrive(root))
            return true;
    }
    return false;
}

bool CLogFormView::IsLoggerDrive(const XpString& root)
{
    int vendorId = 0;
    int productId = 0;
    // A failed query leaves both ids 0, which never matches a configured logger.
    if (!probe_.deviceIds || !probe_.deviceIds(root, &vendorId, &productId))
        vendorId = productId = 0;
    // The test for 0 comes first, so a failed query is refused even if the configured vendor id is
    // 0 as well.
    if (vendorId == 0 || vendorId != vendorId_ ||
        (productId != productId1_ && productId != productId2_))
        return false;
    // The check has a side effect: a match makes this root the current logger drive.
    loggerDrive_ = root;
    return true;
}

XpString CLogFormView::LoggerLogFolder() const
{
    if (loggerDrive_.IsEmpty())
        return XpString();
    return FindGpsFolder(loggerDrive_);
}

bool CLogFormView::HasLoggerLogs() const
{
    return !loggerDrive_.IsEmpty() && !LogFilesIn(FindGpsFolder(loggerDrive_)).empty();
}

// Appends to the caller's list without clearing it. The result is false both without a logger and
// when the logger holds no logs.
bool CLogFormView::CollectLoggerLogs(std::vector<XpString>* logs) const
{
    if (loggerDrive_.IsEmpty())
        return false;
    const std::vector<XpString> files = LogFilesIn(FindGpsFolder(loggerDrive_));
    logs->insert(logs->end(), files.begin(), files.end());
    return !files.empty();
}

// --- volumes -------------------------------------------------------------------------------

void CLogFormView::OnVolumeArrival(const XpString& root)
{
    // The root is captured by value, because the work may run after this callback has returned.
    OnUi([this, root] { HandleArrival(root); });
}

void CLogFormView::OnVolumeRemoval(const XpString& root)
{
    OnUi([this, root] { HandleRemoval(root); });
}

void CLogFormView::HandleArrival(const XpString& root)
{
    if (!IsLoggerDrive(root))
        return;
    // A fresh arrival may be offered again, even if the same logger was offered before it was
    // pulled out.
    loggerOffered_ = false;
    StartArrivalTimer();
}

void CLogFormView::HandleRemoval(const XpString& root)
{
    WithdrawDeferredImport();
    if (root == loggerDrive_)
    {
        loggerOffered_ = false;
        arrivalTimer_.Stop();
        if (importUi_ != nullptr && importUi_->IsImportDialogOpen())
        {
            // The drive is forgotten before the dialog closes, so the code that resumes after the
            // dialog finds no logger logs.
            loggerDrive_ = XpString();
            importUi_->CloseImportDialog();
        }
    }
}

void CLogFormView::StartArrivalTimer()
{
    // The timer repeats until it is stopped, and that lets OnTimer put the offer off from tick to
    // tick. Starting it again while it runs begins the wait anew.
    arrivalTimer_.Start(kArrivalTimerMs);
}

void CLogFormView::StartAutoImport(const XpString& drive)
{
    XpString root = drive;
    // Trailing slashes are cut, so "/media/logger//" becomes "/media/logger", because
    // HandleRemoval compares roots exactly. A lone "/" is left as it is.
    while (root.GetLength() > 1 && root.GetAt(root.GetLength() - 1) == L'/')
        root = root.Left(root.GetLength() - 1);
    // A drive that is missing or no logger leads to a search of the ready drives. The timer starts
    // either way, and ImportFromLogger then reports when there are no logs.
    if (root.IsEmpty() || !IsLoggerDrive(root))
        FindLoggerDrive();
    StartArrivalTimer();
}

void CLogFormView::StartVolumeWatch()
{
    if (watchDog_)
        return;
    watchDog_ = std::make_unique<XpVolumeWatchDog>();
    // The callback is registered before the start, so events from the first round on reach the
    // pane.
    watchDog_->AddCallback(this);
    // A watch that fails to start is dropped, which leaves StartVolumeWatch free to try again
    // later.
    if (watchDog_->Start() != XP_S_OK)
        watchDog_.reset();
}

void CLogFormView::StopVolumeWatch()
{
    if (!watchDog_)
        return;
    // Stop waits for the worker's round, so no callback runs after it.
    watchDog_->Stop();
    watchDog_->RemoveCallback(this);
    watchDog_.reset();
}

bool CLogFormView::IsVolumeWatchRunning() const
{
    return watchDog_ && watchDog_->IsRunning();
}

bool CLogFormView::RestorePlacement(XpRegistry* key, wxRect* normalRect)
{
    if (key == nullptr)
        return false;
    uint8_t bytes[WindowPlacement::kSize] = {};
    // Goes in as the room in the buffer and comes back as the number of bytes read, which Decode
    // then works with.
    uint32_t size = sizeof bytes;
    if (!key->GetBinary(kPlacementValue, bytes, &size))
        return false;
    const auto placement = WindowPlacement::Decode(bytes, size, GetDPI().x);
    // A placement without width or height is refused. After false, neither the pane nor normalRect
    // has been changed.
    if (!placement || placement->normal.Width() <= 0 || placement->normal.Height() <= 0)
        return false;
    const wxRect rect(placement->normal.left, placement->normal.top, placement->normal.Width(),
                      placement->normal.Height());
    if (normalRect != nullptr)
        *normalRect = rect;
    SetSize(rect);
    return true;
}

void CLogFormView::StorePlacement(XpRegistry* key)
{
    if (key == nullptr)
        return;
    const wxRect rect = GetRect();
    WindowPlacement placement;
    // Position and size are turned into edges: x 10 with width 300 gives left 10 and right 310.
    // RestorePlacement goes the other way.
    placement.normal = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    const std::vector<uint8_t> bytes = placement.Encode(GetDPI().x);
    key->SetBinary(kPlacementValue, bytes.data(), uint32_t(bytes.size()));
}

void CLogFormView::OnTimer(wxTimerEvent&)
{
    // Wait while a modal window of the program is up; the offer comes once it is gone.
    if (AnyModalDialogBut(wxGetTopLevelParent(this)))
        return;
    // Stopped before the queue is shown, so a further tick cannot post the offer twice while a
    // message is open.
    arrivalTimer_.Stop();
    CMessageQueue queue;
    queue.PostAction(this, kDeferredImportKind,
                     new ShowDlg<CLogFormView>(this, &CLogFormView::ImportFromLogger, 0, 0), false,
                     kDeferredImportCode, XpString());
    queue.Show();
    if (logProvider_ != nullptr)
        logProvider_->SelectLog(-1);
}

void CLogFormView::WithdrawDeferredImport()
{
    CMessageQueue queue;
    // Same window, kind and code as the offer posted in OnTimer, but with the flag true to take it
    // back. These values have to stay alike in both places.
    queue.PostAction(this, kDeferredImportKind,
                     new ShowDlg<CLogFormView>(this, &CLogFormView::ImportFromLogger, 0, 0), true,
                     kDeferredImportCode, XpString());
    queue.Show();
}

// --- import ----------------------------------------------------------------------------------

void CLogFormView::QueueError(int code, const XpString& text)
{
    CMessageQueue queue;
    queue.Post(services_ != nullptr ? services_->GetMainWindow() : nullptr, 0, code, false, text);
    queue.Show();
}

bool CLogFormView::TakeLoggerOffer()
{
    // Sets the flag and tests its old value in one step: the first call after an arrival gives
    // true, later ones false until the flag is reset.
    return !std::exchange(loggerOffered_, true);
}

void CLogFormView::ImportFromLogger(int, int)
{
    // The logs are looked up before the offer is taken, so a logger without logs reports an error
    // and keeps its offer.
    if (!HasLoggerLogs())
    {
        QueueError(kErrorNoLog, XpString());
        return;
    }
    if (TakeLoggerOffer())
        AskAndStartImport(false);
}

// A request other than kImportPromptRequest takes one of two ways. With a logger and logs ready it
// uses up the offer, and a second such request is dropped; otherwise the no-logger dialog has to
// agree first. The prompt's own request passes both tests.
void CLogFormView::OnImportRequest(int request, int)
{
    // Without the prompt's code the user is told that no logger was found and may look
    // again; with a logger and its logs at hand that would be untrue, so the import is
    // offered at once.
    const bool loggerReady = FindLoggerDrive() && HasLoggerLogs();
    // The start-up offer and the arrival timer ask for the same import; the user asked
    // for this one (1126) and is always answered.
    if (request != kImportPromptRequest && loggerReady && !TakeLoggerOffer())
        return;
    if (request != kImportPromptRequest && !loggerReady &&
        (importUi_ == nullptr || !importUi_->RunNoLoggerDialog()))
        return;
    bool hasLogs = false;
    // Drives are searched again, because the user may have connected a logger while the dialog
    // above was open. A waiting offer is withdrawn, since this request replaces it.
    if (FindLoggerDrive())
    {
        WithdrawDeferredImport();
        hasLogs = HasLoggerLogs();
    }
    // Without logger logs the user is led to adding log files instead.
    if (!hasLogs)
    {
        if (importUi_ != nullptr)
            importUi_->RunAddLogs();
        return;
    }
    AskAndStartImport(true);
}

// The import dialog, then the import itself while the logger still holds logs (the user
// may have pulled it while the dialog was open).
void CLogFormView::AskAndStartImport(bool releaseQueue)
{
    bool deleteSources = false;
    int bias = 0;
    // The dialog fills in both values; when it is declined, or when there is no import interface,
    // nothing has been changed yet.
    if (importUi_ == nullptr || !importUi_->RunImportDialog(loggerDrive_, &deleteSources, &bias))
        return;
    if (!HasLoggerLogs())
    {
        QueueError(kErrorNoLog, XpString());
        return;
    }
    if (mainLoader_ != nullptr)
        mainLoader_->LoadFromGPS();
    // Asks for one check of the logger's free space at the end. Imports of files the user picked
    // do not set it.
    freeSpaceCheck_ = true;
    // Only OnImportRequest asks for this; the queue is released before the import starts, so the
    // import's own messages can be shown.
    if (releaseQueue)
        SetMessageQueueBusy(false);
    StartImport(deleteSources, bias);
}

bool CLogFormView::IsGPSConnected()
{
    return FindLoggerDrive();
}

// False means that nothing was started: no logs, or the dialog was declined. Once the user has
// agreed the result is true, even if the logs have gone meanwhile and only an error is queued. The
// drive is taken as last found, without a new search.
bool CLogFormView::LoadFromGPS()
{
    if (!HasLoggerLogs())
        return false;
    bool deleteSources = false;
    int bias = 0;
    if (importUi_ == nullptr || !importUi_->RunImportDialog(loggerDrive_, &deleteSources, &bias))
        return false;
    if (!HasLoggerLogs())
    {
        QueueError(kErrorNoLog, XpString());
        return true;
    }
    if (mainLoader_ != nullptr)
        mainLoader_->LoadFromGPS();
    freeSpaceCheck_ = true;
    StartImport(deleteSources, bias);
    return true;
}

void CLogFormView::StartImport(bool deleteSources, int biasMinutes)
{
    std::vector<XpString> files;
    CollectLoggerLogs(&files);
    // The source list, the delete choice and the starting flag are set before the importer runs,
    // because OnImportBegin clears the first two when the flag is not set.
    importSources_ = files;
    deleteSources_ = deleteSources;
    loggerImportStarting_ = true;
    // An arrival that is still waiting to offer this import would offer it a second time.
    arrivalTimer_.Stop();
    WithdrawDeferredImport();
    if (logProvider_ != nullptr)
        logProvider_->SetImportFileNotify(this);
    // The importer is created once and reused, so the files, the bias and the receiver are set for
    // each import.
    if (!importer_)
        importer_ = std::make_unique<LogImporter>(logProvider_);
    importer_->SetFiles(files, biasMinutes, deleteSources);
    importer_->SetNotify(this, nullptr);
    importer_->StartImport();
}

// Code 0 stays 0, which OnImportFinished shows as nothing; any other code becomes the general save
// error.
int CLogFormView::ErrorIdOfCode(int code)
{
    return code == 0 ? 0 : kErrorSaveFailed;
}

int CLogFormView::ErrorIdOfResult(int type)
{
    // A type outside 1 to 5 gives 0, for which no message is shown.
    switch (type)
    {
    case 1:
        return kErrorNoLog;
    case 2:
        return kErrorLogMissing;
    case 3:
        return kErrorInvalidLog;
    case 4:
        return kErrorSaveFailed;
    case 5:
        return kErrorPathTooLong;
    default:
        return 0;
    }
}

bool CLogFormView::HasPendingMessage(int code) const
{
    std::lock_guard<std::mutex> guard(pendingLock_);
    return std::any_of(pending_.begin(), pending_.end(),
                       [code](const auto& entry) { return entry.first == code; });
}

std::vector<std::pair<int, XpString>> CLogFormView::GetPendingMessages() const
{
    // Hands out a copy, so the caller can go through the messages without holding the lock while
    // callbacks add more.
    std::lock_guard<std::mutex> guard(pendingLock_);
    return pending_;
}

void CLogFormView::AddPendingMessage(int code, const XpString& text)
{
    std::lock_guard<std::mutex> guard(pendingLock_);
    // Every refused log is named; for the other codes one message stands for all files.
    const bool named = code == kErrorInvalidLog && !text.IsEmpty();
    // Refused logs "a", "b" and "a" again leave two entries, while two disk-full errors leave only
    // the first. A refused log without a name is dropped when any refused log is already noted.
    const bool known = std::any_of(
        pending_.begin(), pending_.end(),
        [&](const auto& entry) { return entry.first == code && (!named || entry.second == text); });
    if (!known)
        pending_.emplace_back(code, text);
}

std::vector<std::pair<int, XpString>>
CLogFormView::MessagesToShow(const std::vector<std::pair<int, XpString>>& pending)
{
    // Merges the named refused logs into one entry at the place of the first. Refused "a", disk
    // full, refused "b" becomes the plural message with "a" and "b" on two lines, then disk full.
    // A single refused log keeps the singular code.
    std::vector<std::pair<int, XpString>> shown;
    std::size_t refusedAt = 0;
    int refused = 0;
    for (const auto& [code, text] : pending)
    {
        if (code != kErrorInvalidLog || text.IsEmpty())
        {
            shown.emplace_back(code, text);
            continue;
        }
        if (++refused == 1)
        {
            // An index is kept and not a reference, because the vector may move its entries as it
            // grows.
            refusedAt = shown.size();
            shown.emplace_back(code, text);
            continue;
        }
        // One name per line under the plural message.
        auto& list = shown[refusedAt];
        list.first = kErrorInvalidLogs;
        list.second += L"\n";
        list.second += text;
    }
    return shown;
}

void CLogFormView::ClearPendingMessages()
{
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.clear();
}

void CLogFormView::PostAddLogs(const std::vector<XpString>& files, int bias)
{
    CApplicationModel* model = CApplicationModel::GetInstance();
    // The unique_ptr owns the command from here on, so it is freed even when there is no model to
    // post it to.
    std::unique_ptr<IFCommand> command(
        CCommand_AddLog::Create(logProvider_, files, bias, kAddLogFlags));
    if (model == nullptr || !model->GetEventHandler()->Post(std::move(command), true))
    {
        // Without the add-logs command nothing reports the end; end the import here.
        OnUi([this] { OnImportFinished(true); });
    }
}

void CLogFormView::FinishCopy(const std::vector<XpString>* files, int bias)
{
    // Only the count is carried into the work below; the vector belongs to the caller and may be
    // gone when the work runs.
    const size_t copied = files != nullptr ? files->size() : 0;
    OnUi(
        [this, copied]
        {
            copiedCount_ = copied;
            OnImportFinished(false);
        });
    // With nothing copied there is no command to wait for, so the whole import ends at once.
    if (files == nullptr || files->empty())
        OnUi([this] { OnImportFinished(true); });
    else
        PostAddLogs(*files, bias);
}

void CLogFormView::OnImportBegin()
{
    // The panel's own imports of chosen files report here too; they copy, never move.
    if (!loggerImportStarting_)
    {
        importSources_.clear();
        deleteSources_ = false;
    }
    // Cleared as soon as it has been used, so the next import counts as the logger's own only if
    // StartImport says so again.
    loggerImportStarting_ = false;
    // The importer calls this on the thread that starts it, normally the UI thread.
    auto begin = [this]
    {
        if (services_ != nullptr)
        {
            services_->SetImportRunning(true);
            services_->EnableMainWindow(false);
        }
    };
    // On the main thread the window is disabled at once, before the importer goes on; from another
    // thread the work has to be handed over.
    if (wxIsMainThread())
        begin();
    else
        OnUi(begin);
    OnUi([this] { EnablePanel(false); });
}

void CLogFormView::OnFileImported(int filesDone, int fileCount)
{
    OnUi(
        [this, filesDone, fileCount]
        {
            if (importUi_ != nullptr)
                importUi_->PostFileCount(filesDone, fileCount);
        });
}

void CLogFormView::OnImportProgress(double progress)
{
    // The fraction is dropped before doubling, so 12.7 gives 24 and not 25.
    const int percent = static_cast<int>(progress) * 2;
    OnUi(
        [this, percent]
        {
            if (importUi_ != nullptr)
                importUi_->PostProgress(percent);
        });
}

void CLogFormView::OnImportSlow()
{
    OnUi(
        [this]
        {
            if (importUi_ == nullptr)
                return;
            // Queued messages are held back while the progress dialog is up, so none appears over
            // it.
            SetMessageQueueBusy(true);
            importUi_->RunProgressDialog();
            if (services_ != nullptr)
                services_->EnableMainWindow(false);
            SetMessageQueueBusy(false);
        });
}

void CLogFormView::OnImportEnd(const std::vector<XpString>& importedPaths, int biasMinutes)
{
    FinishCopy(&importedPaths, biasMinutes);
}

void CLogFormView::OnImportError(const ImportError* error)
{
    if (error == nullptr)
        return;
    // A missing folder replaces all earlier messages, as the others would only repeat its effects
    // for single files.
    if (error->folderMissing == 1)
    {
        ClearPendingMessages();
        AddPendingMessage(ErrorIdOfCode(error->code), error->fileName);
    }
    else if (error->code == XP_E_ACCESS_DENIED)
    {
        // The folder itself is named here and not the file, because access was refused to the
        // place the logs are copied to.
        const XpString folder =
            XpPathCombine(XpGetSpecialFolderPath(false, XP_FOLDER_DOCUMENTS), L"Trailmark/Log");
        AddPendingMessage(kErrorFolderAccess, folder);
    }
    else if (error->code == XP_E_DISK_FULL)
    {
        AddPendingMessage(kErrorDiskFull, error->fileName);
    }
    else
    {
        // Other errors are only noted and the import is not ended here. The three cases above go
        // on to FinishCopy, so files copied before the error still reach the log list.
        AddPendingMessage(ErrorIdOfCode(error->code), error->fileName);
        return;
    }
    FinishCopy(error->imported, error->bias);
}

void CLogFormView::OnFileResult(const ImportFileResult* result)
{
    // A result that keptNotice_ takes is not reported here; OnImportFinished posts that notice
    // after the other messages.
    if (result == nullptr || keptNotice_.Add(*result))
        return;
    if (result->flag == 1)
        ClearPendingMessages();
    // These results are noted with the file name as it came. Only a file that is not a log needs
    // the clean-up of its copy below.
    if (result->code != ImportFileResult::kNotALog)
    {
        AddPendingMessage(ErrorIdOfResult(result->code), result->fileName);
        return;
    }
    // A copy the log list refused goes out of the log folder again, before the end of the
    // import is shown; the importer that made it knows its own copies and leaves any
    // other file alone.
    const XpString path = result->fileName;
    OnUi(
        [this, path]
        {
            if (importer_ && importer_->DiscardRefusedCopy(path))
                return;
            if (importUi_ != nullptr)
                importUi_->DiscardRefusedCopy(path);
        });
    // The message names the file without its folder. It is added on the calling thread, which the
    // lock in AddPendingMessage allows.
    AddPendingMessage(kErrorInvalidLog, XpPathGetFileName(path));
}

void CLogFormView::OnLogsAdded(bool someFailed)
{
    // The text is empty because no file is known here; if OnFileResult has already named a refused
    // log, AddPendingMessage drops this one.
    if (someFailed)
        AddPendingMessage(kErrorInvalidLog, XpString());
    OnUi([this] { OnImportFinished(true); });
}

void CLogFormView::OnImportFinished(bool wholeImport)
{
    // False marks the end of copying alone: the progress dialog closes, but the window stays
    // disabled until the logs have been added.
    if (!wholeImport)
    {
        if (importUi_ != nullptr)
            importUi_->CloseProgressDialog();
        return;
    }
    // The copy threads are over once the whole import is; the importer may be reused.
    if (importer_)
        importer_->Wait();
    if (services_ != nullptr)
        services_->SetImportRunning(false);
    // The messages are taken and cleared before any is shown, so the next import starts with none.
    const std::vector<std::pair<int, XpString>> messages = MessagesToShow(GetPendingMessages());
    ClearPendingMessages();
    CMessageQueue queue;
    // Success is reported only when nothing at all was noted. An entry with code 0 shows no
    // message of its own but still suppresses this one.
    if (messages.empty())
    {
        queue.Post(this, 1, copiedCount_ == 1 ? kMessageCompleteOne : kMessageComplete, false,
                   CompletionWord());
        queue.Show();
    }
    for (const auto& [code, text] : messages)
    {
        // Code 0 stands for an error that shows nothing.
        if (code == 0)
            continue;
        queue.Post(this, 0, code, false, text);
        queue.Show();
    }
    keptNotice_.Post(this);
    if (freeSpaceCheck_)
    {
        // Reset before the check, so each request leads to one check.
        freeSpaceCheck_ = false;
        CheckFreeSpace();
    }
    // Enabled only now, after the messages and the space check.
    if (services_ != nullptr)
        services_->EnableMainWindow(true);
    EnablePanel(true);
}

// "moved" only when the logger's files were to be deleted and are gone.
XpString CLogFormView::CompletionWord() const
{
    // One source that still exists is enough for "copied": with three files to be deleted and one
    // left on the logger, the result is not "moved".
    bool moved = deleteSources_ && !importSources_.empty();
    for (const XpString& source : importSources_)
    {
        if (XpGetPathStatus(source).Exists())
            moved = false;
    }
    return XfGetString(moved ? L"Strings/LogImport/Moved" : L"Strings/LogImport/Copied");
}

void CLogFormView::CheckFreeSpace()
{
    // The logger is looked up again, since it may have been pulled out during the import.
    if (!FindLoggerDrive() || !probe_.space)
        return;
    unsigned long long available = 0;
    unsigned long long total = 0;
    // A total of 0 is refused because it would be the divisor below.
    if (!probe_.space(loggerDrive_, &available, &total) || total == 0)
        return;
    // 1 GB free of 16 GB is 0.0625 and leads to the offer; exactly a tenth does not.
    if (static_cast<double>(available) / static_cast<double>(total) >= kFreeSpaceThreshold)
        return;
    CMessageQueue queue;
    queue.PostAction(services_ != nullptr ? services_->GetMainWindow() : nullptr, 1,
                     new ShowDlg<CLogFormView>(this, &CLogFormView::DeleteLoggerLogs, 0, 0), false,
                     kMessageDeleteForSpace, L"10%");
    queue.Show();
}

void CLogFormView::DeleteLoggerLogs(int, int)
{
    // The files are listed anew at this moment, so this covers what the logger's folder holds now
    // and not just the imported logs. Files with other extensions stay.
    for (const XpString& file : LogFilesIn(FindGpsFolder(loggerDrive_)))
        XpFileOperation::DeleteFile(file);
}

void CLogFormView::EnablePanel(bool enable)
{
    if (panel_ != nullptr)
        panel_->Enable(enable);
}

void CLogFormView::FocusEntryControl(bool listFirst)
{
    if (panel_ == nullptr)
        return;
    // The list takes the focus only when it is asked for and has rows; otherwise the button for
    // adding logs does.
    const bool listHasRows = logProvider_ != nullptr && logProvider_->GetCount() > 0;
    wxWindow* target =
        panel_->FindWindow(listFirst && listHasRows ? kPanelListId : kPanelAddLogsId);
    if (target == nullptr)
        return;
    wxWeakRef<wxWindow> weak(target);
    // Setting the focus waits until the current event is done, and the weak reference covers a
    // control destroyed before then.
    CallAfter(
        [weak]
        {
            if (weak)
                weak->SetFocus();
        });
}

void CLogFormView::OnLoadComplete(const void*, int32_t result)
{
    // Only a load that ended with 0 refreshes the tracks; after any other result they stay as they
    // are.
    if (result == 0 && logProvider_ != nullptr)
        logProvider_->RefreshTracks(0);
}

void CLogFormView::OnUi(std::function<void()> work)
{
    // The common way from worker threads to the windows. The work usually captures this, so the
    // pane is passed along as the window it belongs to.
    CWindowRegistry::RunOnUi(this, std::move(work));
}

void CLogFormView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (panel_ != nullptr)
        panel_->SetSize(0, 0, event.GetSize().GetWidth(), event.GetSize().GetHeight());
}
