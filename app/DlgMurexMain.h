#pragma once
// The program's main window and main loop: template 101 with the map pane, the content
// pane and the log pane, the help, log list and save buttons and the splitter between map
// and log pane. It wires the panes to the application model when it is created, keeps
// its save button in step with the contents, lays itself out by the margins measured
// from its template, remembers its placement, and on destruction takes the model down in
// a fixed order.
//
// UI thread only, except the model's listener slots, which only post messages to the
// window (through CWindowRegistry, so that nothing reaches a window that is gone).
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/dialog.h>

#include "app/MessageIds.h"
#include "app/WindowPlacement.h"
#include "foundation/XpString.h"
#include "model/IContentEvent.h"
#include "model/ILogContentEvent.h"
#include "model/ILogLoadFromGPS.h"
#include "shell/CWindowRegistration.h"
#include "shell/IMainDialogServices.h"

class AppMessageEvent;
class CLogFormView;
class CMapFormView;
class CApplicationModel;
class CSpliterWnd;
class CTemplateUpdate;
class ModalDialogWatch;
class IContentProvider;
class ILogDataProvider;
class KfPixmapButton;
class LogImportDialogs;
class ModalDialogWatch;
class wxButton;

class DlgMurexMain : public wxDialog,
                     public IContentEvent,
                     public ILogContentEvent,
                     public ILogLoadFromGPS,
                     public IMainDialogServices
{
public:
    // Pane slots.
    enum Pane : int
    {
        kMapPane = 0,
        kContentPane = 1,
        kLogPane = 2,
        kPaneCount = 3
    };
    // Control ids of the template.
    enum ControlId : int
    {
        kExplanationId = 1166,
        kLogListButtonId = 1006,
        kSaveButtonId = 1009,
        kSeparatorId = 1167,
        kMapPlaceholderId = 1146,
        kContentPlaceholderId = 1147,
        kLogPlaceholderId = 1148,
        kSplitterId = 1171,
        kFooterMarkerId = 1149,
        kPaneWindowId = 1139,
        kMapPaneId = 1142,
        kLogPaneId = 1141,
    };
    // Window messages it handles (WM_APP + n).
    static constexpr int kStartupReport = kMsgStartupReport;
    static constexpr int kShowGuidePage = kMsgShowGuidePage;
    static constexpr int kDeferredImport = kMsgStartImport;
    static constexpr int kNetworkStatus = kMsgNetworkStatus;
    static constexpr int kSplitterMoved = kMsgSplitterMoved;
    static constexpr int kImportRunning = kMsgImportRunning;
    static constexpr int kUpdateSaveButton = kMsgUpdateSaveButton;
    static constexpr int kBusyState = kMsgBusyState;
    // Commands of the help button's menu (the system menu's items on other desktops) and
    // of an About button.
    static constexpr int kHelpCommand = 1132;
    static constexpr int kAboutCommand = 16;
    static constexpr int kAboutButtonId = 1004;
    // The start-up report of an update that ended with a bad server address.
    static constexpr int kStartupBadServerAddress = 4;
    // The registry value of the main window's placement.
    static const wchar_t* const kPlacementValue;

    DlgMurexMain();
    ~DlgMurexMain() override;

    // Builds the window from its template, creates the panes and initialises; false
    // when the template or a pane cannot be made (the modal run then ends at once).
    bool Create(wxWindow* parent);

    void SetStartupFiles(const std::vector<XpString>& files) { startupFiles_ = files; }
    // Called once the window has closed (when it does not run modally).
    void SetClosedHandler(std::function<void()> handler) { closedHandler_ = std::move(handler); }
    // Shows the window and runs the program's main loop until the window has closed
    // (and any modal run going on then has returned).
    void RunMainLoop();
    // Records an automatic import request; returns whether the drive text was empty.
    bool RequestAutoImport(const XpString& drive);
    // Moves the keyboard focus out of a pane to the next or previous stop.
    void MoveFocus(int pane, bool backward) override;
    // The pane window of a slot (null when it was not made).
    wxWindow* GetPane(int pane) const;
    bool IsEnabledForClose() const { return enabled_ != 0; }
    bool HasAutoImport() const { return autoImport_; }
    const std::vector<XpString>& GetStartupFiles() const { return startupFiles_; }

    // Whether closing may go on: asks when a listed picture has a position that is not
    // written yet; stores the placement when it may.
    bool CanClose();
    // Whether a listed picture has a position to write (what the save button saves).
    bool HasPositionsToLose() const;
    // The session is ending and the process with it, without a question: keeps what
    // would otherwise be lost, the window placement and the log list.
    void SaveForSessionEnd();
    // The destruction order: model listeners off, model shut down, panes destroyed,
    // model deleted. Runs once; the destructor calls it when nobody did.
    void TearDown();

    // The layout operations (client coordinates; cx, cy the client size).
    void LayoutHeader(int cx);
    void LayoutFooter(int cx, int cy);
    void LayoutContentColumn(int cx, int cy);
    void LayoutLogPane(int heightOverride, int delta, bool hide);
    void LayoutSplitter(bool hide);
    void LayoutMapPane(bool logHidden);
    void ToggleLogPane();

    bool LoadPlacement();
    void ApplyInitialSize(bool restored);
    void SavePlacement();
    static void EnsureMaxImageCount();

    // IMainDialogServices (UI thread).
    wxWindow* GetMainWindow() override { return this; }
    void EnableMainWindow(bool enable) override { SetBusy(enable); }
    void SetImportRunning(bool running) override;
    bool IsSaveEnabled() override;
    // ILogLoadFromGPS: brings the log pane into view before an import from the logger.
    bool LoadFromGPS() override;
    bool IsGPSConnected() override { return false; }

    // The application's help page, and the About box (modal).
    void ShowHelp();
    void ShowAbout();
    // The menu of the help button, under it: help and About.
    void ShowHelpMenu();
    // The template update and the network status (run and stopped by the dialog itself;
    // null before Create and after TearDown).
    CTemplateUpdate* GetTemplateUpdate() const { return templateUpdate_.get(); }

    // The page paths and the page command list of the map pane.
    static XpString BuildGuidePagePath();
    static XpString BuildCommandList();

    // IContentEvent (model threads).
    void OnContentSelected(int position, bool flag) override;
    void OnContentDataChanged(int position, int kind) override;
    void OnContentAddBegin() override;
    void OnContentAdded(int position, int contentId) override;
    void OnContentAddEnd(int resultBits) override;
    void OnContentSetEmpty() override;
    void OnContentRemoveBegin(int kind) override;
    void OnContentRemoved(int formerPosition) override;
    void OnContentRemoveEnd(int kind) override;
    void OnContentMatchingEnd(int reason) override;
    // ILogContentEvent (model threads).
    void OnLogSelected(const LogRef* log, bool flag) override;
    void OnLogMatched(const LogRef* log, bool matched) override;
    void OnLogDataChanged(const LogChange* change) override;
    void OnLogSetUpdate(const LogSetChange* change) override;
    void OnLogSetEmpty() override;
    void OnLogValidateCountChanged(int count) override;
    void OnLogMatchingEnd(int firstMatchedPosition, int matchedCount) override;

private:
    bool CreatePanes();
    wxWindow* CreatePaneWindow(int pane);
    void InitMainDialog();
    void ReplaceMarkers();
    void InitButtons();
    void StartConnection();
    void StopTemplateUpdate();
    bool PlaceViews();
    bool PlaceView(int pane, int placeholderId, bool hidePlaceholder);
    bool PlaceMapView();
    void PostLogDatabaseRead();
    void UpdateSaveButton();
    void UpdateSaveButtonFor(int changedPosition);
    // Whether there is something to save; the button shows it unless a modal run is up.
    void ShowSaveState(bool savable);
    void AddStartupFiles();
    void SetBusy(bool enabled);
    void FocusStop(wxWindow* window);
    wxWindow* Control(int id) const;
    wxRect RectOf(int id) const;
    void Post(int message, intptr_t wParam = 0, intptr_t lParam = 0);

    void OnAppMessage(AppMessageEvent& event);
    void OnStartupReport(intptr_t type);
    void OnFirstPaint(wxPaintEvent& event);
    void QueueImportRequest(int kind, int code, int request);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnLogListButton(wxCommandEvent& event);
    void OnSaveButton(wxCommandEvent& event);
    void OnHelpButton(wxCommandEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void RememberNormalRect();
    void OnShow(wxShowEvent& event);
    void ApplyRestoredRect();

    CApplicationModel* model_ = nullptr;
    IContentProvider* contentProvider_ = nullptr;
    ILogDataProvider* logProvider_ = nullptr;
    std::vector<XpString> startupFiles_;
    std::function<void()> closedHandler_;
    std::atomic<bool> reportOnce_{true};
    bool autoImport_ = false;
    XpString autoImportDrive_;
    wxRect templateRect_;
    KfPixmapButton* helpButton_ = nullptr;
    wxButton* saveButton_ = nullptr;
    bool savable_ = false;
    // While a dialog or box runs modally the button does not offer a save it cannot take.
    std::unique_ptr<ModalDialogWatch> modalWatch_;
    CSpliterWnd* splitter_ = nullptr;
    wxRect logPaneRect_;
    int enabled_ = 1;
    std::array<wxWindow*, kPaneCount> views_ = {};
    CMapFormView* mapPane_ = nullptr;
    CLogFormView* logPane_ = nullptr;
    // The log pane's import dialogs; outlives the pane.
    std::unique_ptr<LogImportDialogs> importDialogs_;
    // Made with the map pane; goes after the model's threads have ended.
    std::unique_ptr<CTemplateUpdate> templateUpdate_;
    std::mutex importLock_;
    bool importRunning_ = false;
    bool contentEventsOn_ = false;
    bool logEventsOn_ = false;
    bool tornDown_ = false;
    // Boxes shown before the window is first drawn are placed by the window system
    // against a parent of no size yet, off at its corner: the start-up report waits.
    bool painted_ = false;
    std::vector<intptr_t> heldStartupReports_;
    wxRect normalRect_;
    // The stored normal rectangle, until it has been applied to the shown window.
    wxRect restoreRect_;
    CWindowRegistration registration_{this};
};
