#include "app/DlgMurexMain.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "app/CAboutDlg.h"
#include "app/CApplicationHelp.h"
#include "app/CContentFormView.h"
#include "app/CLogFormView.h"
#include "app/CMapFormView.h"
#include "app/CTemplateUpdate.h"
#include "app/CaptureMainDialogLayout.h"
#include "app/LogImportDialogs.h"
#include "app/ModalDialogWatch.h"
#include "cartela/IMapManager.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSpecialFolder.h"
#include "model/CApplicationModel.h"
#include "model/CCommand_ReadFromDB.h"
#include "model/CCommand_UpdateTemplate.h"
#include "model/ContentData.h"
#include "model/DBManager.h"
#include "model/LogSetChange.h"
#include "model/ShellFolders.h"
#include "shell/AppMessageEvent.h"
#include "shell/CMessageQueue.h"
#include "shell/CResourceLibrary.h"
#include "shell/CSpliterWnd.h"
#include "shell/CWindowRegistry.h"
#include "shell/KfPixmapButton.h"
#include "shell/LayoutMetrics.h"
#include "shell/ProgramBitmaps.h"
#include "shell/ShowDlg.h"
#include "shell/StartupFileFlags.h"
#include "shell/WxText.h"
#include "shell/XfRegistryAccess.h"
#include "shell/XfStrings.h"
#include "ui/DlgLogManage.h"
#include "ui/DlgProgressCalc.h"
#include "wirelane/IConnector.h"

namespace
{

constexpr int kDefaultMaxImageCount = 20;
constexpr int kLoadWaitStepMs = 20;
// The help page is missing ("Errors/File/5"), or no browser would open it.
constexpr int kErrorFileMissing = 26;
constexpr int kErrorHelpNotOpened = 32;
// How often a closed window looks whether the main loop is the active one again.
constexpr int kExitRetryMs = 50;

XpString LogListButtonText(int shown)
{
    XpString key;
    key.Format(L"%s/%s/%s/%d", L"Strings", L"Main", L"LogListButton", shown);
    return XfGetString(key);
}

PlacementRect ToPlacement(const wxRect& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

wxRect FromPlacement(const PlacementRect& r)
{
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

// The template gives the buttons a size; a theme's font or padding may need more, and the
// layout keeps their margins whatever their size.
void GrowToText(wxWindow* control)
{
    const wxSize size = control->GetSize();
    const wxSize best = control->GetBestSize();
    control->SetSize(std::max(size.x, best.x), std::max(size.y, best.y));
}

// A rectangle from edges, bottom and right exclusive; never negative in size.
wxRect FromEdges(int left, int top, int right, int bottom)
{
    return wxRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

} // namespace

const wchar_t* const DlgMurexMain::kPlacementValue = L"MainViewPlacement";

DlgMurexMain::DlgMurexMain()
{
    model_ = CApplicationModel::GetInstance();
    if (model_ != nullptr)
    {
        contentProvider_ = model_->GetContentManager();
        logProvider_ = model_->GetLogManager();
    }
    Bind(EVT_APP_MESSAGE, &DlgMurexMain::OnAppMessage, this);
}

DlgMurexMain::~DlgMurexMain()
{
    TearDown();
}

bool DlgMurexMain::Create(wxWindow* parent)
{
    if (!CResourceLibrary::CreateDialog(this, parent, kTemplateMain))
        return false;
    ReplaceMarkers();
    if (!CreatePanes())
        return false;
    Bind(wxEVT_CLOSE_WINDOW, &DlgMurexMain::OnClose, this);
    Bind(wxEVT_SIZE, &DlgMurexMain::OnSize, this);
    Bind(wxEVT_MOVE, &DlgMurexMain::OnMove, this);
    Bind(wxEVT_SHOW, &DlgMurexMain::OnShow, this);
    Bind(wxEVT_PAINT, &DlgMurexMain::OnFirstPaint, this);
    Bind(wxEVT_CHAR_HOOK, &DlgMurexMain::OnCharHook, this);
    Bind(wxEVT_BUTTON, &DlgMurexMain::OnLogListButton, this, kLogListButtonId);
    Bind(wxEVT_BUTTON, &DlgMurexMain::OnSaveButton, this, kSaveButtonId);
    Bind(wxEVT_BUTTON, &DlgMurexMain::OnHelpButton, this, wxID_HELP);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ShowAbout(); }, kAboutButtonId);
    Bind(wxEVT_MENU, &DlgMurexMain::OnMenuCommand, this, kAboutCommand);
    Bind(wxEVT_MENU, &DlgMurexMain::OnMenuCommand, this, kHelpCommand);
    if (helpButton_ != nullptr)
        helpButton_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { ShowHelpMenu(); });
    // The dialog's own Escape handling would end the main loop.
    SetEscapeId(wxID_NONE);
    InitMainDialog();
    modalWatch_ =
        std::make_unique<ModalDialogWatch>(this, [this](bool) { ShowSaveState(savable_); });
    return true;
}

// The template marks where the help button and the splitter go; the real controls take
// the markers' places, ids and rectangles.
void DlgMurexMain::ReplaceMarkers()
{
    if (wxWindow* marker = FindWindow(wxID_HELP))
    {
        const wxRect rect = marker->GetRect();
        marker->Destroy();
        helpButton_ = new KfPixmapButton(this, wxID_HELP, rect.GetPosition(), rect.GetSize());
    }
    if (wxWindow* marker = FindWindow(kSplitterId))
    {
        const wxRect rect = marker->GetRect();
        marker->Destroy();
        splitter_ = new CSpliterWnd(kLogPlaceholderId, this, kSplitterId, rect.GetPosition(),
                                    rect.GetSize());
    }
    saveButton_ = dynamic_cast<wxButton*>(FindWindow(kSaveButtonId));
}

bool DlgMurexMain::CreatePanes()
{
    if (model_ == nullptr)
        return false;
    // Order as the panes need each other's listeners: map, log, content.
    for (int pane : {kMapPane, kLogPane, kContentPane})
    {
        if (pane == kLogPane && logProvider_ != nullptr && !logEventsOn_)
        {
            logProvider_->AddLogContentEvent(this);
            logEventsOn_ = true;
        }
        if (pane == kContentPane && contentProvider_ != nullptr && !contentEventsOn_)
        {
            contentProvider_->AddContentEvent(this);
            contentEventsOn_ = true;
        }
        views_[pane] = CreatePaneWindow(pane);
        if (views_[pane] == nullptr)
            return false;
    }
    return true;
}

// The pane windows: the map pane and the log pane wire themselves to the model's
// providers; the content pane takes the content provider.
wxWindow* DlgMurexMain::CreatePaneWindow(int pane)
{
    if (pane == kMapPane)
    {
        mapPane_ = new CMapFormView(this, kMapPaneId, this, model_->GetConnector());
        mapPane_->SetProviders(model_->GetMapManager(), logProvider_, contentProvider_);
        mapPane_->SetFinetuneMonitors(model_->GetContentManager(), model_->GetLogManagerObject());
        CTemplateUpdate::Services services;
        services.connector = model_->GetConnector();
        services.freshet = [model = model_] { return model->GetFreshet(); };
        services.mapManager = model_->GetMapManager();
        templateUpdate_ = std::make_unique<CTemplateUpdate>(this, mapPane_, std::move(services));
        return mapPane_;
    }
    if (pane == kLogPane)
    {
        logPane_ = new CLogFormView(this, kLogPaneId, this);
        logPane_->SetLogManager(logProvider_);
        auto* panel = new DlgLogManage(logPane_, wxID_ANY);
        panel->SetMainServices(this);
        panel->SetImportNotify(logPane_);
        panel->SetLogLoadFromGPS(logPane_);
        panel->SetLogManager(logProvider_);
        logPane_->SetPanel(panel);
        importDialogs_ = std::make_unique<LogImportDialogs>(this, panel);
        logPane_->SetImportUi(importDialogs_.get());
        logPane_->StartVolumeWatch();
        if (auto* mapManager = model_->GetMapManager())
            mapManager->AddListener(logPane_);
        return logPane_;
    }
    auto* view = new CContentFormView(this, kPaneWindowId, this);
    view->SetContentProvider(contentProvider_);
    return view;
}

void DlgMurexMain::InitMainDialog()
{
    SetTitle(WxText::ToWx(XfGetString(L"Strings/ApplicationName")));
    CaptureMainDialogLayout(this);
    EnsureMaxImageCount();
    templateRect_ = wxRect(0, 0, LayoutMetrics::Get(0), LayoutMetrics::Get(1));
    SetMinClientSize(templateRect_.GetSize());
    ApplyInitialSize(LoadPlacement());
    if (wxWindow* explanation = Control(kExplanationId))
        explanation->SetLabel(WxText::ToWx(XfGetString(L"Strings/MainDlgExplain")));
    InitButtons();
    // The map window is made on this thread while the views are placed, and the window
    // layout may run queued work before that; so the connection, whose update may end at
    // once and ask for the map page, starts once the map window exists.
    PlaceViews();
    StartConnection();
}

// Connected at start: the template update runs on a pool handler, and the map page is
// requested when it ends. Otherwise the guide page and the offline status.
void DlgMurexMain::StartConnection()
{
    if (templateUpdate_ == nullptr || model_ == nullptr || !templateUpdate_->Start())
        return;
    model_->GetEventHandler()->Post(
        std::unique_ptr<IFCommand>(CCommand_UpdateTemplate::Create(templateUpdate_.get())), true);
}

void DlgMurexMain::StopTemplateUpdate()
{
    if (templateUpdate_ != nullptr)
        templateUpdate_->Stop();
    if (model_ != nullptr)
    {
        if (IConnector* connector = model_->GetConnector())
            connector->StopMonitor();
    }
}

void DlgMurexMain::InitButtons()
{
    if (helpButton_ != nullptr)
    {
        helpButton_->SetImages(ProgramBitmaps::kHelpNormal, ProgramBitmaps::kHelpPushed,
                               ProgramBitmaps::kHelpDisabled, ProgramBitmaps::kHelpHot);
        helpButton_->SizeToImage();
        helpButton_->SetToolTipText(XfGetString(L"Strings/Main/HelpButtonTooltip/Help"));
    }
    if (saveButton_ != nullptr)
    {
        saveButton_->Enable(false);
        GrowToText(saveButton_);
    }
    if (wxWindow* logButton = Control(kLogListButtonId))
    {
        // Wide enough for both of its texts, so it does not change size when toggled.
        logButton->SetLabel(WxText::ToWx(LogListButtonText(1)));
        GrowToText(logButton);
        logButton->SetLabel(WxText::ToWx(LogListButtonText(0)));
        GrowToText(logButton);
    }
}

// First layout with the log pane hidden, then every pane over its placeholder. A pane
// that fails does not keep the others from being placed, so the log database is read
// and the markers attached even when the map window cannot be made.
bool DlgMurexMain::PlaceViews()
{
    const wxSize client = GetClientSize();
    LayoutHeader(client.x);
    LayoutFooter(client.x, client.y);
    LayoutContentColumn(client.x, client.y);
    LayoutLogPane(0, 0, true);
    LayoutSplitter(true);
    LayoutMapPane(true);
    bool placed = PlaceView(kMapPane, kMapPlaceholderId, true) && PlaceMapView();
    if (PlaceView(kLogPane, kLogPlaceholderId, true))
        PostLogDatabaseRead();
    else
        placed = false;
    if (PlaceView(kContentPane, kContentPlaceholderId, true))
    {
        if (contentProvider_ != nullptr && model_ != nullptr)
            contentProvider_->SetMarkerManager(model_->GetMarkerManager());
    }
    else
    {
        placed = false;
    }
    if (views_[kLogPane] != nullptr)
        views_[kLogPane]->Hide();
    if (logPane_ != nullptr)
    {
        logPane_->SetMainLoadFromGPS(this);
        if (autoImport_)
            logPane_->StartAutoImport(autoImportDrive_);
    }
    Refresh();
    return placed;
}

bool DlgMurexMain::PlaceMapView()
{
    if (mapPane_ == nullptr)
        return false;
    const std::wstring mapPage = CMapFormView::BuildMapPagePath().GetString();
    const std::wstring guidePage = BuildGuidePagePath().GetString();
    return mapPane_->CreateMapWindow(mapPage, guidePage, std::wstring(),
                                     BuildCommandList().GetString());
}

XpString DlgMurexMain::BuildGuidePagePath()
{
    const XpString folder = XpPathGetFolder(XpGetSpecialFolderPath(false, XP_FOLDER_PROGRAM_PATH));
    return XpPathCombine(XpPathCombine(folder, L"Guide_HTML"), L"Guide.html");
}

// {"ReturnFormerPosition":"<text>"}; the text is escaped, since the page parses it.
XpString DlgMurexMain::BuildCommandList()
{
    const XpString text = XfGetString(L"Strings/Cartela/CommandList/ReturnFormerPosition");
    XpString list = L"{\"ReturnFormerPosition\":\"";
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const wchar_t c = text[i];
        if (c == L'"' || c == L'\\')
            list += L'\\';
        if (c >= 0x20)
            list += c;
    }
    list += L"\"}";
    return list;
}

void DlgMurexMain::SetImportRunning(bool running)
{
    AppMessageEvent message(kImportRunning, running ? 1 : 0, 0);
    GetEventHandler()->ProcessEvent(message);
}

bool DlgMurexMain::IsSaveEnabled()
{
    return saveButton_ != nullptr && savable_;
}

bool DlgMurexMain::LoadFromGPS()
{
    if (views_[kLogPane] != nullptr && !views_[kLogPane]->IsShown())
        ToggleLogPane();
    return true;
}

bool DlgMurexMain::PlaceView(int pane, int placeholderId, bool hidePlaceholder)
{
    wxWindow* view = views_[pane];
    wxWindow* placeholder = Control(placeholderId);
    if (view == nullptr || placeholder == nullptr)
        return false;
    if (hidePlaceholder)
        placeholder->Hide();
    view->SetSize(placeholder->GetRect());
    return true;
}

void DlgMurexMain::PostLogDatabaseRead()
{
    if (model_ == nullptr)
        return;
    if (auto* trackManager = model_->GetLogTrackManager())
        model_->GetLogManagerObject()->SetLogTrackManager(trackManager);
    model_->GetEventHandler()->Post(
        std::unique_ptr<IFCommand>(CCommand_ReadFromDB::Create(logProvider_, GetLogDatabasePath())),
        true);
}

bool DlgMurexMain::RequestAutoImport(const XpString& drive)
{
    if (drive.IsEmpty())
        return true;
    autoImport_ = true;
    autoImportDrive_ = drive;
    return false;
}

wxWindow* DlgMurexMain::GetPane(int pane) const
{
    return pane >= 0 && pane < kPaneCount ? views_[pane] : nullptr;
}

wxWindow* DlgMurexMain::Control(int id) const
{
    return FindWindow(id);
}

wxRect DlgMurexMain::RectOf(int id) const
{
    wxWindow* control = Control(id);
    return control != nullptr ? control->GetRect() : wxRect();
}

void DlgMurexMain::Post(int message, intptr_t wParam, intptr_t lParam)
{
    CWindowRegistry::Post(this, message, wParam, lParam);
}

// ---- Layout ----------------------------------------------------------------------------

void DlgMurexMain::LayoutHeader(int cx)
{
    if (wxWindow* help = Control(wxID_HELP))
    {
        const wxSize size = help->GetSize();
        help->Move(cx - LayoutMetrics::Get(2) - size.x, LayoutMetrics::Get(3));
    }
    if (wxWindow* text = Control(kExplanationId))
        text->Move(LayoutMetrics::Get(5), LayoutMetrics::Get(4));
}

void DlgMurexMain::LayoutFooter(int cx, int cy)
{
    if (Control(kFooterMarkerId) == nullptr)
        return;
    if (wxWindow* logButton = Control(kLogListButtonId))
        logButton->Move(LayoutMetrics::Get(6), cy - LayoutMetrics::Get(7) - logButton->GetSize().y);
    if (wxWindow* save = Control(kSaveButtonId))
    {
        const wxSize size = save->GetSize();
        save->Move(cx - LayoutMetrics::Get(8) - size.x, cy - LayoutMetrics::Get(9) - size.y);
    }
    if (wxWindow* line = Control(kSeparatorId))
        line->SetSize(0, cy - LayoutMetrics::Get(10), cx, 1);
}

void DlgMurexMain::LayoutContentColumn(int cx, int cy)
{
    wxWindow* placeholder = Control(kContentPlaceholderId);
    if (placeholder == nullptr)
        return;
    const int top = LayoutMetrics::Get(11);
    const wxRect rect(cx - LayoutMetrics::Get(12) - LayoutMetrics::Get(13), top,
                      LayoutMetrics::Get(13), std::max(0, cy - top - LayoutMetrics::Get(14)));
    placeholder->SetSize(rect);
    if (views_[kContentPane] != nullptr)
    {
        views_[kContentPane]->SetSize(rect);
        views_[kContentPane]->Refresh();
    }
}

void DlgMurexMain::LayoutLogPane(int heightOverride, int delta, bool hide)
{
    wxWindow* placeholder = Control(kLogPlaceholderId);
    const wxRect content = RectOf(kContentPlaceholderId);
    if (placeholder == nullptr || content.width <= 0 || content.height <= 0)
        return;
    const int height = heightOverride > 0 ? LayoutMetrics::Get(17) : placeholder->GetSize().y;
    const int bottom = content.y + content.height;
    const int top =
        std::max(bottom - height + delta, LayoutMetrics::Get(22) + LayoutMetrics::Get(18));
    const wxRect rect =
        FromEdges(LayoutMetrics::Get(16), top, content.x - LayoutMetrics::Get(15), bottom);
    placeholder->SetSize(rect);
    if (wxWindow* view = views_[kLogPane])
    {
        view->SetSize(rect);
        if (hide)
            view->Hide();
    }
}

void DlgMurexMain::LayoutSplitter(bool hide)
{
    const wxRect log = RectOf(kLogPlaceholderId);
    if (splitter_ == nullptr || log.width <= 0 || log.height <= 0)
        return;
    const int top = std::max(log.y - LayoutMetrics::Get(18), LayoutMetrics::Get(22));
    splitter_->SetSize(FromEdges(LayoutMetrics::Get(19), top, log.x + log.width, log.y));
    splitter_->Show(!hide);
}

void DlgMurexMain::LayoutMapPane(bool logHidden)
{
    wxWindow* placeholder = Control(kMapPlaceholderId);
    if (placeholder == nullptr)
        return;
    const wxRect log = RectOf(kLogPlaceholderId);
    const wxRect split = splitter_ != nullptr ? splitter_->GetRect() : log;
    const int right = logHidden ? log.x + log.width : split.x + split.width;
    const int bottom = logHidden ? log.y + log.height : split.y;
    const wxRect rect =
        FromEdges(LayoutMetrics::Get(21), RectOf(kContentPlaceholderId).y, right, bottom);
    placeholder->SetSize(rect);
    if (views_[kMapPane] != nullptr)
        views_[kMapPane]->SetSize(rect);
    Refresh();
}

void DlgMurexMain::ToggleLogPane()
{
    wxWindow* log = views_[kLogPane];
    if (log == nullptr)
        return;
    wxWindow* logButton = Control(kLogListButtonId);
    if (log->IsShown())
    {
        if (logButton != nullptr)
            logButton->SetLabel(WxText::ToWx(LogListButtonText(0)));
        LayoutLogPane(0, 0, true);
        LayoutSplitter(true);
        LayoutMapPane(true);
    }
    else
    {
        if (logButton != nullptr)
            logButton->SetLabel(WxText::ToWx(LogListButtonText(1)));
        LayoutLogPane(0, 0, false);
        LayoutSplitter(false);
        LayoutMapPane(false);
        log->Show();
    }
    Refresh();
}

void DlgMurexMain::OnSize(wxSizeEvent& event)
{
    event.Skip();
    RememberNormalRect();
    if (LayoutMetrics::Get(0) < 0)
        return;
    const wxSize client = GetClientSize();
    const bool logVisible = views_[kLogPane] != nullptr && views_[kLogPane]->IsShown();
    LayoutHeader(client.x);
    LayoutFooter(client.x, client.y);
    LayoutContentColumn(client.x, client.y);
    LayoutLogPane(0, 0, false);
    LayoutSplitter(!logVisible);
    LayoutMapPane(!logVisible);
    Refresh();
}

void DlgMurexMain::OnMove(wxMoveEvent& event)
{
    event.Skip();
    RememberNormalRect();
}

void DlgMurexMain::RememberNormalRect()
{
    // Until the stored rectangle is applied, moves are the window manager's own placing.
    if (restoreRect_.IsEmpty() && IsShown() && !IsIconized() && !IsMaximized())
        normalRect_ = GetRect();
}

void DlgMurexMain::OnShow(wxShowEvent& event)
{
    event.Skip();
    // Window managers place a new window themselves and pass over a position asked for
    // before the window is mapped; asked once it is on the screen, they follow it.
    if (event.IsShown() && !restoreRect_.IsEmpty())
        CallAfter([this] { ApplyRestoredRect(); });
}

void DlgMurexMain::ApplyRestoredRect()
{
    const wxRect rect = restoreRect_;
    restoreRect_ = wxRect();
    if (rect.IsEmpty())
        return;
    normalRect_ = rect;
    // A maximised window keeps its size; the window manager restores it to the size it
    // was given before it was shown.
    if (IsMaximized())
        return;
    // The window still believes it stands where it was asked to before it was shown and
    // would skip a move to the same place: it goes one pixel aside first.
    SetSize(rect.x + 1, rect.y, rect.width, rect.height);
    SetSize(rect);
}

// ---- Placement -------------------------------------------------------------------------

bool DlgMurexMain::LoadPlacement()
{
    XpRegistry* key = XfOpenAppSubKey(L"WindowPlacement");
    if (key == nullptr)
        return false;
    uint8_t bytes[WindowPlacement::kSize] = {};
    uint32_t size = sizeof bytes;
    const bool read = key->GetBinary(kPlacementValue, bytes, &size);
    XpRegistry::Release(key);
    const auto placement = read ? WindowPlacement::Decode(bytes, size, GetDPI().x) : std::nullopt;
    if (!placement)
        return false;
    if (mapPane_ != nullptr)
    {
        if (XpRegistry* panels = XfOpenAppSubKey(L"WindowPlacement"))
        {
            mapPane_->LoadPanelPlacement(panels);
            XpRegistry::Release(panels);
        }
    }
    normalRect_ = FromPlacement(placement->normal);
    if (logPane_ != nullptr)
    {
        XpRegistry* paneKey = XfOpenAppSubKey(L"WindowPlacement");
        logPane_->RestorePlacement(paneKey, &logPaneRect_);
        if (paneKey != nullptr)
            XpRegistry::Release(paneKey);
    }
    SetSize(normalRect_);
    if (placement->showCommand == WindowPlacement::kShowMaximized)
        Maximize();
    restoreRect_ = normalRect_;
    return true;
}

void DlgMurexMain::ApplyInitialSize(bool restored)
{
    if (!restored)
    {
        SetClientSize(templateRect_.GetSize());
        CentreOnScreen();
        return;
    }
    if (logPaneRect_.IsEmpty())
        LayoutLogPane(LayoutMetrics::Get(17), 0, false);
    else if (wxWindow* placeholder = Control(kLogPlaceholderId))
        placeholder->SetSize(logPaneRect_);
}

void DlgMurexMain::SavePlacement()
{
    XpRegistry* key = XfCreateAppSubKey(L"WindowPlacement");
    if (key == nullptr)
        return;
    if (logPane_ != nullptr)
        logPane_->StorePlacement(key);
    if (mapPane_ != nullptr)
        mapPane_->SavePanelPlacement(key);
    WindowPlacement placement;
    placement.showCommand = IsIconized()    ? WindowPlacement::kShowMinimized
                            : IsMaximized() ? WindowPlacement::kShowMaximized
                                            : WindowPlacement::kShowNormal;
    // The remembered normal rectangle only stands in while the window is not normal.
    const bool normal = placement.showCommand == WindowPlacement::kShowNormal;
    placement.normal = ToPlacement(normal || normalRect_.IsEmpty() ? GetRect() : normalRect_);
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    // Far off the work area: stored so that the next start ignores it.
    if (RecentreIfOffWorkArea(ToPlacement(area), placement.normal))
        placement.showCommand = WindowPlacement::kShowMinimized;
    const std::vector<uint8_t> bytes = placement.Encode(GetDPI().x);
    key->SetBinary(kPlacementValue, bytes.data(), uint32_t(bytes.size()));
    XpRegistry::Release(key);
}

void DlgMurexMain::EnsureMaxImageCount()
{
    XpRegistry* key = XfCreateAppSubKey(L"Settings");
    if (key == nullptr)
        return;
    // Two different defaults tell a stored value from a missing or mistyped one.
    const bool readable = key->GetDword(L"MaxImageCount", 0) == key->GetDword(L"MaxImageCount", 1);
    if (!readable)
        key->SetDword(L"MaxImageCount", kDefaultMaxImageCount);
    XpRegistry::Release(key);
}

// ---- Messages --------------------------------------------------------------------------

void DlgMurexMain::OnAppMessage(AppMessageEvent& event)
{
    switch (event.GetMessage())
    {
    case kStartupReport:
        OnStartupReport(event.GetWParam());
        break;
    case kDeferredImport:
        QueueImportRequest(5, -1, CLogFormView::kImportPromptRequest);
        break;
    case kShowGuidePage:
        if (templateUpdate_ != nullptr)
            templateUpdate_->ShowGuidePage();
        break;
    case kNetworkStatus:
        if (templateUpdate_ != nullptr)
            templateUpdate_->ShowStatusCode(int(event.GetWParam()));
        break;
    case kSplitterMoved:
        LayoutLogPane(0, int(event.GetLParam()), false);
        LayoutMapPane(false);
        Refresh();
        break;
    case kImportRunning:
    {
        std::lock_guard<std::mutex> lock(importLock_);
        const bool running = event.GetWParam() != 0;
        if (running != importRunning_)
            running ? wxBeginBusyCursor() : wxEndBusyCursor();
        importRunning_ = running;
        break;
    }
    case kUpdateSaveButton:
        // wParam: the changed content's position + 1, or 0 to look at every content.
        if (event.GetWParam() > 0)
            UpdateSaveButtonFor(static_cast<int>(event.GetWParam() - 1));
        else
            UpdateSaveButton();
        break;
    case kBusyState:
        SetBusy(event.GetWParam() != 0);
        break;
    default:
        event.Skip();
        return;
    }
    event.SetResult(0);
}

void DlgMurexMain::OnFirstPaint(wxPaintEvent& event)
{
    event.Skip();
    if (painted_)
        return;
    painted_ = true;
    CallAfter(
        [this]
        {
            for (const intptr_t type : std::exchange(heldStartupReports_, {}))
                OnStartupReport(type);
        });
}

void DlgMurexMain::OnStartupReport(intptr_t type)
{
    if (!painted_ && IsShown())
    {
        heldStartupReports_.push_back(type);
        return;
    }
    if (type == kStartupBadServerAddress)
    {
        Post(kShowGuidePage);
        if (mapPane_ != nullptr)
            mapPane_->ShowStatus(nullptr, false, 0);
        CMessageQueue queue;
        queue.Post(this, 0, 27, false, XpString());
        queue.Show();
        return;
    }
    // Without logs there is nothing to map: the guide page.
    if (logProvider_ != nullptr && logProvider_->GetCount() == 0)
        Post(kShowGuidePage);
    if (type == LogSetChange::kDatabaseEmpty ||
        type == (LogSetChange::kDatabaseEmpty | LogSetChange::kStoredFileMissing))
        StartupFileFlags |= kStartupLogDatabaseRead;
    if (type == LogSetChange::kStoredFileMissing)
    {
        CMessageQueue queue;
        queue.Post(this, 0, 8, false, XpString());
        queue.Show();
    }
    // An empty database offers an import: first thing (kind 2), or after the message
    // about missing logs (kind 4).
    if (type == LogSetChange::kDatabaseEmpty)
        QueueImportRequest(2, -1, 0);
    else if (type == (LogSetChange::kDatabaseEmpty | LogSetChange::kStoredFileMissing))
        QueueImportRequest(4, 8, 0);
    AddStartupFiles();
}

void DlgMurexMain::QueueImportRequest(int kind, int code, int request)
{
    if (logPane_ == nullptr)
        return;
    CMessageQueue queue;
    queue.PostAction(
        this, kind, new ShowDlg<CLogFormView>(logPane_, &CLogFormView::OnImportRequest, request, 0),
        false, code, XpString());
    queue.Show();
}

// A trip's photos on the command line must not freeze the window: the add runs on a
// worker and shows its progress, with Cancel, once it takes a while.
void DlgMurexMain::AddStartupFiles()
{
    std::vector<XpString> files;
    files.swap(startupFiles_);
    if (files.empty() || contentProvider_ == nullptr)
        return;
    DlgProgressCalc progress(this);
    progress.SetFiles(contentProvider_, files);
    progress.Run();
}

namespace
{

bool IsSavable(const ContentData* data)
{
    return data != nullptr && ((data->status >= ContentData::kLogFirstPoint &&
                                data->status <= ContentData::kInterpolated) ||
                               data->setByHand != 0);
}

} // namespace

// A matching pass reports every content: looking at the changed one alone keeps a pass
// over thousands of pictures from walking the whole list once per picture. Only when a
// content lost its position while the button is on must the list be walked again.
void DlgMurexMain::UpdateSaveButtonFor(int changedPosition)
{
    if (saveButton_ == nullptr || contentProvider_ == nullptr)
        return;
    if (IsSavable(contentProvider_->GetContentDataAt(changedPosition)))
        ShowSaveState(true);
    else if (savable_)
        UpdateSaveButton();
}

void DlgMurexMain::UpdateSaveButton()
{
    if (saveButton_ == nullptr || contentProvider_ == nullptr)
        return;
    ShowSaveState(HasPositionsToLose());
}

void DlgMurexMain::ShowSaveState(bool savable)
{
    savable_ = savable;
    if (saveButton_ != nullptr)
        saveButton_->Enable(savable && !(modalWatch_ && modalWatch_->IsModalRunning()));
}

void DlgMurexMain::SetBusy(bool enabled)
{
    enabled_ = enabled ? 1 : 0;
    // The map pane takes its fine-tune panels along.
    if (mapPane_ != nullptr)
        mapPane_->EnableAll(enabled);
    for (int pane : {kLogPane, kContentPane})
    {
        if (views_[pane] != nullptr)
            views_[pane]->Enable(enabled);
    }
    Enable(enabled);
}

void DlgMurexMain::OnLogListButton(wxCommandEvent&)
{
    ToggleLogPane();
}

void DlgMurexMain::OnSaveButton(wxCommandEvent&)
{
    // The content pane takes the save request (WM_APP+22).
    if (views_[kContentPane] != nullptr)
        CWindowRegistry::Post(views_[kContentPane], kMsgSaveRequest, 0, 0);
}

void DlgMurexMain::OnHelpButton(wxCommandEvent&)
{
    ShowHelp();
}

void DlgMurexMain::OnMenuCommand(wxCommandEvent& event)
{
    if (event.GetId() == kHelpCommand)
        ShowHelp();
    else
        ShowAbout();
}

void DlgMurexMain::ShowHelp()
{
    if (CApplicationHelp::Show())
        return;
    // Without a word the help key would seem to do nothing.
    const XpString page = CApplicationHelp::GetPath();
    CMessageQueue::ShowError(
        XpFileOperation::FileExists(page) ? kErrorHelpNotOpened : kErrorFileMissing, page, this);
}

void DlgMurexMain::ShowAbout()
{
    CMessageQueue::SetBusy(true);
    {
        CAboutDlg about(this);
        about.ShowModal();
    }
    CMessageQueue::SetBusy(false);
    ShowQueuedMessages();
}

// GTK windows have no system menu to extend: its two items live in the help button's
// menu (right click, the menu key, or Ctrl+?), with the same ids and texts.
void DlgMurexMain::ShowHelpMenu()
{
    wxMenu menu;
    menu.Append(kHelpCommand, WxText::ToWx(XfGetString(L"Strings/Menu/SystemMenu/Help")));
    XpString about;
    about.Format(XfGetString(L"Strings/Menu/SystemMenu/VersionInfo").GetString(),
                 XfGetString(L"Strings/ApplicationName"));
    menu.Append(kAboutCommand, WxText::ToWx(about));
    const wxRect button =
        helpButton_ != nullptr ? helpButton_->GetRect() : wxRect(GetClientSize().x, 0, 0, 0);
    PopupMenu(&menu, wxPoint(button.GetLeft(), button.GetBottom() + 1));
}

// ---- Keyboard --------------------------------------------------------------------------

void DlgMurexMain::FocusStop(wxWindow* window)
{
    if (window == nullptr)
        return;
    wxWeakRef<wxWindow> target(window);
    CallAfter(
        [target]
        {
            if (target)
                target->SetFocus();
        });
}

// The stops of the window, forwards: help button, map pane (its page, then its buttons),
// content pane, log pane (while shown), log list button, save button. A pane is entered
// at its start going forwards and at its end going backwards, so Shift+Tab walks the
// same stops as Tab.
void DlgMurexMain::MoveFocus(int pane, bool backward)
{
    wxWindow* log = views_[kLogPane];
    auto* content = dynamic_cast<CContentFormView*>(views_[kContentPane]);
    switch (pane)
    {
    case kMapPane:
        if (backward)
            FocusStop(Control(wxID_HELP));
        else if (content != nullptr)
            content->FocusEntryControl(false);
        break;
    case kContentPane:
        if (backward)
        {
            if (mapPane_ == nullptr || !mapPane_->FocusEntryControl(true))
                FocusStop(Control(wxID_HELP));
        }
        else if (log != nullptr)
        {
            if (log->IsShown() && logPane_ != nullptr)
                logPane_->FocusEntryControl(false);
            else
                FocusStop(Control(kLogListButtonId));
        }
        break;
    case kLogPane:
        if (backward)
        {
            if (content != nullptr)
                content->FocusEntryControl(true);
        }
        else
        {
            FocusStop(Control(kLogListButtonId));
        }
        break;
    default:
        break;
    }
}

void DlgMurexMain::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE)
        return;
    if (key == WXK_F1 && event.GetModifiers() == wxMOD_NONE)
    {
        ShowHelp();
        return;
    }
    // Ctrl+? (Ctrl+Shift+/ on most layouts) opens the help menu.
    if (event.ControlDown() && (key == '?' || (key == '/' && event.ShiftDown())))
    {
        ShowHelpMenu();
        return;
    }
    wxWindow* focus = FindFocus();
    const int focusId = focus != nullptr ? focus->GetId() : wxID_NONE;
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && focus != nullptr)
    {
        if (focusId == wxID_HELP)
        {
            ShowHelp();
            return;
        }
        if (focusId == kLogListButtonId)
        {
            ToggleLogPane();
            return;
        }
        if (focusId == kSaveButtonId)
        {
            wxCommandEvent save;
            OnSaveButton(save);
            return;
        }
    }
    const bool saveEnabled = saveButton_ != nullptr && savable_;
    if (key == WXK_TAB && event.ShiftDown())
    {
        if (focusId == kLogListButtonId)
        {
            wxWindow* log = views_[kLogPane];
            if (log != nullptr && log->IsShown() && logPane_ != nullptr)
                logPane_->FocusEntryControl(true);
            else if (log != nullptr)
                MoveFocus(kLogPane, true);
            return;
        }
        if (focusId == wxID_HELP)
        {
            FocusStop(saveEnabled ? static_cast<wxWindow*>(saveButton_)
                                  : Control(kLogListButtonId));
            return;
        }
    }
    else if (key == WXK_TAB)
    {
        if (focusId == wxID_HELP)
        {
            if (mapPane_ == nullptr || !mapPane_->FocusEntryControl(false))
                MoveFocus(kMapPane, false);
            return;
        }
        if (focusId == kSaveButtonId || (focusId == kLogListButtonId && !saveEnabled))
        {
            FocusStop(Control(wxID_HELP));
            return;
        }
    }
    event.Skip();
}

// ---- Closing and destruction -----------------------------------------------------------

void DlgMurexMain::RunMainLoop()
{
    // The main window's run is the program's main loop. It is not a modal run: here a
    // modal window keeps every other window of the program from input, the map pane's
    // fine-tune panels among them. The loop ends when the window has closed.
    wxGUIEventLoop loop;
    // A loop can only be left while it is the active one: when the window closes during
    // a modal run, the loop ends once that run has returned.
    wxTimer exitWhenActive;
    exitWhenActive.Bind(wxEVT_TIMER,
                        [&loop, &exitWhenActive](wxTimerEvent&)
                        {
                            if (wxEventLoopBase::GetActive() != &loop)
                                return;
                            exitWhenActive.Stop();
                            loop.Exit();
                        });
    SetClosedHandler(
        [&loop, &exitWhenActive]
        {
            if (wxEventLoopBase::GetActive() == &loop)
                loop.Exit();
            else
                exitWhenActive.Start(kExitRetryMs);
        });
    Show();
    loop.Run();
    exitWhenActive.Stop();
    SetClosedHandler({});
}

void DlgMurexMain::OnClose(wxCloseEvent& event)
{
    if (enabled_ == 0 && event.CanVeto())
    {
        event.Veto();
        return;
    }
    if (model_ != nullptr)
    {
        model_->GetLogManagerObject()->CancelLoadLogDB();
        while (!DBManager::IsLoadFinished())
            wxMilliSleep(kLoadWaitStepMs);
    }
    if (!CanClose() && event.CanVeto())
    {
        event.Veto();
        return;
    }
    if (IsModal())
    {
        EndModal(wxID_CANCEL);
        return;
    }
    Hide();
    if (closedHandler_)
        closedHandler_();
}

bool DlgMurexMain::CanClose()
{
    if (contentProvider_ != nullptr && contentEventsOn_)
    {
        contentProvider_->RemoveContentEvent(this);
        contentEventsOn_ = false;
    }
    CMessageQueue::SetBusy(true);
    if (HasPositionsToLose())
    {
        // No is the default: Enter must not drop the list.
        const MessageBoxAnswer answer = CMessageQueue::ShowBox(
            this, XfGetString(L"Messages/Normal/006Close"), MessageBoxButtons::YesNo,
            MessageBoxIcon::Exclamation, MessageBoxDefault::Second);
        if (answer != MessageBoxAnswer::Yes)
        {
            // The window stays open, so it must keep hearing about its contents.
            contentProvider_->AddContentEvent(this);
            contentEventsOn_ = true;
            CMessageQueue::SetBusy(false);
            ShowQueuedMessages();
            return false;
        }
    }
    SavePlacement();
    return true;
}

// The question says the pictures' positions are not saved: it is asked only when a listed
// picture has one to write. The list is read now; the save button's state may still wait
// for a posted update.
bool DlgMurexMain::HasPositionsToLose() const
{
    if (contentProvider_ == nullptr)
        return false;
    const int count = contentProvider_->GetCount();
    for (int i = 0; i < count; ++i)
        if (IsSavable(contentProvider_->GetContentDataAt(i)))
            return true;
    return false;
}

void DlgMurexMain::SaveForSessionEnd()
{
    SavePlacement();
    if (logProvider_ != nullptr)
        logProvider_->SaveLogDB();
}

void DlgMurexMain::TearDown()
{
    if (tornDown_)
        return;
    tornDown_ = true;
    modalWatch_.reset();
    if (model_ == nullptr)
        return;
    StopTemplateUpdate();
    model_->Shutdown();
    // No update run is left; what it queued for the panes is dropped with it.
    templateUpdate_.reset();
    if (contentProvider_ != nullptr && contentEventsOn_)
        contentProvider_->RemoveContentEvent(this);
    if (logProvider_ != nullptr && logEventsOn_)
        logProvider_->RemoveLogContentEvent(this);
    contentEventsOn_ = logEventsOn_ = false;
    if (logProvider_ != nullptr)
    {
        logProvider_->SaveLogDB();
        logProvider_->CloseLogDB();
    }
    model_->GetLogManagerObject()->SetLogTrackManager(nullptr);
    if (contentProvider_ != nullptr)
        contentProvider_->SetMarkerManager(nullptr);
    // Asking for the manager without an engine would start one now.
    if (logPane_ != nullptr && model_->GetMapEngine() != nullptr)
    {
        if (auto* mapManager = model_->GetMapManager())
            mapManager->RemoveListener(logPane_);
    }
    for (int pane : {kMapPane, kContentPane, kLogPane})
    {
        if (views_[pane] != nullptr)
            views_[pane]->Destroy();
        views_[pane] = nullptr;
    }
    mapPane_ = nullptr;
    logPane_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(importLock_);
        if (importRunning_)
            wxEndBusyCursor();
        importRunning_ = false;
    }
    contentProvider_ = nullptr;
    logProvider_ = nullptr;
    model_ = nullptr;
    CApplicationModel::DestroyInstance();
}

// ---- Model listeners (model threads: post only) ----------------------------------------

void DlgMurexMain::OnContentSelected(int, bool) {}
void DlgMurexMain::OnContentDataChanged(int position, int)
{
    if (position >= 0)
        Post(kUpdateSaveButton, position + 1);
    else
        Post(kUpdateSaveButton);
}
void DlgMurexMain::OnContentAddBegin()
{
    if (templateUpdate_ != nullptr)
        templateUpdate_->OnContentsAddedOffline();
}
void DlgMurexMain::OnContentAdded(int, int) {}
void DlgMurexMain::OnContentAddEnd(int)
{
    Post(kUpdateSaveButton);
}
void DlgMurexMain::OnContentSetEmpty()
{
    Post(kUpdateSaveButton);
}
void DlgMurexMain::OnContentRemoveBegin(int) {}
void DlgMurexMain::OnContentRemoved(int) {}
void DlgMurexMain::OnContentRemoveEnd(int)
{
    Post(kUpdateSaveButton);
}
void DlgMurexMain::OnContentMatchingEnd(int)
{
    Post(kUpdateSaveButton);
}

void DlgMurexMain::OnLogSelected(const LogRef*, bool) {}
void DlgMurexMain::OnLogMatched(const LogRef*, bool) {}
void DlgMurexMain::OnLogDataChanged(const LogChange*) {}

void DlgMurexMain::OnLogSetUpdate(const LogSetChange* change)
{
    if (change != nullptr && change->kind == LogSetChange::kAdded && templateUpdate_ != nullptr)
        templateUpdate_->OnContentsAddedOffline();
    if (change == nullptr || change->kind != LogSetChange::kDatabaseLoaded)
        return;
    // Only the first load of the run reports; later loads are the user's own.
    bool expected = true;
    if (reportOnce_.compare_exchange_strong(expected, false))
        Post(kStartupReport, change->loadFlags);
}

void DlgMurexMain::OnLogSetEmpty()
{
    Post(kUpdateSaveButton);
}
void DlgMurexMain::OnLogValidateCountChanged(int) {}
void DlgMurexMain::OnLogMatchingEnd(int, int) {}
