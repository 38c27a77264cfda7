/*
 * Runs the log list and its buttons: adding, merging, deleting and editing logs. A command takes
 * the selected row, asks the provider for the log at that position, puts its question, has the
 * provider change the model and then brings the list into line, so row numbers and model positions
 * must stay equal. SetLogManager connects the provider; until then the commands that need it
 * return early. Selection news comes back through OnLogSelected and OnLogSetEmpty, which set the
 * merge and delete buttons. Modal questions run under a BusyQueue, so messages that arrive
 * meanwhile wait until it ends.
 */
#include "ui/DlgLogManage.h"

#include <cwchar>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "model/GPSLogPoint.h"
#include "model/ILogContent.h"
#include "model/ILogDataProvider.h"
#include "model/ILogLoadFromGPS.h"
#include "model/LogImporter.h"
#include "model/ShellFolders.h"
#include "model/ShellMessages.h"
#include "shell/CMessageQueue.h"
#include "shell/IMainDialogServices.h"
#include "shell/KfThemePixmapButton.h"
#include "shell/ProgramBitmaps.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/CDlgLogDeleteConfirm.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/DlgLogEdit.h"
#include "ui/LogListCtrl.h"
#include "ui/LogMergeCheck.h"
#include "ui/UiSettings.h"

namespace
{

// Error numbers of the message-box queue.
constexpr int kErrorFileMissing = 26;
// Reported when the file exists but its log cannot be loaded or its points cannot be read.
constexpr int kErrorBrokenFile = 29;

// Clears the queue's busy mark and shows what waited, however the caller leaves.
class BusyQueue
{
public:
    BusyQueue() { SetMessageQueueBusy(true); }
    ~BusyQueue()
    {
        SetMessageQueueBusy(false);
        ShowQueuedMessages();
    }
    // A copy would clear the busy mark and show the waiting messages a second time, while the
    // first guard might still be in force.
    BusyQueue(const BusyQueue&) = delete;
    BusyQueue& operator=(const BusyQueue&) = delete;
};

} // namespace

DlgLogManage::DlgLogManage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
{
    BuildControls();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddLogs(); }, kIdAdd);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnMerge(); }, kIdMerge);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, kIdDelete);
    // The hook sees a key before the focused child does, which lets OnCharHook take over Enter,
    // Escape and Tab for the whole panel.
    Bind(wxEVT_CHAR_HOOK, &DlgLogManage::OnCharHook, this);
    // Bound to the list's body because mouse events do not travel up to a parent window. The event
    // is skipped so that the body's own click handling still runs, and a click below the rows
    // gives a negative row and edits nothing.
    list_->GetBody()->Bind(wxEVT_LEFT_DCLICK,
                           [this](wxMouseEvent& event)
                           {
                               event.Skip();
                               const int row = list_->HitTest(event.GetPosition());
                               if (row >= 0)
                                   EditLog(row);
                           });
}

// The provider was given both this panel and the list as listeners, so both are taken back before
// they are destroyed. The list is still alive here, since child windows are destroyed after this
// body has run. The provider must outlive the panel.
DlgLogManage::~DlgLogManage()
{
    if (manager_ != nullptr)
    {
        manager_->RemoveLogContentEvent(this);
        manager_->RemoveLogContentEvent(list_);
    }
}

void DlgLogManage::BuildControls()
{
    auto* band = new wxPanel(this, kIdBand);
    auto* bandText = new wxStaticText(band, kIdBandText, wxT("Logs"));
    add_ = new wxButton(band, kIdAdd, wxT("Add logs"));
    merge_ = new wxButton(band, kIdMerge, wxT("Merge"));
    delete_ =
        new KfThemePixmapButton(band, kIdDelete, wxString(), wxDefaultPosition, wxSize(28, 28));
    delete_->LoadBitmap(ProgramBitmaps::kDelete);
    delete_->SetToolTip(WxText::ToWx(XfGetString(L"Strings/Main/LogButtonTooltip/Delete")));
    merge_->SetToolTip(WxText::ToWx(XfGetString(L"Strings/Main/LogButtonTooltip/Merge")));
    // Nothing is selected yet; OnLogSelected enables the two buttons.
    merge_->Disable();
    delete_->Disable();

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(bandText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    row->AddStretchSpacer();
    row->Add(add_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(merge_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(delete_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    band->SetSizer(row);

    list_ = new LogListCtrl(this, kIdList);
    list_->SetColumns();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(band, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
    column->Add(list_, 1, wxEXPAND);
    SetSizer(column);
}

wxWindow* DlgLogManage::GetMergeButton() const
{
    return merge_;
}

wxWindow* DlgLogManage::GetDeleteButton() const
{
    return delete_;
}

void DlgLogManage::SetLogManager(ILogDataProvider* manager)
{
    manager_ = manager;
    if (manager_ == nullptr)
        return;
    manager_->AddLogContentEvent(list_);
    manager_->AddLogContentEvent(this);
    list_->SetLogProvider(manager_);
}

// The search starts before the first row, so this is the first selected row; callers take a
// negative result as no selection.
int DlgLogManage::SelectedRow() const
{
    return list_->GetNextSelectedItem(-1);
}

// The position is copied out before the switch to the UI thread, because the log reference may be
// gone when the lambda runs. Merging joins a row with the one above it, so position 0 enables
// delete but not merge, and -1 disables both.
void DlgLogManage::OnLogSelected(const LogRef* log, bool flag)
{
    if (log == nullptr || !flag)
        return;
    const int position = log->position;
    CWindowRegistry::RunOnUi(this,
                             [this, position]
                             {
                                 merge_->Enable(position > 0);
                                 delete_->Enable(position != -1);
                             });
}

void DlgLogManage::OnLogSetEmpty()
{
    CWindowRegistry::RunOnUi(this,
                             [this]
                             {
                                 merge_->Disable();
                                 delete_->Disable();
                             });
}

// The result is false in every case, so that a failed check can show its text and return in one
// statement.
bool DlgLogManage::WarnBox(const XpString& text)
{
    CMessageQueue::ShowBox(wxGetTopLevelParent(this), text, MessageBoxButtons::Ok,
                           MessageBoxIcon::Exclamation);
    return false;
}

// Tells the two reasons apart by looking at the disk: a file that is there must be broken,
// otherwise it is missing.
void DlgLogManage::ReportUnloadable(const LogHeader& header)
{
    const XpString fileName = XpPathGetFileName(header.GetPath());
    const int error =
        XpGetPathStatus(header.GetPath()).IsFile() ? kErrorBrokenFile : kErrorFileMissing;
    ShowErrorMessage(error, fileName, wxGetTopLevelParent(this));
}

// Delete ------------------------------------------------------------------------------

void DlgLogManage::OnDelete()
{
    const int position = SelectedRow();
    if (position < 0 || manager_ == nullptr)
        return;
    ILogContent* log = manager_->GetLogAt(position, nullptr, false, nullptr);
    if (log == nullptr)
        return;
    // A copy, so that the name and title used below do not depend on the provider's log object,
    // which the removal may end.
    const LogHeader header = *log->GetHeader();
    const XpString title = XpPathGetFileTitle(header.GetPath()).Left(260);
    // A log without a name of its own is shown in the question by its file title.
    const XpString name = header.name[0] != L'\0' ? header.GetName() : title;

    // Covers the question, the removal and AfterDelete or the warning; queued messages appear on
    // whichever return is taken.
    BusyQueue busy;
    bool moveToTrash = false;
    if (AskDelete(name, &moveToTrash) != wxID_OK)
        return;
    // The model goes first and the row follows only on 0, so a failed removal leaves both as they
    // were.
    const int result = manager_->RemoveLogAt(position, moveToTrash);
    if (result == 0)
    {
        AfterDelete(position);
        return;
    }
    // The log is still listed: the row stays so list and model agree.
    if (moveToTrash && result == kErrorTrashFailed)
        WarnBox(XfFormatString(L"Errors/File/15", title));
    else
        WarnBox(XfGetString(L"Errors/Generic/Other"));
}

// Expects the provider to have dropped the log already, so that after DeleteItem the list and the
// model count the same rows. The log that moved up into the gap is selected next, or the new last
// one: deleting row 4 of five leaves four rows, so position becomes 3.
void DlgLogManage::AfterDelete(int position)
{
    list_->DeleteItem(position);
    // With the focus on the delete button, Enter goes on to delete the log selected next.
    delete_->SetFocus();
    const int count = list_->GetItemCount();
    if (count == 0)
    {
        MoveFocusOut(false);
        return;
    }
    if (position >= count)
        position = count - 1;
    int id = -1;
    bool loaded = false;
    ILogContent* next = manager_->GetLogAt(position, &id, true, &loaded);
    if (next == nullptr)
        return;
    // A log that fails to load is reported but still selected below, so the list does not end up
    // without a selection.
    if (!loaded)
        ReportUnloadable(*next->GetHeader());
    manager_->SelectLog(id);
}

// A set deleteQuestion_ replaces the dialog and fills moveToTrash itself. With the dialog,
// moveToTrash can be true only when the answer was OK.
int DlgLogManage::AskDelete(const XpString& name, bool* moveToTrash)
{
    if (deleteQuestion_)
        return deleteQuestion_(name, moveToTrash);
    CDlgLogDeleteConfirm dialog(name, wxGetTopLevelParent(this));
    const int answer = dialog.ShowModal();
    *moveToTrash = answer == wxID_OK && dialog.GetMoveToGarbageBox();
    return answer;
}

// Merge -------------------------------------------------------------------------------

bool DlgLogManage::MergeChecksPass(const LogHeader& a, const LogHeader& b)
{
    // Check gives the key of the message for the failed rule, or an empty string when the two logs
    // may be merged.
    const XpString failed = LogMergeCheck::Check(a, b, LogMergeCheck::FileSize(a.GetPath()),
                                                 LogMergeCheck::FileSize(b.GetPath()));
    if (failed.IsEmpty())
        return true;
    return WarnBox(XfGetString(failed));
}

// A trial read before anything is changed: the log must load and its points must be readable,
// though the points themselves are thrown away. A failure is reported here, so OnMerge only has to
// stop; a position without a log fails silently.
bool DlgLogManage::LoadForMerge(int position)
{
    bool loaded = false;
    ILogContent* log = manager_->GetLogAt(position, nullptr, true, &loaded);
    if (log == nullptr)
        return false;
    std::vector<GPSLogPoint> points;
    if (loaded && log->LoadPoints(&points) == 0)
        return true;
    ShowErrorMessage(kErrorBrokenFile, XpPathGetFileName(log->GetHeader()->GetPath()),
                     wxGetTopLevelParent(this));
    return false;
}

// Merges the selected row into the one above it. With row 3 selected, logs 2 and 3 are joined, row
// 3 leaves the list, and row 2 is redrawn and selected. Row 0 has nothing above it and is turned
// away along with no selection.
void DlgLogManage::OnMerge()
{
    const int g = SelectedRow();
    if (g <= 0 || manager_ == nullptr)
        return;
    ILogContent* logA = manager_->GetLogAt(g - 1, nullptr, false, nullptr);
    ILogContent* logB = manager_->GetLogAt(g, nullptr, false, nullptr);
    if (logA == nullptr || logB == nullptr)
        return;
    const LogHeader a = *logA->GetHeader();
    const LogHeader b = *logB->GetHeader();
    const XpString nameA = XpPathGetFileName(a.GetPath());
    const XpString nameB = XpPathGetFileName(b.GetPath());
    for (const LogHeader* header : {&a, &b})
    {
        // Both files must exist before MergeChecksPass, which reads their sizes.
        if (!XpGetPathStatus(header->GetPath()).IsFile())
        {
            ShowErrorMessage(kErrorFileMissing, XpPathGetFileName(header->GetPath()),
                             wxGetTopLevelParent(this));
            return;
        }
    }
    if (!MergeChecksPass(a, b))
        return;

    BusyQueue busy;
    const XpString question =
        LogMergeCheck::FormatQuestion(XfGetString(L"Messages/Normal/005Merge"), nameA, nameB);
    if (CMessageQueue::ShowBox(wxGetTopLevelParent(this), question, MessageBoxButtons::YesNo,
                               MessageBoxIcon::Exclamation) != MessageBoxAnswer::Yes)
        return;
    // The second log is not tried once the first has failed, so at most one error is shown.
    if (!LoadForMerge(g - 1) || !LoadForMerge(g))
        return;
    // On failure the list is left alone; both rows stay.
    if (manager_->MergeLogs(g - 1, g) != 0)
        return;
    manager_->SaveLogDB();
    list_->DeleteItem(g);
    int idA = -1;
    // The id is read after the merge, so that the redraw and the selection use the one the model
    // holds now.
    manager_->GetLogAt(g - 1, &idA, false, nullptr);
    list_->UpdateRow(g - 1, idA);
    manager_->SelectLog(idA);
    // The merged log is now the first row, with nothing above it to merge with.
    if (g == 1)
        merge_->Disable();
}

// Add logs ----------------------------------------------------------------------------

std::vector<XpString> DlgLogManage::ChooseFiles(const XpString& folder)
{
    if (fileChooser_)
        return fileChooser_(folder);
    DlgFileOpenSave dialog(true, XpString(), XpString(),
                           kFileOverwritePrompt | kFileHideReadOnly | kFileAllowMultiSelect,
                           XfGetString(L"Strings/CommonDialog/005Filter"),
                           wxGetTopLevelParent(this));
    dialog.SetInitialFolder(folder);
    dialog.SetCaption(XfGetString(L"Strings/CommonDialog/Caption/Dialog005"));
    std::vector<XpString> paths;
    if (dialog.DoModal() != kFileDialogOk)
        return paths;
    // The position starts at the folder in the result buffer, and each call moves it on until it
    // is null after the last name. A folder followed by two names therefore yields two paths.
    const wchar_t* position = dialog.GetFileBuffer();
    while (position != nullptr)
    {
        XpString path = dialog.GetNextPathName(position);
        if (!path.IsEmpty())
            paths.push_back(path);
    }
    return paths;
}

// A connected logger comes first: when LoadFromGPS returns true the command is done and no files
// are asked for. In every other case the user picks files, starting in the folder remembered from
// the last time.
void DlgLogManage::OnAddLogs()
{
    if (logger_ != nullptr && logger_->IsGPSConnected() && logger_->LoadFromGPS())
        return;
    XpString folder = UiSettings::ReadString(L"LogFolder");
    if (folder.IsEmpty())
        folder = GetDocumentsFolder() + XpString(L"/Trailmark/Log");

    std::vector<XpString> paths;
    {
        // The inner block ends the guard as soon as the files are chosen, so waiting messages are
        // shown before the import starts rather than held back during it.
        BusyQueue busy;
        paths = ChooseFiles(folder);
    }
    if (paths.empty() || manager_ == nullptr)
        return;
    // The folder of the first path is enough, as a multi-selection comes from one folder. It is
    // stored even if the import fails later.
    XpString first = XpPathGetFolder(paths.front());
    XpPathRemoveBackslash(first);
    UiSettings::WriteString(L"LogFolder", first);

    manager_->SetImportFileNotify(importSink_);
    // Created on first use and kept, because DiscardRefusedCopy must reach the importer after this
    // method has returned. It stays bound to the provider it was created with.
    if (importer_ == nullptr)
        importer_ = std::make_unique<LogImporter>(manager_);
    // The files and the sink must be in place before StartImport.
    importer_->SetFiles(paths, UiSettings::SystemStandardBias(), false);
    importer_->SetNotify(importSink_, nullptr);
    importer_->StartImport();
}

void DlgLogManage::DiscardRefusedCopy(const XpString& path)
{
    if (importer_ != nullptr)
        importer_->DiscardRefusedCopy(path);
}

// Properties --------------------------------------------------------------------------

int DlgLogManage::EditRecord(LogHeader* record)
{
    if (logEditor_)
        return logEditor_(record);
    DlgLogEdit dialog(wxGetTopLevelParent(this));
    dialog.SetLogRecord(*record);
    const int answer = dialog.ShowModal();
    if (answer == wxID_OK)
        dialog.GetLogRecord(record);
    return answer;
}

// The way in from the keyboard: the log is loaded first, and one that will not load is reported
// instead of edited. A double click goes straight to EditLog, which needs only the header.
void DlgLogManage::EditSelectedLog()
{
    const int position = SelectedRow();
    if (position < 0 || manager_ == nullptr)
        return;
    bool loaded = false;
    ILogContent* log = manager_->GetLogAt(position, nullptr, true, &loaded);
    if (log == nullptr)
        return;
    if (loaded)
    {
        EditLog(position);
        return;
    }
    ReportUnloadable(*log->GetHeader());
    list_->SetItemState(position, 3, 3);
}

void DlgLogManage::EditLog(int position)
{
    if (manager_ == nullptr)
        return;
    ILogContent* log = manager_->GetLogAt(position, nullptr, false, nullptr);
    if (log == nullptr)
        return;
    const LogHeader before = *log->GetHeader();
    LogHeader edited = before;
    BusyQueue busy;
    if (EditRecord(&edited) == wxID_OK)
    {
        // Pressing OK without a change writes nothing. The names are compared exactly, so a change
        // of case alone counts, and the provider is told separately whether the bias changed.
        const bool biasChanged = edited.bias != before.bias;
        if (biasChanged || wcscmp(edited.name, before.name) != 0)
            manager_->SetLogData(position, &edited, biasChanged);
    }
    list_->SetItemState(position, 3, 3);
}

// Keyboard ----------------------------------------------------------------------------

void DlgLogManage::MoveFocusOut(bool backward)
{
    if (services_ != nullptr)
        services_->MoveFocus(2, backward);
}

// The focus moves once the current key event has been dealt with, not in the middle of it.
void DlgLogManage::FocusLater(wxWindow* window)
{
    CallAfter([window] { window->SetFocus(); });
}

// Returns true when the Tab was used up here; false leaves it to the normal order of the controls.
// Forward, delete leads to the list and the last stop leads out of the panel; backward, the list
// leads to delete, or to add when delete is disabled, and add leads out.
bool DlgLogManage::HandleTab(bool backward)
{
    wxWindow* focus = FindFocus();
    const bool onList = focus == list_ || focus == list_->GetBody();
    if (!backward && focus == delete_)
    {
        FocusLater(list_->GetBody());
        return true;
    }
    if (services_ == nullptr)
        return false;
    if (!backward)
    {
        // An empty list is no stop, so the add button is then the last one and Tab leaves the
        // panel from there.
        wxWindow* last =
            list_->GetItemCount() > 0 ? static_cast<wxWindow*>(list_->GetBody()) : add_;
        if (focus == last || (onList && last == list_->GetBody()))
        {
            MoveFocusOut(false);
            return true;
        }
        // Without a selected log delete is disabled, and merge with it, so Tab goes from add
        // straight to the list.
        if (focus == add_ && !delete_->IsEnabled())
        {
            FocusLater(list_->GetBody());
            return true;
        }
        return false;
    }
    if (focus == add_)
    {
        MoveFocusOut(true);
        return true;
    }
    if (onList)
    {
        FocusLater(delete_->IsEnabled() ? static_cast<wxWindow*>(delete_) : add_);
        return true;
    }
    return false;
}

void DlgLogManage::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    wxWindow* focus = FindFocus();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
    {
        if (focus == list_ || focus == list_->GetBody())
            EditSelectedLog();
        else if (focus == delete_)
            OnDelete();
        else if (focus == add_)
            OnAddLogs();
        else if (focus == merge_)
            OnMerge();
        // Enter ends here even when none of these controls has the focus, so it cannot set off a
        // default button elsewhere.
        return;
    }
    // Escape is swallowed by not skipping the event, so it does not reach the window around the
    // panel.
    if (key == WXK_ESCAPE)
        return;
    if (key == WXK_TAB && HandleTab(event.ShiftDown()))
        return;
    // Other keys, and a Tab that HandleTab declined, go on to the focused control.
    event.Skip();
}
