/*
 * Lays out the content pane and carries out its commands: adding files, removing contents and
 * saving. ShowList switches between the rows and the empty-list text, driven by the provider's
 * count, by OnListShown or by a message. A save request also arrives as a message, and
 * RunSaveRequest leads it through the overwrite question to SaveInPlace or SaveCopies, with the
 * modal steps taken from dialogs_. Without a provider nothing is added, removed or saved.
 */
#include "app/CContentFormView.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "app/MessageIds.h"
#include "app/PromptRunner.h"
#include "foundation/XpError.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSpecialFolder.h"
#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/ShellMessages.h"
#include "model/WritableFormat.h"
#include "shell/AppMessageEvent.h"
#include "shell/CMenuButton.h"
#include "shell/CMessageQueue.h"
#include "shell/CWindowRegistry.h"
#include "shell/IMainDialogServices.h"
#include "shell/KfWxPixmap.h"
#include "shell/LayoutMetrics.h"
#include "shell/ProgramBitmaps.h"
#include "shell/WxText.h"
#include "shell/XfRegistryAccess.h"
#include "shell/XfStrings.h"
#include "ui/CDlgImportContent.h"
#include "ui/CDlgProgressContentRemoved.h"
#include "ui/DlgDetail.h"
#include "ui/DlgDuplicateSave.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/DlgOverwrite.h"
#include "ui/DlgProgressCalc.h"
#include "ui/DlgProgressSave.h"
#include "ui/JpegListCtrl.h"

namespace
{
// The slot this pane gives in its MoveFocus calls.
constexpr int kContentPaneSlot = 1;
// Margins of the buttons in the top bar (LayoutMetrics 25 to 28), used while no template
// measured them.
constexpr int kButtonTop = 6;
constexpr int kButtonLeft = 8;
// The least height of the bar; LayoutControls makes it taller when the add button and its margins
// need more.
constexpr int kTopBarHeight = 36;
constexpr int kDeleteImageSize = 20;
constexpr int kSpecialPictures = 1;
constexpr int kSpecialDocuments = 4;

// A content counts when its status is neither kNoPosition nor kNotMatched, or when setByHand is
// set, whatever the status. So kNotMatched with setByHand 1 counts, and with setByHand 0 it does
// not.
bool CountsForSave(const ContentData* data)
{
    return data != nullptr && ((data->status != ContentData::kNoPosition &&
                                data->status != ContentData::kNotMatched) ||
                               data->setByHand != 0);
}
} // namespace

// Each entry builds its dialog on the stack, runs it modally and reduces it to a plain result, so
// the save methods handle no dialog objects.
CContentFormView::Dialogs CContentFormView::DefaultDialogs()
{
    Dialogs dialogs;
    dialogs.overwrite = [](wxWindow* parent, bool timeChanged)
    {
        DlgOverwrite question(true, true, timeChanged, parent);
        return question.ShowModal();
    };
    dialogs.copyFolder = [](wxWindow* parent, const XpString& previous)
    {
        DlgDuplicateSave chooser(parent);
        // The previous target goes back into the chooser, so a user whose folder was refused can
        // correct it instead of starting over.
        chooser.SetFolder(previous);
        if (chooser.ShowModal() != wxID_OK)
            return XpString();
        return chooser.GetTargetFolder();
    };
    dialogs.save = [](wxWindow* parent, IContentProvider* provider, const XpString& target)
    {
        DlgProgressSave progress(provider, target, parent);
        return progress.ShowModal() == kSaveRan;
    };
    return dialogs;
}

CContentFormView::CContentFormView(wxWindow* parent, wxWindowID id, IMainDialogServices* services)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), services_(services),
      dialogs_(DefaultDialogs())
{
    SetName("ContentPane");
    SetBackgroundColour(*wxWHITE);
    // The controls come before the bindings below, because handlers such as OnMenu and OnCharHook
    // use the list and the buttons without a null check.
    CreateControls();
    // The list's own target serves drops on its rows; this one the rest of the pane.
    SetDropTarget(new COleDropTargetEx(this, this));
    Bind(EVT_APP_MESSAGE, &CContentFormView::OnAppMessage, this);
    Bind(wxEVT_SIZE, &CContentFormView::OnSize, this);
    Bind(wxEVT_PAINT, &CContentFormView::OnPaint, this);
    Bind(wxEVT_CHAR_HOOK, &CContentFormView::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CContentFormView::OnAddButton, this, kAddButtonId);
    // The range runs from 1161 to 1164 and takes in all four removal commands; a new menu id
    // outside it would not reach OnMenu.
    Bind(wxEVT_MENU, &CContentFormView::OnMenu, this, kRemoveAllId, kRemoveSelectedId);
}

// The list leaves the model's listeners itself when it goes.
CContentFormView::~CContentFormView() = default;

void CContentFormView::CreateControls()
{
    topBar_ = new wxWindow(this, kTopBarId, wxPoint(0, 0), wxSize(1, kTopBarHeight));
    topBar_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Only painted: Tab passes it by.
    topBar_->DisableFocusFromKeyboard();
    addButton_ = new wxButton(this, kAddButtonId, wxT("Add..."));
    deleteButton_ = new CMenuButton(this, kDeleteButtonId);
    deleteButton_->Bind(wxEVT_LEFT_DOWN, &CContentFormView::OnDeleteDown, this);
    emptyText_ = new wxStaticText(this, kEmptyTextId, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL);
    list_ = new JpegListCtrl(this, kListId, this);
    InitDeleteButton();
    InitEmptyText();
}

void CContentFormView::InitDeleteButton()
{
    deleteButton_->SetMode(1);
    // The table gives the menu its order. The labels count up from 0 to 3 while the ids count down
    // from 1164 to 1161, so keep each label with its command when changing it.
    const struct
    {
        const wchar_t* key;
        int id;
    } items[] = {{L"Strings/Main/DeleteButton/0", kRemoveSelectedId},
                 {L"Strings/Main/DeleteButton/1", kRemoveWithoutPositionId},
                 {L"Strings/Main/DeleteButton/2", kRemoveWithFileRecordId},
                 {L"Strings/Main/DeleteButton/3", kRemoveAllId}};
    for (const auto& item : items)
        deleteButton_->AddMenuItem(WxText::ToWx(XfGetString(item.key)), item.id);
    deleteButton_->LoadImage(ProgramBitmaps::kDelete, kDeleteImageSize, kDeleteImageSize);
    deleteButton_->SetToolTip(WxText::ToWx(XfGetString(L"Strings/Main/DeleteButton/Tooltip")));
    // Stays disabled until ShowList is told that there are rows.
    deleteButton_->Enable(false);
}

void CContentFormView::InitEmptyText()
{
    emptyText_->SetLabel(WxText::ToWx(XfGetString(L"Strings/JpgList/014EmptyObjectionDisplay")));
    emptyText_->SetBackgroundColour(*wxWHITE);
    emptyText_->Hide();
}

void CContentFormView::OnDropContents(const XpString& contentsListXml)
{
    list_->OnDropContents(contentsListXml);
}

void CContentFormView::OnDropFiles(const std::vector<XpString>& paths)
{
    list_->OnDropFiles(paths);
}

void CContentFormView::SetContentProvider(IContentProvider* provider)
{
    provider_ = provider;
    list_->SetContentProvider(provider);
    list_->Initialize();
    // Chooses the first view from the count; a null provider shows the empty-list text.
    ShowList(provider_ != nullptr && provider_->GetCount() > 0);
}

// Layout ---------------------------------------------------------------------------------

void CContentFormView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize size = GetClientSize();
    LayoutControls(size.x, size.y);
}

void CContentFormView::LayoutControls(int cx, int cy)
{
    if (addButton_ == nullptr)
        return;
    // The margins are measured once per run; -1 means not yet.
    if (cx > 0 && cy > 0 && LayoutMetrics::Get(25) < 0)
    {
        // Only entry 25 is tested above, so the four margins must be set together.
        LayoutMetrics::Set(25, kButtonTop);
        LayoutMetrics::Set(26, kButtonLeft);
        LayoutMetrics::Set(27, kButtonTop);
        LayoutMetrics::Set(28, kButtonLeft);
    }
    addButton_->Move(LayoutMetrics::Get(26), LayoutMetrics::Get(25));
    const wxSize deleteSize = deleteButton_->GetSize();
    // The button keeps to the right edge: with cx 400, a width of 60 and a margin of 8 it starts
    // at 332.
    deleteButton_->Move(cx - deleteSize.x - LayoutMetrics::Get(28), LayoutMetrics::Get(27));
    deleteButton_->Refresh();
    // The bar grows with the add button: with margins of 6, a height of 24 gives the minimum of
    // 36, and a height of 32 gives 44.
    const int h = std::max(kTopBarHeight, addButton_->GetSize().y + 2 * LayoutMetrics::Get(25));
    topBar_->SetSize(0, 0, cx, h);
    // The bar is a sibling of the two buttons and lies under them; without this it could cover
    // them.
    topBar_->Lower();
    // A pane lower than the bar gets a list of height 0 instead of a negative height.
    list_->SetSize(0, h, cx, std::max(0, cy - h));
    // The hint is wrapped to the pane's width, so a narrow pane shows all of it.
    emptyText_->SetLabel(WxText::ToWx(XfGetString(L"Strings/JpgList/014EmptyObjectionDisplay")));
    // Wrap writes line breaks into the label, so the text is set afresh above at each layout;
    // breaks made for a narrower pane would otherwise stay. The width is held at 1 or more because
    // a negative one turns wrapping off.
    emptyText_->Wrap(std::max(1, cx - 2 * kButtonLeft));
    const wxSize textSize = emptyText_->GetBestSize();
    const int rest = std::max(0, cy - h);
    // The text is centred across and starts a little over a third of the remaining height down:
    // with 300 left, y is 100 + 12 = 112.
    emptyText_->SetSize((cx - textSize.x) / 2, rest / 3 + rest / 25, textSize.x, textSize.y);
    emptyText_->Refresh();
}

// List or empty text --------------------------------------------------------------------

void CContentFormView::ShowList(bool shown)
{
    // The list and the text trade places and the delete button follows the list; changing one of
    // them elsewhere would break that agreement.
    list_->Show(shown);
    emptyText_->Show(!shown);
    deleteButton_->Enable(shown);
    // The picture is drawn on the pane itself by OnPaint, so the pane needs a repaint once the
    // list is hidden.
    if (!shown)
        Refresh();
    // The window with id 1147 is optional: when the parent has none, nothing more is refreshed.
    if (wxWindow* parent = GetParent())
        if (wxWindow* placeholder = parent->FindWindow(1147))
            placeholder->Refresh();
}

void CContentFormView::OnListShown(bool shown)
{
    ShowList(shown);
}

// The empty list's picture, centred below its text.
void CContentFormView::OnPaint(wxPaintEvent&)
{
    // The paint DC comes before any early return, because a paint handler has to create one even
    // when it draws nothing.
    wxPaintDC dc(this);
    if (list_ == nullptr || emptyText_ == nullptr ||
        (provider_ != nullptr && provider_->GetCount() > 0))
        return;
    // The picture is loaded at the first paint that needs it and then kept. A failed load leaves
    // the bitmap invalid, so the next paint tries again.
    if (!emptyPicture_.IsOk())
    {
        std::unique_ptr<XpPixmapBase> picture = ProgramBitmaps::Load(ProgramBitmaps::kEmptyList);
        if (picture == nullptr)
            return;
        emptyPicture_ = KfWxPixmap::ToBitmap(*picture);
    }
    // One text height is left between text and picture: a text at y 112 with height 20 ends at
    // 131, so the picture starts at 131 + 1 + 20 = 152.
    const wxRect text = emptyText_->GetRect();
    dc.DrawBitmap(emptyPicture_, (GetClientSize().x - emptyPicture_.GetWidth()) / 2,
                  text.GetBottom() + 1 + text.height, true);
}

void CContentFormView::AskImportLogs()
{
    CDlgImportContent prompt(nullptr);
    PromptRunner::Run(prompt);
}

void CContentFormView::OnAppMessage(AppMessageEvent& event)
{
    // The result goes back with the event: 0 or -1 for a save request, 1 for a show request. Other
    // messages are skipped so that further handlers can take them.
    switch (event.GetMessage())
    {
    case kSaveRequest:
        event.SetResult(RunSaveRequest());
        break;
    case kShowList:
        ShowList(event.GetWParam() != 0);
        event.SetResult(1);
        break;
    default:
        event.Skip();
        break;
    }
}

// Delete button -------------------------------------------------------------------------

int CContentFormView::ComputeDeleteState() const
{
    // This bit is set in every case and the others are added to it. A selection plus one content
    // without a position gives 0x1000 | 0x1 | 0x10 = 0x1011.
    int mask = kStateAlways;
    if (list_->GetNextSelectedItem() >= 0)
        mask |= kStateSelection;
    if (provider_ == nullptr)
        return mask;
    // One content is enough to set a bit, so the loop ends as soon as both are found.
    const int both = kStateNoPosition | kStateFileRecord;
    const int count = provider_->GetCount();
    for (int i = 0; i < count && (mask & both) != both; ++i)
    {
        const ContentData* data = provider_->GetContentDataAt(i);
        if (data == nullptr)
            continue;
        // A position set by hand takes a content out of this kind even while its status is still
        // kNoPosition.
        if (data->status == ContentData::kNoPosition && data->setByHand == 0)
            mask |= kStateNoPosition;
        if (data->fileGpsInfo != nullptr)
            mask |= kStateFileRecord;
    }
    return mask;
}

void CContentFormView::OnDeleteDown(wxMouseEvent& event)
{
    // The mask is worked out at each press, since the selection and the contents may have changed
    // since the last one. Skip then lets the button handle the press itself.
    deleteButton_->SetItemStateMask(ComputeDeleteState());
    event.Skip();
}

void CContentFormView::OnMenu(wxCommandEvent& event)
{
    // Kinds 1, 2 and 3 go through RemoveKind to the progress dialog. The selection takes its own
    // way, because it is a set of rows and not a kind.
    switch (event.GetId())
    {
    case kRemoveSelectedId:
        RemoveSelectedContents();
        break;
    case kRemoveWithoutPositionId:
        RemoveKind(1);
        break;
    case kRemoveWithFileRecordId:
        RemoveKind(2);
        break;
    case kRemoveAllId:
        RemoveKind(3);
        break;
    default:
        break;
    }
}

void CContentFormView::RemoveKind(int kind)
{
    if (provider_ == nullptr)
        return;
    EnableMainWindow(false);
    {
        // The inner block destroys the progress dialog before the main window is enabled again.
        CDlgProgressContentRemoved progress(provider_, kind, nullptr);
        progress.ShowModal();
    }
    EnableMainWindow(true);
    // Kind 3 moves the focus on without a look at the list, whose rows may still be waiting to
    // follow the model. After the other kinds the focus stays as long as rows remain.
    if (services_ != nullptr && (kind == 3 || list_->GetItemCount() == 0))
        services_->MoveFocus(kContentPaneSlot, false);
}

// The model's positions move down as soon as one content is removed, while the list's rows
// follow later; removing from the last selected position backwards keeps every position
// naming the content the user selected.
void CContentFormView::RemoveSelectedContents()
{
    if (provider_ == nullptr || list_->GetNextSelectedItem() < 0)
        return;
    // The selection is copied out first, so changes to the list during the removal cannot disturb
    // the walk over it.
    std::vector<int> positions;
    for (int p = list_->GetNextSelectedItem(); p >= 0; p = list_->GetNextSelectedItem(p))
        positions.push_back(p);
    EnableMainWindow(false);
    // With 1, 3 and 4 selected, 4 goes first, then 3, then 1. Starting with 1 would turn 3 and 4
    // into 2 and 3.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        provider_->RemoveContents(0, *it);
    EnableMainWindow(true);
    // The provider is asked here and not the list, because the rows lag behind the model.
    if (services_ != nullptr && provider_->GetCount() == 0)
        services_->MoveFocus(kContentPaneSlot, false);
}

// Adding --------------------------------------------------------------------------------

void CContentFormView::OnAddButton(wxCommandEvent&)
{
    AddFilesFromDialog();
}

XpString CContentFormView::StartFolder() const
{
    // The folder kept by StoreFolder is tried first, then the pictures folder, then the documents
    // folder, which is returned without a check. A stored folder that has been deleted since is
    // passed over.
    XpString folder;
    if (XpRegistry* key = XfOpenAppSubKey(L"Settings"))
    {
        folder = key->GetString(L"JpgFolder", XpString());
        XpRegistry::Release(key);
    }
    if (XpFileOperation::IsDirectory(folder))
        return folder;
    folder = XpGetSpecialFolderPath(false, kSpecialPictures);
    if (XpFileOperation::IsDirectory(folder))
        return folder;
    return XpGetSpecialFolderPath(false, kSpecialDocuments);
}

void CContentFormView::StoreFolder(const XpString& lastPath)
{
    if (XpRegistry* key = XfCreateAppSubKey(L"Settings"))
    {
        key->SetString(L"JpgFolder", XpPathGetFolder(lastPath));
        XpRegistry::Release(key);
    }
}

void CContentFormView::AddFilesFromDialog()
{
    // Messages that arise while the file dialog and the calculation run are held back and shown at
    // the end, after the busy state is cleared.
    SetMessageQueueBusy(true);
    // Static, so the filter is read from the strings once per run.
    static const XpString filter = XfGetString(L"Strings/CommonDialog/002Filter");
    DlgFileOpenSave dialog(true, XpString(), XpString(),
                           kFileOverwritePrompt | kFileHideReadOnly | kFileAllowMultiSelect, filter,
                           this);
    dialog.SetInitialFolder(StartFolder());
    dialog.SetCaption(XfGetString(L"Strings/CommonDialog/Caption/Dialog003"));
    std::vector<XpString> files;
    if (dialog.DoModal() == kFileDialogOk)
    {
        // The buffer holds one path after another and ends at a null character. GetNextPathName
        // moves the position on, which is what ends the loop.
        const wchar_t* position = dialog.GetFileBuffer();
        while (position != nullptr && *position != L'\0')
        {
            XpString path = dialog.GetNextPathName(position);
            if (!path.IsEmpty())
                files.push_back(path);
        }
    }
    if (!files.empty())
    {
        AddFiles(provider_, files);
        // The folder of the last file becomes the next start folder; a cancelled dialog leaves the
        // stored one alone.
        StoreFolder(files.back());
    }
    SetMessageQueueBusy(false);
    ShowQueuedMessages();
}

void CContentFormView::AddFiles(IContentProvider* provider, const std::vector<XpString>& files)
{
    // This is also part of the host interface, so the check is made on the provider passed in and
    // not on provider_.
    if (provider == nullptr || files.empty())
        return;
    DlgProgressCalc progress(this);
    progress.SetFiles(provider, files);
    progress.Run();
}

// Saving --------------------------------------------------------------------------------

int CContentFormView::RunSaveRequest()
{
    // Tested before anything is disabled, so a refused request leaves the window and the message
    // queue as they were.
    if (provider_ == nullptr || provider_->GetCount() == 0 || services_ == nullptr ||
        !services_->IsSaveEnabled())
        return -1;
    const bool timeChanged = provider_->GetFinetuneMode() != 0;
    services_->EnableMainWindow(false);
    SetMessageQueueBusy(true);
    // An answer other than the two below saves nothing, and the request still returns 0. The
    // result of the save itself is not passed on either.
    const int answer = dialogs_.overwrite(this, timeChanged);
    if (answer == kOverwriteInPlace)
        SaveInPlace();
    else if (answer == kOverwriteCopies)
        SaveCopies();
    // The window is enabled before the held messages appear.
    services_->EnableMainWindow(true);
    SetMessageQueueBusy(false);
    ShowQueuedMessages();
    return 0;
}

bool CContentFormView::SaveInPlace()
{
    return dialogs_.save(this, provider_, XpString());
}

// Whether some positioned content can be copied; a positioned movie, which cannot, is
// reported once, and Cancel there ends the check with *cancelled set.
bool CContentFormView::AnyCopyable(bool* cancelled)
{
    bool copyable = false;
    bool asked = false;
    const int count = provider_ != nullptr ? provider_->GetCount() : 0;
    // The walk ends once the message has been shown and something copyable is found. With a movie
    // followed by two pictures, the movie asks, the first picture sets copyable and the second is
    // not looked at.
    for (int i = 0; i < count && !(asked && copyable); ++i)
    {
        if (!CountsForSave(provider_->GetContentDataAt(i)))
            continue;
        IContentFile* file = provider_->GetContentAt(i);
        // A content without a file object is treated like one whose format cannot be written.
        if (file != nullptr && IsWritableFormat(file->GetFormatId()))
        {
            copyable = true;
            continue;
        }
        if (asked)
            continue;
        asked = true;
        const MessageBoxAnswer answer = CMessageQueue::ShowBox(
            GetParent(), XfGetString(L"Messages/Normal/012AnimationNotDuplicate"),
            MessageBoxButtons::OkCancel, MessageBoxIcon::Information);
        if (answer == MessageBoxAnswer::Cancel)
        {
            *cancelled = true;
            return false;
        }
    }
    return copyable;
}

bool CContentFormView::SaveCopies()
{
    bool cancelled = false;
    const bool copyable = AnyCopyable(&cancelled);
    if (cancelled)
    {
        // Cancel leads back to the overwrite question by running the whole request again inside
        // the first one. When it returns, the outer request still does its own enabling and queue
        // release.
        RunSaveRequest();
        return false;
    }
    // With nothing to copy the save counts as done, and no folder is asked for.
    if (!copyable)
        return true;
    XpString target;
    for (;;)
    {
        // Each round offers the last target again. Copies go only into a folder made here: one
        // that already exists brings the chooser back, while any other failure ends the save after
        // its message.
        target = dialogs_.copyFolder(this, target);
        if (target.IsEmpty())
            return false;
        const XpError made = XpMakeDirectory(target);
        if (made == XP_S_OK)
            return dialogs_.save(this, provider_, target);
        const bool exists = made == XP_E_ALREADY_EXISTS;
        CMessageQueue::ShowBox(this,
                               XfFormatString(exists ? L"Errors/Normal/014FolderAlreadyExists"
                                                     : L"Errors/Normal/016SpecifyFolder",
                                              target),
                               MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
        if (!exists)
            return false;
    }
}

// Detail, focus and the main window ----------------------------------------------------

int CContentFormView::RunDetailDialog(int row, IContentProvider* provider,
                                      ThumbnailMonitorSet* monitors)
{
    // The row, the provider and the monitors have to be set before ShowModal, which returns only
    // when the dialog closes.
    DlgDetail detail(this);
    detail.SetIndex(row);
    detail.SetContentProvider(provider);
    detail.SetThumbnailMonitorSet(monitors);
    return detail.ShowModal();
}

void CContentFormView::EnableMainWindow(bool enable)
{
    // Goes to the main window as a message, unlike RunSaveRequest, which calls the services
    // directly.
    if (services_ != nullptr)
        CWindowRegistry::Post(services_->GetMainWindow(), kMsgBusyState, enable ? 1 : 0, 0);
}

void CContentFormView::MoveFocusForward()
{
    if (services_ != nullptr)
        services_->MoveFocus(kContentPaneSlot, false);
}

void CContentFormView::FocusListItem(bool flag)
{
    // True is sent as the pair 1 and 0, false as 0 and -1. The selected row is then invalidated so
    // that it is drawn again.
    CWindowRegistry::Send(list_, kMsgNavigation, flag ? 1 : 0, flag ? 0 : -1);
    const int selected = list_->GetNextSelectedItem();
    if (selected >= 0)
        list_->InvalidateItem(selected);
}

void CContentFormView::FocusEntryControl(bool fromEnd)
{
    wxWindow* target = addButton_;
    // Coming from the end, the focus lands on the list, the pane's last stop, but only when it has
    // rows; otherwise the add button takes it.
    if (fromEnd && list_->GetItemCount() > 0)
    {
        FocusListItem(true);
        target = list_->GetBody();
    }
    wxWeakRef<wxWindow> weak(target);
    // The focus is set after the current event has been handled, so that event's own focus change
    // cannot undo it. The weak reference turns null if the control is destroyed in the meantime.
    CallAfter(
        [weak]
        {
            if (weak)
                weak->SetFocus();
        });
}

void CContentFormView::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    wxWindow* focused = wxWindow::FindFocus();
    // Returning without Skip swallows Escape, which could otherwise close the surrounding dialog.
    if (key == WXK_ESCAPE)
        return;
    // The key is not skipped, so the button does not also click and open the file dialog a second
    // time.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && focused == addButton_)
    {
        AddFilesFromDialog();
        return;
    }
    // Without services there is no way to reach another pane, so Tab keeps its usual handling.
    if (key != WXK_TAB || services_ == nullptr)
    {
        event.Skip();
        return;
    }
    // The list and its body are separate windows, and focus on either one counts as the list.
    const bool listFocused =
        focused != nullptr && (focused == list_ || focused == list_->GetBody());
    // Backwards the order is list, delete button if enabled, add button, then out of the pane.
    if (event.ShiftDown())
    {
        if (focused == addButton_)
            services_->MoveFocus(kContentPaneSlot, true);
        else if (listFocused)
            deleteButton_->IsEnabled() ? deleteButton_->SetFocus() : addButton_->SetFocus();
        else
            addButton_->SetFocus();
        return;
    }
    // Forwards the order is add button, delete button, list, then out of the pane. A disabled
    // delete button and an empty list are passed over.
    if (focused == deleteButton_ && list_->GetItemCount() > 0)
    {
        list_->GetBody()->SetFocus();
        FocusListItem(true);
        return;
    }
    if (focused == addButton_ && deleteButton_->IsEnabled())
    {
        deleteButton_->SetFocus();
        return;
    }
    if (focused == addButton_ && list_->GetItemCount() > 0)
    {
        list_->GetBody()->SetFocus();
        FocusListItem(true);
        return;
    }
    services_->MoveFocus(kContentPaneSlot, false);
}
